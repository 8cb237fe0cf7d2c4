/*
 * LoginLayout builds the blue banner and the two-field grid that both the log-in and the lock
 * dialogs use. TLoginForm owns the operator combo, the password field and a failure counter. Its
 * SureBtnClick checks the password and passes either a success or the third failure to the hooks
 * loginSucceeded and tooManyAttempts. Tfrmlogin runs FormShow from its constructor, records the
 * operator in Session() on success, and ends the program on too many failures or on any rejection
 * before a log-in. Clicks on the banner are reported as bannerClicked.
 */
#include "login.h"

#include "admin/backupdb.h"
#include "core/appexit.h"
#include "db/kvdata.h"
#include "db/password.h"
#include "db/sql.h"
#include "db/text.h"
#include "core/enterkey.h"
#include "core/msg.h"
#include "admin/operators.h"
#include "core/share.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Caption of the warning message dialogs of the log-in.
const QString WarningCaption = QStringLiteral("警告");
} // namespace

namespace LoginLayout {
QLabel* banner(QDialog* dialog, const QString& text) {
    auto* label = new QLabel(text, dialog);
    label->setObjectName(QStringLiteral("Image2"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(360, 70);
    label->setStyleSheet(QStringLiteral("background-color:#1f4e8c; color:white; font-size:22px;"));
    return label;
}

// The hint label spans both columns of row 2 under the two fields. The outer layout has no side or
// top margins, so the banner runs edge to edge, while the fields and buttons are indented 24
// pixels.
void arrange(QDialog* dialog, QLabel* banner, QLabel* label1, QWidget* field1, QLabel* label2,
             QWidget* field2, QLabel* hint, QPushButton* ok, QPushButton* cancel) {
    label1->setBuddy(field1);
    label2->setBuddy(field2);
    auto* fields = new QGridLayout;
    fields->addWidget(label1, 0, 0);
    fields->addWidget(field1, 0, 1);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(field2, 1, 1);
    fields->addWidget(hint, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(banner);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 8, 24, 0);
    body->addLayout(fields);
    body->addLayout(buttons);
    layout->addLayout(body);
}
} // namespace LoginLayout

TLoginForm::TLoginForm(const QString& objectName, const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    Image2 = LoginLayout::banner(this, QStringLiteral("珂渝固定资产管理系统"));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setToolTip(QStringLiteral("点击图片访问我们的网站"));
    // Without this filter, clicks on a plain QLabel would go unnoticed; eventFilter turns a mouse
    // release on it into bannerClicked.
    Image2->installEventFilter(this);

    auto* RzLabel1 = new QLabel(QStringLiteral("操 作 员："), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    auto* RzLabel2 = new QLabel(QStringLiteral("密    码："), this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    UserCmb = new QComboBox(this);
    UserCmb->setObjectName(QStringLiteral("UserCmb"));
    PasswordEdt = new QLineEdit(this);
    PasswordEdt->setObjectName(QStringLiteral("PasswordEdt"));
    PasswordEdt->setEchoMode(QLineEdit::Password);
    Lblhint = new QLabel(this);
    Lblhint->setObjectName(QStringLiteral("Lblhint"));
    Lblhint->setStyleSheet(QStringLiteral("color:#c00000;"));
    Lblhint->hide();

    SureBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    SureBtn->setObjectName(QStringLiteral("SureBtn"));
    BitBtn1 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(SureBtn, &QPushButton::clicked, this, &TLoginForm::SureBtnClick);
    // Cancel goes through reject, which Tfrmlogin overrides to end the program.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    LoginLayout::arrange(this, Image2, RzLabel1, UserCmb, RzLabel2, PasswordEdt, Lblhint, SureBtn, BitBtn1);

    // Enter in the combo moves to the password field; Enter in the password field submits, like
    // the OK button.
    OnEnter(UserCmb, [this] { PasswordEdt->setFocus(); });
    OnEnter(PasswordEdt, [this] { SureBtnClick(); });
}

QString TLoginForm::tooManyAttemptsText() {
    return QStringLiteral("对不起，错误密码连续输入超过三次！");
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so the banner still receives the event.
    if (watched == Image2 && event->type() == QEvent::MouseButtonRelease) emit bannerClicked();
    return QDialog::eventFilter(watched, event);
}

void TLoginForm::fillOperators() {
    UserCmb->clear();
    UserCmb->addItems(Operators::names());
    // With no operators the index stays -1 and currentText is empty, so a later password check
    // runs with an empty name.
    if (UserCmb->count() > 0) UserCmb->setCurrentIndex(0);
}

void TLoginForm::SureBtnClick() {
    // Only the name is trimmed; the password is compared exactly as typed.
    const QString name = Text::trim(UserCmb->currentText());
    bool ok = false;
    try {
        ok = Operators::passwordMatches(name, PasswordEdt->text());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    if (ok) {
        loginSucceeded(name);
        return;
    }
    // m_failCount counts earlier failures. The first wrong password raises it from 0 to 1, the
    // second from 1 to 2, and the third finds 2 and calls tooManyAttempts instead of raising it
    // further.
    if (m_failCount >= 2) {
        Msg::warning(tooManyAttemptsText(), WarningCaption);
        tooManyAttempts();
        return;
    }
    ++m_failCount;
    Msg::warning(QStringLiteral("密码错误，请重新输入！"), WarningCaption);
    PasswordEdt->setFocus();
}

Tfrmlogin::Tfrmlogin(QWidget* parent)
    : TLoginForm(QStringLiteral("frmlogin"), QStringLiteral("操作员登陆"), parent) {
    // Runs during construction, before the dialog is shown, so folder and database errors appear
    // before the log-in window does.
    FormShow();
}

QString Tfrmlogin::hintText() {
    return QStringLiteral("管理员初始密码为：") + QString::fromLatin1(Password::InitialAdminPassword) +
           QStringLiteral("，请及时修改。");
}

void Tfrmlogin::FormShow() {
    // Dates are always written as "yyyy-MM-dd" by Clock; no locale setting is needed.
    // Said once; the log-in goes on, and each backup reports its own failure
    // when it runs.
    if (!BackupDb::makeOwnFolder())
        Msg::exception(QStringLiteral("无法创建备份文件夹“%1”，数据备份将无法进行。")
                           .arg(QDir::toNativeSeparators(DM->backupDir())));
    try {
        fillOperators();
        Lblhint->setText(hintText());
        // Decided once, for the first operator of the list.
        Lblhint->setVisible(UserCmb->count() > 0 && Operators::hasInitialPassword(UserCmb->itemText(0)));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmlogin::loginSucceeded(const QString& name) {
    Session().CurrentCzy = name;
    // A new log-in starts with the main window locked flag cleared.
    Session().MainUnlocked = false;
    // Set before accept, so reject will not end the program once an operator has logged in.
    m_loginOk = true;
    accept();
}

void Tfrmlogin::tooManyAttempts() {
    AppExit::terminate();
    // done(Rejected) skips the overridden reject, which would call AppExit::terminate a second
    // time.
    QDialog::done(Rejected);
}

void Tfrmlogin::reject() {
    // Cancel, Esc and the close box: without a log-in the program ends.
    if (!m_loginOk) AppExit::terminate();
    QDialog::reject();
}
