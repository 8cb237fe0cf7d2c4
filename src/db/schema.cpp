/*
 * Describes the program's SQLite database in code and builds or upgrades files from that
 * description. Column lists, table lists and grid layouts are each built once into a
 * function-local static and then shared read-only; findTable, columnType and the layout lookups
 * all read those same lists. createMain turns the main tables into CREATE TABLE statements, adds
 * indexes, runs upgradeMain, and then writes the settings, the administrator, area codes, tree
 * roots, custom captions and grid layouts. upgradeMain updates an existing file in place, and
 * missingMainPart and missingScratchPart name the first table or column a file lacks.
 */
#include "schema.h"

#include "clock.h"
#include "password.h"
#include "pinyininitials.h"
#include "rights.h"
#include "sql.h"
#include "sqlext.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

// The resource lives in the shared core library: register it explicitly
// (outside any namespace, as the macro needs).
static void initAreaCodesResource() {
    Q_INIT_RESOURCE(areacodes);
}

namespace Schema {
namespace {

// These one- and two-letter ColType aliases keep each entry in the long column lists below short.
// sqlType maps each alias to its SQL declaration; A, for example, becomes an INTEGER PRIMARY KEY
// AUTOINCREMENT column.
constexpr ColType A = ColType::AutoId;
constexpr ColType I = ColType::Integer;
constexpr ColType T = ColType::Text;
constexpr ColType M = ColType::Money;
constexpr ColType B = ColType::Bool;
constexpr ColType D = ColType::Date;
constexpr ColType DT = ColType::DateTime;

// Turns literal (name, type) pairs into Columns in the order given. Names go through fromLatin1,
// so only ASCII identifiers belong in these lists; captions holding Chinese text go through lc
// instead.
QList<Column> cols(std::initializer_list<std::pair<const char*, ColType>> list) {
    QList<Column> out;
    for (const auto& [n, t] : list)
        out.append({QString::fromLatin1(n), t});
    return out;
}

// Columns of one text type, in order.
QList<Column> texts(std::initializer_list<const char*> names) {
    QList<Column> out;
    for (const char* n : names)
        out.append({QString::fromLatin1(n), T});
    return out;
}

// Builds the asset columns shared by two tables. zcinfo puts its own id in front of them and
// qlzcinfo uses them unchanged, so both hold the same fields in the same order. The fixed columns
// come first, then one column per customFields entry, in that list's order.
QList<Column> buildAssetColumns() {
    QList<Column> c =
        cols({{"zcbh", T},   {"zcmc", T}, {"ggxh", T}, {"zcfl", T}, {"xxpz", T}, {"gbbm", T}, {"sccj", T},
              {"ccrq", D},   {"zjfs", T}, {"sybm", T}, {"syqk", T}, {"cfdd", T}, {"bgry", T}, {"gzrq", D},
              {"zcsl", I},   {"jldw", T}, {"dj", M},   {"yz", M},   {"jczl", M}, {"ljzj", M}, {"jz", M},
              {"yjsynx", I}, {"zjff", T}, {"djrq", D}, {"djr", T},  {"bz", T}});
    for (const QString& f : customFields()) {
        // A custom field's type follows its prefix: zdysz fields become Money, zdyrq fields become
        // Date, and any other prefix keeps Text. Traced over customFields: zdysz3 gives Money,
        // zdyrq1 gives Date, and zdylb2 and zdywb4 stay Text.
        ColType t = T;
        if (f.startsWith(QLatin1String("zdysz")))
            t = M;
        else if (f.startsWith(QLatin1String("zdyrq")))
            t = D;
        c.append({f, t});
    }
    return c;
}

QList<Table> buildMainTables() {
    // Lists the main tables in creation order. A Column given a third value of true was added
    // later: createMain makes it with its table, upgradeMain adds it to a file that lacks it, and
    // missingMainPart does not count it as missing.
    QList<Table> t;
    // Application shell.
    {
        Table op{QStringLiteral("operator"), cols({{"id", A}, {"czy", T}, {"pass", T}})};
        // Adds one Bool column per right, in allRights order, so this table and every other reader
        // of rights.h share one list. createMain later sets each of these columns to 1 for the
        // built-in administrator.
        for (const Right& r : allRights())
            op.columns.append({r.column, B});
        // Whether the password is still the initial one (the log-in's hint).
        op.columns.append({QStringLiteral("initpass"), I, true});
        t.append(op);
    }
    t.append({QStringLiteral("rizhi"),
              cols({{"id", A}, {"login_name", T}, {"in_time", DT}, {"out_time", DT}, {"bz", T}})});
    // baseset holds a single settings row, inserted by createMain. upgradeMain reads and updates
    // sortkey_version in that row without a WHERE clause, which relies on there being only one
    // row.
    t.append({QStringLiteral("baseset"),
              cols({{"softname", T},    {"gs_name", T},       {"gs_fr", T},        {"gs_lxdh", T},
                    {"gs_dz", T},       {"gs_lxr", T},        {"gs_cz", T},        {"gs_bz", T},
                    {"zcid_first", T},  {"zcid_mid", T},      {"zcid_last", T},    {"ZCID_Add", B},
                    {"ygid_length", I}, {"wpid_length", I},   {"gysid_length", I}, {"back_hint", B},
                    {"backpath", T},    {"LastBackDate", DT}, {"rz_alert", B},     {"rz_alert_num", I},
                    {"left_width", I}})});
    // The collation version that made the keys of the pinyin indexes.
    t.last().columns.append({QStringLiteral("sortkey_version"), T, true});
    // `id` is a hidden key so that "the current row" of the postcode list is
    // unambiguous; the lookup itself never shows it.
    t.append({QStringLiteral("ybqh"),
              cols({{"id", A}, {"province", T}, {"city", T}, {"tel_id", T}, {"post_id", T}})});
    // Base data.
    t.append({QStringLiteral("bmfl"), cols({{"id", I}, {"bm_name", T}, {"pyjm", T}, {"pid", I}})});
    // Unlike the tree tables beside it, bgry's id is AutoId; createMain indexes its lbid column
    // (ix_bgry_lbid).
    t.append({QStringLiteral("bgry"), cols({{"id", A},
                                            {"ygbh", T},
                                            {"ygxm", T},
                                            {"pyjm", T},
                                            {"xb", T},
                                            {"lbid", I},
                                            {"bmmc", T},
                                            {"sfzh", T},
                                            {"lxdh", T},
                                            {"sj", T},
                                            {"lxdz", T},
                                            {"bz", T},
                                            {"sflz", B},
                                            {"lysj", D},
                                            {"lzsj", D}})});
    // The tree tables bmfl, zcfl and dzyhpfl use a plain Integer id rather than AutoId, so each
    // row's id must be given on insert. createMain inserts their roots with id 0 and pid -1.
    t.append({QStringLiteral("zcfl"), cols({{"id", I}, {"lb_name", T}, {"pyjm", T}, {"pid", I}})});
    // One-column dictionaries. Those the register lists by `id` have it; the
    // others get the same hidden key so a row can be edited unambiguously.
    for (const char* d : {"zcmc", "cfdd", "syqk", "zjfs", "jldw", "qlfs", "rklx", "cklx"}) {
        // Each dictionary becomes a table named after its column plus _set, holding only the
        // hidden id and that column; cfdd, for instance, gives cfdd_set(id, cfdd).
        const QString n = QString::fromLatin1(d);
        t.append({n + QStringLiteral("_set"), {{QStringLiteral("id"), A}, {n, T}}});
    }
    for (int i = 1; i <= 4; ++i) {
        // Makes four custom-list tables, zdy1 to zdy4, each named the same as its one text column,
        // e.g. zdy3(id, zdy3).
        const QString n = QStringLiteral("zdy%1").arg(i);
        t.append({n, {{QStringLiteral("id"), A}, {n, T}}});
    }
    // zdsz has no key column of its own. createMain writes one row per custom field, with zd
    // holding the field name and old_name and new_name both set to the field's layout caption.
    t.append({QStringLiteral("zdsz"), texts({"zd", "old_name", "new_name"})});
    // Asset register.
    {
        // zcinfo is id followed by every assetColumns entry, custom fields included.
        Table z{QStringLiteral("zcinfo"), {{QStringLiteral("id"), A}}};
        z.columns += assetColumns();
        t.append(z);
    }
    // photo is the only Blob column in the schema; sqlType gives it a plain BLOB declaration with
    // no default.
    t.append({QStringLiteral("zctp"),
              cols({{"id", A}, {"zcbh", T}, {"tpmc", T}, {"photo", ColType::Blob}, {"photo_type", T}})});
    t.append({QStringLiteral("zc_fssb"), cols({{"id", A},
                                               {"fzcbh", T},
                                               {"szcbh", T},
                                               {"szcmc", T},
                                               {"sggxh", T},
                                               {"sjldw", T},
                                               {"sdj", M},
                                               {"ssl", I},
                                               {"szje", M},
                                               {"sdjrq", D},
                                               {"sbz", T}})});
    t.append({QStringLiteral("fieldshow"), cols({{"id", A},
                                                 {"table_name", T},
                                                 {"f_name", T},
                                                 {"field_name", T},
                                                 {"is_show", B},
                                                 {"f_width", I},
                                                 {"index_id", I}})});
    // Asset movements and depreciation.
    t.append({QStringLiteral("zc_jc"), cols({{"id", A},
                                             {"jc_id", T},
                                             {"zcbh", T},
                                             {"jcrq", D},
                                             {"jcr", T},
                                             {"jybm", T},
                                             {"jyr", T},
                                             {"jysl", I},
                                             {"pzr", T},
                                             {"nhrq", D},
                                             {"bz", T}})});
    t.append({QStringLiteral("zc_gh"), cols({{"id", A},
                                             {"gh_id", T},
                                             {"zcbh", T},
                                             {"jcrq", D},
                                             {"jcr", T},
                                             {"jybm", T},
                                             {"jyr", T},
                                             {"jysl", I},
                                             {"jcpzr", T},
                                             {"nhrq", D},
                                             {"ghrq", D},
                                             {"zxr", T},
                                             {"zxpzr", T},
                                             {"bz", T}})});
    t.append({QStringLiteral("zc_db"), cols({{"id", A},
                                             {"db_id", T},
                                             {"zcbh", T},
                                             {"dbrq", D},
                                             {"dcbm", T},
                                             {"drbm", T},
                                             {"ycfdd", T},
                                             {"xcfdd", T},
                                             {"ybgry", T},
                                             {"xbgry", T},
                                             {"dbr", T},
                                             {"pzr", T},
                                             {"bz", T}})});
    t.append({QStringLiteral("zc_wx"), cols({{"id", A},
                                             {"zcbh", T},
                                             {"xlrq", D},
                                             {"xlyy", T},
                                             {"wxqk", T},
                                             {"wxfy", M},
                                             {"pjsm", T},
                                             {"pzr", T},
                                             {"bz", T}})});
    t.append({QStringLiteral("zc_ql"), cols({{"id", A},
                                             {"ql_id", T},
                                             {"zcbh", T},
                                             {"qlrq", D},
                                             {"qlfs", T},
                                             {"qlr", T},
                                             {"pzr", T},
                                             {"bz", T}})});
    // qlzcinfo reuses the asset columns without an id column. Its zcbh is kept unique by
    // ux_qlzcinfo_zcbh, which createMain makes for a new file and upgradeMain adds to an older
    // file once that file's codes are unique.
    t.append({QStringLiteral("qlzcinfo"), assetColumns()});
    // zc_zj has no id column; its rows are reached through zcbh, which createMain indexes
    // (ix_zc_zj_zcbh).
    t.append({QStringLiteral("zc_zj"), cols({{"zcbh", T}, {"byzj", M}, {"ljzj", M}, {"jz", M}, {"cz", M}})});
    // zc_pd has no id column either; createMain indexes its zcbh as well (ix_zc_pd_zcbh).
    t.append({QStringLiteral("zc_pd"),
              cols({{"zcbh", T}, {"zcsl", I}, {"pdsl", I}, {"yksl", I}, {"pdrq", D}, {"pdr", T}})});
    // Consumables and suppliers.
    t.append({QStringLiteral("dzyhpfl"), cols({{"id", I}, {"fl_name", T}, {"pyjm", T}, {"pid", I}})});
    // wpbh is kept unique by ux_dzyhp_wpbh, which only createMain makes, so a file opened through
    // upgradeMain alone never gains it.
    t.append({QStringLiteral("dzyhp"), cols({{"id", A},
                                             {"wpbh", T},
                                             {"wpmc", T},
                                             {"pyjm", T},
                                             {"wpfl", T},
                                             {"txm", T},
                                             {"ggxh", T},
                                             {"dw", T},
                                             {"cd", T},
                                             {"ysdj", M},
                                             {"kcsl", I},
                                             {"kcsx", I},
                                             {"kcxx", I},
                                             {"cbj", M},
                                             {"bz", T}})});
    t.append({QStringLiteral("gyszl"), cols({{"id", A},
                                             {"bh", T},
                                             {"mc", T},
                                             {"pyjm", T},
                                             {"lxr", T},
                                             {"lxdh", T},
                                             {"sj", T},
                                             {"cz", T},
                                             {"lxdz", T},
                                             {"yhzh", T},
                                             {"bz", T}})});
    t.append({QStringLiteral("rkd"), cols({{"id", A},
                                           {"rkdh", T},
                                           {"rkrq", D},
                                           {"gysbh", T},
                                           {"gysmc", T},
                                           {"fkfs", T},
                                           {"rklx", T},
                                           {"yfje", M},
                                           {"yf", M},
                                           {"wfje", M},
                                           {"jsr", T},
                                           {"czy", T},
                                           {"bz", T}})});
    // The line tables rkinfo, ckinfo and pdinfo have no id. Each line carries the number of its
    // note (rkdh, ckdh, pddh), and createMain indexes that column.
    t.append({QStringLiteral("rkinfo"), cols({{"rkdh", T},
                                              {"wpbh", T},
                                              {"wpmc", T},
                                              {"ggxh", T},
                                              {"dw", T},
                                              {"dj", M},
                                              {"sl", I},
                                              {"zje", M},
                                              {"rkid_bak", T}})});
    t.append({QStringLiteral("ckd"), cols({{"id", A},
                                           {"ckdh", T},
                                           {"ckrq", D},
                                           {"gysbh", T},
                                           {"gysmc", T},
                                           {"tkfs", T},
                                           {"cklx", T},
                                           {"lyr", T},
                                           {"lybm", T},
                                           {"ytje", M},
                                           {"yt", M},
                                           {"wtje", M},
                                           {"jsr", T},
                                           {"czy", T},
                                           {"bz", T}})});
    t.append({QStringLiteral("ckinfo"), cols({{"ckdh", T},
                                              {"wpbh", T},
                                              {"wpmc", T},
                                              {"ggxh", T},
                                              {"dw", T},
                                              {"dj", M},
                                              {"sl", I},
                                              {"zje", M},
                                              {"ckid_bak", T}})});
    t.append({QStringLiteral("gysyfkinfo"), cols({{"id", A},
                                                  {"fkdh", T},
                                                  {"fkrq", D},
                                                  {"rklx", T},
                                                  {"gysbh", T},
                                                  {"gysmc", T},
                                                  {"fkje", M},
                                                  {"jsr", T},
                                                  {"czy", T},
                                                  {"bz", T},
                                                  {"rkdh", T}})});
    t.append({QStringLiteral("gysytkinfo"), cols({{"id", A},
                                                  {"tkdh", T},
                                                  {"tkrq", D},
                                                  {"cklx", T},
                                                  {"gysbh", T},
                                                  {"gysmc", T},
                                                  {"tkje", M},
                                                  {"jsr", T},
                                                  {"czy", T},
                                                  {"bz", T},
                                                  {"ckdh", T}})});
    t.append({QStringLiteral("gysyfyt"), cols({{"gysbh", T},
                                               {"gysmc", T},
                                               {"yfje", M},
                                               {"yf", M},
                                               {"wfje", M},
                                               {"ytje", M},
                                               {"yt", M},
                                               {"wtje", M}})});
    t.append({QStringLiteral("pdd"),
              cols({{"id", A}, {"pddh", T}, {"pdrq", D}, {"pdr", T}, {"czy", T}, {"bz", T}})});
    t.append({QStringLiteral("pdinfo"), cols({{"pddh", T},
                                              {"wpbh", T},
                                              {"wpmc", T},
                                              {"ggxh", T},
                                              {"txm", T},
                                              {"wpfl", T},
                                              {"dw", T},
                                              {"cbj", M},
                                              {"kcsl", I},
                                              {"pdsl", I},
                                              {"yksl", I},
                                              {"ykje", M},
                                              {"pdid_bak", T}})});
    return t;
}

// Lists the tables createScratch makes. Unlike a missing main table, an absent scratch table is
// not an error: missingScratchPart skips it and upgradeScratch creates it.
QList<Table> buildScratchTables() {
    QList<Table> t;
    t.append({QStringLiteral("tempzcjc"), cols({{"zcbh", T},
                                                {"zcmc", T},
                                                {"ggxh", T},
                                                {"syqk", T},
                                                {"jcbm", T},
                                                {"zcsl", I},
                                                {"jybm", T},
                                                {"jcr", T},
                                                {"jcrq", D},
                                                {"jyr", T},
                                                {"jysl", I},
                                                {"pzr", T},
                                                {"nhrq", D},
                                                {"jc_id", T},
                                                {"bz", T}})});
    t.append({QStringLiteral("tempzcdb"), cols({{"zcbh", T},
                                                {"zcmc", T},
                                                {"ggxh", T},
                                                {"syqk", T},
                                                {"dcbm", T},
                                                {"ycfdd", T},
                                                {"ybgry", T},
                                                {"dbrq", D},
                                                {"drbm", T},
                                                {"xcfdd", T},
                                                {"xbgry", T},
                                                {"dbr", T},
                                                {"pzr", T},
                                                {"bz", T},
                                                {"db_id", T}})});
    // This table alone spells its first column ID and makes it a plain Integer rather than AutoId,
    // so its rows get no automatic key. findTable and columnType still find it in any letter case.
    t.append({QStringLiteral("tempzcgh"), cols({{"ID", I},
                                                {"zcbh", T},
                                                {"zcmc", T},
                                                {"ggxh", T},
                                                {"jcbm", T},
                                                {"jcr", T},
                                                {"jcrq", D},
                                                {"jybm", T},
                                                {"jyr", T},
                                                {"jysl", I},
                                                {"pzr", T},
                                                {"nhrq", D},
                                                {"bz", T},
                                                {"gh_id", T}})});
    t.append({QStringLiteral("tempzcql"), cols({{"zcbh", T},
                                                {"zcmc", T},
                                                {"ggxh", T},
                                                {"syqk", T},
                                                {"sybm", T},
                                                {"cfdd", T},
                                                {"bgry", T},
                                                {"qlrq", D},
                                                {"qlfs", T},
                                                {"qlr", T},
                                                {"pzr", T},
                                                {"bz", T},
                                                {"ql_id", T}})});
    // The picking baskets of the inbound and the outbound note: one table
    // each, so that rows one kind leaves behind never reach the other.
    const QList<Column> picked = cols(
        {{"wpbh", T}, {"wpmc", T}, {"txm", T}, {"ggxh", T}, {"dw", T}, {"dj", M}, {"sl", I}, {"zje", M}});
    // Both baskets take the same picked list, so a change to picked changes both tables together.
    t.append({QStringLiteral("temprkwp"), picked});
    t.append({QStringLiteral("tempckwp"), picked});
    t.append({QStringLiteral("tempkcpd"), cols({{"wpbh", T},
                                                {"wpmc", T},
                                                {"txm", T},
                                                {"ggxh", T},
                                                {"dw", T},
                                                {"wpfl", T},
                                                {"cbj", M},
                                                {"kcsl", I},
                                                {"pdsl", I},
                                                {"yksl", I},
                                                {"ykje", M}})});
    return t;
}

// Builds layout columns from (field, caption, width) triples. Captions are decoded as UTF-8
// because they hold Chinese text; field names are decoded as Latin-1.
QList<LayoutColumn> lc(std::initializer_list<std::tuple<const char*, const char*, int>> list) {
    QList<LayoutColumn> out;
    for (const auto& [f, c, w] : list)
        out.append({QString::fromLatin1(f), QString::fromUtf8(c), w});
    return out;
}

QHash<QString, QList<LayoutColumn>> buildLayouts() {
    // Builds the default grid layouts, keyed by the names in layoutKeys, each list in display
    // order. createMain copies them into fieldshow, and copies the custom field captions into
    // zdsz.
    QHash<QString, QList<LayoutColumn>> h;
    QList<LayoutColumn> z =
        lc({{"zcbh", "资产编号", 100},  {"zcmc", "资产名称", 130}, {"ggxh", "规格型号", 90},
            {"zcfl", "资产分类", 150},  {"xxpz", "详细配置", 110}, {"gbbm", "国标编码", 90},
            {"sccj", "生产厂家", 100},  {"ccrq", "出厂日期", 66},  {"zjfs", "增加方式", 76},
            {"sybm", "使用部门", 100},  {"syqk", "使用情况", 76},  {"cfdd", "存放地点", 90},
            {"bgry", "保管人员", 76},   {"gzrq", "购置日期", 68},  {"zcsl", "资产数量", 66},
            {"jldw", "计量单位", 56},   {"dj", "单价", 76},        {"yz", "原值", 96},
            {"jczl", "净残值率%", 70},  {"ljzj", "累计折旧", 96},  {"jz", "净值", 96},
            {"yjsynx", "使用年限", 62}, {"zjff", "折旧方法", 100}, {"djrq", "登记日期", 76},
            {"djr", "登记人", 80},      {"bz", "备注", 150}});
    // These are the ordinal suffixes for the custom captions. numerals is indexed by position, so
    // no count below may be more than its four entries.
    const char* numerals[] = {"一", "二", "三", "四"};
    const struct {
        const char* prefix;
        const char* caption;
        int count;
        int width;
    } custom[] = {{"zdylb", "自定义列表", 4, 90},
                  {"zdysz", "自定义数字", 4, 76},
                  {"zdywb", "自定义文本", 4, 90},
                  {"zdyrq", "自定义日期", 3, 76}};
    // Appends the custom fields after the fixed asset columns, giving exactly the names of
    // customFields in the same order. Traced for the second money field: prefix zdysz plus 2 gives
    // zdysz2, captioned 自定义数字 followed by 二, with width 76.
    for (const auto& c : custom)
        for (int i = 0; i < c.count; ++i)
            z.append({QString::fromLatin1(c.prefix) + QString::number(i + 1),
                      QString::fromUtf8(c.caption) + QString::fromUtf8(numerals[i]), c.width});
    h.insert(QStringLiteral("zcinfo"), z);
    h.insert(QStringLiteral("zczj"), lc({{"zcfl", "资产分类", 100},
                                         {"zcbh", "资产编号", 90},
                                         {"zcmc", "资产名称", 130},
                                         {"ggxh", "规格型号", 86},
                                         {"zjff", "折旧方法", 86},
                                         {"yz", "原值", 90},
                                         {"jczl", "净残值率%", 66},
                                         {"byzj", "本月折旧", 90},
                                         {"ljzj", "累计折旧", 90},
                                         {"jz", "净值", 90},
                                         {"cz", "残值", 90},
                                         {"yjsynx", "使用年限", 60},
                                         {"gzrq", "购置日期", 76},
                                         {"sybm", "使用部门", 100},
                                         {"zjfs", "增加方式", 76},
                                         {"zcsl", "资产数量", 56},
                                         {"jldw", "计量单位", 56}}));
    h.insert(QStringLiteral("zcwx"), lc({{"zcbh", "资产编号", 100},
                                         {"zcmc", "资产名称", 110},
                                         {"ggxh", "规格型号", 80},
                                         {"sybm", "使用部门", 90},
                                         {"syqk", "使用情况", 66},
                                         {"xlrq", "修理日期", 70},
                                         {"xlyy", "修理原因", 120},
                                         {"wxqk", "维修情况", 100},
                                         {"wxfy", "维修费用", 76},
                                         {"pjsm", "配件说明", 90},
                                         {"pzr", "批准人", 76},
                                         {"bz", "备注", 100}}));
    h.insert(QStringLiteral("zcdb"), lc({{"zcbh", "资产编号", 100},
                                         {"zcmc", "资产名称", 110},
                                         {"ggxh", "规格型号", 80},
                                         {"syqk", "使用情况", 66},
                                         {"dbrq", "调拨日期", 70},
                                         {"dcbm", "调出部门", 100},
                                         {"drbm", "调入部门", 100},
                                         {"ycfdd", "原存放地点", 80},
                                         {"xcfdd", "现存放地点", 80},
                                         {"ybgry", "原保管人员", 76},
                                         {"xbgry", "现保管人员", 76},
                                         {"dbr", "调拨人", 76},
                                         {"pzr", "批准人", 76},
                                         {"bz", "备注", 100}}));
    h.insert(QStringLiteral("zcgh"), lc({{"zcbh", "资产编号", 100},
                                         {"zcmc", "资产名称", 110},
                                         {"ggxh", "规格型号", 80},
                                         {"syqk", "使用情况", 66},
                                         {"jcbm", "借出部门", 100},
                                         {"jybm", "借用部门", 100},
                                         {"jcr", "借出人", 76},
                                         {"jyr", "借用人", 76},
                                         {"jysl", "借用数量", 62},
                                         {"jcpzr", "借出批准人", 76},
                                         {"jcrq", "借出日期", 70},
                                         {"nhrq", "拟还日期", 70},
                                         {"ghrq", "归还日期", 70},
                                         {"zxr", "注销人", 76},
                                         {"zxpzr", "注销批准人", 76},
                                         {"bz", "备注", 100}}));
    h.insert(QStringLiteral("zcjc"), lc({{"zcbh", "资产编号", 100},
                                         {"zcmc", "资产名称", 110},
                                         {"ggxh", "规格型号", 80},
                                         {"jcbm", "借出部门", 100},
                                         {"syqk", "使用情况", 66},
                                         {"jcrq", "借出日期", 70},
                                         {"jcr", "借出人", 76},
                                         {"jybm", "借用部门", 100},
                                         {"jyr", "借用人", 76},
                                         {"jysl", "借用数量", 62},
                                         {"pzr", "批准人", 76},
                                         {"nhrq", "拟还日期", 70},
                                         {"bz", "备注", 100}}));
    h.insert(QStringLiteral("zcql"), lc({{"zcbh", "资产编号", 100},
                                         {"zcmc", "资产名称", 110},
                                         {"ggxh", "规格型号", 80},
                                         {"syqk", "使用情况", 66},
                                         {"sybm", "使用部门", 90},
                                         {"cfdd", "存放地点", 76},
                                         {"bgry", "保管人员", 76},
                                         {"qlrq", "清理日期", 70},
                                         {"qlfs", "清理方式", 80},
                                         {"qlr", "清理人", 76},
                                         {"pzr", "批准人", 76},
                                         {"bz", "备注", 100}}));
    h.insert(QStringLiteral("zcpd"), lc({{"zcbh", "资产编号", 90},
                                         {"zcmc", "资产名称", 130},
                                         {"ggxh", "规格型号", 86},
                                         {"zcfl", "资产分类", 100},
                                         {"xxpz", "详细配置", 100},
                                         {"cfdd", "存放地点", 76},
                                         {"sccj", "生产厂家", 100},
                                         {"ccrq", "出厂日期", 76},
                                         {"gzrq", "购置日期", 76},
                                         {"yz", "原值", 90},
                                         {"zcsl", "账面数量", 60},
                                         {"pdsl", "盘点数量", 60},
                                         {"yksl", "盈亏数量", 60},
                                         {"pdrq", "盘点日期", 76},
                                         {"pdr", "盘点人", 86}}));
    h.insert(QStringLiteral("dzyhpgl"), lc({{"wpbh", "物品编号", 76},
                                            {"wpmc", "物品名称", 110},
                                            {"txm", "条形码", 90},
                                            {"wpfl", "物品分类", 90},
                                            {"ggxh", "规格型号", 76},
                                            {"dw", "单位", 50},
                                            {"kcsl", "库存数量", 70},
                                            {"ysdj", "预设单价", 76},
                                            {"cd", "产地", 70},
                                            {"kcsx", "库存上限", 70},
                                            {"kcxx", "库存下限", 70},
                                            {"bz", "备注", 150}}));
    return h;
}

// Maps a column type to its declaration. Integer, Money and Bool share INTEGER DEFAULT 0, so an
// omitted value reads as 0. Text has no default, so an omitted text is NULL, and it compares
// case-insensitively. Date and DateTime are text defaulting to '' and compare with the default
// binary collation.
QString sqlType(ColType t) {
    switch (t) {
    case ColType::AutoId:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColType::Integer:
    case ColType::Money:
    case ColType::Bool:
        return QStringLiteral("INTEGER DEFAULT 0");
    case ColType::Text:
        return QStringLiteral("TEXT COLLATE NOCASE");
    case ColType::Date:
    case ColType::DateTime:
        return QStringLiteral("TEXT DEFAULT ''");
    case ColType::Blob:
        return QStringLiteral("BLOB");
    }
    // Reached only for a ColType value the switch does not name.
    return QStringLiteral("TEXT");
}

// Issues one CREATE TABLE per table, with columns in list order and their sqlType declarations.
// There is no IF NOT EXISTS, so a table already present makes the statement fail; upgradeScratch
// therefore passes only the tables it found absent.
void createTables(QSqlDatabase db, const QList<Table>& tables) {
    for (const Table& t : tables) {
        QStringList defs;
        for (const Column& c : t.columns)
            defs << Sql::ident(c.name) + QLatin1Char(' ') + sqlType(c.type);
        Sql::exec(
            db,
            QStringLiteral("CREATE TABLE %1 (%2)").arg(Sql::ident(t.name), defs.join(QStringLiteral(", "))));
    }
}

// columns and values must pair up one to one and in the same order. One ? placeholder is made per
// column, and the values are bound to them rather than written into the SQL text.
void insertRow(QSqlDatabase db, const QString& table, const QStringList& columns,
               const QVariantList& values) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QStringList quoted;
    for (const QString& c : columns)
        quoted << Sql::ident(c);
    Sql::exec(db,
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Sql::ident(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              values);
}

// The postcode and area-code list starts with the provinces and cities of
// resources/areacodes.txt ("province<TAB>city<TAB>area code" lines, made by
// scripts/gen_areacodes.py) and no postcodes.
void seedAreaCodes(QSqlDatabase db) {
    initAreaCodesResource();
    QFile f(QStringLiteral(":/areacodes.txt"));
    // A missing resource throws DbError out of createMain, after the tables, settings and
    // administrator have been written.
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("area-code list resource missing"));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() != 3) continue; // comment or blank line
        // post_id is a null QString for every seeded row; province, city and area code are taken
        // from the line as they stand, without trimming.
        insertRow(db, QStringLiteral("ybqh"),
                  {QStringLiteral("province"), QStringLiteral("city"), QStringLiteral("tel_id"),
                   QStringLiteral("post_id")},
                  {cols[0], cols[1], cols[2], QString()});
    }
}

} // namespace

// Lists the custom asset fields: four list, four number, four text and three date fields.
// buildAssetColumns types them by prefix, and buildLayouts generates the same names independently,
// so the prefixes and counts there must keep matching this list.
const QStringList& customFields() {
    static const QStringList f = {
        QStringLiteral("zdylb1"), QStringLiteral("zdylb2"), QStringLiteral("zdylb3"),
        QStringLiteral("zdylb4"), QStringLiteral("zdysz1"), QStringLiteral("zdysz2"),
        QStringLiteral("zdysz3"), QStringLiteral("zdysz4"), QStringLiteral("zdywb1"),
        QStringLiteral("zdywb2"), QStringLiteral("zdywb3"), QStringLiteral("zdywb4"),
        QStringLiteral("zdyrq1"), QStringLiteral("zdyrq2"), QStringLiteral("zdyrq3")};
    return f;
}

// assetColumns is built on first use and then shared; zcinfo and qlzcinfo both copy it into their
// Table when mainTables is first built.
const QList<Column>& assetColumns() {
    static const QList<Column> c = buildAssetColumns();
    return c;
}

// These function-local statics build each list on its first call, with thread-safe initialisation.
// The returned references stay valid for the rest of the program.
const QList<Table>& mainTables() {
    static const QList<Table> t = buildMainTables();
    return t;
}

const QList<Table>& scratchTables() {
    static const QList<Table> t = buildScratchTables();
    return t;
}

// Searches the main tables, then the scratch tables, without regard to letter case; the first
// match wins. The pointer refers into the static lists and stays valid; an unknown name gives
// nullptr.
const Table* findTable(const QString& name) {
    for (const QList<Table>* list : {&mainTables(), &scratchTables()})
        for (const Table& t : *list)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// An unknown table or column falls back to Text, so a name that is not in the schema gets text
// behaviour.
ColType columnType(const QString& table, const QString& column) {
    if (const Table* t = findTable(table))
        for (const Column& c : t->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.type;
    return ColType::Text;
}

// Returns true only when the table and column are both found and the column's type is Money; any
// unknown name gives false.
bool isMoneyColumn(const QString& table, const QString& column) {
    return columnType(table, column) == ColType::Money;
}

// Checks a fixed list of names, ignoring letter case and ignoring the table. pyjm, for example,
// matches in bmfl, bgry and every other table that has it.
bool isCodeColumn(const QString& column) {
    static const QStringList codes = {
        QStringLiteral("zcbh"),  QStringLiteral("fzcbh"),     QStringLiteral("szcbh"),
        QStringLiteral("gbbm"),  QStringLiteral("ggxh"),      QStringLiteral("sggxh"),
        QStringLiteral("ygbh"),  QStringLiteral("sfzh"),      QStringLiteral("lxdh"),
        QStringLiteral("sj"),    QStringLiteral("post_id"),   QStringLiteral("tel_id"),
        QStringLiteral("pyjm"),  QStringLiteral("wpbh"),      QStringLiteral("txm"),
        QStringLiteral("bh"),    QStringLiteral("gysbh"),     QStringLiteral("yhzh"),
        QStringLiteral("jc_id"), QStringLiteral("gh_id"),     QStringLiteral("db_id"),
        QStringLiteral("ql_id"), QStringLiteral("rkdh"),      QStringLiteral("ckdh"),
        QStringLiteral("fkdh"),  QStringLiteral("tkdh"),      QStringLiteral("pddh"),
        QStringLiteral("zd"),    QStringLiteral("photo_type")};
    return codes.contains(column, Qt::CaseInsensitive);
}

// Lists the keys of buildLayouts in the order createMain writes them to fieldshow. A layout added
// there is written only when its key is also listed here.
const QStringList& layoutKeys() {
    static const QStringList k = {
        QStringLiteral("zcinfo"), QStringLiteral("zczj"), QStringLiteral("zcwx"),
        QStringLiteral("zcdb"),   QStringLiteral("zcgh"), QStringLiteral("zcjc"),
        QStringLiteral("zcql"),   QStringLiteral("zcpd"), QStringLiteral("dzyhpgl")};
    return k;
}

// The key is lowercased before lookup, so ZCInfo finds the zcinfo layout. An unknown key returns
// the static empty list, so the reference is always valid and a loop over it does nothing.
const QList<LayoutColumn>& layoutColumns(const QString& key) {
    static const QHash<QString, QList<LayoutColumn>> h = buildLayouts();
    static const QList<LayoutColumn> none;
    auto it = h.constFind(key.toLower());
    return it == h.constEnd() ? none : *it;
}

// The title sorts of the asset list (and of the transfer records, as long a
// list) a large register needs served from an index: each holds exactly the
// list's sort expression (see SqlGridModel::sortExpression), and the table's
// key ends every index entry, so the tie-break by `id` comes with it. Names
// sorted by pinyin are indexed on their sort key, PINYIN_KEY: a function of
// this program's (sqlext.h), so every connection that writes these tables or
// checks their indexes installs it, and the keys are built again when the
// collation's version changes (a new ICU).
void upgradeMain(QSqlDatabase db) {
    // Records the columns this run added, as table.column, so later steps can act only on what was
    // just added.
    QSet<QString> added;
    for (const Table& table : mainTables())
        for (const Column& c : table.columns)
            if (c.addedLater &&
                !Sql::exists(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name=?"),
                             {table.name, c.name})) {
                Sql::exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(Sql::ident(table.name), Sql::ident(c.name), sqlType(c.type)));
                added.insert(table.name + QLatin1Char('.') + c.name);
            }
    // Operators of a file written before the initial-password flag: learnt
    // once, here (one verification each).
    if (added.contains(QStringLiteral("operator.initpass"))) {
        // This runs only in the opening that added initpass, so the costly verification is paid
        // once per file. Every operator whose stored hash accepts the initial password gets
        // initpass=1; the rest keep the 0 the new column gave them.
        QSqlQuery ops = Sql::exec(db, QStringLiteral("SELECT id, pass FROM operator"));
        while (ops.next())
            if (Password::verify(QString::fromLatin1(Password::InitialAdminPassword),
                                 ops.value(1).toString()))
                Sql::exec(db, QStringLiteral("UPDATE operator SET initpass=1 WHERE id=?"), {ops.value(0)});
    }
    // Each entry pairs an index name with its ON clause; the ones missing from the file are
    // created below. An index already present under the same name is kept as it is, so a changed
    // definition here does not reach files that already have the index.
    static const struct {
        const char* name;
        const char* definition;
    } sortIndexes[] = {
        {"ix_zcinfo_sort_zcbh", "zcinfo(IFNULL(zcbh,'') COLLATE NOCASE)"},
        {"ix_zcinfo_sort_gzrq", "zcinfo(IFNULL(gzrq,''))"},
        {"ix_zcinfo_sort_yz", "zcinfo(yz)"},
        {"ix_zcinfo_sort_jz", "zcinfo(jz)"},
        {"ix_zc_db_sort_zcbh", "zc_db(IFNULL(zcbh,'') COLLATE NOCASE)"},
        {"ix_zc_db_sort_dbrq", "zc_db(IFNULL(dbrq,''))"},
        {"ix_zc_db_sort_db_id", "zc_db(IFNULL(db_id,'') COLLATE NOCASE)"},
        {"ix_zc_ql_sort_ql_id", "zc_ql(IFNULL(ql_id,'') COLLATE NOCASE)"},
        {"ix_zc_jc_sort_jc_id", "zc_jc(IFNULL(jc_id,'') COLLATE NOCASE)"},
        {"ix_zc_gh_sort_gh_id", "zc_gh(IFNULL(gh_id,'') COLLATE NOCASE)"},
        {"ix_zcinfo_sort_zcmc", "zcinfo(PINYIN_KEY(zcmc))"},
        {"ix_zcinfo_sort_zcfl", "zcinfo(PINYIN_KEY(zcfl))"},
        {"ix_zcinfo_sort_sybm", "zcinfo(PINYIN_KEY(sybm))"},
        {"ix_zcinfo_sort_cfdd", "zcinfo(PINYIN_KEY(cfdd))"},
        {"ix_zcinfo_sort_bgry", "zcinfo(PINYIN_KEY(bgry))"},
        {"ix_zc_db_sort_dcbm", "zc_db(PINYIN_KEY(dcbm))"},
        {"ix_zc_db_sort_drbm", "zc_db(PINYIN_KEY(drbm))"},
    };
    QSet<QString> present;
    // Reads the index names already in the file, once. Both the sort indexes and the unique
    // indexes below are checked against this set, which does not include the sort indexes created
    // just after it.
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'"));
    while (q.next())
        present.insert(q.value(0).toString());
    // Creates only the indexes whose name is absent; IF NOT EXISTS is not needed because the set
    // was just read.
    for (const auto& i : sortIndexes)
        if (!present.contains(QLatin1String(i.name)))
            Sql::exec(db, QStringLiteral("CREATE INDEX %1 ON %2")
                              .arg(QLatin1String(i.name), QLatin1String(i.definition)));
    // Keys made by another version of the collation may order differently:
    // the pinyin indexes are built again once, under the version in use.
    const QString version = SqlExt::pinyinKeyVersion();
    // Compares the PINYIN_KEY version in use with the one stored in the settings row. IFNULL turns
    // a NULL stored value into text for the comparison.
    if (Sql::scalar(db, QStringLiteral("SELECT IFNULL(sortkey_version,'') FROM baseset")).toString() !=
        version) {
        // Rebuilds only the pinyin indexes that were present before this run, since those just
        // created were already built under the current collation. For example, an
        // ix_zcinfo_sort_zcmc found in the file is reindexed, while one created above is left
        // alone.
        for (const auto& i : sortIndexes)
            if (QByteArray(i.definition).contains("PINYIN_KEY") && present.contains(QLatin1String(i.name)))
                Sql::exec(db, QStringLiteral("REINDEX %1").arg(QLatin1String(i.name)));
        // The version is recorded after the rebuild, so if a REINDEX throws, the stored version is
        // left as it was and the rebuild is tried again at the next opening.
        Sql::exec(db, QStringLiteral("UPDATE baseset SET sortkey_version=?"), {version});
    }
    // Codes made unique later: a data folder written before keeps working
    // without the index while it holds two rows of one code (the editors
    // pass by every code in use either way); once the codes are unique, the
    // next opening adds it.
    static const struct {
        const char* name;
        const char* definition;
    } uniqueIndexes[] = {
        {"ux_gyszl_bh", "gyszl(bh)"},
        {"ux_qlzcinfo_zcbh", "qlzcinfo(zcbh)"},
    };
    // A name already present is skipped. Otherwise the unique index is tried; if it throws
    // DbError, the error is caught and the file opens without the index, and the next opening
    // tries again.
    for (const auto& i : uniqueIndexes) {
        if (present.contains(QLatin1String(i.name))) continue;
        try {
            Sql::exec(db, QStringLiteral("CREATE UNIQUE INDEX %1 ON %2")
                              .arg(QLatin1String(i.name), QLatin1String(i.definition)));
        } catch (const DbError&) {
            // Duplicate codes: left as they are.
        }
    }
    // Initials stored under the character table of earlier versions (every
    // reading of a 1983 dictionary, 市场部 FCB) are brought up to the table of
    // today's readings once, together with the mark that they were.
    if (Sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt() < InitialsRefreshedVersion) {
        // Uses a savepoint rather than BEGIN, so the step nests inside a transaction the caller
        // may hold and starts one when there is none; refreshStored needs to run inside one.
        Sql::exec(db, QStringLiteral("SAVEPOINT refresh_initials"));
        try {
            PinyinInitials::refreshStored(db);
            // The mark is written inside the same savepoint, so the rewritten initials and the new
            // user_version are kept or dropped together, and the refresh runs only once per file.
            Sql::exec(db, QStringLiteral("PRAGMA user_version=%1").arg(InitialsRefreshedVersion));
            Sql::exec(db, QStringLiteral("RELEASE refresh_initials"));
        } catch (const DbError&) {
            // On failure, every rewrite is undone and the savepoint is then released, because
            // ROLLBACK TO leaves it open. The error is rethrown, and with the mark still unset the
            // next opening tries again.
            Sql::exec(db, QStringLiteral("ROLLBACK TO refresh_initials"));
            Sql::exec(db, QStringLiteral("RELEASE refresh_initials"));
            throw;
        }
    }
}

void createMain(QSqlDatabase db) {
    // Builds a new main database, and the order matters: tables first, then indexes, then
    // upgradeMain, then the rows.
    createTables(db, mainTables());
    // Indexes: unique keys the editors rely on, the lookups by asset code
    // that every cascade and history runs, and the record numbers the
    // transfer and disposal lists are ordered by.
    const char* indexes[] = {
        "CREATE UNIQUE INDEX ux_operator_czy ON operator(czy)",
        "CREATE UNIQUE INDEX ux_zcinfo_zcbh ON zcinfo(zcbh)",
        "CREATE UNIQUE INDEX ux_dzyhp_wpbh ON dzyhp(wpbh)",
        "CREATE UNIQUE INDEX ux_gyszl_bh ON gyszl(bh)",
        "CREATE UNIQUE INDEX ux_qlzcinfo_zcbh ON qlzcinfo(zcbh)",
        "CREATE INDEX ix_zcinfo_zcfl ON zcinfo(zcfl)",
        "CREATE INDEX ix_zcinfo_sybm ON zcinfo(sybm)",
        "CREATE INDEX ix_zctp_zcbh ON zctp(zcbh)",
        "CREATE INDEX ix_zc_fssb_fzcbh ON zc_fssb(fzcbh)",
        "CREATE INDEX ix_zc_jc_zcbh ON zc_jc(zcbh)",
        "CREATE INDEX ix_zc_gh_zcbh ON zc_gh(zcbh)",
        "CREATE INDEX ix_zc_db_zcbh ON zc_db(zcbh)",
        "CREATE INDEX ix_zc_db_db_id ON zc_db(db_id)",
        "CREATE INDEX ix_zc_wx_zcbh ON zc_wx(zcbh)",
        "CREATE INDEX ix_zc_ql_zcbh ON zc_ql(zcbh)",
        "CREATE INDEX ix_zc_ql_ql_id ON zc_ql(ql_id)",
        "CREATE INDEX ix_zc_pd_zcbh ON zc_pd(zcbh)",
        "CREATE INDEX ix_zc_zj_zcbh ON zc_zj(zcbh)",
        "CREATE INDEX ix_rizhi_key ON rizhi(login_name, bz)",
        "CREATE INDEX ix_fieldshow_key ON fieldshow(table_name)",
        "CREATE INDEX ix_bgry_lbid ON bgry(lbid)",
        "CREATE INDEX ix_rkinfo_rkdh ON rkinfo(rkdh)",
        "CREATE INDEX ix_ckinfo_ckdh ON ckinfo(ckdh)",
        "CREATE INDEX ix_pdinfo_pddh ON pdinfo(pddh)",
    };
    // Creating ux_gyszl_bh and ux_qlzcinfo_zcbh here means upgradeMain finds them present and does
    // not try them again.
    for (const char* s : indexes)
        Sql::exec(db, QString::fromLatin1(s));
    // This runs on empty tables. Every added-later column already exists, so nothing is altered
    // and initpass is not recomputed, but the sort indexes are created. baseset has no row yet, so
    // its sortkey_version update touches nothing; that is why the settings row below writes the
    // version itself.
    upgradeMain(db);

    // The settings row: valid for the parameter editor's rules; the texts
    // not given are '' (none is NULL).
    insertRow(db, QStringLiteral("baseset"),
              {QStringLiteral("softname"), QStringLiteral("gs_name"), QStringLiteral("zcid_first"),
               QStringLiteral("zcid_mid"), QStringLiteral("zcid_last"), QStringLiteral("ZCID_Add"),
               QStringLiteral("ygid_length"), QStringLiteral("wpid_length"), QStringLiteral("gysid_length"),
               QStringLiteral("back_hint"), QStringLiteral("backpath"), QStringLiteral("LastBackDate"),
               QStringLiteral("rz_alert"), QStringLiteral("rz_alert_num"), QStringLiteral("left_width"),
               QStringLiteral("sortkey_version")},
              {QStringLiteral("珂渝固定资产管理系统"), QStringLiteral("我的单位"), QStringLiteral("ZC"),
               QStringLiteral("00000"), QString(), 1, 4, 4, 4, 1, QString::fromLatin1(BackPathDefaultMarker),
               QString(), 1, 1000, 185, SqlExt::pinyinKeyVersion()});
    // Text columns have no default, so any text missing from the insert would be NULL; this sets
    // the company fields to '' instead.
    Sql::exec(db, QStringLiteral(
                      "UPDATE baseset SET gs_fr='', gs_lxdh='', gs_dz='', gs_lxr='', gs_cz='', gs_bz=''"));

    // The built-in administrator holds every right.
    {
        // The built-in administrator starts with initpass=1 and a fresh hash of the initial
        // password. Then one 1 is appended per right, in allRights order, so columns and values
        // stay paired for insertRow.
        QStringList c{QStringLiteral("czy"), QStringLiteral("pass"), QStringLiteral("initpass")};
        QVariantList v{QStringLiteral("系统管理员"),
                       Password::hash(QString::fromLatin1(Password::InitialAdminPassword)), 1};
        for (const Right& r : allRights()) {
            c << r.column;
            v << 1;
        }
        insertRow(db, QStringLiteral("operator"), c, v);
    }

    seedAreaCodes(db);

    // Tree roots.
    insertRow(
        db, QStringLiteral("bmfl"),
        {QStringLiteral("id"), QStringLiteral("bm_name"), QStringLiteral("pyjm"), QStringLiteral("pid")},
        {0, QStringLiteral("部门列表"), QStringLiteral("BMLB"), -1});
    insertRow(
        db, QStringLiteral("zcfl"),
        {QStringLiteral("id"), QStringLiteral("lb_name"), QStringLiteral("pyjm"), QStringLiteral("pid")},
        {0, QStringLiteral("资产分类"), QStringLiteral("ZCFL"), -1});
    insertRow(
        db, QStringLiteral("dzyhpfl"),
        {QStringLiteral("id"), QStringLiteral("fl_name"), QStringLiteral("pyjm"), QStringLiteral("pid")},
        {0, QStringLiteral("所有分类"), QStringLiteral("SYFL"), -1});

    // Custom field captions, equal to the asset grid's captions.
    const QList<LayoutColumn>& assetLayout = layoutColumns(QStringLiteral("zcinfo"));
    // Each custom field takes the caption of its zcinfo layout column. buildLayouts generates
    // those columns from the same prefixes and counts, so every field finds one; zdyrq3, for
    // example, gets 自定义日期三.
    for (const QString& f : customFields()) {
        QString caption;
        for (const LayoutColumn& c : assetLayout)
            if (c.field == f) caption = c.caption;
        insertRow(db, QStringLiteral("zdsz"),
                  {QStringLiteral("zd"), QStringLiteral("old_name"), QStringLiteral("new_name")},
                  {f, caption, caption});
    }

    // Grid layouts in grid order.
    for (const QString& key : layoutKeys()) {
        // index_id is the column's position in its layout, starting at 0. So zcinfo's zcbh is
        // written with 0, and the first custom field, which follows the 26 fixed columns, is
        // written with 26.
        const QList<LayoutColumn>& cols = layoutColumns(key);
        for (int i = 0; i < cols.size(); ++i)
            insertRow(db, QStringLiteral("fieldshow"),
                      {QStringLiteral("table_name"), QStringLiteral("f_name"), QStringLiteral("field_name"),
                       QStringLiteral("is_show"), QStringLiteral("f_width"), QStringLiteral("index_id")},
                      {key, cols[i].caption, cols[i].field, 1, cols[i].width, i});
    }
}

void createScratch(QSqlDatabase db) {
    // Creates every scratch table, without checking for ones already present.
    createTables(db, scratchTables());
}

namespace {
QString missingPart(QSqlDatabase db, const QList<Table>& tables, bool tablesAddedLater) {
    for (const Table& table : tables) {
        QSet<QString> present;
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table.name});
        while (q.next())
            present.insert(q.value(0).toString().toLower());
        if (present.isEmpty()) {
            if (tablesAddedLater) continue;
            return QStringLiteral("缺少数据表“%1”。").arg(table.name);
        }
        for (const Column& column : table.columns)
            if (!column.addedLater && !present.contains(column.name.toLower()))
                return QStringLiteral("数据表“%1”缺少字段“%2”。").arg(table.name, column.name);
    }
    return {};
}
} // namespace

// Every main table, and every column not added later, must exist.
QString missingMainPart(QSqlDatabase db) {
    return missingPart(db, mainTables(), false);
}

// An absent scratch table is accepted, but a present one that lacks a column is reported.
QString missingScratchPart(QSqlDatabase db) {
    return missingPart(db, scratchTables(), true);
}

// Creates the scratch tables the file lacks, comparing lowercased names against sqlite_master.
// Tables already present are left as they are, even if they lack a column.
void upgradeScratch(QSqlDatabase db) {
    QSet<QString> present;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (q.next())
        present.insert(q.value(0).toString().toLower());
    QList<Table> missing;
    for (const Table& t : scratchTables())
        if (!present.contains(t.name.toLower())) missing.append(t);
    if (!missing.isEmpty()) createTables(db, missing);
}

} // namespace Schema
