#pragma once
// The repair record of one asset: a new record of the asset list's current
// row (caption "资产维修登记"), or the modify of the repair list's current
// record (caption "资产维修记录修改") with steps through that list.
#include "zcgl_zcdb.h"

#include <QDialog>

class DataGrid;
class QDateEdit;
class QLineEdit;
class QPushButton;

class Tfrmzcwx : public QDialog {
    Q_OBJECT
  public:
    // New: `list` is the asset list; Modify: the repair list.
    Tfrmzcwx(MovementMode mode, DataGrid* list, QWidget* parent = nullptr);

    qint64 savedId() const { return m_savedId; }

  public slots:
    void FormShow();
    void BtnSaveClick();
    void BtnPrintClick();

  private:
    void loadRecord();

    MovementMode m_mode;
    DataGrid* m_list;
    qint64 m_recordId = 0;
    qint64 m_savedId = 0;
    QLineEdit* m_zcbh;
    QDateEdit* m_date;
    QPushButton* m_save;
    QPushButton* m_print;
    QWidget* m_entries;
    QWidget* m_navigation;
};
