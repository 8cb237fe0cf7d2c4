#pragma once
// The asset list of the main window: the grid over `zcinfo` with its
// formats and footer, the query that the navigation tree, the search panel
// and the combined search replace, and the selection that batch commands read.
#include "assetfilter.h"

#include <QStringList>

class DataGrid;

namespace AssetList {

// Columns, formats, alignments and footers of the `zcinfo` grid; the grid
// becomes the shared asset list (`DM->AQR_Zcinfo`).
void setup(DataGrid* grid);
// The same design columns, formats, alignments and footers for a grid of
// cards of another table with the card's columns (the archived cards).
void setupCardColumns(DataGrid* grid, const QString& schemaTable);

// Replaces the list's query. An error is shown and the list stays empty.
bool apply(DataGrid* grid, const AssetCondition& condition);
// Show all ("select * from zcinfo").
bool showAll(DataGrid* grid);

// GetSelectedZc: the codes of the rows shown selected in the grid's order
// (the current row is always one of them).
QStringList GetSelectedZc(DataGrid* grid);
// Drops the user's selection; the current row stays shown selected.
void ClearZcSelection(DataGrid* grid);
// The code of the row single-row commands act on (the current row, shown
// selected), or an empty string for an empty list.
QString currentCode(DataGrid* grid);

} // namespace AssetList
