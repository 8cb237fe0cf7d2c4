#pragma once
// A tool button as screen readers (AT-SPI) see it, as Qt shows it: a push
// button or check box, a drop-down (its menu opened by holding it) or a menu
// button, with the same names, states and actions. A split button (its menu
// opened by its arrow) has one child, its menu; any other has none. Qt's own
// interface gives the menu of a button without an arrow as its child 0 too,
// past its count of none; here an index out of range is answered with no
// child.
class QAccessibleInterface;
class QToolButton;

QAccessibleInterface* toolButtonAccessible(QToolButton* button);
