#pragma once
// The supplier list (供应商资料): adds and modifies through its dialog,
// deletes, searches, imports, prints and exports suppliers, opens a
// supplier's account summary, and doubles as the supplier picker of the
// inbound and outbound notes.
#include "consumables/supplierrules.h"

#include <QDialog>
#include <QString>
#include <QVariantList>

class DataGrid;
class QComboBox;
class QLabel;
class QToolButton;

// The supplier box of a note and its hidden code label, resolved through
// Suppliers::resolveField: one supplier fills both; none keeps the typed
// name, several empty the box (the focus goes to `pickButton`), a quote is
// refused (`quoteMessage`); the code is emptied unless one supplier was
// found. Shows the outcome's message and returns the outcome.
Suppliers::FieldMatch::Outcome ResolveSupplierBox(QComboBox* box, QLabel* code, QWidget* pickButton,
                                                  const QString& quoteMessage);

class Tfrmgyszl : public QDialog {
    Q_OBJECT
  public:
    // As a picker 选择 is enabled, a double-click or Enter chooses and the
    // list has the focus when it opens; otherwise a double-click modifies.
    explicit Tfrmgyszl(bool picker = false, QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }
    // As a picker opened from a field: starts on the supplier of the name
    // the field shows, else of the code it holds, when the list has one.
    void startOn(const QString& code, const QString& name);
    // The supplier chosen (accepted as a picker): its code and name.
    QString chosenCode() const { return m_chosenCode; }
    QString chosenName() const { return m_chosenName; }

  public slots:
    void TBtnAddClick();
    void TBtnModifyClick();
    void TBtnDeleteClick();
    void TBtnSearchClick();
    void TBtnRefreshClick();
    void TBtnOutExcelClick();
    void TBtnInExcelClick();
    void TBtnPrintClick();
    void TBtnBillClick();
    void TBtnChoiceClick();
    void DBGridEh1DblClick(int row);

  private:
    void showSuppliers(const QString& sql, const QVariantList& params = {});

    bool m_picker;
    DataGrid* m_grid = nullptr;
    QToolButton* m_choice = nullptr;
    QString m_chosenCode, m_chosenName;
};
