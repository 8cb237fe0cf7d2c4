/*
 * Validates and saves the three pages of system parameters kept in baseset, and builds the tabbed
 * dialog that edits them. The SystemSet functions hold no widgets: a check returns the first
 * Problem it meets, or none, and a save issues one UPDATE of its own page's columns. Tfrmsystemset
 * fills every edit from baseset on its first show; each page's save button gathers that page's
 * texts into a struct and passes the check's result to savePage, which either shows the problem
 * and focuses the named edit or runs the write and confirms. Saving the usage page also emits the
 * stored caption for the main window.
 */
#include "systemset.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace SystemSet {

namespace {
// The number edits hold digits only, at most nine of them: always a value.
qint64 number(const QString& text) {
    // Trimmed text to an integer; toLongLong gives 0 for empty text, so an empty edit reads as
    // zero. Example: " 12 " gives 12.
    return Text::trim(text).toLongLong();
}

// True when the trimmed text holds at least one single quote.
bool hasQuote(const QString& text) {
    return CountSubStr(Text::trim(text), QStringLiteral("'")) > 0;
}
} // namespace

// The name is checked first; the count only while the alert is on, so any count is accepted while
// it is off. Because number("") is 0, the empty test must come before the zero test to give its
// own message: with the alert on, "" gives the empty message and "000" the zero message.
std::optional<Problem> checkUsage(const Usage& u) {
    if (Text::trim(u.softname).isEmpty())
        return Problem{QStringLiteral("软件名称不能为空！"), QStringLiteral("Edtsoftname")};
    if (u.rzAlert) {
        if (Text::trim(u.rzNum).isEmpty())
            return Problem{QStringLiteral("系统日志提醒数量不能为空！"), QStringLiteral("Edtrz_num"),
                           QStringLiteral("提醒"), MsgIcon::Warning};
        if (number(u.rzNum) == 0)
            return Problem{QStringLiteral("系统日志提醒数量不能为零！"), QStringLiteral("Edtrz_num"),
                           QStringLiteral("提醒"), MsgIcon::Warning};
    }
    return std::nullopt;
}

// Only the middle segment is required; prefix and suffix may be empty. Problems are reported in
// field order, middle first.
std::optional<Problem> checkCodeRule(const CodeRule& r) {
    const QString mid = Text::trim(r.mid);
    if (mid.isEmpty())
        return Problem{QStringLiteral("中间变化号码段不能为空，请填写变化号码段！"),
                       QStringLiteral("Edtzcid_mid"), QStringLiteral("提示")};
    // The middle edit takes digits only, so size is the digit count here: 16 digits pass, 17 are
    // refused.
    if (mid.size() > 16)
        return Problem{QStringLiteral("中间变化号码段最多只能有16位！"), QStringLiteral("Edtzcid_mid"),
                       QStringLiteral("提示"), MsgIcon::Warning};
    // Prefix and suffix become part of every asset code, which must hold no quote.
    if (hasQuote(r.first))
        return Problem{QStringLiteral("编号前缀中不能出现引号！"), QStringLiteral("Edtzcid_first"),
                       QStringLiteral("提示")};
    if (hasQuote(r.last))
        return Problem{QStringLiteral("编号后缀中不能出现引号！"), QStringLiteral("Edtzcid_last"),
                       QStringLiteral("提示")};
    return std::nullopt;
}

// Checks the item, staff and supplier widths in that order and stops at the first failure; each
// must lie in 1..10. Example: "11" gives the at-most-10 message, "" or "0" the not-zero one.
std::optional<Problem> checkWidths(const Widths& w) {
    // text refers into w, so a Field is only valid during this call.
    struct Field {
        const QString& text;
        const char* control;
        const char* name;
    };
    const Field fields[] = {{w.item, "wpid_len_Edt", "低值易耗品"},
                            {w.staff, "ygid_len_Edt", "保管人员"},
                            {w.supplier, "gysid_len_Edt", "供应商"}};
    for (const Field& f : fields) {
        const qint64 v = number(f.text);
        // The names are UTF-8 literals, so fromUtf8 keeps the Chinese text intact; the control
        // names are plain ASCII.
        const QString name = QString::fromUtf8(f.name);
        if (v == 0)
            return Problem{name + QStringLiteral("编号位数不能为零！"), QString::fromLatin1(f.control)};
        if (v > 10)
            return Problem{name + QStringLiteral("编号位数最多只能为10位！"), QString::fromLatin1(f.control)};
    }
    return std::nullopt;
}

void saveUsage(const Usage& u) {
    // Booleans are written as 1 or 0 and the count goes through number, so an empty count saved
    // with the alert off is stored as 0. The UPDATE has no WHERE clause and so writes every row of
    // baseset.
    Sql::exec(DM->ADOC1(),
              QStringLiteral("UPDATE baseset SET softname=?, back_hint=?, rz_alert=?, rz_alert_num=?"),
              {Text::trim(u.softname), u.backHint ? 1 : 0, u.rzAlert ? 1 : 0, number(u.rzNum)});
}

void saveCodeRule(const CodeRule& r) {
    // Prefix, middle and suffix are all stored trimmed.
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE baseset SET zcid_first=?, zcid_mid=?, zcid_last=?"),
              {Text::trim(r.first), Text::trim(r.mid), Text::trim(r.last)});
}

void saveWidths(const Widths& w) {
    // The values follow the column list, staff, item, supplier, not the order of the struct's
    // fields.
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE baseset SET ygid_length=?, wpid_length=?, gysid_length=?"),
              {number(w.staff), number(w.item), number(w.supplier)});
}

QString mainCaption(const QString& softname, const QString& organisation) {
    // Example: softname "Assets" and organisation "Head office" give "Assets    [Head office]".
    return softname + QStringLiteral("    [") + organisation + QStringLiteral("]");
}

QString storedMainCaption() {
    // Only the first row is read; an empty table gives an empty caption. The software name is
    // trimmed, the organisation's name is not.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT softname, gs_name FROM baseset"));
    if (!q.next()) return {};
    return mainCaption(Text::trim(q.value(0).toString()), q.value(1).toString());
}

} // namespace SystemSet

Tfrmsystemset::Tfrmsystemset(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmsystemset"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    auto* usage = new QWidget(m_pages);
    usage->setObjectName(QStringLiteral("TabSheet1"));
    m_softname = edit(QStringLiteral("Edtsoftname"), usage);
    m_backHint = new QCheckBox(QStringLiteral("每次退出系统时，提示备份数据。"), usage);
    m_backHint->setObjectName(QStringLiteral("CheckBox1"));
    m_rzAlert = new QCheckBox(QStringLiteral("当系统日志中的记录数超过"), usage);
    m_rzAlert->setObjectName(QStringLiteral("ChkRz_Alert"));
    // Up to nine digits; left empty, the edit goes back to 10 when editing finishes.
    m_rzNum = numberEdit(QStringLiteral("Edtrz_num"), usage, 9, QStringLiteral("10"));
    m_rzNum->setAccessibleName(QStringLiteral("系统日志提醒数量"));
    {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("软件名称设置"), m_softname);
        auto* alertRow = new QHBoxLayout;
        alertRow->addWidget(m_rzAlert);
        alertRow->addWidget(m_rzNum);
        alertRow->addWidget(new QLabel(QStringLiteral("条时，软件启动时提醒"), usage));
        alertRow->addStretch();
        auto* v = new QVBoxLayout(usage);
        v->addLayout(form);
        v->addWidget(m_backHint);
        v->addLayout(alertRow);
        v->addStretch();
    }
    // This must come after the page's QVBoxLayout exists, since addButtons casts page->layout()
    // and appends the button row to it.
    addButtons(usage, QStringLiteral("BitBtn5"), QStringLiteral("BitBtn6"), &Tfrmsystemset::BitBtn5Click);
    m_pages->addTab(usage, QStringLiteral("系统使用参数"));

    auto* codes = new QWidget(m_pages);
    codes->setObjectName(QStringLiteral("TabSheet2"));
    m_first = edit(QStringLiteral("Edtzcid_first"), codes);
    // -1 allows any number of digits and no refill, so an empty middle segment is left for
    // checkCodeRule to refuse, along with more than 16 digits.
    m_mid = numberEdit(QStringLiteral("Edtzcid_mid"), codes, -1, QString());
    m_last = edit(QStringLiteral("Edtzcid_last"), codes);
    {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("编号前缀"), m_first);
        form->addRow(QString(), new QLabel(QStringLiteral("前缀可以不填"), codes));
        form->addRow(QStringLiteral("中间编号"), m_mid);
        form->addRow(QString(), new QLabel(QStringLiteral("变化号码段，必填"), codes));
        form->addRow(QStringLiteral("编号后缀"), m_last);
        form->addRow(QString(), new QLabel(QStringLiteral("后缀可以不填"), codes));
        auto* example = new QLabel(QStringLiteral("举例：假如某资产编号为：GDZC0000ABC，其中“GDZC”代表前"
                                                  "缀，中间的“0000”为变化的号码段，后面的“ABC”代表后缀。"),
                                   codes);
        example->setWordWrap(true);
        auto* v = new QVBoxLayout(codes);
        v->addLayout(form);
        v->addWidget(example);
        v->addStretch();
    }
    addButtons(codes, QStringLiteral("BitBtn3"), QStringLiteral("BitBtn4"), &Tfrmsystemset::BitBtn3Click);
    m_pages->addTab(codes, QStringLiteral("资产编号规则"));

    auto* widths = new QWidget(m_pages);
    widths->setObjectName(QStringLiteral("TabSheet3"));
    // The edits take up to nine digits and refill with 1 when emptied; checkWidths refuses values
    // above 10.
    m_itemLen = numberEdit(QStringLiteral("wpid_len_Edt"), widths, 9, QStringLiteral("1"));
    m_staffLen = numberEdit(QStringLiteral("ygid_len_Edt"), widths, 9, QStringLiteral("1"));
    m_supplierLen = numberEdit(QStringLiteral("gysid_len_Edt"), widths, 9, QStringLiteral("1"));
    {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("低值易耗品编号位数"), m_itemLen);
        form->addRow(QStringLiteral("保管人员编号位数"), m_staffLen);
        form->addRow(QStringLiteral("供应商编号位数"), m_supplierLen);
        auto* v = new QVBoxLayout(widths);
        v->addLayout(form);
        v->addStretch();
    }
    addButtons(widths, QStringLiteral("BitBtn7"), QStringLiteral("BitBtn8"), &Tfrmsystemset::BitBtn7Click);
    m_pages->addTab(widths, QStringLiteral("其它编号规则"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
}

QLineEdit* Tfrmsystemset::edit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QLineEdit* Tfrmsystemset::numberEdit(const QString& name, QWidget* parent, int maxDigits,
                                     const QString& whenEmpty) {
    QLineEdit* e = edit(name, parent);
    // Typed and pasted text alike: digits only (no signs, no full-width digits).
    const QString pattern =
        maxDigits > 0 ? QStringLiteral("[0-9]{0,%1}").arg(maxDigits) : QStringLiteral("[0-9]*");
    // The validator is parented to the edit and is freed with it. Example: maxDigits 9 gives
    // [0-9]{0,9}, which must match the whole text, so a tenth digit is refused.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    // The refill runs on editingFinished, that is on Return or on losing the focus; the lambda
    // holds e and a copy of the text.
    if (!whenEmpty.isEmpty())
        connect(e, &QLineEdit::editingFinished, e, [e, whenEmpty] {
            if (Text::trim(e->text()).isEmpty()) e->setText(whenEmpty);
        });
    return e;
}

void Tfrmsystemset::addButtons(QWidget* page, const QString& saveName, const QString& exitName,
                               void (Tfrmsystemset::*save)()) {
    auto* saveBtn = new QPushButton(QStringLiteral("保存"), page);
    saveBtn->setObjectName(saveName);
    auto* exitBtn = new QPushButton(QStringLiteral("退出"), page);
    exitBtn->setObjectName(exitName);
    // With autoDefault off, Return in an edit does not press save or exit.
    saveBtn->setAutoDefault(false);
    exitBtn->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(saveBtn);
    row->addWidget(exitBtn);
    // The cast relies on each page having set a QVBoxLayout before this call.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    // The member pointer wires the page's own save slot, so each button saves only its page.
    connect(saveBtn, &QPushButton::clicked, this, save);
    connect(exitBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmsystemset::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The parameters load once, on the first show; later shows keep whatever the edits hold.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrmsystemset::FormShow() {
    m_pages->setCurrentIndex(0);
    try {
        QSqlQuery q =
            Sql::exec(DM->ADOC1(), QStringLiteral("SELECT softname, zcid_first, zcid_mid, zcid_last, "
                                                  "ygid_length, wpid_length, gysid_length, "
                                                  "rz_alert_num, back_hint, rz_alert FROM baseset"));
        // With no row in baseset every edit keeps its built state.
        if (!q.next()) return;
        // The edits follow the first eight SELECT columns: softname, zcid_first, zcid_mid,
        // zcid_last, ygid_length (staff), wpid_length (item), gysid_length (supplier),
        // rz_alert_num; columns 8 and 9 feed the check boxes.
        const QList<QLineEdit*> edits{m_softname, m_first,   m_mid,         m_last,
                                      m_staffLen, m_itemLen, m_supplierLen, m_rzNum};
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(q.value(i).toString());
        m_backHint->setChecked(q.value(8).toBool());
        m_rzAlert->setChecked(q.value(9).toBool());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

bool Tfrmsystemset::savePage(const std::optional<SystemSet::Problem>& problem,
                             const std::function<void()>& write, const QString& done) {
    // The problem is handled first, so nothing is written after a failed check; findChild looks
    // the edit up by objectName, which is why each Problem names an edit such as "Edtrz_num".
    if (problem) {
        // Caption first, then the message, then the icon.
        Msg::show(problem->caption, problem->message, problem->icon);
        if (auto* w = findChild<QWidget*>(problem->control)) w->setFocus();
        return false;
    }
    try {
        write();
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return false;
    }
    Msg::info(done);
    return true;
}

void Tfrmsystemset::BitBtn5Click() {
    // The texts go in as typed; the checks and saves do the trimming.
    const SystemSet::Usage u{m_softname->text(), m_backHint->isChecked(), m_rzAlert->isChecked(),
                             m_rzNum->text()};
    savePage(
        SystemSet::checkUsage(u),
        [&] {
            SystemSet::saveUsage(u);
            emit mainCaptionChanged(SystemSet::storedMainCaption());
        },
        QStringLiteral("系统使用参数保存成功！"));
}

void Tfrmsystemset::BitBtn3Click() {
    // Prefix, middle and suffix, checked and saved together as one page.
    const SystemSet::CodeRule r{m_first->text(), m_mid->text(), m_last->text()};
    savePage(
        SystemSet::checkCodeRule(r), [&] { SystemSet::saveCodeRule(r); },
        QStringLiteral("资产编号规则参数保存成功！"));
}

void Tfrmsystemset::BitBtn7Click() {
    // The struct takes item, staff, supplier, the same order checkWidths reports them in.
    const SystemSet::Widths w{m_itemLen->text(), m_staffLen->text(), m_supplierLen->text()};
    savePage(
        SystemSet::checkWidths(w), [&] { SystemSet::saveWidths(w); },
        QStringLiteral("其它编号规则参数保存成功！"));
}
