/*
 * Hooks Enter in a widget through OnEnter to move the focus: to a given target if there is one, or
 * else by sending a synthetic Tab key press to the source widget.
 */
#include "enterfocus.h"

#include "core/enterkey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

void MoveFocusOnEnter(QWidget* from, QWidget* to) {
    const QPointer<QWidget> target(to);
    OnEnter(from, [from, target, hasTarget = to != nullptr] {
        if (hasTarget) {
            if (target) target->setFocus(Qt::TabFocusReason);
            return;
        }
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(from, &tab);
    });
}
