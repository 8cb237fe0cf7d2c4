/*
 * Holds the program's table of report templates and answers lookups over it: by tab, by name
 * ignoring case, and the texts of each tab. Whether a template is shipped is found by registering
 * the compiled-in resources once and then testing for a file at the template's resource path. Each
 * template's catalogue lists the columns bound per data source and the memos the program fills.
 * The catalogues are built on the first catalogue() call from the schema's column lists plus fixed
 * names, and kept for the program's run. The custom caption memo names are derived once from the
 * schema's custom fields and shared by several catalogues.
 */
#include "reports/templateregistry.h"

#include "db/datafolder.h"
#include "db/schema.h"

#include <QFileInfo>
#include <QHash>

// Resources of a static library are registered by name, outside any namespace.
static void initShippedTemplates() {
    // The function-local static runs its initialiser only once, even with callers on several
    // threads, so the resource is registered on the first call and every later call does nothing.
    static const bool done = [] {
        Q_INIT_RESOURCE(templates);
        return true;
    }();
    Q_UNUSED(done);
}

namespace TemplateRegistry {

namespace {
using T = Tab;

// Order matters here: ofTab and shipped return templates in this order. Each row gives the tab,
// the check box's objectName, the caption and the file name without extension. The list is never
// changed, so pointers returned by find stay valid.
const QList<Entry> entries = {
    {T::AssetStatistics, "Chk_zctjbb_1", "固定资产标签(无条码)", "zcbq_wtm"},
    {T::AssetStatistics, "Chk_zctjbb_2", "固定资产条码标签①", "zcbq_barcode1"},
    {T::AssetStatistics, "Chk_zctjbb_3", "固定资产条码标签②", "zcbq_barcode2"},
    {T::AssetStatistics, "Chk_zctjbb_4", "固定资产条码标签③", "zcbq_barcode3"},
    {T::AssetStatistics, "Chk_zctjbb_5", "固定资产档案卡①", "zcdak1"},
    {T::AssetStatistics, "Chk_zctjbb_6", "固定资产档案卡②", "zcdak2"},
    {T::AssetStatistics, "Chk_zctjbb_7", "固定资产档案卡③(含附属资产)", "zcdak3"},
    {T::AssetStatistics, "Chk_zctjbb_8", "固定资产档案卡④(含附属资产)", "zcdak4"},
    {T::AssetStatistics, "Chk_zctjbb_9", "固定资产基本信息表", "baseinfo"},
    {T::AssetStatistics, "Chk_zctjbb_10", "固定资产到期档案表", "zcdqinfo"},
    {T::AssetStatistics, "Chk_zctjbb_11", "当前固定资产详细报表①", "current_zc1"},
    {T::AssetStatistics, "Chk_zctjbb_12", "当前固定资产详细报表②", "current_zc2"},
    {T::AssetStatistics, "Chk_zctjbb_13", "固定资产按“使用部门”分组统计报表", "zcfz_sybm"},
    {T::AssetStatistics, "Chk_zctjbb_14", "固定资产按“资产分类”分组统计报表", "zcfz_zcfl"},
    {T::AssetStatistics, "Chk_zctjbb_15", "固定资产按“存放地点”分组统计报表", "zcfz_cfdd"},
    {T::AssetStatistics, "Chk_zctjbb_16", "固定资产按“使用情况”分组统计报表", "zcfz_syqk"},
    {T::AssetStatistics, "Chk_zctjbb_17", "固定资产按“增加方式”分组统计报表", "zcfz_zjfs"},
    {T::AssetStatistics, "Chk_zctjbb_18", "固定资产按“折旧方法”分组统计报表", "zcfz_zjff"},
    {T::AssetStatistics, "Chk_zctjbb_19", "固定资产按“保管人员”分组统计报表", "zcfz_bgry"},
    {T::AssetStatistics, "Chk_zctjbb_20", "固定资产按“资产名称”分组统计报表", "zcfz_zcmc"},

    {T::AssetManagement, "Chk_zcglbb_1", "资产清理凭证", "zcql"},
    {T::AssetManagement, "Chk_zcglbb_2", "资产批量清理表", "zcql_batch"},
    {T::AssetManagement, "Chk_zcglbb_3", "资产借出凭证", "zcjc"},
    {T::AssetManagement, "Chk_zcglbb_4", "资产批量借出表", "zcjc_batch"},
    {T::AssetManagement, "Chk_zcglbb_5", "资产归还表", "zcgh"},
    {T::AssetManagement, "Chk_zcglbb_6", "资产调拨凭证", "zcdb"},
    {T::AssetManagement, "Chk_zcglbb_7", "资产批量调拨表", "zcdb_batch"},
    {T::AssetManagement, "Chk_zcglbb_8", "资产维修凭证", "zcwx"},
    {T::AssetManagement, "Chk_zcglbb_9", "资产折旧--普通报表二", "zczj_ptdy2"},
    {T::AssetManagement, "Chk_zcglbb_10", "资产折旧--按资产分类报表", "zczj_zcfl"},
    {T::AssetManagement, "Chk_zcglbb_11", "资产折旧--按使用部门报表", "zczj_sybm"},
    {T::AssetManagement, "Chk_zcglbb_12", "资产折旧--按资产分类汇总报表", "zczj_zcfl_hz"},
    {T::AssetManagement, "Chk_zcglbb_13", "资产折旧--按使用部门汇总报表", "zczj_sybm_hz"},
    {T::AssetManagement, "Chk_zcglbb_14", "资产空白盘点表", "gdzcpdinfo"},

    {T::AttachedEquipment, "Chk_fssb_bakwtm", "附属资产设备标签卡报表(无条码)", "fszcsb_bqwtm"},
    {T::AttachedEquipment, "Chk_fssb_barcode1", "附属资产设备条码标签卡报表①", "fszcsb_barcode1"},
    {T::AttachedEquipment, "Chk_fssb_barcode2", "附属资产设备条码标签卡报表②", "fszcsb_barcode2"},
    {T::AttachedEquipment, "Chk_fssb_barcode3", "附属资产设备条码标签卡报表③", "fszcsb_barcode3"},

    {T::Consumables, "Chk_dzyhpbb_1", "保管人员资料报表", "bgry"},
    {T::Consumables, "Chk_dzyhpbb_2", "物品入库单", "rkd"},
    {T::Consumables, "Chk_dzyhpbb_3", "物品入库单据总表", "rkd_all"},
    {T::Consumables, "Chk_dzyhpbb_4", "物品出库单", "ckd"},
    {T::Consumables, "Chk_dzyhpbb_5", "物品出库单据总表", "ckd_all"},
    {T::Consumables, "Chk_dzyhpbb_6", "物品库存盘点单", "kcpdd"},
    {T::Consumables, "Chk_dzyhpbb_7", "供应商应付款单", "gysyfk"},
    {T::Consumables, "Chk_dzyhpbb_8", "供应商应退款单", "gysytk"},
};

// Indexed by the Tab value, so row i belongs to enumerator i. The page objectNames follow that
// order rather than their numbering, which puts TabSheet2 in the last row.
const TabTexts tabs[TabCount] = {
    {"TabSheet1", "资产统计报表", "确实要将上面选择的资产统计报表恢复到初始值吗？",
     "所选的资产统计报表文件恢复成功！"},
    {"TabSheet3", "资产管理报表", "确实要将上面选择的资产管理报表恢复到初始值吗？",
     "所选的资产管理报表文件恢复成功！"},
    {"TabSheet4", "附属资产设备报表", "确实要将上面选择的附属资产设备相关报表恢复初始值吗？",
     "所选的附属资产设备报表文件恢复成功！"},
    {"TabSheet2", "低值易耗品报表", "确实要将上面选择的低值易耗品报表恢复初始值吗？",
     "所选的低值易耗品报表文件恢复成功！"},
};

// A table the schema does not know gives an empty list, so a source built from it binds nothing
// beyond any words appended after it.
QStringList columnsOf(const char* table) {
    QStringList out;
    if (const Schema::Table* t = Schema::findTable(QLatin1String(table)))
        for (const Schema::Column& c : t->columns)
            out << c.name;
    return out;
}

// Turns Latin-1 literals into a QStringList, for column names that are not taken from a schema
// table.
QStringList words(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* w : list)
        out << QLatin1String(w);
    return out;
}

// Each insert pairs a template name with {sources, memos}, where a source is {data source name,
// columns}. For example, zcdak3 gets RMDBDataSet1 with every zcinfo column, RMDBDataSet2 with
// every zc_fssb column, and the single memo Meo_Name. A name not inserted here has no catalogue.
QHash<QString, Catalogue> buildCatalogues() {
    const QStringList asset = columnsOf("zcinfo");
    const QStringList equipment = columnsOf("zc_fssb");
    const QString name = QStringLiteral("Meo_Name");
    const QString total = QStringLiteral("Meo_hj");
    const QString ds1 = QStringLiteral("RMDBDataSet1");
    const QString ds2 = QStringLiteral("RMDBDataSet2");
    // The history of the detail reports: each record with the asset's name,
    // model and state, and the asset's department as named by its query.
    const QList<Source> detail = {
        {ds1, asset},
        {ds2, equipment},
        {QStringLiteral("RMDBDataSet3"), columnsOf("zc_jc") + words({"zcmc", "ggxh", "jcbm", "syqk"})},
        {QStringLiteral("RMDBDataSet4"), columnsOf("zc_gh") + words({"zcmc", "ggxh", "jcbm", "syqk"})},
        {QStringLiteral("RMDBDataSet5"), columnsOf("zc_db") + words({"zcmc", "ggxh", "syqk"})},
        {QStringLiteral("RMDBDataSet6"), columnsOf("zc_wx") + words({"zcmc", "ggxh", "sybm", "syqk"})},
    };
    // The caption memos are appended after Meo_Name in several entries below; customCaptionMemos
    // builds this list on its first call.
    const QStringList captions = customCaptionMemos();
    QHash<QString, Catalogue> c;
    // These three labels bind the asset columns and fill no memos. The barcode3 label differs only
    // by filling Meo_Name.
    for (const char* n : {"zcbq_wtm", "zcbq_barcode1", "zcbq_barcode2"})
        c.insert(QLatin1String(n), {{{ds1, asset}}, {}});
    c.insert(QStringLiteral("zcbq_barcode3"), {{{ds1, asset}}, {name}});
    c.insert(QStringLiteral("zcdak1"), {{{ds1, asset}}, {name}});
    // The memo list is Meo_Name first, then every custom caption memo in the schema's field order.
    c.insert(QStringLiteral("zcdak2"), {{{ds1, asset}}, QStringList{name} + captions});
    c.insert(QStringLiteral("zcdak3"), {{{ds1, asset}, {ds2, equipment}}, {name}});
    c.insert(QStringLiteral("zcdak4"), {{{ds1, asset}, {ds2, equipment}}, QStringList{name} + captions});
    c.insert(QStringLiteral("baseinfo"), {{{ds1, asset}}, {name, total}});
    c.insert(QStringLiteral("zcdqinfo"), {{{ds1, asset}}, {name, QStringLiteral("Meo_jzrq"), total}});
    c.insert(QStringLiteral("current_zc1"), {detail, {name}});
    c.insert(QStringLiteral("current_zc2"), {detail, QStringList{name} + captions});
    for (const char* n : {"fszcsb_bqwtm", "fszcsb_barcode1", "fszcsb_barcode2"})
        c.insert(QLatin1String(n), {{{ds1, equipment}}, {}});
    c.insert(QStringLiteral("fszcsb_barcode3"), {{{ds1, equipment}}, {name}});
    // The grouped reports: every asset ordered by the grouping column.
    for (const char* n : {"zcfz_sybm", "zcfz_zcfl", "zcfz_cfdd", "zcfz_syqk", "zcfz_zjfs", "zcfz_zjff",
                          "zcfz_bgry", "zcfz_zcmc"})
        c.insert(QLatin1String(n), {{{ds1, asset}}, {name}});
    // The vouchers of the asset movements: the record with the asset's name,
    // model and state (transfer), department too (repair), and where it
    // stood (disposal, from the disposed assets); the batch tables print
    // their scratch basket.
    c.insert(QStringLiteral("zcdb"), {{{ds1, columnsOf("zc_db") + words({"zcmc", "ggxh", "syqk"})}}, {name}});
    c.insert(QStringLiteral("zcwx"),
             {{{ds1, columnsOf("zc_wx") + words({"zcmc", "ggxh", "sybm", "syqk"})}}, {name}});
    c.insert(QStringLiteral("zcjc"),
             {{{ds1, columnsOf("zc_jc") + words({"zcmc", "ggxh", "sybm", "jcbm", "syqk"})}}, {name}});
    // The return table prints the return basket before saving, or the
    // return records; its number, signer and the rest come from the fields
    // or from the memos the return form fills.
    c.insert(QStringLiteral("zcgh"),
             {{{ds1, columnsOf("tempzcgh") + columnsOf("zc_gh")}},
              {name, QStringLiteral("Meo_ghdh"), QStringLiteral("Meo_zxr"), QStringLiteral("Meo_zxpzr"),
               QStringLiteral("Meo_ghrq"), QStringLiteral("Meo_bz")}});
    // The zc_ql columns are followed by six names from outside that table, all under the single
    // source RMDBDataSet1. Joining the two lists does not remove duplicates, so a word that is
    // also a zc_ql column appears twice.
    c.insert(QStringLiteral("zcql"),
             {{{ds1, columnsOf("zc_ql") + words({"zcmc", "ggxh", "syqk", "sybm", "cfdd", "bgry"})}}, {name}});
    // The batch tables bind only their scratch table's columns: tempzcdb, tempzcjc and tempzcql
    // respectively.
    c.insert(QStringLiteral("zcdb_batch"), {{{ds1, columnsOf("tempzcdb")}}, {name}});
    c.insert(QStringLiteral("zcjc_batch"), {{{ds1, columnsOf("tempzcjc")}}, {name}});
    c.insert(QStringLiteral("zcql_batch"), {{{ds1, columnsOf("tempzcql")}}, {name}});
    // The depreciation printouts: each asset's depreciation with its card's
    // columns, or the sums per category or department.
    const QStringList depreciation = words({"zcfl", "zcmc", "zjff", "yz", "jczl", "yjsynx", "sybm", "gzrq",
                                            "zcsl", "zcbh", "cz", "byzj", "ljzj", "jz"});
    // The ordinary printout binds the shared depreciation list plus four more names. The
    // per-category and per-department printouts below bind the shared list alone.
    c.insert(QStringLiteral("zczj_ptdy2"),
             {{{ds1, depreciation + words({"ggxh", "zjfs", "dj", "jldw"})}}, {name}});
    c.insert(QStringLiteral("zczj_zcfl"), {{{ds1, depreciation}}, {name}});
    c.insert(QStringLiteral("zczj_sybm"), {{{ds1, depreciation}}, {name}});
    // The summary sources lead with their grouping column, zcfl or sybm, followed by these six
    // sums.
    const QStringList sums = words({"zcsl", "yz", "byzj", "ljzj", "jz", "cz"});
    c.insert(QStringLiteral("zczj_zcfl_hz"), {{{ds1, QStringList{QStringLiteral("zcfl")} + sums}}, {name}});
    c.insert(QStringLiteral("zczj_sybm_hz"), {{{ds1, QStringList{QStringLiteral("sybm")} + sums}}, {name}});
    // The note lists' printouts: the whole list of inbound or outbound
    // notes, and the payments or refunds of one note with its figures.
    c.insert(QStringLiteral("rkd_all"), {{{ds2, columnsOf("rkd")}}, {name, total}});
    // Like rkd_all above, this binds RMDBDataSet2 rather than RMDBDataSet1 as its only source.
    c.insert(QStringLiteral("ckd_all"), {{{ds2, columnsOf("ckd")}}, {name, total}});
    c.insert(QStringLiteral("gysyfk"),
             {{{ds1, columnsOf("gysyfkinfo")}},
              {name, QStringLiteral("Meo_Gys"), QStringLiteral("Meo_Rklx"), QStringLiteral("Meo_Rkdh"),
               QStringLiteral("Meo_Hj"), QStringLiteral("Meo_Bz"), QStringLiteral("Meo_fkfs"),
               QStringLiteral("Meo_yfje"), QStringLiteral("Meo_yf"), QStringLiteral("Meo_wfje")}});
    c.insert(QStringLiteral("gysytk"),
             {{{ds1, columnsOf("gysytkinfo")}},
              {name, QStringLiteral("Meo_Gys"), QStringLiteral("Meo_cklx"), QStringLiteral("Meo_ckdh"),
               QStringLiteral("Meo_Hj"), QStringLiteral("Meo_Bz"), QStringLiteral("Meo_tkfs"),
               QStringLiteral("Meo_ytje"), QStringLiteral("Meo_yt"), QStringLiteral("Meo_wtje")}});
    // The blank count sheet lists every registered asset.
    c.insert(QStringLiteral("gdzcpdinfo"), {{{ds1, asset}}, {QStringLiteral("Meo_gsname")}});
    // The inbound note prints its pending lines; the header, the amounts
    // and the total in capitals come from the note's memos.
    c.insert(QStringLiteral("rkd"),
             {{{ds1, columnsOf("rkinfo")}},
              {name, QStringLiteral("Meo_gys"), QStringLiteral("Meo_Rklx"), QStringLiteral("Meo_Rkdh"),
               QStringLiteral("Meo_Hj"), QStringLiteral("Meo_Bz"), QStringLiteral("Meo_fkfs"),
               QStringLiteral("Meo_jsr"), QStringLiteral("Meo_czy"), QStringLiteral("Meo_yfje"),
               QStringLiteral("Meo_yf"), QStringLiteral("Meo_wfje")}});
    // The outbound and count notes print their pending lines before saving.
    c.insert(QStringLiteral("ckd"),
             {{{ds1, columnsOf("ckinfo")}},
              {name, QStringLiteral("Meo_gys_title"), QStringLiteral("Meo_gysorlybm"),
               QStringLiteral("Meo_jsr_title"), QStringLiteral("Meo_jsrorlyr"), QStringLiteral("Meo_Cklx"),
               QStringLiteral("Meo_Ckdh"), QStringLiteral("Meo_Hj"), QStringLiteral("Meo_Bz"),
               QStringLiteral("Meo_czy"), QStringLiteral("Meo_tkfs"), QStringLiteral("Meo_ytje"),
               QStringLiteral("Meo_yt"), QStringLiteral("Meo_wtje")}});
    c.insert(QStringLiteral("kcpdd"),
             {{{ds1, columnsOf("pdinfo")}},
              {name, QStringLiteral("Meo_pddh"), QStringLiteral("Meo_Bz"), QStringLiteral("Meo_pdr"),
               QStringLiteral("Meo_czy"), QStringLiteral("Meo_pdrq")}});
    // The staff list prints the columns of its grid.
    c.insert(QStringLiteral("bgry"), {{{ds1, words({"ygbh", "ygxm", "xb", "bmmc", "lysj", "sfzh", "lxdh",
                                                    "sj", "lxdz", "sflz", "lzsj", "bz"})}},
                                      {name, total}});
    // Returned into the static in catalogue(), so this runs at most once per program run.
    return c;
}

} // namespace

// A reference to the static table, valid for the program's run.
const QList<Entry>& all() {
    return entries;
}

// A filtered copy that keeps table order; for example, AttachedEquipment gives the four Chk_fssb_
// rows.
QList<Entry> ofTab(Tab tab) {
    QList<Entry> out;
    for (const Entry& e : entries)
        if (e.tab == tab) out << e;
    return out;
}

// A linear search that ignores case and returns the first match; for example, "ZCDAK1" finds the
// zcdak1 row. The pointer aims into the static table.
const Entry* find(const QString& name) {
    for (const Entry& e : entries)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

// The tab value indexes the array directly, so it must be one of the four enumerators.
const TabTexts& tabTexts(Tab tab) {
    return tabs[int(tab)];
}

// The name is inserted as given; for example, zcdak1 gives ":/reports/zcdak1.rmf".
QString resourcePath(const QString& name) {
    return QStringLiteral(":/reports/%1.rmf").arg(name);
}

bool isShipped(const QString& name) {
    // The resources must be registered before QFileInfo can see them. initShippedTemplates does
    // that on its first call only.
    initShippedTemplates();
    // isFile rather than exists, so only a file at that path counts as shipped.
    return QFileInfo(resourcePath(name)).isFile();
}

QStringList shipped() {
    QStringList out;
    // Each name is tested in turn, and a row without a resource is skipped, so the result can be
    // shorter than the table.
    for (const Entry& e : entries)
        if (isShipped(QLatin1String(e.name))) out << QLatin1String(e.name);
    return out;
}

bool layDown(const QString& dataDir, QString* error) {
    QString why;
    const bool ok = DataFolder::layDownReportTemplates(dataDir, &why);
    // A null error pointer is allowed. Otherwise the reason is copied even on success, holding
    // whatever layDownReportTemplates put there, or empty.
    if (error) *error = why;
    return ok;
}

const Catalogue* catalogue(const QString& name) {
    // Built on the first call and kept. The lookup is case-sensitive, unlike find, and a name
    // without an entry gives nullptr.
    static const QHash<QString, Catalogue> catalogues = buildCatalogues();
    const auto it = catalogues.constFind(name);
    // The pointer aims into the static hash, which is never changed afterwards, so it stays valid.
    return it == catalogues.constEnd() ? nullptr : &*it;
}

const QStringList& customCaptionMemos() {
    // Built once on the first call, in the order Schema::customFields returns.
    static const QStringList memos = [] {
        QStringList m;
        // Each memo is formed from characters 3 and 4 of the field name and its last character.
        // For a name such as zdyrq3 that is "rq" and "3", giving Meo_rqx3.
        for (const QString& field : Schema::customFields()) {
            // zdylb1 -> Meo_lbx1, zdysz2 -> Meo_szx2 ...
            m << QStringLiteral("Meo_%1x%2").arg(field.mid(3, 2), field.right(1));
        }
        return m;
    }();
    return memos;
}

} // namespace TemplateRegistry
