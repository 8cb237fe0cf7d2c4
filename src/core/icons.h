#pragma once
// One icon per action, the same on every toolbar that offers the action
// (新增 and 新增资产 both "add", 关闭 "close", ...). The pictures are the
// Tango icons (public domain), compiled in (resources/icons, made by
// scripts/gen_icons.sh).
#include <QIcon>
#include <QString>

class QToolBar;

// The icon of an action name of the list in scripts/gen_icons.sh ("add",
// "modify", "delete", "export", "print", "close", ...); a null icon for a
// name not in the list.
QIcon actionIcon(const QString& action);
// The program's own picture (a filing cabinet), shown on its windows and
// in the task bar.
QIcon programIcon();
// Every action name that has an icon.
QStringList actionIconNames();

// Keeps a toolbar as wide as all its buttons: the form it stands on cannot
// be made so narrow that buttons move into the overflow menu.
void keepToolBarWhole(QToolBar* bar);
