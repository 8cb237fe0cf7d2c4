#pragma once
// A list as a screen reader is given it (the accessible interface of a
// grid's table) and as the grid shows it, to compare the two.
#include <QList>
#include <QStringList>

class DataGrid;

struct ListAsRead {
    QStringList titles;       // of the columns, in order
    QList<QStringList> rows;  // the cells' texts of the first rows
    QStringList inconsistent; // where the table's answers disagree
};

// Read through the table's interface (column count, descriptions, cellAt)
// and, alike, through its children (the headers, then each row's cells):
// where the two disagree, or a child does not know its own place (its index,
// row and column, its column's header), `inconsistent` says so.
ListAsRead readByScreenReader(DataGrid* grid, int rows);
// The titles of the grid's shown columns in grid order and the texts of its
// first rows' cells in them.
ListAsRead shownByGrid(DataGrid* grid, int rows);
