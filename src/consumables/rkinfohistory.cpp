/*
 * Shows one item's inbound history. settings builds the query, columns, footers and print title
 * that the THistoryList base is created from. The constructor sets the grid formats, puts a
 * supplier row above the grid and fills its box from gyszl. Each edit of the box builds a new
 * statement with select and sets it on the grid. Refresh empties the box without a signal and
 * queries once.
 */
#include "rkinfohistory.h"

#include "basedata/picklist.h"
#include "core/icons.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// rkinfo.rowid is given out as lineid, the grid's key field.
QString Tfrmdzyhp_rkdj_select_rkinfo::select(const QString& supplier, QVariantList* params,
                                             const QString& wpbh) {
    // Saved notes only: a line counts when its note's header exists.
    QString sql = QStringLiteral(
        "select rkinfo.rowid as lineid, rkd.rkdh, rkd.gysbh, rkd.gysmc, rkd.rkrq, rkd.rklx, rkd.jsr, "
        "rkd.czy, "
        "rkinfo.dj, rkinfo.sl, rkinfo.zje from rkd, rkinfo where rkd.rkdh=rkinfo.rkdh and rkinfo.wpbh=?");
    // The list is cleared first so its values match the placeholders in order: the item code, then
    // the name pattern when there is one.
    params->clear();
    params->append(wpbh);
    const QString name = Text::trim(supplier);
    if (!name.isEmpty()) {
        // The pattern is bound, not spliced in, and the escape clause makes backslash the escape
        // character for it.
        sql += QStringLiteral(" and rkd.gysmc like ? escape '\\'");
        params->append(Text::likeContains(name));
    }
    return sql;
}

HistoryListConfig Tfrmdzyhp_rkdj_select_rkinfo::settings(const QString& wpbh, const QString& wpmc) {
    HistoryListConfig c;
    c.objectName = QStringLiteral("frmdzyhp_rkdj_select_rkinfo");
    c.caption =
        QStringLiteral("物品“") + wpbh + QStringLiteral("  ") + wpmc + QStringLiteral("”的入库历史记录");
    // The first query has no supplier filter.
    c.select = select(QString(), &c.params, wpbh);
    c.keyField = QStringLiteral("lineid");
    c.schemaTable = QStringLiteral("rkd");
    // Each entry gives field, caption and width; every column is built with true as its fourth
    // value.
    const std::tuple<const char*, const char*, int> columns[] = {
        {"rkrq", "入库日期", 82},    {"rkdh", "入库单号", 92},     {"rklx", "入库类型", 70},
        {"gysbh", "供应商编号", 80}, {"gysmc", "供应商名称", 130}, {"dj", "单价", 76},
        {"sl", "数量", 56},          {"zje", "总金额", 76},        {"jsr", "经手人", 76},
        {"czy", "操作员", 76}};
    for (const auto& [field, caption, width] : columns)
        c.columns << GridColumn{QLatin1String(field), QString::fromUtf8(caption), width, true};
    // 合计 stands right-aligned under the date, with sums under quantity and amount.
    c.footers = {{QStringLiteral("rkrq"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight}},
                 {QStringLiteral("sl"), {FooterKind::Sum, QString(), Qt::AlignRight}},
                 {QStringLiteral("zje"), {FooterKind::Sum, QString(), Qt::AlignRight}}};
    // The title captures the item name by value, so it stays valid after the constructor returns.
    c.printTitle = [wpmc](const DataGrid*) {
        return QStringLiteral("物品“") + wpmc + QStringLiteral("”的入库记录");
    };
    return c;
}

Tfrmdzyhp_rkdj_select_rkinfo::Tfrmdzyhp_rkdj_select_rkinfo(const QString& wpbh, const QString& wpmc,
                                                           QWidget* parent)
    : THistoryList(settings(wpbh, wpmc), parent), m_wpbh(wpbh), m_supplier(new QComboBox(this)) {
    // The formats are set after the base has built the grid, so it is refreshed to show them.
    SqlGridModel* model = grid()->model();
    for (const char* money : {"dj", "zje"})
        model->setFormat(QLatin1String(money), GridFormat::Yuan);
    model->setFormat(QStringLiteral("sl"), GridFormat::Integer);
    grid()->refresh();

    m_supplier->setObjectName(QStringLiteral("Cmbgys"));
    m_supplier->setEditable(true);
    m_supplier->setMinimumWidth(200);
    auto* label = new QLabel(QStringLiteral("查询供应商名称："), this);
    label->setBuddy(m_supplier);
    auto* refresh = new QPushButton(actionIcon(QStringLiteral("refresh")), QStringLiteral("刷新(&R)"), this);
    refresh->setObjectName(QStringLiteral("SpeedButton3"));
    refresh->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(label);
    row->addWidget(m_supplier);
    row->addWidget(refresh);
    row->addStretch();
    // The supplier row goes below the first item only when the base's layout is a QVBoxLayout.
    if (auto* main = qobject_cast<QVBoxLayout*>(layout())) main->insertLayout(1, row);

    // A failed fill is reported, and the dialog still opens with whatever names the box holds.
    try {
        FillPickList(m_supplier, QStringLiteral("gyszl"), QStringLiteral("mc"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // The box starts empty so the list shows all suppliers; it is connected afterwards, so this
    // clearing runs no query.
    m_supplier->setCurrentIndex(-1);
    m_supplier->setEditText(QString());
    connect(m_supplier, &QComboBox::editTextChanged, this, &Tfrmdzyhp_rkdj_select_rkinfo::CmbgysChange);
    connect(refresh, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj_select_rkinfo::SpeedButton3Click);
}

void Tfrmdzyhp_rkdj_select_rkinfo::CmbgysChange() {
    BusyCursor busy;
    QVariantList params;
    const QString sql = select(m_supplier->currentText(), &params, m_wpbh);
    grid()->setQuery(DM->ADOC1(), sql, params);
}

void Tfrmdzyhp_rkdj_select_rkinfo::SpeedButton3Click() {
    // The blocker keeps the clearing from running a query per change; one explicit call follows.
    const QSignalBlocker block(m_supplier);
    m_supplier->setCurrentIndex(-1);
    m_supplier->setEditText(QString());
    CmbgysChange();
}
