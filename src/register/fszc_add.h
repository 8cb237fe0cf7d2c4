#pragma once
// Adds attached equipment to an asset (staying open for the next item) or
// modifies the items of the list one by one, with steps through the list.
#include "fssbrules.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;

class Tfrmfszc_add : public QDialog {
    Q_OBJECT
  public:
    // items: the attached-equipment list whose current row is modified (and
    // moved by the steps); addMode adds items to assetCode instead.
    Tfrmfszc_add(const QString& assetCode, DataGrid* items, bool addMode, QWidget* parent = nullptr);

  signals:
    // An item was written; the list shows it.
    void saved(qint64 id);

  public slots:
    void BtnSaveClick();
    void BtnfirstClick();
    void BtnpreClick();
    void BtnnextClick();
    void BtnlastClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* edit(const char* name) const;
    void loadAsset();
    void loadCurrent();
    void step(int row, const QString& pastTheEnd);
    void resetForNext();

    QString m_assetCode;
    DataGrid* m_items;
    bool m_addMode;
    qint64 m_storedId = 0;
    QComboBox* m_unit;
    QDateEdit* m_date;
};
