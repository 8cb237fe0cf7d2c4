/*
 * Edits one category's name and initials in a fixed-size dialog. It works in add mode when oldName
 * is empty and in rename mode otherwise. The initials follow the name as it is typed; in rename
 * mode they start from the stored initials. BtnSaveClick checks the name, calls Items::addCategory
 * or Items::renameCategory, and turns their outcome into messages. Only after Saved does it set
 * savedName and accept, which is what the category tree waits for before changing its nodes.
 */
#include "dzyhpfl_add.h"

#include "basedata/enterfocus.h"
#include "basedata/pyjm.h"
#include "consumables/itemrules.h"
#include "core/dialogbuttons.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/sql.h"
#include "db/text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_name is filled with oldName before the textChanged connection below, so the stored initials
// loaded at the end are not overwritten by generated ones.
Tfrmdzyhpfl_add::Tfrmdzyhpfl_add(const QString& parentName, const QString& oldName, QWidget* parent)
    : QDialog(parent), m_oldName(oldName), m_name(new QLineEdit(oldName, this)),
      m_parentName(new QLabel(parentName, this)), m_initials(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmdzyhpfl_add"));
    setWindowTitle(oldName.isEmpty() ? QStringLiteral("新增低值易耗品分类")
                                     : QStringLiteral("修改低值易耗品分类"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_name->setObjectName(QStringLiteral("Edtflmc"));
    m_parentName->setObjectName(QStringLiteral("Lblflname"));
    m_initials->setObjectName(QStringLiteral("Edtpyjm"));
    m_name->setMinimumWidth(200);

    auto* nameLabel = new QLabel(QStringLiteral("分类名称："), this);
    nameLabel->setBuddy(m_name);
    auto* parentLabel = new QLabel(QStringLiteral("上级分类名称："), this);
    parentLabel->setBuddy(m_parentName);
    auto* initialsLabel = new QLabel(QStringLiteral("拼音简码："), this);
    initialsLabel->setBuddy(m_initials);
    // The label shows a value rather than a caption, so it gets its own accessible name.
    m_parentName->setAccessibleName(QStringLiteral("上级分类名称"));
    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(parentLabel, 1, 0);
    grid->addWidget(m_parentName, 1, 1);
    grid->addWidget(initialsLabel, 2, 0);
    grid->addWidget(m_initials, 2, 1);

    const SaveExitRow buttons = makeSaveExitRow(this, QStringLiteral("保存(&S)"), QStringLiteral("退出(&X)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);
    // SetFixedSize holds the dialog at its layout's size hint, together with the fixed-size window
    // hint above.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons.save, &QPushButton::clicked, this, &Tfrmdzyhpfl_add::BtnSaveClick);
    // Enter moves the focus from the name to the initials, then to 保存.
    MoveFocusOnEnter(m_name, m_initials);
    MoveFocusOnEnter(m_initials, buttons.save);
    // The initials follow the name while it is not empty.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A blank name leaves the last initials in place. Any other change regenerates them in
        // upper case and replaces initials typed by hand.
        if (!Text::trim(text).isEmpty()) m_initials->setText(GetPyjm(text).toUpper());
    });
    if (!oldName.isEmpty()) {
        try {
            // A read error is reported but the dialog still opens, with the initials empty until
            // the name is edited.
            m_initials->setText(Items::categoryPyjm(oldName));
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
    }
}

void Tfrmdzyhpfl_add::BtnSaveClick() {
    // Both values are trimmed, so a name of only spaces counts as empty, and the trimmed name is
    // the one saved.
    const QString name = Text::trim(m_name->text());
    const QString initials = Text::trim(m_initials->text());
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("请填写分类名称！"));
        m_name->setFocus();
        return;
    }
    // A name holding even one single quote is refused before the database is touched.
    if (CountSubStr(name, QStringLiteral("'")) > 0) {
        Msg::info(QStringLiteral("分类名称中不能出现引号！"));
        m_name->setFocus();
        return;
    }
    QString error;
    // The busy cursor covers only the database call and is released before any message shows.
    BusyCursor busy;
    // In add mode the parent name is the label's text, as the tree passed it in.
    const Items::CategoryOutcome outcome =
        m_oldName.isEmpty() ? Items::addCategory(m_parentName->text(), name, initials, &error)
                            : Items::renameCategory(m_oldName, name, initials, &error);
    busy.release();
    switch (outcome) {
    // Failed shows the error text that the call wrote into error.
    case Items::CategoryOutcome::Failed:
        Msg::exception(error);
        return;
    // A duplicate keeps the dialog open with the focus on the name, so it can be corrected and
    // saved again.
    case Items::CategoryOutcome::Duplicate:
        Msg::error(QStringLiteral("所填写的分类名称已经存在！请检查。"), QStringLiteral("重复"));
        m_name->setFocus();
        return;
    case Items::CategoryOutcome::Saved:
        break;
    }
    // savedName returns this trimmed name, which the tree puts on its node.
    m_saved = name;
    accept();
}
