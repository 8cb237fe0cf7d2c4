/*
 * Builds the department dialog: a name box, the parent's name shown read-only, and the initials,
 * with Save wired to BtnSaveClick. An empty oldName selects add mode; otherwise the constructor
 * loads the stored initials of oldName. BtnSaveClick checks the name and initials, then runs write
 * inside RunTransaction. write reports a duplicate through its out flag instead of throwing, so
 * the transaction ends without a change and the message is shown afterwards. Only a save that
 * wrote fills savedName and accepts.
 */
#include "bmygzl_addbm.h"

#include "basedata/enterfocus.h"
#include "basedata/pyjm.h"
#include "core/dialogbuttons.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmbmygzl_addbm::Tfrmbmygzl_addbm(const QString& parentName, const QString& oldName, QWidget* parent)
    : QDialog(parent), m_oldName(oldName) {
    const bool adding = oldName.isEmpty();
    setObjectName(QStringLiteral("frmbmygzl_addbm"));
    setWindowTitle(adding ? QStringLiteral("新增部门") : QStringLiteral("修改部门"));
    // Together with the fixed size constraint below, the dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* box = new QGroupBox(this);
    m_label = new QLabel(adding ? QStringLiteral("准备新增部门：") : QStringLiteral("准备修改部门："), box);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_name = new QLineEdit(oldName, box);
    m_name->setObjectName(QStringLiteral("Edtbmmc"));
    auto* parentLabel = new QLabel(QStringLiteral("上级部门名称："), box);
    m_parentName = new QLineEdit(parentName, box);
    m_parentName->setObjectName(QStringLiteral("Edtsjbm"));
    m_parentName->setReadOnly(true);
    // Frameless and read-only, the parent name reads as a label; Enter on it still moves on to the
    // initials.
    m_parentName->setFrame(false);
    auto* initialsLabel = new QLabel(QStringLiteral("拼音简码："), box);
    m_initials = new QLineEdit(box);
    m_initials->setObjectName(QStringLiteral("Edtpyjm"));
    m_label->setBuddy(m_name);
    parentLabel->setBuddy(m_parentName);
    initialsLabel->setBuddy(m_initials);
    auto* grid = new QGridLayout(box);
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(parentLabel, 1, 0);
    grid->addWidget(m_parentName, 1, 1);
    grid->addWidget(initialsLabel, 2, 0);
    grid->addWidget(m_initials, 2, 1);

    const SaveExitRow buttons = makeSaveExitRow(this, QStringLiteral("保存(&S)"), QStringLiteral("退出(&X)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons.save, &QPushButton::clicked, this, &Tfrmbmygzl_addbm::BtnSaveClick);
    MoveFocusOnEnter(m_name, m_initials);
    MoveFocusOnEnter(m_parentName, m_initials);
    MoveFocusOnEnter(m_initials, buttons.save);
    // The initials follow the name while it is not empty.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Text::trim(text).isEmpty()) m_initials->setText(GetPyjm(text).toUpper());
    });
    if (!adding) {
        try {
            // A load error is only shown; the dialog still opens with empty initials.
            m_initials->setText(
                Sql::scalar(DM->ADOC1(), QStringLiteral("select pyjm from bmfl where bm_name=?"), {oldName})
                    .toString());
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
    }
}

// Add: the next id (one past the largest, so a deleted id never returns) under
// the parent of that name (0 when there is none). Rename: the department and
// the staff who name it. A name is a duplicate when another department has it
// (names are unique over the whole tree; a change of case alone is no
// duplicate of the department itself).
void Tfrmbmygzl_addbm::write(const QString& name, const QString& initials, bool* duplicate) {
    const QSqlDatabase db = DM->ADOC1();
    if (m_oldName.isEmpty()) {
        *duplicate = Sql::count(db, QStringLiteral("select count(*) from bmfl where bm_name=?"), {name}) > 0;
        if (*duplicate) return;
        // With ids 1, 3 and 7 in the table the new id is 8; an empty table gives 1.
        const qint64 id =
            Sql::scalar(db, QStringLiteral("select coalesce(max(id), 0) + 1 from bmfl")).toLongLong();
        // The parent is found by its trimmed name, which is unique over the tree.
        const qint64 pid = Sql::scalar(db, QStringLiteral("select id from bmfl where bm_name=?"),
                                       {Text::trim(m_parentName->text())})
                               .toLongLong();
        Sql::exec(db, QStringLiteral("insert into bmfl (id, bm_name, pyjm, pid) values (?, ?, ?, ?)"),
                  {id, name, initials, pid});
        return;
    }
    *duplicate = name != m_oldName &&
                 Sql::count(db, QStringLiteral("select count(*) from bmfl where bm_name=? and bm_name<>?"),
                            {name, m_oldName}) > 0;
    if (*duplicate) return;
    Sql::exec(db, QStringLiteral("update bmfl set bm_name=?, pyjm=? where bm_name=?"),
              {name, initials, m_oldName});
    // The staff who name the old department follow the rename in the same transaction, so the tree
    // and the staff list agree.
    Sql::exec(db, QStringLiteral("update bgry set bmmc=? where bmmc=?"), {name, m_oldName});
}

void Tfrmbmygzl_addbm::BtnSaveClick() {
    const QString name = Text::trim(m_name->text());
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("请填写部门名称！"));
        m_name->setFocus();
        return;
    }
    if (CountSubStr(name, QStringLiteral("'")) > 0) {
        Msg::info(QStringLiteral("部门名称中不能出现引号！"));
        m_name->setFocus();
        return;
    }
    // As in the category dialog: the initials are a search key too.
    if (CountSubStr(Text::trim(m_initials->text()), QStringLiteral("'")) > 0) {
        Msg::info(QStringLiteral("拼音简码中不能出现引号！"));
        m_initials->setFocus();
        return;
    }
    bool duplicate = false;
    // The flag is set by write inside the lambda and read only after the transaction has returned.
    const bool written = RunTransaction([&] {
        write(name, Text::trim(m_initials->text()), &duplicate);
        // A duplicate leaves the transaction without a change.
    });
    // When the transaction reports no success, the dialog stays open and savedName stays empty.
    if (!written) return;
    if (duplicate) {
        Msg::error(QStringLiteral("所填写的部门名称已经存在！请检查。"), QStringLiteral("重复"));
        m_name->setFocus();
        return;
    }
    // Set only after a write without a duplicate, which is what savedName reports to the form.
    m_saved = name;
    accept();
}
