/*
 * Sets and restores the application's override cursor, and runs a body as a transaction that on
 * failure clears every override cursor and shows the error.
 */
#include "txn.h"

#include "db/kvdata.h"
#include "core/msg.h"

#include <QApplication>

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    release();
}
void BusyCursor::release() {
    // Pops at most once, and not when RestoreCursor() already cleared the stack.
    if (m_active && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    m_active = false;
}

void RestoreCursor() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool RunTransaction(const std::function<void()>& body) {
    QString error;
    if (DM->transaction(body, &error)) return true;
    RestoreCursor();
    Msg::exception(error);
    return false;
}
