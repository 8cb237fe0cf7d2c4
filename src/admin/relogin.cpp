#include "relogin.h"

#include "core/appexit.h"
#include "db/sql.h"
#include "core/msg.h"
#include "admin/operators.h"
#include "core/share.h"
#include "core/txn.h"

#include <QLabel>

Tfrmrelogin::Tfrmrelogin(QWidget* parent)
    : TLoginForm(QStringLiteral("frmrelogin"), QStringLiteral("更换操作员重新登陆"), parent) {
    FormShow();
}

void Tfrmrelogin::FormShow() {
    // A screen reachable by anyone at the unlocked computer never names a password.
    Lblhint->hide();
    try {
        fillOperators();
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

bool Tfrmrelogin::SwitchLogSession(const QString& name) {
    // The old row is stamped and the new one written together, or neither.
    LoginLogRow row;
    const qint64 oldRow = Session().LoginRowId;
    if (!RunTransaction([&] {
            LoginLog::stamp(oldRow);
            row = LoginLog::append(name);
        }))
        return false;
    LoginLog::makeCurrent(row);
    return true;
}

void Tfrmrelogin::loginSucceeded(const QString& name) {
    if (!SwitchLogSession(name)) return;
    Session().CurrentCzy = name;
    Session().MainUnlocked = false;
    emit operatorChanged(name);
    accept();
}

void Tfrmrelogin::tooManyAttempts() {
    try {
        LoginLog::stamp(Session().LoginRowId);
    } catch (const DbError& e) {
        // Three wrong passwords end the program even when the log cannot be stamped.
        Msg::exception(e.message());
    }
    AppExit::terminate();
    QDialog::done(Rejected);
}
