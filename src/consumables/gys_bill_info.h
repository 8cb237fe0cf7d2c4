#pragma once
// The supplier account summary (供应商账务情况查询): per supplier code and
// name, the sums of what is owed, paid and unpaid on purchases and what is
// to be refunded, refunded and outstanding on returns. It only reads the
// account rows the notes keep.
#include <QDialog>

class DataGrid;
class QComboBox;

class Tfrmgys_bill_info : public QDialog {
    Q_OBJECT
  public:
    // `supplierName` presets the supplier box (the supplier list's current
    // row); empty lists every supplier.
    explicit Tfrmgys_bill_info(const QString& supplierName = {}, QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }

  public slots:
    void TBtnRefresh2Click();
    void TBtnExport2Click();
    void TBtnPrint2Click();
    // A change to a non-empty name runs the summary for it; clearing the box
    // leaves the grid as it is.
    void CmbgysChange(const QString& text);

  private:
    void showSummary(const QString& name);
    void fillSuppliers();

    DataGrid* m_grid = nullptr;
    QComboBox* m_supplier = nullptr;
};
