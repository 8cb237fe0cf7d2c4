#pragma once
// The navigation tree of the main window: all assets, categories as deep as
// they go, depreciation methods, acquisition methods, usage states, storage
// locations, departments and custodians; a click filters the asset list.
#include "assetfilter.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace NavTree {

// Rebuilds the whole tree and selects its root. A category whose parent is
// missing (or comes later) is placed under the category root, so the rest of
// the tree is still built. A database error is shown; the tree then holds
// what was built so far.
bool LoadNavTree(QTreeWidget* tree);

// 0 for the root, 1 for a heading, 2 and more below.
int levelOf(const QTreeWidgetItem* item);
// The list condition of a node; false when the node filters nothing (a
// heading), so the list keeps what it shows.
bool conditionFor(const QTreeWidgetItem* item, AssetCondition* out);

// Stores the tree's width as `baseset`.`left_width` and says so.
void saveLeftWidth(int width);

} // namespace NavTree
