/*
 * Lists the saved outbound notes, with the current note's lines underneath. settings() describes
 * the master columns, the detail lines, the hint and the search, and the constructor hands that
 * configuration to TNoteList before building the toolbar whose buttons call the slots below. A
 * refund goes through settleCurrent under the right dzyhp_ckinfo_tk, and a double click on a
 * master row takes the same path. The refund history opens only when gysytkinfo holds rows for the
 * current number. Printing one note fills template ckd, with captions and fields that depend on
 * whether the note names a supplier.
 */
#include "dzyhp_ckinfo.h"

#include "consumables/notehistory.h"
#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

using F = FooterKind;

// Static and free of object state, so the constructor can build the configuration in its
// initializer list before TNoteList exists.
NoteListConfig Tfrmdzyhp_ckinfo::settings() {
    NoteListConfig c;
    c.objectName = QStringLiteral("frmdzyhp_ckinfo");
    c.listKey = QStringLiteral("Tfrmdzyhp_ckinfo.DBGridEh1");
    c.caption = QStringLiteral("出库单查询");
    c.header = QStringLiteral("ckd");
    c.number = QStringLiteral("ckdh");
    c.detailTable = QStringLiteral("ckinfo");
    c.detailNumber = QStringLiteral("ckdh");
    // Each entry gives the field, the caption and the width, and optionally a footer kind and its
    // text. ckdh carries the label, ckrq counts the rows through "%1", and the three refund
    // amounts are summed.
    c.master = {{"ckdh", "出库单号", 110, F::Text, "单据合计："},
                {"ckrq", "出库日期", 80, F::Count, "%1"},
                {"gysbh", "供应商编号", 86},
                {"gysmc", "供应商名称", 130},
                {"tkfs", "退款方式", 60},
                {"cklx", "出库类型", 70},
                {"lyr", "领用人", 70},
                {"lybm", "领用部门", 90},
                {"ytje", "应退金额", 86, F::Sum, "", true},
                {"yt", "已退金额", 86, F::Sum, "", true},
                {"wtje", "未退金额", 86, F::Sum, "", true},
                {"jsr", "经手人", 70},
                {"czy", "操作员", 70},
                {"bz", "备注", 150}};
    c.detail = ItemLineColumns("ckdh", "出库单号");
    c.masterHint = QStringLiteral("双击未退款的出库单所在行进行退款操作！");
    c.search = NoteSearch::outbound();
    return c;
}

Tfrmdzyhp_ckinfo::Tfrmdzyhp_ckinfo(QWidget* parent) : TNoteList(settings(), parent) {
    addButton("TBtnTuikuan", QStringLiteral("退款(&F)"), "return", QStringLiteral("给供应商退款"),
              [this] { TBtnTuikuanClick(); });
    addButton("TBtnTuikuan_history", QStringLiteral("退款记录(&I)"), "text",
              QStringLiteral("查看当前出库单的退款历史记录"), [this] { TBtnTuikuan_historyClick(); });
    addSeparator();
    addButton("TBtnDelete", QStringLiteral("删除单据(&D)"), "delete",
              QStringLiteral("删除当前选中的出库单据！"), [this] { TBtnDeleteClick(); });
    addSearchButton();
    addRefreshButton();
    addSeparator();
    addExportButton();
    addMenuButton("TBtnPrint", QStringLiteral("打印(&P)"), "print", {},
                  {{"pop_printsingle", QStringLiteral("打印单个出库单"), [this] { pop_printsingleClick(); }},
                   {"pop_printall", QStringLiteral("打印所有出库单"), [this] { pop_printallClick(); }}});
    addMenuButton(
        "TBtnReportDesigner", QStringLiteral("报表设计(&G)"), "design", QStringLiteral("点击设计打印报表"),
        {{"pop_designer_ckd", QStringLiteral("设计出库单报表"), [this] { pop_designer_ckdClick(); }},
         {"pop_designer_ckdall", QStringLiteral("设计出库单报表总表"),
          [this] { pop_designer_ckdallClick(); }}});
    addCloseButton();
    finishToolBar();
    // A double click on any master row runs the refund slot exactly as the 退款 button does.
    connect(master(), &DataGrid::rowDoubleClicked, this, &Tfrmdzyhp_ckinfo::TBtnTuikuanClick);
}

void Tfrmdzyhp_ckinfo::TBtnTuikuanClick() {
    settleCurrent(false, QStringLiteral("dzyhp_ckinfo_tk"));
}

void Tfrmdzyhp_ckinfo::TBtnTuikuan_historyClick() {
    if (noNotes()) {
        Msg::info(QStringLiteral("表格内没有出库单据，不能查询退款记录！"));
        return;
    }
    const QString number = currentNumber();
    // The count runs before the dialog is built, so a note without refunds gets a message instead
    // of an empty window; a database error is shown and ends the click.
    try {
        if (Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from gysytkinfo where ckdh=?"),
                       {number}) == 0) {
            Msg::info(QStringLiteral("没有找到该出库单的退款记录！"), QStringLiteral("提醒"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Tfrmdzyhp_ckinfo_tkhistory history(number, this);
    Modal::exec(&history);
}

void Tfrmdzyhp_ckinfo::TBtnDeleteClick() {
    if (noNotes()) {
        Msg::info(QStringLiteral("表格内没有要删除的出库单据！"));
        return;
    }
    // The order is: empty list, then the delete right, then a confirmation that names the note,
    // and only then the removal.
    if (!CheckRight(QStringLiteral("dzyhp_ckinfo_delete"))) return;
    if (!Msg::question(
            QStringLiteral("如删除本出库单，将会一并删除与本单据相关联的退款记录，\n\n确实要删除出库单【") +
            currentNumber() + QStringLiteral("】吗？")))
        return;
    removeCurrent(NoteRemoval::Kind::Outbound, QStringLiteral("出库单据删除成功！"));
}

// One note: the list is tested before the file. A return names its
// supplier, handler and refund figures; an issue its department and
// receiver, the refund memos hidden.
void Tfrmdzyhp_ckinfo::pop_printsingleClick() {
    const QString number = currentNumber();
    // A blank trimmed supplier name marks an issue. A note with supplier name "A" gives issue
    // false, so the captions are 供 应 商/经 手 人 and the fields are gysmc and jsr; a blank name gives
    // 领用部门/领 用 人 with lybm and lyr.
    const bool issue = Text::trim(currentValue(QStringLiteral("gysmc")).toString()).isEmpty();
    SqlGridModel* lines = detail()->model();
    // The detail grid's ordered SQL and its parameters are copied now, so the data source built
    // later runs the lines query as it stood at the click.
    const QString sql = lines->orderedSql();
    const QVariantList params = lines->params();
    PrintFromTemplate p(QStringLiteral("ckd"));
    p.check([this] {
        if (!noNotes()) return true;
        Msg::info(QStringLiteral("表格内没有要打印的出库单数据！"));
        return false;
    });
    p.checkTemplate().fillName();
    p.memo(QStringLiteral("Meo_gys_title"),
           [issue] { return issue ? QStringLiteral("领用部门：") : QStringLiteral("供 应 商："); });
    p.memo(QStringLiteral("Meo_jsr_title"),
           [issue] { return issue ? QStringLiteral("领 用 人：") : QStringLiteral("经 手 人："); });
    addNoteMemos(p, {{"Meo_gysorlybm", issue ? "lybm" : "gysmc"},
                     {"Meo_jsrorlyr", issue ? "lyr" : "jsr"},
                     {"Meo_tkfs", "tkfs"},
                     {"Meo_Cklx", "cklx"},
                     {"Meo_Ckdh", "ckdh"},
                     {"Meo_Bz", "bz"},
                     {"Meo_czy", "czy"},
                     {"Meo_ytje", "ytje"},
                     {"Meo_yt", "yt"},
                     {"Meo_wtje", "wtje"}});
    // The total in capitals is summed from zje over ckinfo for this number, not taken from the
    // grid.
    p.memo(QStringLiteral("Meo_Hj"), [number] {
        return NoteSumInCapitals(QStringLiteral("select sum(zje) from ckinfo where ckdh=?"), number);
    });
    // All eight refund captions and values are hidden for an issue and shown for a return.
    for (const char* memo : {"Meo_tkfs_title", "Meo_tkfs", "Meo_ytje_title", "Meo_ytje", "Meo_yt_title",
                             "Meo_yt", "Meo_wtje_title", "Meo_wtje"})
        p.shown(QLatin1String(memo), !issue);
    p.source(QStringLiteral("RMDBDataSet1"), [sql, params] {
        return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, params,
                                                 QStringList{QStringLiteral("ckinfo")});
    });
    p.run();
}

void Tfrmdzyhp_ckinfo::pop_printallClick() {
    printAllNotes(QStringLiteral("ckd_all"), QStringLiteral("表格内没有要打印的出库单数据！"));
}

void Tfrmdzyhp_ckinfo::pop_designer_ckdClick() {
    DesignTemplate(QStringLiteral("ckd"), QStringLiteral("dzyhp_ckinfo_designer_one"));
}

void Tfrmdzyhp_ckinfo::pop_designer_ckdallClick() {
    DesignTemplate(QStringLiteral("ckd_all"), QStringLiteral("dzyhp_ckinfo_designer_two"));
}
