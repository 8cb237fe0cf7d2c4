#pragma once
// Menus and the menu bar as screen readers (AT-SPI) see them, as Qt shows
// them: their children are their actions in order (a menu item named by its
// text without the mnemonic's '&', or a separator), an item's one child is
// its submenu. A menu and the menu bar tell screen readers of the item
// focused by its place among their actions, so the indexes are those
// places; an index out of range (negative, at or past the count) is answered
// with no child. Qt's own interfaces read a negative index out of the list of
// actions. An item's Press does what a click on it does: the open menu
// closes, with the menus it was opened from, and the action is triggered
// (Qt's triggers the action and leaves the menu open).
class QAccessibleInterface;
class QMenu;
class QMenuBar;

QAccessibleInterface* menuAccessible(QMenu* menu);
QAccessibleInterface* menuBarAccessible(QMenuBar* bar);
