/*
 * Edits one row of the asset category table `zcfl`. The constructor builds the form and, when
 * renaming, fills the name and initials from the stored row. BtnSaveClick checks the typed text
 * and then calls either add or rename. Both go through isDuplicate, which excludes the row being
 * renamed. The dialog is accepted and savedName() set only when the write succeeded; on any
 * refusal or database error it stays open for correction.
 */
#include "zclb_add.h"

#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "pyjm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmzclb_add::Tfrmzclb_add(const QString& parentName, const QString& oldName, QWidget* parent)
    : QDialog(parent), m_oldName(oldName), m_name(new QLineEdit), m_parentName(new QLabel(parentName)),
      m_initials(new QLineEdit) {
    setObjectName(QStringLiteral("frmzclb_add"));
    // An empty oldName means a new child of parentName; otherwise the row named oldName is
    // renamed.
    setWindowTitle(oldName.isEmpty() ? QStringLiteral("新增资产分类") : QStringLiteral("修改资产分类"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_name->setObjectName(QStringLiteral("Edtzclb"));
    m_parentName->setObjectName(QStringLiteral("Lblzclbname"));
    m_initials->setObjectName(QStringLiteral("Edtpyjm"));

    auto* save = new QPushButton(QStringLiteral("保存(&S)"));
    save->setObjectName(QStringLiteral("BtnSave"));
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"));
    exit->setObjectName(QStringLiteral("BtnExit"));
    // With no auto-default button, Enter in a line edit presses nothing by itself, so the
    // returnPressed chain below alone decides what Enter does.
    for (QPushButton* b : {save, exit})
        b->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &Tfrmzclb_add::BtnSaveClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves from the name to the initials, and from there saves.
    connect(m_name, &QLineEdit::returnPressed, m_initials, qOverload<>(&QWidget::setFocus));
    connect(m_initials, &QLineEdit::returnPressed, save, &QPushButton::click);
    // The initials follow the name while it is not empty.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A name that trims to empty leaves the last initials in place instead of clearing them.
        if (!Text::trim(text).isEmpty()) m_initials->setText(GetPyjm(text).toUpper());
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("资产分类名称："), m_name);
    form->addRow(QStringLiteral("上级资产分类："), m_parentName);
    form->addRow(QStringLiteral("拼音简码："), m_initials);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The name must be set before the initials: setting it fires textChanged, which fills in
    // generated initials that the stored pyjm then overwrites.
    if (!oldName.isEmpty()) {
        m_name->setText(oldName);
        m_initials->setText(
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT pyjm FROM zcfl WHERE lb_name=?"), {oldName})
                .toString());
    }
}

// Another category has the name (names compare without letter case). The
// category being renamed is not its own duplicate: "pc" may become "PC".
bool Tfrmzclb_add::isDuplicate(const QString& name) const {
    const QVariant own =
        m_oldName.isEmpty()
            ? QVariant()
            : Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM zcfl WHERE lb_name=?"), {m_oldName});
    // When adding, or when no row has the old name, the id -2 excludes nothing, so the count
    // covers every row with that name. When renaming id 5 from "pc" to "PC", only rows with id
    // other than 5 count.
    const qint64 self = own.isValid() ? own.toLongLong() : -2; // -2: no row has it
    if (Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zcfl WHERE lb_name=? AND id<>?"),
                   {name, self}) == 0)
        return false;
    Msg::error(QStringLiteral("所填写的资产分类名称已经存在！请检查。"), QStringLiteral("重复"));
    m_name->setFocus();
    return true;
}

// In one transaction: the duplicate check, then the row with the next id
// under the parent named by the label (under the root when none matches).
bool Tfrmzclb_add::add(const QString& name, const QString& initials) {
    bool duplicate = false;
    const bool ok = RunTransaction([&] {
        // The flag lets the caller tell a refused name from a success, because the transaction
        // itself still reports ok when the lambda returns early.
        if ((duplicate = isDuplicate(name))) return;
        QSqlDatabase db = DM->ADOC1();
        // The next id is one past the largest: 1 for an empty table, 13 when the largest id is 12.
        const qint64 id =
            Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(id),0)+1 FROM zcfl")).toLongLong();
        const qint64 pid =
            Sql::scalar(db, QStringLiteral("SELECT id FROM zcfl WHERE lb_name=?"), {m_parentName->text()})
                .toLongLong();
        Sql::exec(db, QStringLiteral("INSERT INTO zcfl(id,lb_name,pyjm,pid) VALUES(?,?,?,?)"),
                  {id, name, initials, pid});
    });
    // True only when the transaction ran and the name was not refused.
    return ok && !duplicate;
}

bool Tfrmzclb_add::rename(const QString& name, const QString& initials) {
    try {
        // Only a name identical to the old one skips the check; a change of letter case still runs
        // it, and it excludes the row's own id.
        if (name != m_oldName && isDuplicate(name)) return false;
        // The row is found by its old name, which also becomes the name shown in the editor's
        // tree.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcfl SET lb_name=?, pyjm=? WHERE lb_name=?"),
                  {name, initials, m_oldName});
        return true;
    } catch (const DbError& e) {
        // Database errors are shown and the dialog stays open.
        Msg::exception(e.message());
        return false;
    }
}

// The checks run in order (empty name, quote in the name, quote in the initials); the first
// failure focuses its box and keeps the dialog open.
void Tfrmzclb_add::BtnSaveClick() {
    const QString name = Text::trim(m_name->text());
    const QString initials = Text::trim(m_initials->text());
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("请填写资产分类名称！"));
        m_name->setFocus();
        return;
    }
    if (name.contains(QLatin1Char('\''))) {
        Msg::info(QStringLiteral("资产分类名称中不能出现引号！"));
        m_name->setFocus();
        return;
    }
    if (initials.contains(QLatin1Char('\''))) {
        Msg::info(QStringLiteral("拼音简码中不能出现引号！"));
        m_initials->setFocus();
        return;
    }
    // savedName stays empty unless the write succeeded, so the editor changes its tree only after
    // a real save.
    if (m_oldName.isEmpty() ? add(name, initials) : rename(name, initials)) {
        m_saved = name;
        accept();
    }
}
