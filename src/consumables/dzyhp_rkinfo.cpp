/*
 * Lists the saved inbound notes through TNoteList, set up by settings(), and adds toolbar actions
 * that work on the current note: payment, payment history, deletion, printing and report design.
 * Each handler reads the current note through currentNumber() and guards an empty list with
 * noNotes() before it queries or acts. Payment runs both from its button and from a double click
 * on a master row. Printing one note builds the job from the detail grid's own statement and
 * parameters, so the printed lines match the lines on screen.
 */
#include "dzyhp_rkinfo.h"

#include "consumables/notehistory.h"
#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

using F = FooterKind;

// Static so the constructor can hand it to TNoteList before the object exists. It describes the
// header table rkd keyed by rkdh, and the detail table rkinfo joined on the same column.
NoteListConfig Tfrmdzyhp_rkinfo::settings() {
    NoteListConfig c;
    c.objectName = QStringLiteral("frmdzyhp_rkinfo");
    c.listKey = QStringLiteral("Tfrmdzyhp_rkinfo.DBGridEh1");
    c.caption = QStringLiteral("入库单查询");
    c.header = QStringLiteral("rkd");
    c.number = QStringLiteral("rkdh");
    c.detailTable = QStringLiteral("rkinfo");
    c.detailNumber = QStringLiteral("rkdh");
    // Each entry gives field, caption and width, then optionally a footer kind and text. The
    // number column shows the label, the date column the row count through %1, and the three
    // amount columns their sums; the trailing true appears only on those amount columns.
    c.master = {{"rkdh", "入库单号", 110, F::Text, "单据合计："},
                {"rkrq", "入库日期", 80, F::Count, "%1"},
                {"gysbh", "供应商编号", 86},
                {"gysmc", "供应商名称", 130},
                {"fkfs", "付款方式", 60},
                {"rklx", "入库类型", 76},
                {"yfje", "应付金额", 90, F::Sum, "", true},
                {"yf", "已付金额", 90, F::Sum, "", true},
                {"wfje", "未付金额", 90, F::Sum, "", true},
                {"jsr", "经手人", 70},
                {"czy", "操作员", 70},
                {"bz", "备注", 150}};
    c.detail = ItemLineColumns("rkdh", "入库单号");
    c.masterHint = QStringLiteral("双击未付款的入库单所在行进行付款操作！");
    c.search = NoteSearch::inbound();
    return c;
}

Tfrmdzyhp_rkinfo::Tfrmdzyhp_rkinfo(QWidget* parent) : TNoteList(settings(), parent) {
    addButton("TBtnFukuan", QStringLiteral("付款(&F)"), "lend", QStringLiteral("给供应商付款"),
              [this] { TBtnFukuanClick(); });
    addButton("TBtnFukuan_history", QStringLiteral("付款记录(&I)"), "text",
              QStringLiteral("查看选中入库单的付款历史记录"), [this] { TBtnFukuan_historyClick(); });
    addSeparator();
    addButton("TBtnDelete", QStringLiteral("删除单据(&D)"), "delete",
              QStringLiteral("删除当前选中的入库单据！"), [this] { TBtnDeleteClick(); });
    addSearchButton();
    addRefreshButton();
    addSeparator();
    addExportButton();
    addMenuButton("TBtnPrint", QStringLiteral("打印(&P)"), "print", {},
                  {{"pop_printsingle", QStringLiteral("打印单个入库单"), [this] { pop_printsingleClick(); }},
                   {"pop_printall", QStringLiteral("打印所有入库单"), [this] { pop_printallClick(); }}});
    addMenuButton(
        "TBtnReportDesigner", QStringLiteral("报表设计(&G)"), "design", QStringLiteral("点击设计打印报表"),
        {{"pop_designer_rkd", QStringLiteral("设计入库单报表"), [this] { pop_designer_rkdClick(); }},
         {"pop_designer_rkdall", QStringLiteral("设计入库单报表总表"),
          [this] { pop_designer_rkdallClick(); }}});
    addCloseButton();
    finishToolBar();
    // A double click on a master row calls the same handler as the 付款 button, so both paths reach
    // settleCurrent.
    connect(master(), &DataGrid::rowDoubleClicked, this, &Tfrmdzyhp_rkinfo::TBtnFukuanClick);
}

void Tfrmdzyhp_rkinfo::TBtnFukuanClick() {
    // This handler adds no check of its own; settleCurrent receives the flag true and the right
    // name dzyhp_rkinfo_fk.
    settleCurrent(true, QStringLiteral("dzyhp_rkinfo_fk"));
}

void Tfrmdzyhp_rkinfo::TBtnFukuan_historyClick() {
    if (noNotes()) {
        Msg::info(QStringLiteral("表格内没有入库单据，不能查询付款记录！"));
        return;
    }
    // Read once, so the count query and the history dialog use the same note number.
    const QString number = currentNumber();
    // Counts the payment rows in gysyfkinfo for this note. A zero count stops before the dialog
    // opens, and a database error is shown and also stops.
    try {
        if (Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from gysyfkinfo where rkdh=?"),
                       {number}) == 0) {
            Msg::info(QStringLiteral("没有该入库单的付款记录！"), QStringLiteral("提醒"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Tfrmdzyhp_rkinfo_fkhistory history(number, this);
    Modal::exec(&history);
}

void Tfrmdzyhp_rkinfo::TBtnDeleteClick() {
    if (noNotes()) {
        Msg::info(QStringLiteral("表格内没有要删除的入库单据！"));
        return;
    }
    // The right is checked only after the empty-list test, so an empty list gives the info message
    // even to a user without the right.
    if (!CheckRight(QStringLiteral("dzyhp_rkinfo_delete"))) return;
    if (!Msg::question(
            QStringLiteral("如删除本入库单，将会一并删除与本单据相关联的付款记录，\n\n确实要删除入库单【") +
            currentNumber() + QStringLiteral("】吗？")))
        return;
    // Runs only after the user confirmed the warning that the note's payment records go with it.
    removeCurrent(NoteRemoval::Kind::Inbound, QStringLiteral("入库单据删除成功！"));
}

// One note: the file is tested before the list.
void Tfrmdzyhp_rkinfo::pop_printsingleClick() {
    // Number, statement and parameters are read now and captured by value in the lambdas below, so
    // the print uses the grid as it was when printing started.
    const QString number = currentNumber();
    SqlGridModel* lines = detail()->model();
    const QString sql = lines->orderedSql();
    const QVariantList params = lines->params();
    PrintFromTemplate p(QStringLiteral("rkd"));
    // The check returns false, and so stops the print, when the list holds no note.
    p.checkTemplate().check([this] {
        if (!noNotes()) return true;
        Msg::info(QStringLiteral("表格内没有要打印的入库单数据！"));
        return false;
    });
    p.fillName();
    // Each pair maps a memo name in the rkd template to a field of the current note.
    addNoteMemos(p, {{"Meo_Gys", "gysmc"},
                     {"Meo_Rklx", "rklx"},
                     {"Meo_Rkdh", "rkdh"},
                     {"Meo_Bz", "bz"},
                     {"Meo_fkfs", "fkfs"},
                     {"Meo_jsr", "jsr"},
                     {"Meo_czy", "czy"},
                     {"Meo_yfje", "yfje"},
                     {"Meo_yf", "yf"},
                     {"Meo_wfje", "wfje"}});
    // The total of the lines, not the note's payable amount.
    p.memo(QStringLiteral("Meo_Hj"), [number] {
        // The sum runs with the note number as its single parameter, and the result is written in
        // capitals.
        return NoteSumInCapitals(QStringLiteral("select sum(zje) from rkinfo where rkdh=?"), number);
    });
    // Uses the detail grid's ordered statement, so the printed lines keep the order shown on
    // screen.
    p.source(QStringLiteral("RMDBDataSet1"), [sql, params] {
        return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, params,
                                                 QStringList{QStringLiteral("rkinfo")});
    });
    p.run();
}

// The list as it stands (search and sort): the list is tested before the file.
void Tfrmdzyhp_rkinfo::pop_printallClick() {
    // Uses the rkd_all template, which pop_designer_rkdallClick designs.
    printAllNotes(QStringLiteral("rkd_all"), QStringLiteral("表格内没有要打印的入库单数据！"));
}

void Tfrmdzyhp_rkinfo::pop_designer_rkdClick() {
    // The right name differs from the list design below, so either design can be allowed on its
    // own.
    DesignTemplate(QStringLiteral("rkd"), QStringLiteral("dzyhp_rkinfo_designer_one"));
}

void Tfrmdzyhp_rkinfo::pop_designer_rkdallClick() {
    DesignTemplate(QStringLiteral("rkd_all"), QStringLiteral("dzyhp_rkinfo_designer_two"));
}
