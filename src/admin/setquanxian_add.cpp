/*
 * A dialog that adds an operator with a trimmed name and password and deletes the grid's current
 * operator, going through Operators for every database call. Each successful add or delete reloads
 * the grid through FormShow; after an add the new id is passed so its row becomes current.
 * Database failures arrive as DbError, are shown in a message, and leave the dialog open with its
 * input untouched.
 */
#include "setquanxian_add.h"

#include "db/sql.h"
#include "db/text.h"
#include "core/enterkey.h"
#include "core/msg.h"
#include "admin/operators.h"
#include "admin/setquanxian.h"
#include "core/share.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Deletion refuses this operator name; it is compared with the grid text exactly.
const QString SuperUser = QStringLiteral("系统管理员");
}

Tfrmsetquanxian_add::Tfrmsetquanxian_add(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmsetquanxian_add"));
    setWindowTitle(QStringLiteral("添加或删除操作员"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* Label1 = new QLabel(QStringLiteral("操作员名："), this);
    auto* Label2 = new QLabel(QStringLiteral("登陆密码："), this);
    UserEdt = new QLineEdit(this);
    UserEdt->setObjectName(QStringLiteral("UserEdt"));
    PassEdt = new QLineEdit(this);
    PassEdt->setObjectName(QStringLiteral("PassEdt"));
    PassEdt->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(UserEdt);
    Label2->setBuddy(PassEdt);
    DBGrid1 = makeOperatorGrid(this, QStringLiteral("操作员列表"), 200);
    auto* AddBtn = new QPushButton(QStringLiteral("添加(&A)"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    auto* DeleteBtn = new QPushButton(QStringLiteral("删除(&D)"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    auto* CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(AddBtn, &QPushButton::clicked, this, &Tfrmsetquanxian_add::AddBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &Tfrmsetquanxian_add::DeleteBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The OnEnter hooks move the focus from the name to the password and then to the add button,
    // so adding still needs the button itself.
    OnEnter(UserEdt, [this] { PassEdt->setFocus(); });
    OnEnter(PassEdt, [AddBtn] { AddBtn->setFocus(); });

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(UserEdt, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(PassEdt, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    resize(300, 360);
    // The grid is filled at construction, so the list is there before the first show; with no id
    // the first row becomes current.
    FormShow();
}

void Tfrmsetquanxian_add::FormShow(qint64 currentId) {
    // Emptying the grid first leaves it empty rather than stale when the list query throws.
    DBGrid1->setRowCount(0);
    try {
        fillOperatorGrid(DBGrid1, Operators::list(), currentId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmsetquanxian_add::AddBtnClick() {
    const QString name = Text::trim(UserEdt->text());
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("请填写操作员名！"));
        UserEdt->setFocus();
        return;
    }
    // A name holding a single quote is refused before any database call.
    if (CountSubStr(name, QStringLiteral("'")) > 0) {
        Msg::info(QStringLiteral("操作员名称中不能出现引号！"));
        UserEdt->setFocus();
        return;
    }
    // The password is trimmed as well, so one made only of blanks counts as empty, and leading or
    // trailing blanks never reach Operators::add.
    const QString password = Text::trim(PassEdt->text());
    if (password.isEmpty()) {
        Msg::info(QStringLiteral("请填写该操作员的登陆密码！"));
        PassEdt->setFocus();
        return;
    }
    qint64 id = 0;
    try {
        // The duplicate check and the insert are two separate calls, both with the trimmed name.
        if (Operators::exists(name)) {
            Msg::error(QStringLiteral("操作员名称重复，请检查！"), QStringLiteral("提醒"));
            UserEdt->setFocus();
            return;
        }
        id = Operators::add(name, password);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The edits are cleared only after a successful add, so refused input stays for correction.
    FormShow(id);
    Msg::info(QStringLiteral("操作员添加成功！"));
    UserEdt->clear();
    PassEdt->clear();
    UserEdt->setFocus();
}

void Tfrmsetquanxian_add::DeleteBtnClick() {
    // item is null when the grid has no rows or no current row (currentRow is then -1).
    const QTableWidgetItem* item = DBGrid1->item(DBGrid1->currentRow(), 0);
    if (!item) {
        Msg::info(QStringLiteral("表格内没有要删除的操作员！"));
        return;
    }
    const QString czy = item->text();
    // The session's own operator and the superuser are refused before the question is asked, so
    // neither is ever offered for deletion.
    if (czy == Session().CurrentCzy) {
        Msg::warning(QStringLiteral("不能删除当前登陆操作员！"));
        return;
    }
    if (czy == SuperUser) {
        Msg::warning(QStringLiteral("不能删除超级用户——系统管理员！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要删除操作员〖%1〗吗？").arg(czy))) return;
    try {
        // Removal goes by the id kept in the item's UserRole, not by the displayed name.
        Operators::remove(item->data(Qt::UserRole).toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // Reloaded with no id, so the first row becomes current.
    FormShow();
}
