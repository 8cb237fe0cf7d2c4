/*
 * Holds the layout settings of each grid key and the load, apply, save and edit routines built on
 * them. gridLayoutKey builds the nine entries on first use and finds one by key, ignoring case.
 * LoadGridLayout reads the key's `fieldshow` rows, applies the key's formats and footer sums
 * through ApplyLayoutKey, then gives the columns to the grid. It refreshes the grid only when a
 * new sum appeared. SaveGridLayout writes widths and positions back in one transaction, and
 * EditGridLayout runs the key's editor and reloads through LoadGridLayout when the editor was
 * accepted.
 */
#include "gridlayout.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fieldviewset.h"
#include "widgets/datagrid.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>

namespace {

// SaveGridLayout and EditGridLayout compare against this with exact ==, and only this key goes
// through a right check there.
const QString ZcinfoKey = QStringLiteral("zcinfo");

// Empty pieces are dropped, so "" gives an empty list and "a,,b" gives {a, b}.
QStringList split(const char* captions) {
    return QString::fromUtf8(captions).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Mandatory captions are exactly those its message names.
GridLayoutKey entry(const char* key, const char* editor, const char* caption, const char* mandatory,
                    const char* first, const char* second, const char* ok, const char* save) {
    GridLayoutKey k;
    k.key = QString::fromLatin1(key);
    k.editorName = QString::fromLatin1(editor);
    k.editorCaption = QString::fromUtf8(caption);
    k.mandatory = split(mandatory);
    // The two message halves are joined with one empty line between them, as first + "\n\n" +
    // second.
    k.mandatoryMessage = QString::fromUtf8(first) + QStringLiteral("\n\n") + QString::fromUtf8(second);
    k.okMessage = QString::fromUtf8(ok);
    k.saveMessage = QString::fromUtf8(save);
    return k;
}

// The entries are appended in this order. Members not set after an entry keep their defaults:
// empty field lists, and the editor centred on screen.
QList<GridLayoutKey> buildKeys() {
    QList<GridLayoutKey> keys;
    keys << entry(
        "zcinfo", "Tfrmzcglfieldviewset", "固定资产管理表格显示字段设置",
        "资产编号,资产名称,资产分类,存放地点,使用部门,保管人员,购置日期,资产数量,单价,原值,使用年限,"
        "折旧方法,净残值率%,累计折旧,净值",
        "资产编号、资产名称、资产分类、存放地点、使用部门、保管人员、购置日期、资产数量、单价、原值、",
        "使用年限、折旧方法、净残值率%、累计折旧、净值 此十五项为必须显示项，不能设置成不显示！",
        "固定资产管理表格显示字段显示设置成功！", "固定资产管理表格属性保存成功！");
    keys.last().sumFields = split("zdysz1,zdysz2,zdysz3,zdysz4");
    // zcinfo centres exactly the four columns it sums.
    keys.last().centredFields = keys.last().sumFields;
    keys.last().percentFields = split("jczl");
    keys << entry("zczj", "Tfrmzczjfieldviewset", "资产折旧情况表格显示字段设置",
                  "资产编号,资产名称,折旧方法,原值,本月折旧,累计折旧,净值,残值,使用年限,购置日期",
                  "资产编号、资产名称、折旧方法、原值、本月折旧、累计折旧、净值、残值、",
                  "使用年限、购置日期 此十项为必须显示项，不能设置成不显示！",
                  "资产折旧表格字段显示设置成功！", "资产折旧情况表格属性保存成功！");
    keys.last().moneyFields = split("yz,byzj,ljzj,jz,cz");
    // zczj sums its five money columns plus zcsl, six footer sums in all.
    keys.last().sumFields = keys.last().moneyFields + split("zcsl");
    keys.last().percentFields = split("jczl");
    keys << entry("zcwx", "Tfrmwxzcfieldviewset", "资产维修情况表格显示字段设置",
                  "资产编号,资产名称,修理日期,修理原因,维修费用",
                  "资产编号、资产名称、修理日期、修理原因、维修费用",
                  "此五项为必须显示项，不能设置成不显示！", "资产维修表格字段显示设置成功！",
                  "资产维修情况表格属性保存成功！");
    keys << entry(
        "zcdb", "Tfrmdbzcfieldviewset", "资产调拨情况表格显示字段设置",
        "资产编号,资产名称,调拨日期,调出部门,调入部门,原存放地点,现存放地点,原保管人员,现保管人员,调拨人",
        "资产编号、资产名称、调拨日期、调出部门、调入部门、原存放地点、现存放地点、",
        "原保管人员、现保管人员、调拨人此十项为必须显示项，不能设置成不显示！",
        "资产调拨表格字段显示设置成功！", "资产调拨情况表格属性保存成功！");
    keys << entry("zcgh", "Tfrmghzcfieldviewset", "资产归还情况表格显示字段设置",
                  "资产编号,资产名称,借出部门,借用部门,借用数量,借出日期,归还日期,注销人",
                  "资产编号、资产名称、借出部门、借用部门、借用数量、借出日期、",
                  "归还日期、注销人 此八项为必须显示项，不能设置成不显示！", "资产归还表格字段显示设置成功！",
                  "资产归还情况表格属性保存成功！");
    // zcgh is the only entry whose editor opens over the window that opened it.
    keys.last().editorCentredOnScreen = false;
    keys << entry("zcjc", "Tfrmjczcfieldviewset", "资产借出情况表格显示字段设置",
                  "资产编号,资产名称,借出日期,借用部门,借用数量",
                  "资产编号、资产名称、借出日期、借用部门、借用数量",
                  "此五项为必须显示项，不能设置成不显示！", "资产借出表格字段显示设置成功！",
                  "资产借出情况表格属性保存成功！");
    keys << entry("zcql", "Tfrmqlzcfieldviewset", "资产清理情况表格显示字段设置",
                  "资产编号,资产名称,清理日期,清理方式,清理人",
                  "资产编号、资产名称、清理日期、清理方式、清理人", "此五项为必须显示项，不能设置成不显示！",
                  "资产清理表格字段显示设置成功！", "资产清理情况表格属性保存成功！");
    keys << entry("zcpd", "Tfrmzcpdfieldviewset", "资产盘点情况表格显示字段设置",
                  "资产编号,资产名称,账面数量,盘点数量,盈亏数量,盘点日期,盘点人",
                  "资产编号、资产名称、账面数量、盘点数量、盈亏数量、盘点日期、盘点人",
                  "此七项为必须显示项，不能设置成不显示！", "资产盘点表格字段显示设置成功！",
                  "资产盘点情况表格属性保存成功！");
    keys.last().moneyFields = split("yz");
    keys.last().sumFields = split("yz,zcsl,pdsl,yksl");
    keys << entry("dzyhpgl", "Tfrmdzyhp_fieldviewset", "物品资料显示字段设置",
                  "物品编号,物品名称,物品分类,库存数量,预设单价",
                  "物品编号、物品名称、物品分类、库存数量、预设单价",
                  "此五项为必须显示项，不能设置成不显示！", "物品资料表格字段显示设置成功！",
                  "物品资料管理表格属性保存成功！");
    return keys;
}

} // namespace

const GridLayoutKey* gridLayoutKey(const QString& key) {
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the pointers this function returns stay valid.
    static const QList<GridLayoutKey> keys = buildKeys();
    // This is a linear scan of nine entries, and the first case-insensitive match wins. An unknown
    // key gives nullptr.
    for (const GridLayoutKey& k : keys)
        if (k.key.compare(key, Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

bool LoadGridLayout(DataGrid* grid, const QString& key) {
    QList<GridColumn> columns;
    try {
        // Ordering by id after index_id keeps the column order stable when two rows share an
        // index_id.
        QSqlQuery q = Sql::exec(DM->ADOC1(),
                                QStringLiteral("SELECT f_name, field_name, is_show, f_width FROM fieldshow "
                                               "WHERE table_name=? ORDER BY index_id, id"),
                                {key});
        // Each row becomes one GridColumn from field_name, f_name, f_width and is_show, in that
        // argument order.
        while (q.next())
            columns.append(
                {q.value(1).toString(), q.value(0).toString(), q.value(3).toInt(), q.value(2).toBool()});
    } catch (const DbError& e) {
        // Every grid change comes after the query, so on this path the grid is left untouched.
        Msg::exception(e.message());
        return false;
    }
    // newSums decides the refresh. If it is false, the function returns true without reading rows.
    // A new sum with no open query also returns true. Only a new sum on an open list calls
    // refresh, and refresh's result becomes the result.
    const bool newSums = ApplyLayoutKey(grid, key);
    grid->setLayoutKey(key);
    grid->setColumns(columns);
    // An open list shows the key's sums at once; one that has them already
    // is not read again (the rows read stay good through a new layout).
    return !newSums || !grid->model()->hasQuery() || grid->refresh();
}

bool ApplyLayoutKey(DataGrid* grid, const QString& key) {
    const GridLayoutKey* k = gridLayoutKey(key);
    // An unknown key applies nothing and reports no new sum, so no refresh follows.
    if (!k) return false;
    SqlGridModel* m = grid->model();
    bool newSums = false;
    for (const QString& f : k->sumFields) {
        // A field that already sums is skipped and does not count as new. A second load of the
        // same key therefore finds its sums in place and does not refresh.
        if (m->footer(f).kind == FooterKind::Sum) continue;
        m->setFooter(f, {FooterKind::Sum, {}});
        newSums = true;
    }
    for (const QString& f : k->centredFields)
        m->setAlignment(f, Qt::AlignCenter);
    for (const QString& f : k->moneyFields)
        m->setFormat(f, GridFormat::Money);
    for (const QString& f : k->percentFields)
        m->setFormat(f, GridFormat::Percent);
    return newSums;
}

bool SaveGridLayout(DataGrid* grid, const QString& key) {
    // The right is checked before any column is read or written. A refusal returns false.
    if (key == ZcinfoKey && !CheckRight(QStringLiteral("xtgl_savegrid"))) return false;
    // Position i in grid order is stored as index_id, so the saved order runs 0, 1, 2 and so on,
    // with no gaps.
    const QList<GridColumn> columns = grid->columnsInGridOrder();
    const bool saved = RunTransaction([&] {
        for (int i = 0; i < columns.size(); ++i)
            Sql::exec(DM->ADOC1(),
                      QStringLiteral(
                          "UPDATE fieldshow SET f_width=?, index_id=? WHERE field_name=? AND table_name=?"),
                      {columns[i].width, i, columns[i].field, key});
    });
    // If the transaction fails, no success message is shown.
    if (!saved) return false;
    // A key with no entry still saves and returns true, only without a message.
    if (const GridLayoutKey* k = gridLayoutKey(key)) Msg::info(k->saveMessage);
    return true;
}

bool EditGridLayout(DataGrid* grid, const QString& key) {
    const GridLayoutKey* k = gridLayoutKey(key);
    // An unknown key, or a refused right for zcinfo, returns false before any dialog opens.
    if (!k || (key == ZcinfoKey && !CheckRight(QStringLiteral("xtgl_setgrid")))) return false;
    Tfrmfieldviewset editor(*k, grid->window());
    // Only an accepted editor leads to a reload. Cancelling leaves the grid as it is.
    if (Modal::exec(&editor) != QDialog::Accepted) return false;
    return LoadGridLayout(grid, key);
}
