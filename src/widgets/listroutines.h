#pragma once
// The routines every list form shares: export to Excel, print the list the
// way its grid shows it, and Enter moving to the next field. (Sorting by a
// column title is built into DataGrid.) What differs per list, its messages,
// confirmation, print title and rights, is data in one table (listtexts).
#include <QList>
#include <QObject>
#include <QString>

class DataGrid;
class QPushButton;
class QWidget;

// The texts of one list, keyed "form.grid" (e.g. "TfrmMain.DBGridEh1").
struct ListTexts {
    QString list;
    QString exportEmpty; // "表格内没有要导出…"; empty: the list has no export
    QString exportAsk;   // asked before the export; empty: no question
    QString exportRight; // right checked after the emptiness test; empty: none
    QString printEmpty;  // "表格内没有要打印…"; empty: the list has no printout
    QString printTitle;  // page header of the printout
    bool printFooter = false;
    QString printRight;
};

// The entry of a list; an unknown key gives an entry with only its key.
ListTexts listTexts(const QString& list);
const QList<ListTexts>& allListTexts();

// Exports the grid to a workbook the user chooses, then offers to open it
// (OpenFile: a file nothing opens is named in a message). Refuses an empty
// list with its message. Returns the rows written.
int ExportToExcel(DataGrid* grid, const ListTexts& texts);
// Shows the print preview of the grid (print and save as PDF from there).
// A non-empty title replaces the list's one (lists whose title names a row).
// Returns false when refused (empty list, no right), when the list could
// not be read (said in a message), its measuring was cancelled, or the
// list's window closed meanwhile (the grid may be gone then).
bool PrintGridList(DataGrid* grid, const ListTexts& texts, const QString& title = {});

// Enter in a form's field moves the focus on to the next field in tab order,
// so that Enter alone walks the form from its first field to its save button
// and never visits a control twice: buttons in the middle of the form (the
// "…" pickers, 部分支付, 添加明细) and lists are passed (Tab still reaches
// them, and Enter or Space presses a button focused that way); after the
// last field Enter goes to the save button (the form's push button named
// BtnSave, BtnSure, Btnok or SureBtn, else the first push button after the
// last field), where the next Enter presses it; a form without a push button
// there goes round to its first field. Check boxes count as fields.
// Enter never presses a default button; a multi-line text gets its new line;
// a list with a double-click action (a picker's) runs it. When the form is
// first shown its tab order is set to what it shows: from top to bottom,
// each row from left to right.
class FocusNextOnEnter : public QObject {
    Q_OBJECT
  public:
    // How the form's tab order is set: from what it shows, or kept as the
    // form made it (a form whose fields are filled in another order).
    enum class TabOrder { Visual, Kept };
    static void install(QWidget* form, TabOrder order = TabOrder::Visual);
    // Moves the focus from `from` to where Enter goes (above): for forms that
    // handle Enter in a field themselves after the focus has moved on.
    static void moveOn(QWidget* from);
    // The save button of `window` that Enter ends on, or null.
    static QPushButton* saveButton(QWidget* window);
    // The visible, enabled controls of `form` that take Tab, in the order the
    // form shows them: rows from top to bottom, each from left to right, the
    // controls of a group box together.
    static QList<QWidget*> visualOrder(QWidget* form);
    // Sets the tab order of `form` to its visual order.
    static void orderByLayout(QWidget* form);
    // Sets the tab order of `window` to run through `parts` in turn (each a
    // control or a panel of controls), the controls of each part in the
    // order they have now, from where the first part stands.
    static void orderByParts(QWidget* window, const QList<QWidget*>& parts);
    // Sets the tab order to run through `order`, one control after another.
    static void chainTabs(const QList<QWidget*>& order);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FocusNextOnEnter(QWidget* form, TabOrder order);
    static bool takesTab(const QWidget* w);
    static bool isButton(const QWidget* w);
    static bool isEnterStop(const QWidget* w);
    static bool partOfCompound(const QWidget* w);
    static QList<QWidget*> visualOrderWithin(QWidget* container, QWidget* form);
    QWidget* m_form;
    bool m_ordered;
};
