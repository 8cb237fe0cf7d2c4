#pragma once
// The loan of one asset: a new loan of the asset list's current row
// (caption "资产借出登记"), or the modify of the lending list's current loan
// (caption "资产借出记录修改") with steps through that list.
#include "zcgl_zcdb.h"

#include <QDialog>

class DataGrid;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class Tfrmzcgl_zcjc : public QDialog {
    Q_OBJECT
  public:
    // New: `list` is the asset list; Modify: the lending list.
    Tfrmzcgl_zcjc(MovementMode mode, DataGrid* list, QWidget* parent = nullptr);

    QString number() const;
    qint64 savedId() const { return m_savedId; }

  public slots:
    void FormShow();
    void DTjcrqChange();
    void EdtjybmButtonClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void BtnhirehistoryClick();

  private:
    void loadRecord();
    void proposeNumber();
    QLineEdit* field(const char* name) const;

    MovementMode m_mode;
    DataGrid* m_list;
    qint64 m_recordId = 0;
    qint64 m_savedId = 0;
    QDateEdit* m_date;
    QLabel* m_number;
    QPushButton* m_save;
    QPushButton* m_print;
    QPushButton* m_history;
    QWidget* m_navigation;
};
