/*
 * Computes fixed-asset depreciation for a chosen year and month, lists the results, writes them
 * into the asset records, searches stored results, and prints or designs report templates.
 * m_listing (None, Computed or Searched) is the shared state. It decides the amount format,
 * whether title clicks sort, whether there is anything to save, and whether closing clears the
 * list. m_computed keeps the rows of the last computation for saving. FormShow runs once, on the
 * first show: it sets the month fields to today, loads the layout and clears earlier results.
 * Computing and saving run beside the window's thread under a cancellable progress window.
 */
#include "zcgl_zczjgl.h"

#include "core/checkright.h"
#include "core/commands.h"
#include "core/focusexit.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/progresswindow.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "movements/zcgl_zczjgl_search.h"
#include "register/gridlayout.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Depreciation::Printout;

// The one key under which the list's column layout is loaded, edited and saved.
const QString LayoutKey = QStringLiteral("zczj");
// The key of the list texts that export and plain printing both use.
const QString ListKey = QStringLiteral("Tfrmzcgl_zczjgl.DBGridEh1");
// Shared by the search and the template printouts whenever no stored results exist.
const QString NotComputed = QStringLiteral("请先进行资产的计提折旧！");
// The four amount columns whose display format applyAmountFormats switches between Real and Money.
const QStringList AmountFields{QStringLiteral("byzj"), QStringLiteral("ljzj"), QStringLiteral("jz"),
                               QStringLiteral("cz")};
// The columns a title click sorts by.
const QStringList SortFields{QStringLiteral("zcfl"), QStringLiteral("zcbh"), QStringLiteral("zcmc"),
                             QStringLiteral("ggxh"), QStringLiteral("zjff"), QStringLiteral("yz"),
                             QStringLiteral("jczl"), QStringLiteral("byzj"), QStringLiteral("ljzj"),
                             QStringLiteral("jz"),   QStringLiteral("cz"),   QStringLiteral("yjsynx"),
                             QStringLiteral("gzrq"), QStringLiteral("sybm"), QStringLiteral("zjfs")};
// The list's hidden design columns after those of the layout.
const QList<GridColumn> HiddenColumns{{QStringLiteral("yf"), QString(), 46, false},
                                      {QStringLiteral("nf"), QString(), 46, false}};

// Each entry is field, caption and width. These are the grid's columns until LoadGridLayout
// replaces them with the stored layout.
QList<GridColumn> designColumns() {
    return {{QStringLiteral("zcfl"), QStringLiteral("资产分类"), 100},
            {QStringLiteral("zcbh"), QStringLiteral("资产编号"), 90},
            {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 130},
            {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 86},
            {QStringLiteral("zjff"), QStringLiteral("折旧方法"), 86},
            {QStringLiteral("yz"), QStringLiteral("原值"), 90},
            {QStringLiteral("jczl"), QStringLiteral("净残值率%"), 66},
            {QStringLiteral("byzj"), QStringLiteral("本月折旧"), 90},
            {QStringLiteral("ljzj"), QStringLiteral("累计折旧"), 90},
            {QStringLiteral("jz"), QStringLiteral("净值"), 90},
            {QStringLiteral("cz"), QStringLiteral("残值"), 90},
            {QStringLiteral("yjsynx"), QStringLiteral("使用年限"), 60},
            {QStringLiteral("gzrq"), QStringLiteral("购置日期"), 76},
            {QStringLiteral("sybm"), QStringLiteral("使用部门"), 100},
            {QStringLiteral("zjfs"), QStringLiteral("增加方式"), 76},
            {QStringLiteral("zcsl"), QStringLiteral("资产数量"), 56},
            {QStringLiteral("jldw"), QStringLiteral("计量单位"), 56}};
}

// The hint becomes the tooltip (empty by default). The text sits under the icon.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& text, const char* icon,
                        const QString& hint = {}) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(actionIcon(QLatin1String(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

// The codes of a refusal: the first twenty, then how many there are.
QString codeList(const QStringList& codes) {
    // For example, 25 codes show the first 20 joined by "、", followed by "……（共25项）". Twenty or
    // fewer show just the joined codes.
    constexpr int Shown = 20;
    QString text = codes.mid(0, Shown).join(QStringLiteral("、"));
    if (codes.size() > Shown) text += QStringLiteral("……（共%1项）").arg(codes.size());
    return text;
}

// A window-modal progress with 取消 over `owner` while work runs beside the
// window's thread: goOn() is false once 取消 was given.
class BesideProgress {
  public:
    BesideProgress(QWidget* owner, const QString& text)
        : m_window(owner, QStringLiteral("DepreciationProgress"), owner->windowTitle(), text) {}
    // When the window tests false, the work is never stopped. After 取消 this returns false.
    // Otherwise the value is set back to 0 and the work goes on.
    bool goOn() {
        if (!m_window) return true;
        if (m_window->wasCanceled()) return false;
        m_window->setValue(0);
        return true;
    }

  private:
    ProgressWindow m_window; // hidden and deleted later when the work ends
};

// True only when zc_zj has at least one row. Zero rows shows NotComputed, and a database error is
// reported; both return false, so the caller stops.
bool hasStoredResults() {
    try {
        if (Sql::count(DM->ADOC1(), QStringLiteral("select count(*) as zj_sum from zc_zj")) > 0) return true;
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return false;
    }
    Msg::info(NotComputed);
    return false;
}
} // namespace

// refreshAssets may be empty. It is called only after a successful save.
Tfrmzcgl_zczjgl::Tfrmzcgl_zczjgl(std::function<void()> refreshAssets, QWidget* parent)
    : QDialog(parent), m_refreshAssets(std::move(refreshAssets)) {
    setObjectName(QStringLiteral("frmzcgl_zczjgl"));
    setWindowTitle(QStringLiteral("固定资产计提折旧情况"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1000, 600);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    auto* compute = toolButton(bar, "TBtnJszj", QStringLiteral("计提折旧(&Z)"), "depreciation");
    auto* save = toolButton(bar, "TBtnSave", QStringLiteral("保存数据(&S)"), "save",
                            QStringLiteral("将资产资料中的累计折旧、净值用表格中计算出的折旧数据替换"));
    auto* search = toolButton(bar, "TBtnSearch", QStringLiteral("查找(&F)"), "search");
    auto* exportButton = toolButton(bar, "TBtnExport", QStringLiteral("导出(&E)"), "export");
    auto* print = toolButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"), "print");
    auto* design = toolButton(bar, "TBtnDesinger", QStringLiteral("报表设计(&G)"), "design",
                              QStringLiteral("点击设计打印报表"));
    auto* close = toolButton(bar, "TBtnClose", QStringLiteral("关闭(&X)"), "close");
    connect(compute, &QToolButton::clicked, this, &Tfrmzcgl_zczjgl::TBtnJszjClick);
    connect(save, &QToolButton::clicked, this, &Tfrmzcgl_zczjgl::TBtnSaveClick);
    connect(search, &QToolButton::clicked, this, &Tfrmzcgl_zczjgl::TBtnSearchClick);
    connect(exportButton, &QToolButton::clicked, this, &Tfrmzcgl_zczjgl::TBtnExportClick);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto* printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("PopupMenu2"));
    // Captures printMenu by reference, so it can only be used inside this constructor.
    const auto printAction = [&](const char* name, const QString& text) {
        QAction* a = printMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    // The first plain printout prints the grid as shown. Each of the other five goes through
    // printTemplate with its Printout value.
    connect(printAction("pop_print_pt1", QStringLiteral("普通打印(一)")), &QAction::triggered, this,
            &Tfrmzcgl_zczjgl::pop_print_pt1Click);
    const struct {
        const char* name;
        const char* text;
        Printout printout;
        bool separatorBefore;
    } prints[] = {{"pop_print_pt2", "普通打印(二)", Printout::Plain2, false},
                  {"pop_print_zcfl", "按资产分类打印", Printout::ByCategory, true},
                  {"pop_print_sybm", "按使用部门打印", Printout::ByDepartment, false},
                  {"pop_print_zcflgroup", "按资产分类汇总打印", Printout::CategoryTotals, true},
                  {"pop_print_sybmgroup", "按使用部门汇总打印", Printout::DepartmentTotals, false}};
    for (const auto& p : prints) {
        if (p.separatorBefore) printMenu->addSeparator();
        // Copied into a local so each lambda captures its own printout by value.
        const Printout printout = p.printout;
        connect(printAction(p.name, QString::fromUtf8(p.text)), &QAction::triggered, this,
                [this, printout] { printTemplate(printout); });
    }
    print->setMenu(printMenu);
    print->setPopupMode(QToolButton::InstantPopup);

    auto* designMenu = new QMenu(this);
    designMenu->setObjectName(QStringLiteral("PopupMenu3"));
    designMenu->addAction(
        designAction("pop_designer_ptdy2", QStringLiteral("设计普通报表(二)"), Printout::Plain2));
    designMenu->addSeparator();
    designMenu->addAction(
        designAction("pop_designer_zcfl", QStringLiteral("设计按资产分类报表"), Printout::ByCategory));
    designMenu->addAction(
        designAction("pop_designer_sybm", QStringLiteral("设计按使用部门报表"), Printout::ByDepartment));
    designMenu->addSeparator();
    designMenu->addAction(designAction("pop_designer_zcfl_hz", QStringLiteral("设计按资产分类汇总报表"),
                                       Printout::CategoryTotals));
    designMenu->addAction(designAction("pop_designer_sybm_hz", QStringLiteral("设计按使用部门汇总报表"),
                                       Printout::DepartmentTotals));
    design->setMenu(designMenu);
    design->setPopupMode(QToolButton::InstantPopup);

    // The month on the toolbar's right.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    auto* monthPanel = new QWidget(bar);
    monthPanel->setObjectName(QStringLiteral("Panel1"));
    // The placeholder texts "2010" and "12" are replaced by today's year and month when FormShow
    // runs on the first show.
    m_year = new QLineEdit(QStringLiteral("2010"), monthPanel);
    m_year->setObjectName(QStringLiteral("Edtyear"));
    m_year->setAccessibleName(QStringLiteral("计提年份"));
    m_year->setMaxLength(4);
    // The validator also accepts an empty field. EdtyearExit corrects the text when focus leaves
    // the field.
    m_year->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_year));
    m_year->setFixedWidth(m_year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    m_month = new QLineEdit(QStringLiteral("12"), monthPanel);
    m_month->setObjectName(QStringLiteral("Edtmonth"));
    m_month->setAccessibleName(QStringLiteral("计提月份"));
    m_month->setMaxLength(2);
    m_month->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), m_month));
    m_month->setFixedWidth(m_month->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    // The dialog filters these two edits so that leaving either one runs its Exit handler.
    for (QLineEdit* e : {m_year, m_month})
        e->installEventFilter(this);
    auto* monthLabel = new QLabel(QStringLiteral("计提月份："), monthPanel);
    monthLabel->setStyleSheet(QStringLiteral("color: blue"));
    monthLabel->setBuddy(m_year);
    auto* yearUnit = new QLabel(QStringLiteral("年"), monthPanel);
    auto* monthUnit = new QLabel(QStringLiteral("月"), monthPanel);
    auto* monthRow = new QHBoxLayout(monthPanel);
    monthRow->setContentsMargins(4, 0, 4, 0);
    monthRow->addWidget(monthLabel);
    monthRow->addWidget(m_year);
    monthRow->addWidget(yearUnit);
    monthRow->addWidget(m_month);
    monthRow->addWidget(monthUnit);
    monthPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    bar->addWidget(monthPanel);
    keepToolBarWhole(bar);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setToolTip(QStringLiteral("鼠标右键，可以设置表格属性！"));
    // The hidden yf and nf columns follow the design columns. They are appended again after every
    // layout load or edit.
    m_grid->setColumns(designColumns() + HiddenColumns);
    SqlGridModel* model = m_grid->model();
    model->setSchemaTable(QStringLiteral("zcinfo"));
    model->setKeyField(QStringLiteral("id"));
    for (const char* f : {"yz", "jczl", "byzj", "ljzj", "jz", "cz"})
        model->setAlignment(QLatin1String(f), Qt::AlignRight | Qt::AlignVCenter);
    model->setFooter(QStringLiteral("zcfl"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight});
    model->setFooter(QStringLiteral("zcbh"), {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter});
    QHeaderView* header = m_grid->view()->horizontalHeader();
    // The grid's own header sorting is replaced by DBGridEh1TitleBtnClick, which sorts only the
    // allowed columns and only while something is listed.
    disconnect(header, &QHeaderView::sectionClicked, m_grid, &DataGrid::sortByTitle);
    connect(header, &QHeaderView::sectionClicked, this, &Tfrmzcgl_zczjgl::DBGridEh1TitleBtnClick);

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* show = popup->addAction(QStringLiteral("设置表格列显示"));
    show->setObjectName(QStringLiteral("pop_gridshow"));
    connect(show, &QAction::triggered, this, &Tfrmzcgl_zczjgl::pop_gridshowClick);
    QAction* keep = popup->addAction(QStringLiteral("保存表格的属性"));
    keep->setObjectName(QStringLiteral("pop_gridsave"));
    connect(keep, &QAction::triggered, this, &Tfrmzcgl_zczjgl::pop_gridsaveClick);
    QTableView* view = m_grid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup opens at the click point, mapped from the viewport to global coordinates.
    connect(view, &QWidget::customContextMenuRequested, this,
            [view, popup](const QPoint& p) { popup->popup(view->viewport()->mapToGlobal(p)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_grid);
}

// Each design entry calls designTemplate with its own printout. The action is parented to the
// dialog.
QAction* Tfrmzcgl_zczjgl::designAction(const char* name, const QString& text, Printout printout) {
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [this, printout] { designTemplate(printout); });
    return a;
}

void Tfrmzcgl_zczjgl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_shown makes FormShow run only on the first show, not on later shows of the same window.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void Tfrmzcgl_zczjgl::FormShow() {
    const QDate today = Clock::today();
    m_year->setText(QString::number(today.year()));
    m_month->setText(QString::number(today.month()));
    LoadGridLayout();
    try {
        // A failure here is reported, and the window still opens with the month and layout already
        // set.
        Depreciation::clearResults();
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmzcgl_zczjgl::done(int result) {
    // The stored results stay in `zc_zj` for the printouts of the next
    // opening; the list's unrounded amounts go.
    if (m_listing != Listing::None) {
        // A failure is reported and the dialog still closes.
        try {
            Depreciation::clearList();
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
    }
    QDialog::done(result);
}

void Tfrmzcgl_zczjgl::LoadGridLayout() {
    ::LoadGridLayout(m_grid, LayoutKey);
    // The stored layout replaces the columns, so the hidden columns are appended again and the
    // amount formats applied again.
    m_grid->setColumns(m_grid->columns() + HiddenColumns);
    applyAmountFormats();
}

// The computed list holds floating amounts, a search the stored ones.
void Tfrmzcgl_zczjgl::applyAmountFormats() {
    // For example, after a computation the four amounts use Real; with nothing listed or after a
    // search they use Money.
    for (const QString& f : AmountFields)
        m_grid->model()->setFormat(f, m_listing == Listing::Computed ? GridFormat::Real : GridFormat::Money);
    // The cells and the footer show the stored values in the new format.
    m_grid->update();
    m_grid->view()->viewport()->update();
}

// The filter never consumes an event. Every event still reaches the base class after the Exit
// check.
bool Tfrmzcgl_zczjgl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_year) FocusExit::run(event, [this] { EdtyearExit(); });
    if (watched == m_month) FocusExit::run(event, [this] { EdtmonthExit(); });
    return QDialog::eventFilter(watched, event);
}

void Tfrmzcgl_zczjgl::EdtyearExit() {
    const QString year = Depreciation::normalYear(m_year->text(), Clock::today());
    // The text is replaced only when normalization changed it, compared with the trimmed text.
    if (year != m_year->text().trimmed()) m_year->setText(year);
}

void Tfrmzcgl_zczjgl::EdtmonthExit() {
    const QString month = Depreciation::normalMonth(m_month->text(), Clock::today());
    if (month != m_month->text().trimmed()) m_month->setText(month);
}

void Tfrmzcgl_zczjgl::TBtnJszjClick() {
    try {
        // With no asset records, the computation is not started.
        if (Depreciation::registerCount() == 0) {
            Msg::info(QStringLiteral("没有资产记录，不能进行计提折旧！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // Normalizes the fields as if focus had left them, so the values read below are corrected even
    // while an edit still has focus.
    EdtyearExit();
    EdtmonthExit();
    const int year = m_year->text().trimmed().toInt();
    const int month = m_month->text().trimmed().toInt();
    Depreciation::Computation run;
    {
        // The inner block ends the progress window before any message box or list update below.
        BesideProgress progress(this, QStringLiteral("正在计提折旧，请稍候……"));
        try {
            run = Depreciation::runBeside(year, month, [&progress] { return progress.goOn(); });
        } catch (const DbError& e) {
            Msg::exception(e.message());
            return;
        }
    }
    // After a cancel, the previous list, its formats and m_computed stay as they were.
    if (run.cancelled) return;
    const Depreciation::RunOutcome& out = run.outcome;
    // Refused codes take precedence: out-of-range codes are reported only when nothing was
    // refused. In either case nothing is listed and m_listing is unchanged.
    if (!out.refused.isEmpty() || !out.outOfRange.isEmpty()) {
        if (!out.refused.isEmpty())
            Msg::warning(QStringLiteral("以下资产的使用年限或购置日期不正确，不能计提折旧：\n") +
                         codeList(out.refused));
        else
            Msg::warning(QStringLiteral("以下资产的折旧金额超出了金额的范围，不能计提折旧：\n") +
                         codeList(out.outOfRange));
        return;
    }
    // The rows are kept for TBtnSaveClick. m_listing is set before applyAmountFormats so that the
    // Real format applies to the new query.
    m_computed = std::move(run.rows);
    m_listing = Listing::Computed;
    applyAmountFormats();
    m_grid->setQuery(DM->ADOC1(), Depreciation::resultSql());
}

void Tfrmzcgl_zczjgl::TBtnSaveClick() {
    if (!CheckRight(QStringLiteral("zcgl_zczj_save"))) return;
    // Nothing has been computed or searched yet, or the list is empty.
    if (m_listing == Listing::None || m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格里没有要保存的资产计提折旧数据！"));
        return;
    }
    if (!Msg::question(QStringLiteral("保存之后，将会覆盖资产原有累计折旧、净值等数据！确定吗？"))) return;
    bool saved = false;
    {
        BesideProgress progress(this, QStringLiteral("正在保存数据，请稍候……"));
        try {
            const SqlGridModel* m = m_grid->model();
            // The computed list's rows are those of the computation; a
            // search's are read again by its statement.
            const QList<Depreciation::Computed> rows =
                m_listing == Listing::Computed ? m_computed : QList<Depreciation::Computed>();
            // With an empty row list (after a search), the save reads its rows again from the
            // grid's statement and parameters.
            saved = Depreciation::saveBeside(rows, m->orderedSql(), m->params(),
                                             [&progress] { return progress.goOn(); });
        } catch (const DbError& e) {
            Msg::exception(e.message());
            return;
        }
    }
    // A cancelled or unsuccessful save neither refreshes the assets nor reports success.
    if (!saved) return;
    if (m_refreshAssets) m_refreshAssets();
    Msg::info(m_year->text() + QStringLiteral("年") + m_month->text() +
              QStringLiteral("月的折旧数据保存成功！"));
}

void Tfrmzcgl_zczjgl::TBtnSearchClick() {
    // The search dialog opens only when zc_zj holds stored results.
    if (!hasStoredResults()) return;
    Tfrmzcgl_zczjgl_search search(this);
    if (Modal::exec(&search) != QDialog::Accepted) return;
    BusyCursor busy;
    // The listing becomes Searched before the query, so the stored amounts are shown as Money.
    m_listing = Listing::Searched;
    applyAmountFormats();
    m_grid->setQuery(DM->ADOC1(), search.sql(), search.params());
}

void Tfrmzcgl_zczjgl::TBtnExportClick() {
    ExportToExcel(m_grid, listTexts(ListKey));
}

void Tfrmzcgl_zczjgl::pop_print_pt1Click() {
    PrintGridList(m_grid, listTexts(ListKey));
}

void Tfrmzcgl_zczjgl::printTemplate(Printout printout) {
    const Depreciation::PrintoutInfo info = Depreciation::printoutInfo(printout);
    const QString sql = Depreciation::printoutSql(printout);
    // The template is run only if it exists and the printout's statement returns rows. For
    // example, a statement S is checked with "select count(*) from (S)". The data source
    // RMDBDataSet1 is built only when the run asks for it, over tables zcinfo and zc_zj.
    PrintFromTemplate(info.templateName)
        .checkTemplate()
        .check([sql] {
            try {
                if (Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from (%1)").arg(sql)) > 0)
                    return true;
            } catch (const DbError& e) {
                Msg::exception(e.message());
                return false;
            }
            Msg::info(NotComputed);
            return false;
        })
        .fillName()
        .source(QStringLiteral("RMDBDataSet1"),
                [sql] {
                    return std::make_shared<QueryDataSource>(
                        DM->ADOC1(), sql, QVariantList{},
                        QStringList{QStringLiteral("zcinfo"), QStringLiteral("zc_zj")});
                })
        .run();
}

void Tfrmzcgl_zczjgl::designTemplate(Printout printout) {
    const Depreciation::PrintoutInfo info = Depreciation::printoutInfo(printout);
    // Designing is governed by the right that printoutInfo gives for this printout.
    DesignTemplate(info.templateName, info.designRight);
}

void Tfrmzcgl_zczjgl::DBGridEh1TitleBtnClick(int column) {
    // Title clicks do nothing while nothing is listed or the list is empty.
    if (m_listing == Listing::None || m_grid->isEmpty()) return;
    const QList<GridColumn>& columns = m_grid->model()->columns();
    // Sorts only valid columns whose field is in SortFields, ignoring case. Clicking zcsl or jldw,
    // for example, is ignored.
    if (column < 0 || column >= columns.size() ||
        !SortFields.contains(columns[column].field, Qt::CaseInsensitive))
        return;
    m_grid->sortByTitle(column);
}

void Tfrmzcgl_zczjgl::pop_gridshowClick() {
    // Only when the layout editor reports a change are the hidden columns and amount formats
    // restored, as after LoadGridLayout.
    if (EditGridLayout(m_grid, LayoutKey)) {
        m_grid->setColumns(m_grid->columns() + HiddenColumns);
        applyAmountFormats();
    }
}

void Tfrmzcgl_zczjgl::pop_gridsaveClick() {
    SaveGridLayout(m_grid, LayoutKey);
}

void OpenDepreciation(QWidget* parent, std::function<void()> refreshAssets) {
    // The window is created with refreshAssets and its parent, then handed to OpenForm.
    OpenForm(new Tfrmzcgl_zczjgl(std::move(refreshAssets), parent));
}
