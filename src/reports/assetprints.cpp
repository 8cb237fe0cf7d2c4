/*
 * Serves the printing of asset reports from templates. AssetReportData wraps the asset and
 * equipment grids and hands out report data sources. Each source is built once per key and then
 * reused, and the current asset's code is fixed on first use, so every data set of one print
 * refers to the same asset. In AssetPrints, preparers ties each template name to a function that
 * registers data sets and filled memos on a PrintFromTemplate job; commands ties each menu entry
 * to its template, right, check order and empty-list message. run() finds the entry, chains its
 * checks by Kind, lets the template's preparer add data, then runs the job; design() opens a
 * template in the designer.
 */
#include "reports/assetprints.h"

#include "core/checkright.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

#include <QDate>

// ---------------------------------------------------------------- data

AssetReportData::AssetReportData(DataGrid* assets, DataGrid* equipment)
    : m_assets(assets), m_equipment(equipment) {}

// A missing grid counts as empty.
bool AssetReportData::hasAssets() const {
    return m_assets && m_assets->rowCount() > 0;
}

bool AssetReportData::hasEquipment() const {
    return m_equipment && m_equipment->rowCount() > 0;
}

// The number of selected rows, or 0 without a grid. The SingleCard check passes 0 or 1.
int AssetReportData::selectedAssets() const {
    return m_assets ? int(m_assets->selectedRows().size()) : 0;
}

// Taken only on the first call and kept afterwards, so a change of the grid's row during a print
// does not mix assets. With no rows, the code stays an empty string.
QString AssetReportData::currentCode() {
    if (!m_codeTaken) {
        m_codeTaken = true;
        if (hasAssets()) {
            // The current asset, shown selected.
            m_code = m_assets->value(m_assets->actingRow(), QStringLiteral("zcbh")).toString();
        }
    }
    return m_code;
}

// Cached by key alone. A later call with the same key returns the first source, even if the SQL or
// values differ, so each key must always mean one query.
std::shared_ptr<ReportDataSource> AssetReportData::query(const QString& key, const QString& sql,
                                                         const QVariantList& values,
                                                         const QStringList& moneyTables) {
    auto& cached = m_cache[key];
    // values are bound to the ? marks of sql over the main connection DM->ADOC1().
    if (!cached) cached = std::make_shared<QueryDataSource>(DM->ADOC1(), sql, values, moneyTables);
    return cached;
}

// Reads the rows the grid's model holds, not the database, so the print matches what the list
// shows. Because of the cache, the first field list asked for is the one used.
std::shared_ptr<ReportDataSource> AssetReportData::assetRows(const QStringList& fields) {
    auto& cached = m_cache[QStringLiteral("assetRows")];
    if (!cached)
        cached = std::make_shared<GridRowsDataSource>(m_assets ? m_assets->model() : nullptr,
                                                      QStringLiteral("zcinfo"), fields);
    return cached;
}

std::shared_ptr<ReportDataSource> AssetReportData::equipmentRows(const QStringList& fields) {
    auto& cached = m_cache[QStringLiteral("equipmentRows")];
    if (!cached)
        cached = std::make_shared<GridRowsDataSource>(m_equipment ? m_equipment->model() : nullptr,
                                                      QStringLiteral("zc_fssb"), fields);
    return cached;
}

namespace {
// The columns of zcinfo a template reads, in table order ("id" when it reads
// none, so the rows still count); only names of the schema reach the statement.
QString assetColumns(const QStringList& fields) {
    // Only zcinfo's schema columns that fields names, compared case-insensitively, are kept, in
    // the table's column order. Each is passed through Sql::ident.
    QStringList columns;
    if (const Schema::Table* t = Schema::findTable(QStringLiteral("zcinfo")))
        for (const Schema::Column& c : t->columns)
            if (fields.contains(c.name, Qt::CaseInsensitive)) columns << Sql::ident(c.name);
    // For example, fields {"ZCMC", "nosuch"} gives only zcmc; "nosuch" is dropped. If nothing
    // matches, "id" is selected so the rows can still be counted.
    return columns.isEmpty() ? QStringLiteral("id") : columns.join(QLatin1Char(','));
}
} // namespace

// The whole register, with just the columns the template reads.
std::shared_ptr<ReportDataSource> AssetReportData::register_(const QStringList& fields) {
    return query(QStringLiteral("register"),
                 QStringLiteral("select %1 from zcinfo order by id").arg(assetColumns(fields)), {},
                 {QStringLiteral("zcinfo")});
}

// Uses the same filter as expiredCount, so the list and the refusal test agree.
std::shared_ptr<ReportDataSource> AssetReportData::expiredAssets(const QStringList& fields) {
    return query(QStringLiteral("expired"), AssetPrints::expiredSql(assetColumns(fields)),
                 AssetPrints::expiredValues(Clock::today()), {QStringLiteral("zcinfo")});
}

// Passing "count(*)" as the column list turns the expiry query into a count with identical
// conditions and values.
int AssetReportData::expiredCount() {
    return Sql::scalar(DM->ADOC1(), AssetPrints::expiredSql(QStringLiteral("count(*)")),
                       AssetPrints::expiredValues(Clock::today()))
        .toInt();
}

// Every column of the current asset, from the database rather than the grid.
std::shared_ptr<ReportDataSource> AssetReportData::currentAsset() {
    return query(QStringLiteral("asset"), QStringLiteral("select * from zcinfo where zcbh=?"),
                 {currentCode()}, {QStringLiteral("zcinfo")});
}

std::shared_ptr<ReportDataSource> AssetReportData::currentEquipment() {
    return query(QStringLiteral("equipment"),
                 QStringLiteral("select * from zc_fssb where fzcbh=? order by id"), {currentCode()},
                 {QStringLiteral("zc_fssb")});
}

// Each kind has its own cache key named after its table, so all four histories can be open in one
// print.
std::shared_ptr<ReportDataSource> AssetReportData::history(History kind) {
    // Each record with the asset's name, model and state; lending and return
    // name the asset's department `jcbm`, repair keeps `sybm`, transfer has none.
    switch (kind) {
    case Lending:
        return query(QStringLiteral("zc_jc"),
                     QStringLiteral("select zc_jc.*,zcinfo.zcmc,zcinfo.ggxh,zcinfo.sybm as jcbm,zcinfo.syqk "
                                    "from zc_jc,zcinfo where zc_jc.zcbh=? and zc_jc.zcbh=zcinfo.zcbh "
                                    "order by zc_jc.id"),
                     {currentCode()}, {QStringLiteral("zc_jc")});
    case Return:
        return query(QStringLiteral("zc_gh"),
                     QStringLiteral("select zc_gh.*,zcinfo.zcmc,zcinfo.ggxh,zcinfo.sybm as jcbm,zcinfo.syqk "
                                    "from zc_gh,zcinfo where zc_gh.zcbh=? and zc_gh.zcbh=zcinfo.zcbh "
                                    "order by zc_gh.id"),
                     {currentCode()}, {QStringLiteral("zc_gh")});
    case Transfer:
        return query(QStringLiteral("zc_db"),
                     QStringLiteral("select zc_db.*,zcinfo.zcmc,zcinfo.ggxh,zcinfo.syqk "
                                    "from zc_db,zcinfo where zc_db.zcbh=? and zc_db.zcbh=zcinfo.zcbh "
                                    "order by zc_db.id"),
                     {currentCode()}, {QStringLiteral("zc_db")});
    // Repair leaves the switch and uses the zc_wx query below, which also serves any other value.
    case Repair:
        break;
    }
    return query(QStringLiteral("zc_wx"),
                 QStringLiteral("select zc_wx.*,zcinfo.zcmc,zcinfo.ggxh,zcinfo.sybm,zcinfo.syqk "
                                "from zc_wx,zcinfo where zc_wx.zcbh=? and zc_wx.zcbh=zcinfo.zcbh "
                                "order by zc_wx.id"),
                 {currentCode()}, {QStringLiteral("zc_wx")});
}

// Not cached: it runs a new count on every call, for the code fixed by currentCode().
int AssetReportData::equipmentCount() {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("select count(*) as fszc_sum from zc_fssb where fzcbh=?"),
                       {currentCode()})
        .toInt();
}

// Sums the rows in the equipment, lending, return, transfer and repair tables that refer to the
// current asset; each is a separate query. A total of 0 makes the Detail check refuse.
int AssetReportData::relatedCount() {
    int total = 0;
    for (const char* sql : {"select count(*) as fszcsl from zc_fssb where fzcbh=?",
                            "select count(*) as jczcsl from zc_jc where zcbh=?",
                            "select count(*) as ghzcsl from zc_gh where zcbh=?",
                            "select count(*) as dbzcsl from zc_db where zcbh=?",
                            "select count(*) as wxzcsl from zc_wx where zcbh=?"})
        total += Sql::scalar(DM->ADOC1(), QLatin1String(sql), {currentCode()}).toInt();
    return total;
}

// ---------------------------------------------------------------- preparers

namespace AssetPrints {

// Needs a non-empty gzrq and a non-null yjsynx. The three ? marks take expiredValues in order, and
// columns goes in unchecked, so callers pass either assetColumns output or a fixed expression.
QString expiredSql(const QString& columns) {
    return QStringLiteral("select %1 from zcinfo where gzrq<>'' and yjsynx is not null and "
                          "(cast(substr(gzrq,1,4) as integer)+yjsynx<? or "
                          "(cast(substr(gzrq,1,4) as integer)+yjsynx=? and substr(gzrq,6,5)<?)) "
                          "order by id")
        .arg(columns);
}

QString expiredSql() {
    return expiredSql(QStringLiteral("*"));
}

// The year twice, then "MM-dd", matching the ? marks of expiredSql.
QVariantList expiredValues(const QDate& today) {
    return {today.year(), today.year(), today.toString(QStringLiteral("MM-dd"))};
}

// For example, 12 rows gives "合    计：  共有记录数：12条".
QString totalLine(int rows) {
    return QStringLiteral("合    计：  共有记录数：%1条").arg(rows);
}

QString dueDateLine(const QDate& today) {
    return QStringLiteral("截止到 %1 已超过折旧年限的资产").arg(Clock::dateText(today));
}

namespace {

// The data set names the templates bind to.
const QString DataSet1 = QStringLiteral("RMDBDataSet1");
const QString DataSet2 = QStringLiteral("RMDBDataSet2");
const QString Compiled = QStringLiteral("编制单位：");

void assetList(PrintFromTemplate& job, const Data& d) {
    // The lambda takes the field list, so the job can pass the columns the template reads.
    job.source(DataSet1, [d](const QStringList& fields) { return d->assetRows(fields); });
}

void labelsWithName(PrintFromTemplate& job, const Data& d) {
    job.fillName();
    assetList(job, d);
}

void card(PrintFromTemplate& job, const Data& d) {
    job.fillName(Compiled);
    assetList(job, d);
}

void cardWithCaptions(PrintFromTemplate& job, const Data& d) {
    job.fillName(Compiled).fillCustomCaptions();
    assetList(job, d);
}

void cardWithEquipment(PrintFromTemplate& job, const Data& d) {
    // Cards 3 and 4 print one asset: its row in data set 1 and its equipment in data set 2.
    job.fillName(Compiled).source(DataSet1, [d] { return d->currentAsset(); }).source(DataSet2, [d] {
        return d->currentEquipment();
    });
}

void cardWithEquipmentAndCaptions(PrintFromTemplate& job, const Data& d) {
    job.fillCustomCaptions();
    cardWithEquipment(job, d);
}

// The tables read only the columns their template shows; the count line
// counts the rows read.
void baseInfo(PrintFromTemplate& job, const Data& d) {
    // The count memo counts the rows of DataSet1 and formats them through totalLine.
    job.fillName(Compiled)
        .countMemo(QStringLiteral("Meo_hj"), DataSet1, totalLine)
        .source(DataSet1, [d](const QStringList& fields) { return d->register_(fields); });
}

void dueDate(PrintFromTemplate& job, const Data& d) {
    job.fillName(Compiled)
        .memo(QStringLiteral("Meo_jzrq"), [] { return dueDateLine(Clock::today()); })
        .countMemo(QStringLiteral("Meo_hj"), DataSet1, totalLine)
        .source(DataSet1, [d](const QStringList& fields) { return d->expiredAssets(fields); });
}

// Detail reports bind six data sets: the asset, its equipment, then lending, return, transfer and
// repair history.
void detail(PrintFromTemplate& job, const Data& d) {
    job.fillName(QStringLiteral("制表单位："))
        .source(DataSet1, [d] { return d->currentAsset(); })
        .source(DataSet2, [d] { return d->currentEquipment(); })
        .source(QStringLiteral("RMDBDataSet3"), [d] { return d->history(AssetReportData::Lending); })
        .source(QStringLiteral("RMDBDataSet4"), [d] { return d->history(AssetReportData::Return); })
        .source(QStringLiteral("RMDBDataSet5"), [d] { return d->history(AssetReportData::Transfer); })
        .source(QStringLiteral("RMDBDataSet6"), [d] { return d->history(AssetReportData::Repair); });
}

void detailWithCaptions(PrintFromTemplate& job, const Data& d) {
    job.fillCustomCaptions();
    detail(job, d);
}

void equipmentList(PrintFromTemplate& job, const Data& d) {
    job.source(DataSet1, [d](const QStringList& fields) { return d->equipmentRows(fields); });
}

void equipmentWithName(PrintFromTemplate& job, const Data& d) {
    job.fillName();
    equipmentList(job, d);
}

// preparer() searches this table case-insensitively; preparedTemplates() lists its names in this
// order.
const QList<QPair<const char*, Preparer>> preparers = {
    {"zcbq_wtm", assetList},
    {"zcbq_barcode1", assetList},
    {"zcbq_barcode2", assetList},
    {"zcbq_barcode3", labelsWithName},
    {"zcdak1", card},
    {"zcdak2", cardWithCaptions},
    {"zcdak3", cardWithEquipment},
    {"zcdak4", cardWithEquipmentAndCaptions},
    {"baseinfo", baseInfo},
    {"zcdqinfo", dueDate},
    {"current_zc1", detail},
    {"current_zc2", detailWithCaptions},
    {"fszcsb_bqwtm", equipmentList},
    {"fszcsb_barcode1", equipmentList},
    {"fszcsb_barcode2", equipmentList},
    {"fszcsb_barcode3", equipmentWithName},
};

// ---------------------------------------------------------------- commands

// How a command runs its checks (the orders differ on purpose).
enum class Kind {
    AssetList,  // labels, cards 1 and 2: list, template, right, cursor
    SingleCard, // cards 3 and 4: list, selection, attached items, template, right, cursor
    Register,   // base-information table: list, template, right, cursor
    DueDate,    // template, right, cursor, expired assets (refusal without the cursor)
    Detail,     // detail reports: list, template, related rows, cursor, right
    Equipment,  // equipment labels: equipment list, template, right, cursor
};

struct PrintCommand {
    const char* entry;
    const char* templateName;
    const char* right;
    Kind kind;
    const char* noData; // the list test's message
};

const char* const NoLabels = "表格内没有要打印标签的资产数据！";
const char* const NoBarcodes = "表格内没有要打印条码标签的资产数据！";
const char* const NoCards = "表格内没有要打印档案卡的资产数据！";
const char* const NoAssets = "表格内没有要打印的资产数据！";

// Every template named here has an entry in preparers, and run() calls that entry's preparer.
const PrintCommand commands[] = {
    {"Menu_tjbb_bq_all", "zcbq_wtm", "tjbb_zcbq_wtm", Kind::AssetList, NoLabels},
    {"Menu_tjbb_barcode_one", "zcbq_barcode1", "tjbb_zcbq_barcode1", Kind::AssetList, NoBarcodes},
    {"Menu_tjbb_barcode_two", "zcbq_barcode2", "tjbb_zcbq_barcode2", Kind::AssetList, NoBarcodes},
    {"Menu_tjbb_barcode_three", "zcbq_barcode3", "tjbb_zcbq_barcode3", Kind::AssetList, NoBarcodes},
    {"Menu_tjbb_dak_one", "zcdak1", "tjbb_dak_one", Kind::AssetList, NoCards},
    {"Menu_tjbb_dak_two", "zcdak2", "tjbb_dak_two", Kind::AssetList, NoCards},
    {"Menu_tjbb_dak_three", "zcdak3", "tjbb_dak_three", Kind::SingleCard, NoCards},
    {"Menu_tjbb_dak_four", "zcdak4", "tjbb_dak_four", Kind::SingleCard, NoCards},
    {"Menu_tjbb_zcbaseinfo", "baseinfo", "tjbb_baseinfo", Kind::Register, NoAssets},
    {"Menu_tjbb_zcdq", "zcdqinfo", "tjbb_zcdq", Kind::DueDate, nullptr},
    {"Menu_tjbb_currentzc_one", "current_zc1", "tjbb_currentzc_one", Kind::Detail, NoAssets},
    {"Menu_tjbb_currentzc_two", "current_zc2", "tjbb_currentzc_two", Kind::Detail, NoAssets},
    {"pop_fszc_bq_wtm", "fszcsb_bqwtm", "zcgl_fssb_print_bqk_wtm", Kind::Equipment,
     "表格内没有要打印标签的附属资产设备数据！"},
    {"pop_fszc_bq_1", "fszcsb_barcode1", "zcgl_fssb_print_barcode1", Kind::Equipment,
     "表格内没有要打印条码标签的附属资产设备数据！"},
    {"pop_fszc_bq_2", "fszcsb_barcode2", "zcgl_fssb_print_barcode2", Kind::Equipment,
     "表格内没有要打印条码标签的附属资产设备数据！"},
    {"pop_fszc_bq_3", "fszcsb_barcode3", "zcgl_fssb_print_barcode3", Kind::Equipment,
     "表格内没有要打印条码标签的附属资产设备数据！"},
};

// Designer entries open a template together with the right needed to edit it; they run no data
// checks.
const struct {
    const char* entry;
    const char* templateName;
    const char* right;
} designers[] = {
    {"pop_designer_bqk_wtm", "fszcsb_bqwtm", "zcgl_fssb_designer_wtmbqk"},
    {"pop_designer_bqk_1", "fszcsb_barcode1", "zcgl_fssb_designer_barcode1"},
    {"pop_designer_bqk_2", "fszcsb_barcode2", "zcgl_fssb_designer_barcode2"},
    {"pop_designer_bqk_3", "fszcsb_barcode3", "zcgl_fssb_designer_barcode3"},
};

// A test that refuses with an information message.
std::function<bool()> refuseUnless(std::function<bool()> holds, const QString& message) {
    // Wraps a test so that a failure shows message as information and returns false.
    return [holds = std::move(holds), message] {
        if (holds()) return true;
        Msg::info(message);
        return false;
    };
}

} // namespace

// Returns null for a template that has no preparer.
Preparer preparer(const QString& templateName) {
    for (const auto& [name, prepare] : preparers)
        if (templateName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return prepare;
    return nullptr;
}

QStringList preparedTemplates() {
    QStringList out;
    for (const auto& p : preparers)
        out << QLatin1String(p.first);
    return out;
}

QStringList entries() {
    QStringList out;
    for (const PrintCommand& c : commands)
        out << QLatin1String(c.entry);
    return out;
}

// Returns false only for an unknown entry; otherwise it returns the job's result. Checks are
// chained in the order each Kind's comment gives, and the preparer adds data after them.
bool run(const QString& entry, const Data& d) {
    const PrintCommand* c = nullptr;
    // Scans all commands and keeps the last match.
    for (const PrintCommand& p : commands)
        if (entry == QLatin1String(p.entry)) c = &p;
    if (!c) return false;
    const QString name = QLatin1String(c->templateName);
    const QString right = QLatin1String(c->right);
    const QString noData = c->noData ? QString::fromUtf8(c->noData) : QString();
    PrintFromTemplate job(name);
    // Built for every kind, but only AssetList, Register, SingleCard and Detail add it.
    const auto assetsListed = refuseUnless([d] { return d->hasAssets(); }, noData);
    switch (c->kind) {
    case Kind::AssetList:
    case Kind::Register:
        job.check(assetsListed).checkTemplate().checkRight(right).busyCursor();
        break;
    case Kind::SingleCard:
        job.check(assetsListed)
            .check(refuseUnless([d] { return d->selectedAssets() < 2; },
                                QStringLiteral("请选取单个资产进行打印！")))
            .check(refuseUnless([d] { return d->equipmentCount() > 0; },
                                QStringLiteral("该资产没有附属设备资产信息，不能打印！")))
            .checkTemplate()
            .checkRight(right)
            .busyCursor();
        break;
    case Kind::DueDate:
        // The busy cursor is already on while the expired rows are counted, so it is released
        // before the refusal message.
        job.checkTemplate().checkRight(right).busyCursor().check([&job, d] {
            if (d->expiredCount() > 0) return true;
            job.releaseCursor();
            Msg::info(QStringLiteral("没有到期资产，不能打印！"), QStringLiteral("提醒"));
            return false;
        });
        break;
    case Kind::Detail:
        job.check(assetsListed)
            .checkTemplate()
            .check([d] {
                if (d->relatedCount() > 0) return true;
                Msg::warning(QStringLiteral("该资产没有其它关联数据，无法打印详细报表！"));
                return false;
            })
            .busyCursor()
            .check([&job, right] {
                if (HasRight(right)) return true;
                job.releaseCursor();
                return CheckRight(right); // shows the refusal
            });
        break;
    case Kind::Equipment:
        job.check(refuseUnless([d] { return d->hasEquipment(); }, noData))
            .checkTemplate()
            .checkRight(right)
            .busyCursor();
        break;
    }
    // Adds the template's data sets and memos after the checks are chained, then runs the job.
    preparer(name)(job, d);
    return job.run();
}

// Returns false for an entry not in designers; otherwise returns what DesignTemplate returns.
bool design(const QString& entry) {
    for (const auto& dsg : designers)
        if (entry == QLatin1String(dsg.entry))
            return DesignTemplate(QLatin1String(dsg.templateName), QLatin1String(dsg.right));
    return false;
}

QStringList designEntries() {
    QStringList out;
    for (const auto& dsg : designers)
        out << QLatin1String(dsg.entry);
    return out;
}

} // namespace AssetPrints
