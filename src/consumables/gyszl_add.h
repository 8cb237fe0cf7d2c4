#pragma once
// The supplier dialog (新增/修改供应商资料) of the supplier list: stays open
// after an add for the next supplier, and in modify mode steps through the
// list (ShowRecord).
#include "consumables/supplierrules.h"

#include <QDialog>

class DataGrid;
class QLineEdit;

class Tfrmgyszl_add : public QDialog {
    Q_OBJECT
  public:
    // `list` is the supplier list's grid: add mode appends to it, modify
    // mode edits its current row.
    Tfrmgyszl_add(bool addMode, DataGrid* list, QWidget* parent = nullptr);

  public slots:
    void BtnSaveClick();
    void BtnAutoIDClick();
    void BtnfirstClick();
    void BtnpreClick();
    void BtnnextClick();
    void BtnlastClick();
    void ShowRecord();

  private:
    Suppliers::SupplierValues input() const;
    void refuse(const Suppliers::Refusal& r);

    bool m_addMode;
    DataGrid* m_list;
    QLineEdit *m_code, *m_name, *m_initials, *m_contact, *m_phone, *m_mobile, *m_fax, *m_address, *m_account,
        *m_remarks;
};
