/*
 * Sets up the saved-count-note list on TNoteList: settings names the header table pdd and the line
 * table pdinfo, which are joined by pddh, and gives the column sets of both grids, while the
 * constructor adds the toolbar. Deleting checks the right, then whether there are notes, then asks
 * for confirmation, and hands the rest to removeCurrent with the count kind. Printing uses the
 * kcpdd template with the current note's fields and the detail grid's own query.
 */
#include "dzyhp_pdinfo.h"

#include "core/checkright.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

using F = FooterKind;

NoteListConfig Tfrmdzyhp_pdinfo::settings() {
    NoteListConfig c;
    c.objectName = QStringLiteral("frmdzyhp_pdinfo");
    c.listKey = QStringLiteral("Tfrmdzyhp_pdinfo.DBGridEh1");
    c.caption = QStringLiteral("盘点单查询");
    c.header = QStringLiteral("pdd");
    c.number = QStringLiteral("pddh");
    c.detailTable = QStringLiteral("pdinfo");
    c.detailNumber = QStringLiteral("pddh");
    // Master footers: the number column carries a label and the date column the count of notes; in
    // the detail, the item code column counts the lines.
    c.master = {{"pddh", "盘点单号", 110, F::Text, "单据合计："},
                {"pdrq", "盘点日期", 100, F::Count, "%1"},
                {"pdr", "盘点人", 100},
                {"czy", "操作员", 100},
                {"bz", "备注", 268}};
    c.detail = {{"pddh", "盘点单号", 110, F::Text, "物品合计："},
                {"wpbh", "物品编号", 86, F::Count, "%1"},
                {"wpmc", "物品名称", 120},
                {"ggxh", "规格型号", 80},
                {"cbj", "成本价", 76, F::None, "", true},
                {"kcsl", "库存数量", 66, F::Sum},
                {"pdsl", "盘点数量", 66, F::Sum},
                {"yksl", "盈亏数量", 66, F::Sum},
                {"ykje", "盈亏金额", 76, F::Sum, "", true}};
    c.search = NoteSearch::count();
    return c;
}

Tfrmdzyhp_pdinfo::Tfrmdzyhp_pdinfo(QWidget* parent) : TNoteList(settings(), parent) {
    addSeparator();
    addSearchButton();
    addRefreshButton();
    addSeparator();
    addButton("TBtnDelete", QStringLiteral("删除(&D)"), "delete", {}, [this] { TBtnDeleteClick(); });
    addExportButton();
    addButton("TBtnPrint", QStringLiteral("打印(&P)"), "print", {}, [this] { TBtnPrintClick(); });
    addButton("TBtnReportDesigner", QStringLiteral("报表设计(&G)"), "design",
              QStringLiteral("点击设计打印报表"), [this] { TBtnReportDesignerClick(); });
    addSeparator();
    addCloseButton();
    finishToolBar();
}

// The right comes before the empty list.
void Tfrmdzyhp_pdinfo::TBtnDeleteClick() {
    if (!CheckRight(QStringLiteral("dzyhp_pdinfo_delete"))) return;
    if (noNotes()) {
        Msg::info(QStringLiteral("表格内没有要删除的盘点单数据！"), QStringLiteral("提醒"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要删除该库存盘点单【") + currentNumber() +
                       QStringLiteral("】的数据吗？")))
        return;
    removeCurrent(NoteRemoval::Kind::Count, QStringLiteral("库存盘点单据删除成功！"));
}

// The file is tested before the list; 操作员 is the one stored with the note.
void Tfrmdzyhp_pdinfo::TBtnPrintClick() {
    // The SQL and parameters are copied from the detail grid when the button is clicked, so the
    // report prints exactly the lines of the note now shown.
    SqlGridModel* lines = detail()->model();
    const QString sql = lines->orderedSql();
    const QVariantList params = lines->params();
    PrintFromTemplate p(QStringLiteral("kcpdd"));
    p.checkTemplate().check([this] {
        if (!noNotes()) return true;
        Msg::info(QStringLiteral("表格内没有要打印的盘点单数据！"));
        return false;
    });
    p.fillName();
    // Each memo on the template is mapped to a field of the current note.
    addNoteMemos(p, {{"Meo_pddh", "pddh"},
                     {"Meo_Bz", "bz"},
                     {"Meo_pdr", "pdr"},
                     {"Meo_czy", "czy"},
                     {"Meo_pdrq", "pdrq"}});
    p.source(QStringLiteral("RMDBDataSet1"), [sql, params] {
        return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, params,
                                                 QStringList{QStringLiteral("pdinfo")});
    });
    p.run();
}

void Tfrmdzyhp_pdinfo::TBtnReportDesignerClick() {
    DesignTemplate(QStringLiteral("kcpdd"), QStringLiteral("dzyhp_pdinfo_designer"));
}
