#pragma once
// A tool button as screen readers (AT-SPI) see it, as Qt shows it: a push
// button or check box, a drop-down (its menu opened by holding it) or a menu
// button, with the same names, states and actions. A split button (its menu
// opened by its arrow) has one child, its menu; any other has its menu as
// its one child while the menu is open from it, and none otherwise. While
// the menu is the button's child it names the button as its parent, so the
// open menu and its items are in the tree (a popup is in none of Qt's own).
// Qt's own interface gives the menu of a button without
// an arrow as its child 0 too, past its count of none; here an index out of
// range is answered with no child. The action ShowMenu opens the menu of
// any button that has one, where a click opens it (below the button, or
// above it without room below), and returns at once (Qt's opens none for a
// button that opens its menu at once, and for any other waits in the menu's
// own event loop until the menu closes). A button that opens its menu at
// once offers SetFocus, as every other button that takes the focus does,
// and no Press (Qt's offers it ShowMenu alone).
class QAccessibleInterface;
class QToolButton;

QAccessibleInterface* toolButtonAccessible(QToolButton* button);
