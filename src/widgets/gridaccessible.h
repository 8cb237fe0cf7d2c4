#pragma once
// A grid's table as screen readers (AT-SPI) see it: only the columns the
// grid shows, in the order it shows them. Qt's own table interface counts
// every column of the model, hidden ones too, in the model's order, so a
// reader would announce the columns a list hides (the depreciation list's
// helper columns, a return note's 领用部门) and cells in another order than
// the screen's. Its children: one header per shown column, then the rows,
// each its shown cells; a cell's column index is its place among them.
#include <QAccessibleInterface>
#include <QList>
#include <QPointer>
#include <QWidget>

class QModelIndex;
class QTableView;

namespace GridAccessible {

// A child of a grid's interfaces that has no widget of its own (a
// column's header, a cell, a footer cell) and no children: its parent is
// the interface of the widget it belongs to, `owner`, and it lives as long
// as that widget.
class Leaf : public QAccessibleInterface {
  public:
    explicit Leaf(QWidget* owner) : m_owner(owner) {}
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

  protected:
    QPointer<QWidget> m_owner;
};

// The columns the table shows (logical indexes), in the order it shows them.
QList<int> shownColumns(const QTableView* view);
// The table's interface (for the accessibility factory of the grid's view).
QAccessibleInterface* forTable(QTableView* view);
// The place among the table's children of the cell of `index`, a cell of a
// hidden column standing for its row's first shown cell; -1 for none.
int childIndex(const QTableView* view, const QModelIndex& index);
// Tells screen readers that the cell of `index` became current (a Focus
// event) or was selected or deselected
// (SelectionAdd, SelectionRemove), naming it by childIndex: QTableView's
// own events count hidden columns.
void cellFocused(QTableView* view, const QModelIndex& index);
void cellSelected(QTableView* view, const QModelIndex& index, bool selected);
// The shown columns changed (a column hidden, shown or moved): the cells'
// interfaces are made anew and the headers of columns no longer shown go;
// the other headers stay what screen readers hold.
void columnsChanged(QTableView* view);

} // namespace GridAccessible
