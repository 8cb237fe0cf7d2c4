#pragma once
// The department and category trees: hierarchies kept as flat tables of
// id and parent id, shown as a tree whose nodes carry only the names. Every
// rule that needs a row finds it again by its node's text.
#include "pyjm.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Rebuilds the tree from the table, walking its rows by id: the root row
// (pid -1) becomes the first top-level node, every other row the last child
// of its parent's node. A row whose parent is missing (or comes later) is
// placed under the root, so every row is shown. Afterwards the first
// top-level node is selected and expanded, and its first child expanded.
// A database error is shown; the nodes built before it stay.
void LoadTree(QTreeWidget* tree, BaseTable table);

// The search box of a tree form: selects the first node (in display order)
// whose text is the name of the first row the trimmed text matches. A text
// with a single quote is refused with guardMessage; no match leaves the
// selection as it was; an empty text matches every row (the root, normally).
void LocateTreeNode(QLineEdit* search, QTreeWidget* tree, const PyjmLookup& lookup,
                    const QString& guardMessage);

// Adds name as the last child of parent (a top-level node when parent is
// null), with the image of a node that is not the root.
QTreeWidgetItem* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name);

// The first node, in display order, whose text is name; nullptr when none.
QTreeWidgetItem* FindTreeNode(QTreeWidget* tree, const QString& name);
