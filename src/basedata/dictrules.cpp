/*
 * Holds the configuration of all twelve kinds and the SQL behind their dialog and list.
 * buildConfigs expands eight per-dictionary rows through fromDictRow and appends four custom lists
 * built by customList. dictConfig indexes the result by the enum's value, so the order of the rows
 * must follow DictKind. checkDictValue, the add, modify and delete writes and dictListSql all put
 * the kind's table and column into their statements through Sql::ident and bind values as
 * parameters.
 */
#include "dictrules.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QList>

namespace {

const QString Tishi = QStringLiteral("提示");
const QString Tixing = QStringLiteral("提醒");
const QString SortHint = QStringLiteral("单击列表头进行排序！");

// Duplicate refusals use the error icon; the other refusals keep DictMessage's default information
// icon.
DictMessage dup(const char* text, const QString& caption) {
    return {QString::fromUtf8(text), caption, MsgIcon::Error};
}

// One of the eight dictionaries: the per-member texts, the rest shared.
struct DictRow {
    // column is the stem of both names: zcmc gives the column zcmc and the table zcmc_set.
    const char* column;
    const char* right;
    const char* name;      // "资产名称": label, captions and prefixes are built from it
    const char* listTitle; // list caption
    const char* colTitle;  // column title
    bool picker;
    // nullptr hints fall back to the sort hint when converted.
    const char* hint; // nullptr: the picker hints, set at show
    const char* required;
    const char* quote;
    DictMessage dupAdd;
    DictMessage dupModify;
    QString modifiedCaption;
    bool saveIsDefault;
};

// Derives every name and message from the row's column and display name. For zcmc and 资产名称 it
// yields the list class Tfrmzcmc_set, the dialog class Tfrmzcmc_set_add, the label 资产名称：, the
// captions 新增资产名称 and 修改资产名称, and the delete prefix 确实要删除资产名称〖.
DictConfig fromDictRow(const DictRow& r) {
    const QString name = QString::fromUtf8(r.name);
    const QString column = QString::fromLatin1(r.column);
    DictConfig c;
    c.table = column + QStringLiteral("_set");
    c.column = column;
    c.right = QString::fromLatin1(r.right);
    c.listClass = QStringLiteral("Tfrm") + c.table;
    c.listCaption = QString::fromUtf8(r.listTitle);
    c.columnTitle = QString::fromUtf8(r.colTitle);
    c.picker = r.picker;
    // A null hint becomes the sort hint; a panel opened as a picker shows its own hint instead of
    // this one.
    c.hint = r.hint ? QString::fromUtf8(r.hint) : SortHint;
    c.deletePrefix = QStringLiteral("确实要删除") + name + QStringLiteral("〖");
    // chooseEmpty is filled only for picker kinds, the only kinds that get a 选择 button.
    if (r.picker) c.chooseEmpty = QStringLiteral("表格内没有要选择的") + name + QStringLiteral("！");
    c.modifyEmpty = QStringLiteral("表格内没有要修改的数据！");
    c.deleteEmpty = QStringLiteral("表格内没有要删除的数据！");
    c.dialogClass = c.listClass + QStringLiteral("_add");
    c.label = name + QStringLiteral("：");
    c.addCaption = QStringLiteral("新增") + name;
    c.modifyCaption = QStringLiteral("修改") + name;
    c.saveIsDefault = r.saveIsDefault;
    c.required = QString::fromUtf8(r.required);
    c.quote = QString::fromUtf8(r.quote);
    c.duplicateOnAdd = r.dupAdd;
    c.duplicateOnModify = r.dupModify;
    c.modifiedCaption = r.modifiedCaption;
    return c;
}

// n runs from 1 to 4 and indexes numerals[n - 1]; buildConfigs calls it only with those values.
// For n = 2 it gives table and column zdy2, nameSuffix _2, gridNumber 2 and dialog class
// Tfrmzdylb_2_add.
DictConfig customList(int n) {
    static const char* numerals[] = {"一", "二", "三", "四"};
    const QString list = QStringLiteral("自定义列表") + QString::fromUtf8(numerals[n - 1]);
    const QString num = QString::number(n);
    DictConfig c;
    // For custom lists, table and column share one name.
    c.table = c.column = QStringLiteral("zdy") + num;
    c.right = QStringLiteral("base_zdylb_set");
    // All four lists share one list class, since their panels are tabs of one window; gridNumber
    // and nameSuffix keep their grids and buttons apart.
    c.listClass = QStringLiteral("Tfrmzdylbset");
    c.listCaption = c.columnTitle = c.label = list;
    c.nameSuffix = QStringLiteral("_") + num;
    c.gridNumber = n;
    c.hint = SortHint;
    c.deletePrefix = QStringLiteral("确实要删除") + list + QStringLiteral("〖");
    c.modifyEmpty = QStringLiteral("表格内没有要修改的") + list + QStringLiteral("数据！");
    // List 1 has its own wording for the empty-delete message.
    c.deleteEmpty = n == 1 ? QStringLiteral("表格内没有要删除自定义列表一的数据！")
                           : QStringLiteral("表格内没有要删除的") + list + QStringLiteral("数据！");
    c.dialogClass = QStringLiteral("Tfrmzdylb_%1_add").arg(n);
    c.addCaption = QStringLiteral("新增");
    c.modifyCaption = QStringLiteral("修改");
    c.required = QStringLiteral("请填写") + list + QStringLiteral("字段名称！");
    c.quote = list + QStringLiteral("字段名称中不能出现引号！");
    const QString duplicate = list + QStringLiteral("字段名称重复，请检查！");
    c.duplicateOnAdd = {duplicate, Tishi, MsgIcon::Error};
    // Copied before the two overrides below, so each override changes only one message of the
    // pair.
    c.duplicateOnModify = c.duplicateOnAdd;
    // Two of the eight duplicate messages read "自定义一"/"自定义三", as the users know them.
    if (n == 3) c.duplicateOnAdd.text = QStringLiteral("自定义三字段名称重复，请检查！");
    if (n == 1) c.duplicateOnModify.text = QStringLiteral("自定义一字段名称重复，请检查！");
    c.modifiedCaption = Tishi;
    return c;
}

QList<DictConfig> buildConfigs() {
    const char* pickHint = nullptr;
    const char* dblHint = "双击可以修改，单击列表头进行排序！";
    // The row order must follow the first eight DictKind values, Zcmc through Cklx, because
    // dictConfig indexes by the enum value.
    const DictRow rows[] = {
        {"zcmc", "base_zcmc_set", "资产名称", "资产名称设置", "资产名称", true, pickHint, "请填写资产名称！",
         "资产名称中不能出现引号！", dup("资产名称重复，请检查！", Tishi),
         dup("资产名称重复，请检查！", Tishi), Tishi, true},
        {"cfdd", "base_cfdd_set", "存放地点", "存放地点设置", "存放地点名称", true, pickHint,
         "请填写存放地点名称！", "存放地点名称中不能出现引号！", dup("该存放地点名称重复！请检查。", Tishi),
         dup("该存放地点名称重复！请检查。", Tishi), Tixing, true},
        {"syqk", "base_syqk_set", "使用情况", "使用情况设置", "使用情况", true, pickHint,
         "请填写使用情况名称！", "使用情况名称中不能出现引号！",
         dup("所填写的这个使用情况名称已经存在！", Tixing), dup("该使用情况名称重复，请检查！", Tixing),
         Tixing, true},
        {"zjfs", "base_zjfs_set", "增加方式", "增加方式设置", "增加方式", true, pickHint,
         "请填写增加方式名称！", "增加方式名称中不能出现引号！", dup("增加方式名称重复！请检查。", Tishi),
         dup("增加方式名称重复！请检查。", Tishi), Tixing, true},
        {"jldw", "base_jldw_set", "计量单位", "计量单位设置", "计量单位", false, "单击列表头进行排序！",
         "请填写计量单位名称！", "计量单位名称中不能出现引号！", dup("添加的计量单位名称重复！", Tixing),
         dup("所修改的计量单位名称重复！", Tixing), Tixing, true},
        {"qlfs", "base_qlfs_set", "清理方式", "清理方式设置", "清理方式", false, "单击列表头进行排序！",
         "请填写清理方式名称！", "清理方式名称中不能出现引号！", dup("清理方式名称重复！请检查。", Tishi),
         dup("清理方式名称重复！请检查。", Tishi), Tixing, true},
        {"rklx", "dzyhp_rklxset", "入库类型", "入库类型设置", "入库类型", false, dblHint,
         "请填写入库类型名称！", "入库类型名称中不能出现引号！", dup("入库类型名称重复！请检查。", Tishi),
         dup("入库类型名称重复！请检查。", Tishi), Tixing, true},
        {"cklx", "dzyhp_cklxset", "出库类型", "出库类型设置", "出库类型", false, dblHint,
         "请填写出库类型名称！", "出库类型名称中不能出现引号！", dup("出库类型名称重复！请检查。", Tishi),
         dup("出库类型名称重复！请检查。", Tishi), Tixing, false},
    };
    QList<DictConfig> out;
    for (const DictRow& r : rows)
        out.append(fromDictRow(r));
    // The custom lists come after the eight rows, so Zdy1 through Zdy4 sit at indexes 8 to 11.
    for (int n = 1; n <= 4; ++n)
        out.append(customList(n));
    return out;
}

QString tableOf(DictKind kind) {
    return Sql::ident(dictConfig(kind).table);
}
QString columnOf(DictKind kind) {
    return Sql::ident(dictConfig(kind).column);
}

} // namespace

const DictConfig& dictConfig(DictKind kind) {
    // Built once, on the first call, and shared read-only afterwards; the index is the enum value,
    // e.g. DictKind::Zdy1 reads entry 8.
    static const QList<DictConfig> configs = buildConfigs();
    return configs.at(static_cast<int>(kind));
}

std::optional<DictMessage> checkDictValue(DictKind kind, const QString& value, std::optional<qint64> modifyId,
                                          const QString& currentValue) {
    const DictConfig& c = dictConfig(kind);
    // The refusals come in the dialog's order: empty first, then quote, then duplicate.
    if (value.isEmpty()) return DictMessage{c.required, Tishi};
    // Any single quote refuses the value, however many there are.
    if (CountSubStr(value, QStringLiteral("'")) > 0) return DictMessage{c.quote, Tishi};
    // On modify, an unchanged value is accepted without a query.
    if (modifyId && value == currentValue) return std::nullopt;
    // Values compare without regard to letter case; the row being modified
    // is not a duplicate of itself.
    const qint64 n = Sql::count(
        DM->ADOC1(),
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2=? AND id<>?").arg(tableOf(kind), columnOf(kind)),
        {value, modifyId.value_or(-1)});
    // The duplicate message depends on the mode, since several kinds word add and modify
    // differently.
    if (n > 0) return modifyId ? c.duplicateOnModify : c.duplicateOnAdd;
    return std::nullopt;
}

qint64 addDictValue(DictKind kind, const QString& value) {
    const QSqlQuery q =
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO %1(%2) VALUES(?)").arg(tableOf(kind), columnOf(kind)), {value});
    // The new row's id is read from the insert query itself; the dialog emits it as saved.
    return q.lastInsertId().toLongLong();
}

void modifyDictValue(DictKind kind, qint64 id, const QString& value) {
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE %1 SET %2=? WHERE id=?").arg(tableOf(kind), columnOf(kind)),
              {value, id});
}

void deleteDictValue(DictKind kind, qint64 id) {
    // Only the id selects the row; nothing else refers to it here, since records copy the value as
    // text.
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM %1 WHERE id=?").arg(tableOf(kind)), {id});
}

QString dictListSql(DictKind kind) {
    // %1 is the table and %2 the column; for zcmc this selects id and zcmc from zcmc_set in id
    // order, with the names as Sql::ident renders them.
    return QStringLiteral("SELECT id, %2 FROM %1 ORDER BY id").arg(tableOf(kind), columnOf(kind));
}
