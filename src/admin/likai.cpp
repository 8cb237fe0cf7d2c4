/*
 * A lock dialog that shows the session's operator name in a field that cannot be edited and asks
 * for that operator's password. SureBtnClick checks the password with Operators::passwordMatches;
 * on a match it sets Session().MainUnlocked, emits unlocked and accepts. The close button, Esc and
 * the window's close all reach CloseBtnClick through reject. CloseBtnClick stamps the log row and
 * ends the program, but the dialog stays open if the stamp throws. The layout comes from
 * LoginLayout, so it matches the log-in form.
 */
#include "likai.h"

#include "core/appexit.h"
#include "db/sql.h"
#include "core/enterkey.h"
#include "admin/login.h"
#include "core/msg.h"
#include "admin/operators.h"
#include "core/share.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tfrmlikai::Tfrmlikai(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmlikai"));
    setWindowTitle(QStringLiteral("暂时离开，系统锁定..."));
    // No close box and no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    QLabel* Image2 = LoginLayout::banner(this, QStringLiteral("系统已锁定"));
    auto* RzLabel1 = new QLabel(QStringLiteral("操 作 员"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    auto* RzLabel2 = new QLabel(QStringLiteral("密    码"), this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    EdtUserName = new QLineEdit(Session().CurrentCzy, this);
    EdtUserName->setObjectName(QStringLiteral("EdtUserName"));
    // Disabled, so only the operator who locked the session can unlock it.
    EdtUserName->setEnabled(false);
    EdtPass = new QLineEdit(this);
    EdtPass->setObjectName(QStringLiteral("EdtPass"));
    EdtPass->setEchoMode(QLineEdit::Password);
    // A lock screen that named the password unlocking it would protect nothing.
    LblHint = new QLabel(this);
    LblHint->setObjectName(QStringLiteral("LblHint"));
    LblHint->hide();
    auto* SureBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    SureBtn->setObjectName(QStringLiteral("SureBtn"));
    auto* CloseBtn = new QPushButton(QStringLiteral("关闭(&C)"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(SureBtn, &QPushButton::clicked, this, &Tfrmlikai::SureBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &Tfrmlikai::CloseBtnClick);
    OnEnter(EdtPass, [this] { SureBtnClick(); });

    LoginLayout::arrange(this, Image2, RzLabel1, EdtUserName, RzLabel2, EdtPass, LblHint, SureBtn, CloseBtn);
    EdtPass->setFocus();
}

void Tfrmlikai::SureBtnClick() {
    bool ok = false;
    try {
        ok = Operators::passwordMatches(EdtUserName->text(), EdtPass->text());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    if (!ok) {
        Msg::warning(QStringLiteral("请输入正确的登陆密码解除锁定！"), QStringLiteral("密码错误"));
        EdtPass->setFocus();
        return;
    }
    Session().MainUnlocked = true;
    // The main window shows itself before this dialog closes, so the program
    // never has no visible window.
    emit unlocked();
    accept();
}

void Tfrmlikai::CloseBtnClick() {
    try {
        LoginLog::stamp(Session().LoginRowId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    AppExit::terminate();
    // done(Rejected) rather than reject(): reject() is overridden to call CloseBtnClick and would
    // re-enter this method.
    QDialog::done(Rejected);
}

// Esc and the window's close call reject, so they take the same stamp-then-terminate path as the
// close button.
void Tfrmlikai::reject() {
    CloseBtnClick();
}
