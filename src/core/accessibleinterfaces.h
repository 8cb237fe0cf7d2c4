#pragma once
// The program's own accessible interfaces for the Qt widgets whose Qt
// interfaces answer a child's index out of range (negative, at or past the
// count) with a child. A screen reader asks for a child by an index it learned
// earlier (AT-SPI's GetChildAtIndex passes on any index from 0 up): Qt reads
// a scroll area's index past the end of its list of children once a scroll
// bar has gone and hands on what it finds there as a widget
// (scrollareaaccessible.h); a menu or the menu bar do the same with a
// negative index (menuaccessible.h); a tab bar makes a tab for a negative
// index (tabbaraccessible.h); a tool button gives its menu past its count
// (toolbuttonaccessible.h). These have the same children, names, roles,
// states and actions as Qt's, and answer an index out of range with no child.
#include <QString>

class QAccessibleInterface;
class QObject;

// The factory: asked, like every accessibility factory, for each class name
// of the object from its most derived up, it answers on the names Qt's own
// factory answers with those interfaces (QAbstractScrollArea, QScrollArea,
// QMenu, QMenuBar, QTabBar, QToolButton), so that item views, text edits and
// the other scroll areas Qt knows by a more derived name keep Qt's
// interfaces; null for any other name.
QAccessibleInterface* programAccessibleInterface(const QString& className, QObject* object);
// Installs the factory: once the QApplication is made (whose own factory is
// installed by then, and a factory installed later is asked first) and
// before any window is, so that no widget gets Qt's interface first. Safe to
// call more than once.
void installAccessibleInterfaces();
