/*
 * Builds each list's search settings, turns one chosen criterion into a select over a note header
 * table, and provides TNoteSearch, the dialog for choosing the criterion and value. inbound,
 * outbound, count, payables and refunds list their criteria in the order the combo shows them.
 * filter maps the combo's index back into that list, so the two must stay aligned. The dialog
 * shows a line edit, an editable pick combo or two date edits, depending on the criterion's kind.
 * On 查询 it passes the built NoteFilter to the caller's apply function and closes only when that
 * returns true.
 */
#include "notesearch.h"

#include "basedata/picklist.h"
#include "core/enterkey.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/sql.h"
#include "db/text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace NoteSearch {
namespace {
using K = NoteCriterion;
// onLines marks a column of the lines table, which filter searches through an exists subquery
// rather than on the header.
NoteCriterion edit(const char* caption, const char* column, bool onLines = false) {
    return {QString::fromUtf8(caption), K::Edit, QLatin1String(column), onLines, {}, {}, {}};
}
// A pick criterion fills the combo from column `from` of `table`, narrowed by the optional clause;
// for example, departments use "where pid>=0".
NoteCriterion pick(const char* caption, const char* column, const char* table, const char* from,
                   const char* clause = "") {
    return {QString::fromUtf8(caption), K::Pick,
            QLatin1String(column),      false,
            QLatin1String(table),       QLatin1String(from),
            QLatin1String(clause)};
}
NoteCriterion dates(const char* caption, const char* column) {
    return {QString::fromUtf8(caption), K::Dates, QLatin1String(column), false, {}, {}, {}};
}
// Settle criteria offer the fixed choices 现付 and 挂帐 instead of values read from the database.
NoteCriterion settle(const char* caption, const char* column) {
    return {QString::fromUtf8(caption), K::Settle, QLatin1String(column), false, {}, {}, {}};
}
NoteCriterion staff(const char* caption, const char* column) {
    return pick(caption, column, "bgry", "ygxm");
}
NoteCriterion operators(const char* column) {
    return pick("操作员", column, "operator", "czy");
}
NoteCriterion suppliers(const char* column) {
    return pick("供应商名称", column, "gyszl", "mc");
}
} // namespace

NoteSearchConfig inbound() {
    return {QStringLiteral("Tfrmdzyhp_rkinfo_search"),
            QStringLiteral("入库查询"),
            QStringLiteral("Cmbfkfs"),
            QStringLiteral("rkd"),
            QStringLiteral("rkdh"),
            QStringLiteral("rkinfo"),
            {edit("入库单号", "rkdh"), edit("供应商编号", "gysbh"), suppliers("gysmc"),
             pick("入库类型", "rklx", "rklx_set", "rklx"), dates("入库日期", "rkrq"),
             settle("付款方式", "fkfs"), staff("经手人", "jsr"), operators("czy"),
             edit("物品编号", "wpbh", true), edit("物品名称", "wpmc", true), edit("规格型号", "ggxh", true),
             edit("备注", "bz")}};
}

NoteSearchConfig outbound() {
    return {QStringLiteral("Tfrmdzyhp_ckinfo_search"),
            QStringLiteral("出库查询"),
            QStringLiteral("Cmbtkfs"),
            QStringLiteral("ckd"),
            QStringLiteral("ckdh"),
            QStringLiteral("ckinfo"),
            {edit("出库单号", "ckdh"), edit("供应商编号", "gysbh"), suppliers("gysmc"),
             pick("出库类型", "cklx", "cklx_set", "cklx"), dates("出库日期", "ckrq"),
             settle("退款方式", "tkfs"), staff("领用人", "lyr"),
             pick("领用部门", "lybm", "bmfl", "bm_name", "where pid>=0"), staff("经手人", "jsr"),
             operators("czy"), edit("物品编号", "wpbh", true), edit("物品名称", "wpmc", true),
             edit("规格型号", "ggxh", true), edit("备注", "bz")}};
}

NoteSearchConfig count() {
    return {QStringLiteral("Tfrmdzyhp_pdinfo_search"),
            QStringLiteral("库存盘点查询"),
            QStringLiteral("Cmbtj"),
            QStringLiteral("pdd"),
            QStringLiteral("pddh"),
            QStringLiteral("pdinfo"),
            {edit("盘点单号", "pddh"), dates("盘点日期", "pdrq"), staff("盘点人", "pdr"), operators("czy"),
             edit("物品编号", "wpbh", true), edit("物品名称", "wpmc", true), edit("规格型号", "ggxh", true),
             edit("备注", "bz")}};
}

// Payables and refunds leave the lines table empty, so filter searches the header alone, and notes
// without lines still match.
NoteSearchConfig payables() {
    return {QStringLiteral("Tfrmgysyfk_search"),
            QStringLiteral("供应商应付款查询"),
            QStringLiteral("Cmbfkfs"),
            QStringLiteral("rkd"),
            QStringLiteral("rkdh"),
            QString(),
            {edit("入库单号", "rkdh"), dates("入库日期", "rkrq"), edit("供应商编号", "gysbh"),
             suppliers("gysmc"), settle("付款方式", "fkfs"), pick("入库类型", "rklx", "rklx_set", "rklx"),
             staff("经手人", "jsr"), operators("czy"), edit("备注", "bz")}};
}

NoteSearchConfig refunds() {
    return {QStringLiteral("Tfrmgysytk_search"),
            QStringLiteral("供应商应退款查询"),
            QStringLiteral("Cmbtkfs"),
            QStringLiteral("ckd"),
            QStringLiteral("ckdh"),
            QString(),
            {edit("出库单号", "ckdh"), dates("出库日期", "ckrq"), edit("供应商编号", "gysbh"),
             suppliers("gysmc"), settle("退款方式", "tkfs"), pick("出库类型", "cklx", "cklx_set", "cklx"),
             staff("经手人", "jsr"), operators("czy"), edit("备注", "bz")}};
}

// Lists the whole header table with no parameters; a blank search value also ends here.
NoteFilter all(const NoteSearchConfig& config) {
    return {QStringLiteral("select * from %1").arg(Sql::ident(config.header)), {}};
}

NoteFilter filter(const NoteSearchConfig& c, int index, const QString& value, bool fuzzy, const QDate& from,
                  const QDate& to) {
    const NoteCriterion& k = c.criteria.at(index);
    QString condition;
    QVariantList params;
    // The column is qualified with its table because header and lines are both in scope in the
    // exists subquery and share the number column.
    const QString table = Sql::ident(k.onLines ? c.lines : c.header);
    const QString column = table + QLatin1Char('.') + Sql::ident(k.column);
    if (k.kind == NoteCriterion::Dates) {
        // Dates are "yyyy-MM-dd" text: both ends included.
        condition = column + QStringLiteral(" between ? and ?");
        // The ends are bound as text, so if from is later than to, between matches nothing.
        params << Clock::dateText(from) << Clock::dateText(to);
    } else {
        const QString v = Text::trim(value);
        // A blank value (after trimming) gives the whole list rather than a match on an empty
        // column.
        if (v.isEmpty()) return all(c);
        // A fuzzy search uses like with a backslash escape, on the value as Text::likeContains
        // returns it. An exact search compares with =.
        condition = fuzzy ? column + QStringLiteral(" like ? escape '\\'") : column + QStringLiteral("=?");
        params << (fuzzy ? Text::likeContains(v) : v);
    }
    const QString header = Sql::ident(c.header);
    if (c.lines.isEmpty())
        return {QStringLiteral("select * from %1 where %2").arg(header, condition), params};
    // Each note once, and only notes that have lines.
    const QString lines = Sql::ident(c.lines);
    // Ties lines to header through the number column; for inbound this yields
    // "rkinfo"."rkdh"="rkd"."rkdh" in the quoting Sql::ident gives.
    const QString join = QStringLiteral("%1.%3=%2.%3").arg(lines, header, Sql::ident(c.number));
    // With a lines criterion, the condition sits inside the exists. A note then matches when any
    // of its lines match, and it appears once even when several lines match.
    if (k.onLines)
        return {QStringLiteral("select %1.* from %1 where exists (select 1 from %2 where %3 and %4)")
                    .arg(header, lines, join, condition),
                params};
    // With a header criterion, the condition stays outside the subquery, and the exists keeps only
    // notes that have at least one line.
    return {QStringLiteral("select %1.* from %1 where %4 and exists (select 1 from %2 where %3)")
                .arg(header, lines, join, condition),
            params};
}
} // namespace NoteSearch

TNoteSearch::TNoteSearch(NoteSearchConfig config, std::function<bool(const NoteFilter&)> apply,
                         QWidget* parent)
    : QDialog(parent), m_config(std::move(config)), m_apply(std::move(apply)) {
    setObjectName(m_config.objectName);
    setWindowTitle(QStringLiteral("查询"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(m_config.group, this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // Fuzzy is the default; the exact button is only ever read through m_fuzzy->isChecked().
    m_fuzzy = new QRadioButton(QStringLiteral("模糊查询(&M)"), group);
    m_fuzzy->setObjectName(QStringLiteral("Opt1"));
    m_fuzzy->setChecked(true);
    auto* exact = new QRadioButton(QStringLiteral("精确查询(&J)"), group);
    exact->setObjectName(QStringLiteral("Opt2"));
    m_criterion = new QComboBox(group);
    m_criterion->setObjectName(QStringLiteral("TiaoJianCmb"));
    for (const NoteCriterion& k : m_config.criteria)
        m_criterion->addItem(k.caption);
    // No criterion is chosen at first: TiaoJianCmbChange ignores index -1, and SearchBtnClick
    // refuses to search until one is picked.
    m_criterion->setCurrentIndex(-1);
    m_text = new QLineEdit(group);
    m_text->setObjectName(QStringLiteral("SearchStrEdt"));
    m_pick = new QComboBox(group);
    // The pick combo's object name comes from the config (Cmbfkfs, Cmbtkfs or Cmbtj).
    m_pick->setObjectName(m_config.pickName);
    m_pick->setEditable(true);
    m_pick->hide();
    // The default date range runs from seven days before today through today.
    m_from = new QDateEdit(Clock::today().addDays(-7), group);
    m_from->setObjectName(QStringLiteral("DTP1"));
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_from->setAccessibleName(QStringLiteral("起始日期"));
    m_to = new QLabel(QStringLiteral("至"), group);
    m_until = new QDateEdit(Clock::today(), group);
    m_until->setObjectName(QStringLiteral("DTP2"));
    m_until->setCalendarPopup(true);
    m_until->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_until->setAccessibleName(QStringLiteral("截止日期"));
    // The date widgets stay hidden until a Dates criterion is chosen.
    m_from->hide();
    m_to->hide();
    m_until->hide();

    auto* byLabel = new QLabel(QStringLiteral("查询依据(&Y)："), group);
    byLabel->setBuddy(m_criterion);
    auto* valueLabel = new QLabel(QStringLiteral("查询条件(&T)："), group);
    valueLabel->setBuddy(m_text);
    m_pick->setAccessibleName(QStringLiteral("查询条件"));
    auto* grid = new QGridLayout(group);
    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel(QStringLiteral("查询方式："), group));
    modes->addWidget(m_fuzzy);
    modes->addWidget(exact);
    modes->addStretch();
    grid->addLayout(modes, 0, 0, 1, 2);
    grid->addWidget(byLabel, 1, 0);
    grid->addWidget(m_criterion, 1, 1);
    grid->addWidget(valueLabel, 2, 0);
    auto* value = new QHBoxLayout;
    value->addWidget(m_text, 1);
    value->addWidget(m_pick, 1);
    value->addWidget(m_from);
    value->addWidget(m_to);
    value->addWidget(m_until);
    grid->addLayout(value, 2, 1);
    grid->setColumnMinimumWidth(1, 300);

    auto* search = new QPushButton(QStringLiteral("查询(&S)"), this);
    search->setObjectName(QStringLiteral("SearchBtn"));
    // With auto-default off, Enter in the value does not start a search; the OnEnter handlers
    // below only move focus to the button.
    search->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &TNoteSearch::SearchBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_criterion, &QComboBox::currentIndexChanged, this, &TNoteSearch::TiaoJianCmbChange);
    // Enter in the value moves to 查询 (without pressing it).
    OnEnter(m_text, [search] { search->setFocus(); });
    OnEnter(m_pick, [search] { search->setFocus(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(search);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // A fixed size constraint lets the dialog resize itself as the value widgets are shown and
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TNoteSearch::TiaoJianCmbChange() {
    const int index = m_criterion->currentIndex();
    if (index < 0) return;
    const NoteCriterion& k = m_config.criteria.at(index);
    const bool dated = k.kind == NoteCriterion::Dates;
    m_from->setVisible(dated);
    m_to->setVisible(dated);
    m_until->setVisible(dated);
    m_text->setVisible(!dated);
    // The pick combo is hidden for every kind first and shown again only for Pick and Settle.
    m_pick->setVisible(false);
    if (k.kind == NoteCriterion::Pick || k.kind == NoteCriterion::Settle) {
        m_text->hide();
        // Clears the previous criterion's items so lists from different criteria never mix.
        m_pick->clear();
        m_pick->setEditText(QString());
        m_pick->show();
        if (k.kind == NoteCriterion::Settle) {
            m_pick->addItems({QStringLiteral("现付"), QStringLiteral("挂帐")});
        } else {
            try {
                FillPickList(m_pick, k.pickTable, k.pickColumn, k.pickClause);
            } catch (const DbError& e) {
                Msg::exception(e.message());
            }
        }
        // Adding items to an empty combo selects the first one; clearing the text again leaves the
        // value blank until the user chooses.
        m_pick->setEditText(QString());
    }
}

void TNoteSearch::SearchBtnClick() {
    const int index = m_criterion->currentIndex();
    if (index < 0) {
        Msg::info(QStringLiteral("请选择查询依据！"));
        m_criterion->setFocus();
        return;
    }
    const NoteCriterion& k = m_config.criteria.at(index);
    // Dates criteria ignore value; filter reads only the two date edits for them.
    const QString value = (k.kind == NoteCriterion::Pick || k.kind == NoteCriterion::Settle)
                              ? m_pick->currentText()
                              : m_text->text();
    const NoteFilter f =
        NoteSearch::filter(m_config, index, value, m_fuzzy->isChecked(), m_from->date(), m_until->date());
    // Without an apply function nothing happens. When apply returns false, the dialog stays open
    // for another try.
    if (m_apply && m_apply(f)) accept();
}
