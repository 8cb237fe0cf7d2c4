#pragma once
// The list grid of every form: a read-only table over SqlGridModel with a
// footer row, title-click sorting with a sort marker, multi-row selection,
// a find dialog and column layouts. Forms give it a query and columns (or
// load a stored layout into it) and read back the current row, the selected
// rows' keys and the visible columns in grid order (export and print).
#include "gridmodel.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class GridFooterBar;
class GridFindDialog;
class GridView;

class DataGrid : public QWidget {
    Q_OBJECT
  public:
    explicit DataGrid(QWidget* parent = nullptr);

    SqlGridModel* model() const { return m_model; }
    QTableView* view() const;

    // The list's query (see SqlGridModel::setQuery). An error is shown through
    // the application's exception display and leaves the list empty.
    bool setQuery(QSqlDatabase db, const QString& sql, const QVariantList& params = {},
                  const QString& sortField = {}, Qt::SortOrder sortOrder = Qt::AscendingOrder);
    // Re-reads rows, count and footer, keeping the current row by its key
    // (by position without a key field). Sorting keeps it too.
    bool refresh();
    // After a dialog appended or changed a row: refresh and make it current.
    // Code that holds only the model does the same with its refreshTo(key).
    bool refreshAndLocate(const QVariant& key);
    bool locate(const QVariant& key);
    // After a dialog saved changes to the row of `key`: that row is read
    // again and the footer adjusted by the difference; the whole list is
    // read again only when the row's membership or place may have changed.
    // The row is current afterwards when it is still in the list. False
    // when reading failed (the message shown).
    bool updateRow(const QVariant& key);

    // Columns in design (logical) order with their current widths and
    // visibility; setting them resets positions to that order. A column is
    // shown at least as wide as its data's format and its footer need in
    // the grid's font (dates, amounts), while columns() keeps reporting the
    // width it was given until the user resizes it.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    // Every column in grid (on-screen) order, and only the visible ones.
    QList<GridColumn> columnsInGridOrder() const;
    QList<GridColumn> visibleColumns() const;

    // The stored layout this grid follows (`fieldshow`.`table_name`), if any.
    void setLayoutKey(const QString& key) { m_layoutKey = key; }
    QString layoutKey() const { return m_layoutKey; }

    int rowCount() const { return m_model->rowCount(); }
    bool isEmpty() const { return rowCount() == 0; }
    // While the list has rows, its current row is one of the rows shown
    // selected, whatever the user clicks or presses (see GridView).
    int currentRow() const;
    // Makes the row current and shows it selected alone. That is no choice
    // of the user: his first click, with Ctrl or without, starts the
    // selection, and a Shift range starts from this row.
    void setCurrentRow(int row);
    // The row a single-row command acts on: the current row, shown
    // selected (should nothing be shown selected, the current or first row
    // is selected first); -1 for an empty list. Batch commands take
    // selectedRows(), which then holds this row.
    int actingRow();
    QVariant currentKey() const { return m_model->keyAt(currentRow()); }
    QVariant value(int row, const QString& field) const { return m_model->value(row, field); }
    QVariant currentValue(const QString& field) const { return value(currentRow(), field); }
    // The rows shown selected in ascending order and their keys.
    QList<int> selectedRows() const;
    QVariantList selectedKeys() const;
    // The selected rows in the order they were selected (a range picked with
    // Shift in ascending order), and their keys: batch commands take the
    // assets in the order the user picked them.
    QList<int> selectedRowsInClickOrder() const;
    QVariantList selectedKeysInClickOrder() const;
    // Drops the user's selection: the current row (or the first) alone is
    // shown selected, as setCurrentRow shows it.
    void clearSelection();
    // Enter on a row runs the list's double-click action (a picker chooses
    // the row); false where the list has none or no current row.
    bool actsOnEnter() const;

    QString footerText(const QString& field) const { return m_model->footerText(field); }

    // The width a column needs for its data's format (dates, date-times,
    // amounts, percentages) and its footer text, in the grid's font.
    int neededWidth(int column) const;

  public slots:
    // Title click: a new column sorts ascending, the same column again
    // alternates; the sort marker follows. The rows are read again in order.
    void sortByTitle(int column);
    void showFindDialog();

  signals:
    void rowDoubleClicked(int row);
    void currentRowChanged(int row);

  private:
    void fitColumns();
    QVariant keepCurrent() const;
    void restoreCurrent();
    QVariant m_keep;
    int m_keepRow = -1;
    bool m_newQuery = false;
    GridFooterBar* m_footer;
    GridView* m_view;
    SqlGridModel* m_model;
    QString m_layoutKey;
    QSet<int> m_userSized; // columns the user resized since setColumns
    bool m_fitting = false;
    QPointer<GridFindDialog> m_find;
    // Selected row -> when it was selected; emptied when the rows are read again.
    QHash<int, qint64> m_selectedAt;
    qint64 m_selections = 0;
};

// The grid's find dialog: text, column (all shown columns or one) and whole
// cell; "查找下一个" searches downward from the current row, or from the row
// after it when that row is the last one found.
class GridFindDialog : public QDialog {
    Q_OBJECT
  public:
    explicit GridFindDialog(DataGrid* grid);
    // Lists the grid's shown columns again (they change with its layout).
    void updateColumns();
    // Moves to the next matching row; false (with a message) when none.
    bool findNext();

  private:
    DataGrid* m_grid;
    QLineEdit* m_text;
    QComboBox* m_column;
    QCheckBox* m_whole;
    int m_foundAt = -1; // the row the last search found
};
