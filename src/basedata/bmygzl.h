#pragma once
// Departments and custodians (部门及保管人员管理): the department tree and
// the staff list, with the department and staff dialogs, search, export,
// import, printing and, when opened as a staff picker, choosing a person.
#include "basedata/treeform.h"

#include <functional>

class DataGrid;
class QToolButton;

class Tfrmbmygzl : public TTreeForm {
    Q_OBJECT
  public:
    // picker: opened by a form that takes a person (选择 enabled, a double
    // click or Enter chooses, the staff list has the focus when it opens);
    // otherwise opened from the main window (a double click modifies).
    explicit Tfrmbmygzl(bool picker = false, QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }
    // A picker opened from a field starts on the person the field names,
    // when the list has one.
    void startOn(const QString& name);
    // The name (`ygxm`) of the person chosen; empty when none.
    QString chosen() const { return m_chosen; }

  public slots:
    void TreeView1Change();
    void BtnAddDeptClick();
    void BtnEditDeptClick();
    void BtnDeleteDeptClick();
    void TBtnAddClick();
    void TBtnModifyClick();
    void TBtnDeleteClick();
    void TBtnSearchClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnReportDesginClick();
    void TBtnExcelClick();
    void TBtnInExcelClick();
    void TBtnChoiceClick();
    void DBGridEh1DblClick(int row);

  private:
    void buildGrid();
    QWidget* buildToolBar();
    void showStaff(const QString& sql, const QVariantList& params = {});
    QTreeWidgetItem* departmentForChange(const QString& emptyMessage, const QString& rootMessage);
    bool listIsEmpty(const QString& message) const;

    bool m_picker;
    DataGrid* m_grid = nullptr;
    QToolButton* m_choice = nullptr;
    QString m_chosen;
};

// Printing the staff list (template `bgry`) and designing its template belong
// to the report layer above this one, which installs them at start
// (InstallStaffListPrinting); without them the two buttons do nothing after
// their checks.
struct StaffListPrinting {
    std::function<void(DataGrid* list)> print; // runs after the empty-list check
    std::function<void()> design;
};
void SetStaffListPrinting(const StaffListPrinting& printing);

// The main window's entry "部门及保管人员管理" (Menu_base_bmygzlClick, also
// the toolbar's 部门人员): checks the right `base_bmyg`, then opens the form.
void OpenBmygzl(QWidget* parent = nullptr);

// The staff picker of the asset card, the asset split and the inbound,
// outbound and stock-count notes: checks the right `base_bmyg`, opens the
// form as a picker and returns the chosen person's name (empty when none),
// which the opener writes into its box. The list starts on `current` (the
// box's value) when it names a person.
QString ChooseCustodian(QWidget* parent = nullptr, const QString& current = {});
