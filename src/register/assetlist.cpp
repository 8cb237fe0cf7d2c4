/*
 * Sets up and drives the main asset grid. setup names the grid, gives it the zcinfo design columns
 * through setupCardColumns, applies the stored layout and publishes its model as DM->AQR_Zcinfo.
 * apply and showAll replace the grid's query with an AssetCondition. The selection helpers read
 * codes from the acting row and the selected rows.
 */
#include "assetlist.h"

#include "gridlayout.h"

#include "core/msg.h"
#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"
#include "widgets/datagrid.h"

#include <QTableView>

namespace AssetList {

void setup(DataGrid* grid) {
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setLayoutKey(QStringLiteral("zcinfo"));
    setupCardColumns(grid, QStringLiteral("zcinfo"));
    // The stored layout's sums from the start: the first load reads them,
    // and the layout loaded after it needs no second read.
    ApplyLayoutKey(grid, QStringLiteral("zcinfo"));
    grid->model()->setKeyField(QStringLiteral("id"));
    grid->view()->setToolTip(QStringLiteral(
        "双击修改固定资产，右键弹出高级菜单！\r\r使用Ctrl(或Shift)键+鼠标左键可以连续多项选取！"));
    // The guard lets setup run when DM does not exist; the model is then not published.
    if (DM) DM->AQR_Zcinfo = grid->model();
}

void setupCardColumns(DataGrid* grid, const QString& schemaTable) {
    SqlGridModel* m = grid->model();
    m->setSchemaTable(schemaTable);
    QList<GridColumn> cols;
    // Columns always come from the zcinfo layout, even when schemaTable is another table, so
    // archived cards show the same design columns.
    for (const Schema::LayoutColumn& c : Schema::layoutColumns(QStringLiteral("zcinfo")))
        cols.append({c.field, c.caption, c.width, true});
    grid->setColumns(cols);
    // jczl is displayed as a percentage.
    m->setFormat(QStringLiteral("jczl"), GridFormat::Percent);
    // Centred, except the long texts.
    static const QStringList left = {
        QStringLiteral("zcmc"),   QStringLiteral("xxpz"),   QStringLiteral("bz"),
        QStringLiteral("zdylb1"), QStringLiteral("zdylb2"), QStringLiteral("zdylb3"),
        QStringLiteral("zdylb4"), QStringLiteral("zdywb1"), QStringLiteral("zdywb2"),
        QStringLiteral("zdywb3"), QStringLiteral("zdywb4")};
    for (const GridColumn& c : cols)
        m->setAlignment(c.field, left.contains(c.field) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    m->setFooter(QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("数据记录：")});
    m->setFooter(QStringLiteral("zcmc"), {FooterKind::Count, QStringLiteral("%1")});
    // zcsl, yz, ljzj and jz get footer sums, beside the record count under zcmc.
    for (const char* f : {"zcsl", "yz", "ljzj", "jz"})
        m->setFooter(QString::fromLatin1(f), {FooterKind::Sum, QString()});
}

bool apply(DataGrid* grid, const AssetCondition& condition) {
    return grid->setQuery(DM->ADOC1(), condition.sql(), condition.params);
}

bool showAll(DataGrid* grid) {
    return apply(grid, AssetCondition{});
}

QStringList GetSelectedZc(DataGrid* grid) {
    QStringList codes;
    // An empty list returns no codes, whatever selectedRows would report.
    if (grid->actingRow() < 0) return codes;
    for (int r : grid->selectedRows())
        codes << grid->value(r, QStringLiteral("zcbh")).toString();
    return codes;
}

void ClearZcSelection(DataGrid* grid) {
    grid->clearSelection();
}

QString currentCode(DataGrid* grid) {
    const int row = grid->actingRow();
    // There is no acting row when the list is empty, which gives an empty string.
    return row < 0 ? QString() : grid->value(row, QStringLiteral("zcbh")).toString();
}

} // namespace AssetList
