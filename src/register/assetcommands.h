#pragma once
// The asset commands of the main window that act on the asset list: the
// checks each runs before its form opens, in the order the register has
// always run them, and delete, which does its work itself.
class DataGrid;

namespace AssetCommands {

// Each returns true when the command may open its form.
bool canAdd();
bool canCopyAdd(DataGrid* grid);
bool canModify(DataGrid* grid);
bool canSplit(DataGrid* grid);
bool canViewPictures(DataGrid* grid);

// Menu_zcgl_deleteClick: the selected assets (several rows) or the current
// one, each with the rows of the nine tables tied to its code, in one
// transaction; the list follows at once.
void deleteAssets(DataGrid* grid);

} // namespace AssetCommands
