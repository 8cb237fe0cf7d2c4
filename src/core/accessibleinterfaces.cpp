/*
 * Chooses the program's own accessible interface by class name and installs that choice as a Qt
 * accessibility factory.
 */
#include "accessibleinterfaces.h"

#include "menuaccessible.h"
#include "scrollareaaccessible.h"
#include "tabbaraccessible.h"
#include "toolbuttonaccessible.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>

// The name is tested first, then the object is cast; a failed cast or any other name returns null,
// which leaves the answer to the next factory.
QAccessibleInterface* programAccessibleInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QAbstractScrollArea") || className == QLatin1String("QScrollArea")) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(object)) return scrollAreaAccessible(area);
    } else if (className == QLatin1String("QMenu")) {
        if (auto* menu = qobject_cast<QMenu*>(object)) return menuAccessible(menu);
    } else if (className == QLatin1String("QMenuBar")) {
        if (auto* bar = qobject_cast<QMenuBar*>(object)) return menuBarAccessible(bar);
    } else if (className == QLatin1String("QTabBar")) {
        if (auto* bar = qobject_cast<QTabBar*>(object)) return tabBarAccessible(bar);
    } else if (className == QLatin1String("QToolButton")) {
        if (auto* button = qobject_cast<QToolButton*>(object)) return toolButtonAccessible(button);
    }
    return nullptr;
}

void installAccessibleInterfaces() {
    // Installing the same factory again leaves the list as it is.
    QAccessible::installFactory(programAccessibleInterface);
}
