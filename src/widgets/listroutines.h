#pragma once
// The routines every list form shares: export to Excel, print the list the
// way its grid shows it, and Enter moving to the next field. (Sorting by a
// column title is built into DataGrid.) What differs per list, its messages,
// confirmation, print title and rights, is data in one table (listtexts).
#include <QObject>
#include <QString>

#include <functional>

class DataGrid;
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

// Exports the grid to a workbook the user chooses, then offers to open it.
// Refuses an empty list with its message. Returns the rows written.
int ExportToExcel(DataGrid* grid, const ListTexts& texts);
// Shows the print preview of the grid (print and save as PDF from there).
// A non-empty title replaces the list's one (lists whose title names a row).
// Returns false when refused (empty list, no right).
bool PrintGridList(DataGrid* grid, const ListTexts& texts, const QString& title = {});

namespace ListRoutines {
// Opens an exported file with the desktop; tests replace it.
void setFileOpener(std::function<void(const QString&)> opener);
} // namespace ListRoutines

// Enter in a form's field moves the focus to the next control in tab order
// (wrapping round), as Tab does; it never presses the default button. Enter
// on a button still presses it; multi-line text gets its new line.
class FocusNextOnEnter : public QObject {
    Q_OBJECT
  public:
    static void install(QWidget* form);
    // Moves the focus from `from` to the next control that Tab would reach in
    // its window (wrapping round): what Enter does, for forms that handle
    // Enter in a field themselves after the focus has moved on.
    static void moveOn(QWidget* from);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit FocusNextOnEnter(QWidget* form);
    QWidget* m_form;
};
