/*
 * Two note lists on the TNoteList base: Tfrmgysyfk shows inbound notes (rkd) over their payments
 * (gysyfkinfo), and Tfrmgysytk shows outbound notes (ckd) over their refunds (gysytkinfo). Each
 * class's static settings() builds the NoteListConfig that its constructor hands to the base, so
 * the tables, columns, footers and search are fixed before any button is added. The constructor
 * then fills the toolbar, binds a double-click on the upper grid to the same settle action as the
 * pay or refund button, and adds a popup that opens the note's item lines. Printing copies the
 * lower grid's query and feeds it, with memos from the current note and the total in capitals, to
 * a template run.
 */
#include "gysyfk.h"

#include "consumables/notehistory.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

#include <QMenu>
#include <QTableView>

using F = FooterKind;

namespace {
// The popup of the upper grid: its one item opens the note's lines.
void addLinesPopup(TNoteList* list, const char* name, const QString& caption, std::function<void()> open) {
    // The menu is parented to the view, and both connections use `list` as their context, so they
    // are dropped when the list is destroyed.
    QTableView* view = list->master()->view();
    auto* popup = new QMenu(view);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* a = popup->addAction(caption);
    a->setObjectName(QLatin1String(name));
    QObject::connect(a, &QAction::triggered, list, [open] { open(); });
    // With CustomContextMenu the view emits customContextMenuRequested with a position in viewport
    // coordinates, which is why the popup maps it through the viewport and not through the view.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, list,
                     [view, popup](const QPoint& pos) { popup->popup(view->viewport()->mapToGlobal(pos)); });
}

// The statement's total in capitals, after "人民币大写：".
QString capitalsOf(const char* sql, const QString& number) {
    // Callers pass a sum query with one placeholder and the note number; only the prefix is added
    // here.
    return QStringLiteral("人民币大写：") + NoteSumInCapitals(QLatin1String(sql), number);
}
} // namespace

// Upper grid reads header table rkd keyed by rkdh; lower grid reads gysyfkinfo through its own
// rkdh column, each detail row keyed by id.
NoteListConfig Tfrmgysyfk::settings() {
    NoteListConfig c;
    c.objectName = QStringLiteral("frmgysyfk");
    c.listKey = QStringLiteral("Tfrmgysyfk.DBGridEh1");
    c.caption = QStringLiteral("供应商应付款——应该付给供应商的款项");
    c.header = QStringLiteral("rkd");
    c.number = QStringLiteral("rkdh");
    c.detailTable = QStringLiteral("gysyfkinfo");
    c.detailNumber = QStringLiteral("rkdh");
    c.detailKey = QStringLiteral("id");
    // Footers: the number column carries the label, the date column shows the row count through
    // "%1", and the three money columns are summed.
    c.master = {{"rkdh", "入库单号", 110, F::Text, "单据合计："},
                {"rkrq", "入库日期", 80, F::Count, "%1"},
                {"gysbh", "供应商编号", 86},
                {"gysmc", "供应商名称", 130},
                {"fkfs", "付款方式", 60},
                {"rklx", "入库类型", 70},
                {"yfje", "应付金额", 80, F::Sum, "", true},
                {"yf", "已付金额", 80, F::Sum, "", true},
                {"wfje", "未付金额", 80, F::Sum, "", true},
                {"jsr", "经手人", 70},
                {"czy", "操作员", 70},
                {"bz", "备注", 150}};
    c.detail = {{"fkdh", "付款单号", 110, F::Text, "付款金额合计："},
                {"fkrq", "付款日期", 80},
                {"gysmc", "供应商名称", 130},
                {"fkje", "付款金额", 80, F::Sum, "", true},
                {"jsr", "经手人", 80},
                {"czy", "操作员", 80},
                {"bz", "备注", 150},
                {"rkdh", "入库单号", 110}};
    c.masterHint = QStringLiteral("双击未付款的入库单所在行进行付款操作！\n\n单击右键，查看入库物品详单！");
    c.search = NoteSearch::payables();
    return c;
}

// settings() is static so it can run in the base initializer, before this object exists.
Tfrmgysyfk::Tfrmgysyfk(QWidget* parent) : TNoteList(settings(), parent) {
    addButton("TBtnFukuan", QStringLiteral("付款(&F)"), "lend", {}, [this] { TBtnFukuanClick(); });
    addButton("TBtnRkdinfo", QStringLiteral("入库详单(&I)"), "text", {}, [this] { TBtnRkdinfoClick(); });
    addSeparator();
    addSearchButton();
    addRefreshButton();
    addSeparator();
    addExportButton();
    addButton("TBtnPrint", QStringLiteral("打印(&P)"), "print", {}, [this] { TBtnPrintClick(); });
    addButton("TBtnReportDesigner", QStringLiteral("报表设计(&G)"), "design",
              QStringLiteral("点击设计打印报表"), [this] { TBtnReportDesignerClick(); });
    addCloseButton();
    finishToolBar();
    // A double-click on a note row pays it exactly as the 付款 button does.
    connect(master(), &DataGrid::rowDoubleClicked, this, &Tfrmgysyfk::TBtnFukuanClick);
    addLinesPopup(this, "SubMenu_ViewRKinfo", QStringLiteral("查看入库物品详单"),
                  [this] { TBtnRkdinfoClick(); });
}

void Tfrmgysyfk::TBtnFukuanClick() {
    // The flag is true here and false in Tfrmgysytk::TBtnTuiKuanClick; the string is passed along
    // with it to the base.
    settleCurrent(true, QStringLiteral("dzyhp_gysyfk_fk"));
}

void Tfrmgysyfk::TBtnRkdinfoClick() {
    // Checked first so currentNumber is never read from an empty list.
    if (noNotes()) {
        Msg::info(QStringLiteral("表格内没有相关的入库单数据，无法查看！"));
        return;
    }
    // The lines dialog lives on the stack and is destroyed when the modal run returns.
    Tfrmgysfk_rkinfo lines(currentNumber(), this);
    Modal::exec(&lines);
}

void Tfrmgysyfk::TBtnPrintClick() {
    // Number, SQL and parameters are copied by value into the lambdas below, so the report reruns
    // the lower grid's own query with its own parameters.
    const QString number = currentNumber();
    SqlGridModel* payments = detail()->model();
    const QString sql = payments->orderedSql();
    const QVariantList params = payments->params();
    PrintFromTemplate p(QStringLiteral("gysyfk"));
    // A false return stops the print; only an empty note list is refused here.
    p.check([this] {
        if (!noNotes()) return true;
        Msg::info(QStringLiteral("没有要打印的供应商应付款明细数据！"));
        return false;
    });
    p.checkTemplate().fillName();
    // Each pair maps a template memo name to a column of the current note.
    addNoteMemos(p, {{"Meo_Gys", "gysmc"},
                     {"Meo_Rklx", "rklx"},
                     {"Meo_Rkdh", "rkdh"},
                     {"Meo_Bz", "bz"},
                     {"Meo_fkfs", "fkfs"},
                     {"Meo_yfje", "yfje"},
                     {"Meo_yf", "yf"},
                     {"Meo_wfje", "wfje"}});
    // The total is queried afresh over gysyfkinfo by note number, not taken from the lower grid's
    // footer.
    p.memo(QStringLiteral("Meo_Hj"),
           [number] { return capitalsOf("select sum(fkje) from gysyfkinfo where rkdh=?", number); });
    // The template's data set RMDBDataSet1 is served by a new query on DM->ADOC1() with the copied
    // SQL and parameters.
    p.source(QStringLiteral("RMDBDataSet1"), [sql, params] {
        return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, params,
                                                 QStringList{QStringLiteral("gysyfkinfo")});
    });
    p.run();
}

void Tfrmgysyfk::TBtnReportDesignerClick() {
    DesignTemplate(QStringLiteral("gysyfk"), QStringLiteral("dzyhp_gysyfk_designer"));
}

// Mirror of the payables settings: header ckd keyed by ckdh, refunds in gysytkinfo linked by ckdh,
// with tkfs, ytje, yt and wtje in place of the payment columns.
NoteListConfig Tfrmgysytk::settings() {
    NoteListConfig c;
    c.objectName = QStringLiteral("frmgysytk");
    c.listKey = QStringLiteral("Tfrmgysytk.DBGridEh1");
    c.caption = QStringLiteral("供应商应退款——供应商应退还我单位的款项");
    c.header = QStringLiteral("ckd");
    c.number = QStringLiteral("ckdh");
    c.detailTable = QStringLiteral("gysytkinfo");
    c.detailNumber = QStringLiteral("ckdh");
    c.detailKey = QStringLiteral("id");
    c.master = {{"ckdh", "出库单号", 110, F::Text, "单据合计："},
                {"ckrq", "出库日期", 80, F::Count, "%1"},
                {"gysbh", "供应商编号", 86},
                {"gysmc", "供应商名称", 130},
                {"tkfs", "退款方式", 60},
                {"cklx", "出库类型", 70},
                {"ytje", "应退金额", 80, F::Sum, "", true},
                {"yt", "已退金额", 80, F::Sum, "", true},
                {"wtje", "未退金额", 80, F::Sum, "", true},
                {"jsr", "经手人", 70},
                {"czy", "操作员", 70},
                {"bz", "备注", 150}};
    c.detail = {{"tkdh", "退款单号", 110, F::Text, "退款金额合计："},
                {"tkrq", "退款日期", 80},
                {"gysmc", "供应商名称", 130},
                {"tkje", "退款金额", 80, F::Sum, "", true},
                {"jsr", "经手人", 80},
                {"czy", "操作员", 80},
                {"bz", "备注", 150},
                {"ckdh", "出库单号", 110}};
    c.masterHint = QStringLiteral("双击未退款的单据所在行进行退款操作！\n\n单击右键，查看出库单据的详单！");
    c.search = NoteSearch::refunds();
    return c;
}

Tfrmgysytk::Tfrmgysytk(QWidget* parent) : TNoteList(settings(), parent) {
    addButton("TBtnTuiKuan", QStringLiteral("退款(&T)"), "return", {}, [this] { TBtnTuiKuanClick(); });
    addButton("TBtnCKInfo", QStringLiteral("出库详单(&I)"), "text", {}, [this] { TBtnCKInfoClick(); });
    addSeparator();
    addSearchButton();
    addRefreshButton();
    addSeparator();
    addExportButton();
    addButton("TBtnPrint", QStringLiteral("打印(&P)"), "print", {}, [this] { TBtnPrintClick(); });
    addButton("TBtnReportDesigner", QStringLiteral("报表设计(&G)"), "design",
              QStringLiteral("点击设计打印报表"), [this] { TBtnReportDesignerClick(); });
    addCloseButton();
    finishToolBar();
    // A double-click on a note row refunds it as the 退款 button does.
    connect(master(), &DataGrid::rowDoubleClicked, this, &Tfrmgysytk::TBtnTuiKuanClick);
    addLinesPopup(this, "SubMenu_ViewMingxi", QStringLiteral("查看出库物品详单"),
                  [this] { TBtnCKInfoClick(); });
}

void Tfrmgysytk::TBtnTuiKuanClick() {
    settleCurrent(false, QStringLiteral("dzyhp_gysytk_tk"));
}

void Tfrmgysytk::TBtnCKInfoClick() {
    if (noNotes()) {
        Msg::info(QStringLiteral("表格内没有相关的出库单数据，无法查看！"));
        return;
    }
    // Unlike the inbound lines dialog, this one also gets the note's tkfs value.
    Tfrmgystk_tkinfo lines(currentNumber(), currentValue(QStringLiteral("tkfs")).toString(), this);
    Modal::exec(&lines);
}

void Tfrmgysytk::TBtnPrintClick() {
    const QString number = currentNumber();
    SqlGridModel* refunds = detail()->model();
    const QString sql = refunds->orderedSql();
    const QVariantList params = refunds->params();
    PrintFromTemplate p(QStringLiteral("gysytk"));
    p.check([this] {
        if (noNotes()) {
            Msg::info(QStringLiteral("没有要打印的供应商应退款明细数据！"));
            return false;
        }
        // A second check: a note whose tkfs is blank after trimming, such as "  ", is refused with
        // a warning even when notes exist.
        if (Text::trim(currentValue(QStringLiteral("tkfs")).toString()).isEmpty()) {
            Msg::warning(QStringLiteral("该笔出库单没有退货给供应商，不存在退款情况打印！"));
            return false;
        }
        return true;
    });
    p.checkTemplate().fillName();
    addNoteMemos(p, {{"Meo_Gys", "gysmc"},
                     {"Meo_cklx", "cklx"},
                     {"Meo_ckdh", "ckdh"},
                     {"Meo_Bz", "bz"},
                     {"Meo_tkfs", "tkfs"},
                     {"Meo_ytje", "ytje"},
                     {"Meo_yt", "yt"},
                     {"Meo_wtje", "wtje"}});
    // Sums tkje over the note's refunds, queried by ckdh.
    p.memo(QStringLiteral("Meo_Hj"),
           [number] { return capitalsOf("select sum(tkje) from gysytkinfo where ckdh=?", number); });
    p.source(QStringLiteral("RMDBDataSet1"), [sql, params] {
        return std::make_shared<QueryDataSource>(DM->ADOC1(), sql, params,
                                                 QStringList{QStringLiteral("gysytkinfo")});
    });
    p.run();
}

void Tfrmgysytk::TBtnReportDesignerClick() {
    DesignTemplate(QStringLiteral("gysytk"), QStringLiteral("dzyhp_gysytk_designer"));
}
