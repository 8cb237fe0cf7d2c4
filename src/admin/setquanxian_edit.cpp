/*
 * A dialog in which an operator changes a password: the name is shown disabled, the old password
 * must match, and the new one must be typed twice. BtnOkClick runs its checks in a fixed order and
 * writes through Operators::setPassword, accepting the dialog only after a successful write. Any
 * DbError is shown and leaves the dialog open.
 */
#include "setquanxian_edit.h"

#include "db/sql.h"
#include "db/text.h"
#include "core/enterkey.h"
#include "core/msg.h"
#include "admin/operators.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmsetquanxian_edit::Tfrmsetquanxian_edit(const QString& czy, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmsetquanxian_edit"));
    setWindowTitle(QStringLiteral("修改操作员口令"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    // Builds a line edit owned by the dialog; password edits hide what is typed.
    auto makeEdit = [this](const char* name, bool password) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (password) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    EdtName = makeEdit("EdtName", false);
    EdtName->setText(czy);
    // Disabled, so the name checked and changed is exactly the one the opener passed.
    EdtName->setEnabled(false);
    Edtoldpass = makeEdit("Edtoldpass", true);
    Edtnewpass1 = makeEdit("Edtnewpass1", true);
    Edtnewpass2 = makeEdit("Edtnewpass2", true);
    auto* BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    auto* BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BtnOk, &QPushButton::clicked, this, &Tfrmsetquanxian_edit::BtnOkClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Return in each password edit moves on down the form, ending on the OK button rather than
    // pressing it.
    OnEnter(Edtoldpass, [this] { Edtnewpass1->setFocus(); });
    OnEnter(Edtnewpass1, [this] { Edtnewpass2->setFocus(); });
    OnEnter(Edtnewpass2, [BtnOk] { BtnOk->setFocus(); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("操作员名称："), EdtName);
    fields->addRow(QStringLiteral("原 密 码："), Edtoldpass);
    fields->addRow(QStringLiteral("新 密 码："), Edtnewpass1);
    fields->addRow(QStringLiteral("确认密码："), Edtnewpass2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void Tfrmsetquanxian_edit::BtnOkClick() {
    const QString name = Text::trim(EdtName->text());
    try {
        // The old password is checked first and compared untrimmed, while the new ones are trimmed
        // before being checked and stored; a wrong old password stops before the new fields are
        // looked at.
        if (!Operators::passwordMatches(name, Edtoldpass->text())) {
            Msg::warning(QStringLiteral("输入的旧密码错误，您无权修改！"), QStringLiteral("出错了"));
            Edtoldpass->setFocus();
            return;
        }
        const QString newPass = Text::trim(Edtnewpass1->text());
        if (newPass.isEmpty()) {
            Msg::info(QStringLiteral("请输入要修改的新密码！"));
            Edtnewpass1->setFocus();
            return;
        }
        // An empty confirmation gets its own message before the comparison, so the mismatch
        // message only appears when both new fields hold text.
        if (Text::trim(Edtnewpass2->text()).isEmpty()) {
            Msg::info(QStringLiteral("请输入确认密码！"));
            Edtnewpass2->setFocus();
            return;
        }
        if (newPass != Text::trim(Edtnewpass2->text())) {
            Msg::warning(QStringLiteral("两次输入的密码不一致！"));
            Edtnewpass1->setFocus();
            return;
        }
        // Stores the trimmed new password; a DbError here lands in the catch and the dialog stays
        // open without the success message.
        Operators::setPassword(name, newPass);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Msg::info(QStringLiteral("操作员密码修改成功！请牢记新密码。"));
    accept();
}
