/*
 * Builds the command table for the report menu and the attached-equipment popup, where each entry
 * pairs a command name with a second identifier. The `plug` step runs once a host exists and
 * attaches the actions. It installs staff list printing, then wires the asset prints and label
 * designers through `plugSelfChecked`, since those run their own checks. Last it sets `run` for
 * the restore, statistics, grouped-print selection and design-manager commands, each of which
 * opens a form. The two grids are looked up by frame name both here and in `plugAssetPrints`, and
 * either pointer may come back null.
 */
#include "reportcommands.h"

#include "reports/assetprints.h"
#include "reports/bgryprint.h"
#include "reports/reportdesigner.h"
#include "reports/reportrestore.h"
#include "reports/zcfz_print_select.h"
#include "reports/zcsltjfx.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

namespace {
// The asset prints read the asset list and the attached-equipment list that
// the register installed in the window's frames; each run its own checks
// and right, in their own order.
void plugAssetPrints(CommandHost& host) {
    // Looked up once at plug time; the lambdas below keep these pointers as they are now, null
    // included.
    auto* assets = qobject_cast<DataGrid*>(host.frame(QStringLiteral("DBGridEh1")));
    auto* equipment = qobject_cast<DataGrid*>(host.frame(QStringLiteral("DBGridEh_Fssb")));
    for (const QString& entry : AssetPrints::entries())
        host.plugSelfChecked(entry, [entry, assets, equipment] {
            // A new AssetReportData is built on each run, so every print reads both grids as they
            // stand when it is chosen.
            AssetPrints::run(entry, std::make_shared<AssetReportData>(assets, equipment));
        });
    // The list printout runs its emptiness test and right itself.
    if (equipment)
        host.plugSelfChecked(QStringLiteral("TBtn_PrintFszc"), [equipment] {
            // The column texts are looked up under the grid's window-qualified name.
            PrintGridList(equipment, listTexts(QStringLiteral("TfrmMain.DBGridEh_Fssb")));
        });
    // The label designers test the template file before their right.
    for (const QString& entry : AssetPrints::designEntries())
        host.plugSelfChecked(entry, [entry] { AssetPrints::design(entry); });
}
} // namespace

CommandTable ReportCommands() {
    CommandTable t;
    t.defs = {
        {"Menu_tjbb_zcslfx", "tjbb_zcslfx"},
        {"Menu_tjbb_bq_all", "tjbb_zcbq_wtm"},
        {"Menu_tjbb_barcode_one", "tjbb_zcbq_barcode1"},
        {"Menu_tjbb_barcode_two", "tjbb_zcbq_barcode2"},
        {"Menu_tjbb_barcode_three", "tjbb_zcbq_barcode3"},
        {"Menu_tjbb_dak_one", "tjbb_dak_one"},
        {"Menu_tjbb_dak_two", "tjbb_dak_two"},
        {"Menu_tjbb_dak_three", "tjbb_dak_three"},
        {"Menu_tjbb_dak_four", "tjbb_dak_four"},
        {"Menu_tjbb_zcbaseinfo", "tjbb_baseinfo"},
        {"Menu_tjbb_zcdq", "tjbb_zcdq"},
        {"Menu_tjbb_currentzc_one", "tjbb_currentzc_one"},
        {"Menu_tjbb_currentzc_two", "tjbb_currentzc_two"},
        {"Menu_tjbb_fzbb", "tjbb_fzprint"},
        {"Menu_tjbb_zcbdfx", "tjbb_bbsj"},
        {"Menu_tjbb_bbhf", "tjbb_bbhf"},
        {"TBtn_PrintFszc", "zcgl_fssb_printall"},
        {"pop_fszc_bq_wtm", "zcgl_fssb_print_bqk_wtm"},
        {"pop_fszc_bq_1", "zcgl_fssb_print_barcode1"},
        {"pop_fszc_bq_2", "zcgl_fssb_print_barcode2"},
        {"pop_fszc_bq_3", "zcgl_fssb_print_barcode3"},
        {"pop_designer_bqk_wtm", "zcgl_fssb_designer_wtmbqk"},
        {"pop_designer_bqk_1", "zcgl_fssb_designer_barcode1"},
        {"pop_designer_bqk_2", "zcgl_fssb_designer_barcode2"},
        {"pop_designer_bqk_3", "zcgl_fssb_designer_barcode3"},
    };
    // The order is fixed: staff printing, then the self-checked asset prints, then the `run`
    // actions of commands whose checks the dispatch makes.
    t.plug = [](CommandHost& host) {
        InstallStaffListPrinting();
        plugAssetPrints(host);
        // The right is tested by the dispatch before the form opens.
        host.command(QStringLiteral("Menu_tjbb_bbhf")).run = [] { OpenForm(new Tfrmreportrestore); };
        host.command(QStringLiteral("Menu_tjbb_zcslfx")).run = [] { OpenForm(new Tfrmzcsltjfx); };
        host.command(QStringLiteral("Menu_tjbb_fzbb")).run = [] { OpenForm(new Tfrmzcfz_print_select); };
        auto* assets = qobject_cast<DataGrid*>(host.frame(QStringLiteral("DBGridEh1")));
        auto* equipment = qobject_cast<DataGrid*>(host.frame(QStringLiteral("DBGridEh_Fssb")));
        // The design manager gets both grids so that its previews can build the same
        // AssetReportData the prints use.
        host.command(QStringLiteral("Menu_tjbb_zcbdfx")).run = [assets, equipment] {
            OpenForm(new Tfrmreportdesigner(assets, equipment));
        };
    };
    return t;
}
