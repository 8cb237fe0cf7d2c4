#pragma once
// The asset prints of the main window (menu 统计报表(&T) and the asset
// grid's popup 打印资产) and the label prints of the attached-equipment tab.
//
// Two layers, so the report designer's previews reuse the data preparation:
// - one preparer per template (`AssetPrints::preparer(name)`): the memos and
//   data sources of the template, added to a `PrintFromTemplate` job after
//   the caller's own checks;
// - the print commands (`AssetPrints::run(entry, data)`), each with its list,
//   selection, count, template and right tests and busy cursor in its own order.
//
//   auto data = std::make_shared<AssetReportData>(assetGrid, equipmentGrid);
//   PrintFromTemplate job(QStringLiteral("zcdak1"));
//   job.checkTemplate();                       // the caller's checks
//   AssetPrints::preparer(QStringLiteral("zcdak1"))(job, data);
//   job.run();
#include "reports/printtemplate.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>

class DataGrid;
class QDate;

// What the asset prints read: the main window's asset list (its rows in the
// grid's order, its current row and selection) and the attached equipment of
// the current asset. Each query runs once, when first needed, so a command's
// checks, memos and data sources share its rows. Queries throw DbError.
class AssetReportData {
  public:
    AssetReportData(DataGrid* assets, DataGrid* equipment = nullptr);

    DataGrid* assets() const { return m_assets; }
    DataGrid* equipment() const { return m_equipment; }
    // The asset list / the attached-equipment list holds at least one row.
    bool hasAssets() const;
    bool hasEquipment() const;
    // Rows selected in the asset grid.
    int selectedAssets() const;
    // The current asset: the grid's current row (the first row when none is
    // current); "" for an empty list. Taken once, when first asked.
    QString currentCode();

    // Every row of the asset list as the grid shows it, with the columns of
    // zcinfo among `fields` (the fields a template reads; all when empty).
    std::shared_ptr<ReportDataSource> assetRows(const QStringList& fields = {});
    // Every row of the attached-equipment list, likewise with zc_fssb.
    std::shared_ptr<ReportDataSource> equipmentRows(const QStringList& fields = {});
    // The whole register, whatever the list shows: only the columns among
    // the fields a template reads (the first call decides).
    std::shared_ptr<ReportDataSource> register_(const QStringList& fields);
    // The assets whose useful life ended before today (Clock), likewise.
    std::shared_ptr<ReportDataSource> expiredAssets(const QStringList& fields);
    // Their number, counted by the database (a test before any template is loaded).
    int expiredCount();
    // The current asset's row and its attached equipment.
    std::shared_ptr<ReportDataSource> currentAsset();
    std::shared_ptr<ReportDataSource> currentEquipment();
    // The current asset's lending, return, transfer and repair records.
    enum History { Lending, Return, Transfer, Repair };
    std::shared_ptr<ReportDataSource> history(History kind);

    // Attached items of the current asset.
    int equipmentCount();
    // Attached items plus lending, return, transfer and repair records.
    int relatedCount();

  private:
    std::shared_ptr<ReportDataSource> query(const QString& key, const QString& sql,
                                            const QVariantList& values, const QStringList& moneyTables);

    DataGrid* m_assets;
    DataGrid* m_equipment;
    bool m_codeTaken = false;
    QString m_code;
    QHash<QString, std::shared_ptr<ReportDataSource>> m_cache;
};

namespace AssetPrints {

using Data = std::shared_ptr<AssetReportData>;
// Adds a template's memos and data sources to a print job.
using Preparer = void (*)(PrintFromTemplate& job, const Data& data);

// The preparer of each of the sixteen templates of these prints, or nullptr.
Preparer preparer(const QString& templateName);
// The templates that have one.
QStringList preparedTemplates();

// The expired-assets rule: the purchase date (`gzrq`) moved on by the useful
// life in years (`yjsynx`), compared as (year, "MM-dd") with today, is
// strictly earlier. Compared on the date text, so 29 February stays
// 29 February (it ends after 28 February and before 1 March). Assets without
// a purchase date or a life are never listed.
QString expiredSql();
QVariantList expiredValues(const QDate& today);
// The same statement reading only these columns of zcinfo.
QString expiredSql(const QString& columns);

// Memo texts.
QString totalLine(int rows);             // "合    计：  共有记录数：" + n + "条"
QString dueDateLine(const QDate& today); // "截止到 yyyy-MM-dd 已超过折旧年限的资产"

// The print command of an entry of the menu, the popup or the equipment
// tab's label menu (by the entry's objectName, e.g. "Menu_tjbb_dak_one",
// "pop_fszc_bq_1"). True when the preview was shown.
bool run(const QString& entry, const Data& data);
// The entries `run` knows, in menu order.
QStringList entries();

// The designer of an attached-equipment label template (entries
// "pop_designer_bqk_wtm", "pop_designer_bqk_1" ... "_3"): the template test,
// then the designer right; no data test. False for an unknown entry.
bool design(const QString& entry);
QStringList designEntries();

} // namespace AssetPrints
