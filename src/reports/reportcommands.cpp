#include "reportcommands.h"

#include "reports/bgryprint.h"
#include "reports/printtemplate.h"
#include "reports/zcfz_print_select.h"
#include "reports/zcsltjfx.h"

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
    t.plug = [](CommandHost& host) {
        InstallStaffListPrinting();
        host.command("Menu_tjbb_zcslfx").run = [] { OpenForm(new Tfrmzcsltjfx); };
        host.command("Menu_tjbb_fzbb").run = [] { OpenForm(new Tfrmzcfz_print_select); };
        // The designers test the template file before their right.
        const struct {
            const char* id;
            const char* templateName;
            const char* right;
        } designers[] = {{"pop_designer_bqk_wtm", "fszcsb_bqwtm", "zcgl_fssb_designer_wtmbqk"},
                         {"pop_designer_bqk_1", "fszcsb_barcode1", "zcgl_fssb_designer_barcode1"},
                         {"pop_designer_bqk_2", "fszcsb_barcode2", "zcgl_fssb_designer_barcode2"},
                         {"pop_designer_bqk_3", "fszcsb_barcode3", "zcgl_fssb_designer_barcode3"}};
        for (const auto& d : designers)
            host.plugSelfChecked(QLatin1String(d.id),
                                 [name = QString::fromLatin1(d.templateName),
                                  right = QString::fromLatin1(d.right)] { DesignTemplate(name, right); });
    };
    return t;
}
