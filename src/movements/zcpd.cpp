/*
 * Runs the stocktaking window over the `zc_pd` count, shown in a `DataGrid` whose list is open
 * only after a real query succeeds. In import mode the scan panel is hidden and the import button
 * enabled; in scan mode the panel of date, counter, code and count is shown. Enter in the code
 * edit calls `Stocktaking::scan` and lists that one asset, and the current row fills the panel
 * through `DataSource1DataChange`. Enter in the count edit writes the count for the current row,
 * refreshes the list and clears the code for the next scan. Initialising rebuilds the count from
 * the main window's asset query, and import, search, export, printing and layout editing work on
 * the same list.
 */
#include "zcpd.h"

#include "basedata/picklist.h"
#include "core/checkright.h"
#include "core/focusexit.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/zcpd_search.h"
#include "movements/zcpd_select_indata.h"
#include "register/gridlayout.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Storage keys: titles for export and printing of the list, the grid layout, and the print
// template of the blank count sheet.
const QString ListTextsKey = QStringLiteral("Tfrmzcpd.DBGridEh1");
const QString LayoutKey = QStringLiteral("zcpd");
const QString SheetTemplate = QStringLiteral("gdzcpdinfo");

// The code and count edits of the scan panel. Clicking into one selects its
// text for the next scan or count: when it gets the focus its selection is
// remembered, and the first mouse release after that keeps a selection the
// user made, else restores the remembered one, else selects the whole text.
// The code edit shows and takes codes in capitals.
class PanelEdit : public QLineEdit {
  public:
    // Each change is upper-cased in place. The early return stops the second `textChanged` that
    // `setText` fires, and the cursor is put back because `setText` moves it to the end.
    PanelEdit(const QString& name, bool capitals, QWidget* parent) : QLineEdit(parent) {
        setObjectName(name);
        if (capitals)
            connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
                const QString upper = text.toUpper();
                if (upper == text) return;
                const int cursor = cursorPosition();
                setText(upper);
                setCursorPosition(cursor);
            });
    }

  protected:
    // The selection the focus change left (e.g. tab selecting all) is remembered for the next
    // mouse release.
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        m_start = selectionStart();
        m_length = int(selectedText().size());
        m_watch = true;
    }
    // Only the first release after focus-in acts; later clicks behave normally.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        if (!m_watch) return;
        m_watch = false;
        if (hasSelectedText()) return;
        if (m_length > 0)
            setSelection(m_start, m_length);
        else
            selectAll();
    }

  private:
    bool m_watch = false;
    int m_start = -1;
    int m_length = 0;
};

QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, const QString& hint,
                        const char* icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(actionIcon(QLatin1String(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

// The label is parented to the buddy's parent so it lives in the same panel, and the buddy link
// gives its mnemonic the buddy's focus.
QLabel* buddyLabel(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

// Both the main Return key and the keypad Enter key count.
bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

// Falls back to a query returning no rows when the main list is not a `SqlGridModel` or has no
// query. Otherwise it copies that list's database, ordered SQL and parameters, so the count
// follows the main list's filter and order.
AssetListQuery MainAssetList() {
    AssetListQuery list{DM->ADOC1(), QStringLiteral("SELECT zcbh, zcsl FROM zcinfo WHERE 0"), {}};
    if (const auto* m = qobject_cast<const SqlGridModel*>(DM->AQR_Zcinfo); m && m->hasQuery()) {
        list.db = m->database();
        list.sql = m->orderedSql();
        list.params = m->params();
    }
    return list;
}

Tfrmzcpd::Tfrmzcpd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmzcpd"));
    setWindowTitle(QStringLiteral("资产盘点"));
    resize(1280, 660); // every column of the design in view on a 1366 × 768 screen

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    auto* init = toolButton(bar, QStringLiteral("TBtnCsh"), QStringLiteral("初始化(&C)"),
                            QStringLiteral("初始化盘点数据"), "initialise");
    m_import = toolButton(bar, QStringLiteral("TBtnDrsj"), QStringLiteral("导入&D)"),
                          QStringLiteral("从外部导入盘点数据"), "import");
    auto* search =
        toolButton(bar, QStringLiteral("TBtnSearch"), QStringLiteral("查找(&F)"), QString(), "search");
    auto* refresh =
        toolButton(bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"), QString(), "refresh");
    auto* exportButton =
        toolButton(bar, QStringLiteral("TBtnExport"), QStringLiteral("导出(&E)"), QString(), "export");
    auto* print =
        toolButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"), QString(), "print");
    auto* design = toolButton(bar, QStringLiteral("ToolButton1"), QStringLiteral("报表设计"),
                              QStringLiteral("点击设计打印报表"), "design");
    auto* close =
        toolButton(bar, QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), QString(), "close");
    // With instant popup the print button only opens this menu; the two entries print the listed
    // records or a blank sheet.
    auto* printMenu = new QMenu(print);
    printMenu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* printList = printMenu->addAction(QStringLiteral("打印表格内盘点记录"));
    printList->setObjectName(QStringLiteral("pop_print_girdpdinfo"));
    QAction* printSheet = printMenu->addAction(QStringLiteral("打印空白盘点记录"));
    printSheet->setObjectName(QStringLiteral("pop_print_kongbaipdinfo"));
    print->setMenu(printMenu);
    print->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    // The two mode buttons act through their `toggled` handlers below, each reacting only when
    // turned on.
    m_importMode = new QRadioButton(QStringLiteral("导入盘点数据"), bar);
    m_importMode->setObjectName(QStringLiteral("Opt1"));
    m_scanMode = new QRadioButton(QStringLiteral("实时扫描盘点"), bar);
    m_scanMode->setObjectName(QStringLiteral("Opt2"));
    bar->addWidget(m_importMode);
    bar->addWidget(m_scanMode);
    keepToolBarWhole(bar);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    m_date = new QDateEdit(m_panel);
    m_date->setObjectName(QStringLiteral("DTpdrq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_counter = new QComboBox(m_panel);
    m_counter->setObjectName(QStringLiteral("Cmbpdr"));
    m_counter->setEditable(true);
    m_counter->setMinimumWidth(120);
    // Only the code edit upper-cases its text; both edits get the select-on-click behaviour.
    m_code = new PanelEdit(QStringLiteral("Edtid"), true, m_panel);
    m_code->setToolTip(QStringLiteral("在此栏用条码枪扫描资产的编号或条码"));
    m_code->setMinimumWidth(180);
    m_count = new PanelEdit(QStringLiteral("Edtpdsl"), false, m_panel);
    m_count->setToolTip(QStringLiteral("输入实际盘点数据后，按回车键"));
    m_count->setMaximumWidth(120);
    // Digits only, typed or pasted.
    m_count->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_count));
    auto* panelRow = new QHBoxLayout(m_panel);
    panelRow->setContentsMargins(4, 2, 4, 2);
    panelRow->addWidget(buddyLabel(QStringLiteral("盘点日期"), m_date));
    panelRow->addWidget(m_date);
    panelRow->addSpacing(12);
    panelRow->addWidget(buddyLabel(QStringLiteral("盘 点 人"), m_counter));
    panelRow->addWidget(m_counter);
    panelRow->addSpacing(12);
    panelRow->addWidget(buddyLabel(QStringLiteral("扫描编号"), m_code));
    panelRow->addWidget(m_code, 1);
    panelRow->addSpacing(12);
    panelRow->addWidget(buddyLabel(QStringLiteral("盘点数量"), m_count));
    panelRow->addWidget(m_count);
    panelRow->addStretch();

    // Rows are keyed by asset code `zcbh`, which `EdtpdslKeyPress` reads to know which count to
    // write.
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->model()->setSchemaTable(QStringLiteral("zc_pd"));
    m_grid->model()->setKeyField(QStringLiteral("zcbh"));
    // The count lists its rows in the order they were written (the main list's order at 初始化).
    m_grid->model()->setListOrder(QStringLiteral("pd_order"));
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setToolTip(QStringLiteral("鼠标右键，可以设置表格属性！"));
    m_grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* gridShow = new QAction(QStringLiteral("设置表格列显示"), m_grid);
    gridShow->setObjectName(QStringLiteral("pop_gridshow"));
    auto* gridSave = new QAction(QStringLiteral("保存表格的属性"), m_grid);
    gridSave->setObjectName(QStringLiteral("pop_gridsave"));
    m_grid->view()->addAction(gridShow);
    m_grid->view()->addAction(gridSave);
    // A title click sorts only a list that is open.
    QHeaderView* header = m_grid->view()->horizontalHeader();
    // The grid's own title sort is replaced by a handler that checks whether the list is open.
    disconnect(header, &QHeaderView::sectionClicked, m_grid, &DataGrid::sortByTitle);
    connect(header, &QHeaderView::sectionClicked, this, &Tfrmzcpd::DBGridEh1TitleBtnClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);

    connect(init, &QToolButton::clicked, this, &Tfrmzcpd::TBtnCshClick);
    connect(m_import, &QToolButton::clicked, this, &Tfrmzcpd::TBtnDrsjClick);
    connect(search, &QToolButton::clicked, this, &Tfrmzcpd::TBtnSearchClick);
    connect(refresh, &QToolButton::clicked, this, &Tfrmzcpd::TBtnRefreshClick);
    connect(exportButton, &QToolButton::clicked, this, &Tfrmzcpd::TBtnExportClick);
    connect(printList, &QAction::triggered, this, &Tfrmzcpd::pop_print_girdpdinfoClick);
    connect(printSheet, &QAction::triggered, this, &Tfrmzcpd::pop_print_kongbaipdinfoClick);
    connect(design, &QToolButton::clicked, this, &Tfrmzcpd::ToolButton1Click);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(gridShow, &QAction::triggered, this, &Tfrmzcpd::pop_gridshowClick);
    connect(gridSave, &QAction::triggered, this, &Tfrmzcpd::pop_gridsaveClick);
    connect(m_importMode, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Opt1Click();
    });
    connect(m_scanMode, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Opt2Click();
    });
    // Moving to another row copies it into the scan panel.
    connect(m_grid, &DataGrid::currentRowChanged, this, &Tfrmzcpd::DataSource1DataChange);

    // Enter moves to the next field; in the code and count edits it then
    // scans or counts. This filter is installed after the general one and so
    // sees the key first.
    FocusNextOnEnter::install(this);
    // Installed on the whole application, so `eventFilter` sees every object's events and picks
    // out the two panel edits itself.
    qApp->installEventFilter(this);
}

// Called on every show; `FormShow` does its work only the first time.
void Tfrmzcpd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Focus leaving the count edit runs `EdtpdslExit`. Enter is handled only while the watched edit
// has the focus. Focus moves on before the scan or count so that the method can move it again, and
// returning true keeps the general Enter handler from moving it a second time.
bool Tfrmzcpd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_count) FocusExit::run(event, [this] { EdtpdslExit(); });
    if ((watched == m_code || watched == m_count) && isEnter(event) &&
        QApplication::focusWidget() == watched) {
        FocusNextOnEnter::moveOn(static_cast<QWidget*>(watched));
        if (watched == m_code)
            EdtidKeyPress();
        else
            EdtpdslKeyPress();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The stored layout is loaded before the footers are set. A failing counter list is reported but
// the window still opens. Opt1Click is called directly too, because `toggled` fires only when the
// check state actually changes.
void Tfrmzcpd::FormShow() {
    if (m_shown) return;
    m_shown = true;
    LoadGridLayout(m_grid, LayoutKey);
    SqlGridModel* m = m_grid->model();
    m->setFooter(QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("合计：")});
    m->setFooter(QStringLiteral("zcmc"), {FooterKind::Count, QStringLiteral("%1")});
    m_date->setDate(Clock::today());
    try {
        FillPickList(m_counter, QStringLiteral("bgry"), QStringLiteral("ygxm"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_counter->setEditText(QString());
    m_count->setText(QStringLiteral("1"));
    m_importMode->setChecked(true);
    Opt1Click();
}

void Tfrmzcpd::Opt1Click() {
    m_panel->hide();
    m_import->setEnabled(true);
}

void Tfrmzcpd::Opt2Click() {
    m_panel->show();
    m_import->setEnabled(false);
    m_counter->setFocus();
}

// The list counts as open only when `setQuery` succeeds. The panel is refreshed explicitly, so an
// empty or unchanged list still updates it.
bool Tfrmzcpd::showList(const QString& sql, const QVariantList& params) {
    m_listOpen = m_grid->setQuery(DM->ADOC1(), sql, params);
    if (m_listOpen && !m_grid->isEmpty()) m_grid->setCurrentRow(0);
    DataSource1DataChange();
    return m_listOpen;
}

// The condition `0` leaves the grid with the list's columns but no rows. Marking it closed stops
// the panel from being overwritten and title clicks from sorting.
void Tfrmzcpd::closeList() {
    m_grid->setQuery(DM->ADOC1(), Stocktaking::listSql(QStringLiteral("0")));
    m_listOpen = false;
}

// With the list closed nothing changes. With an empty open list the panel resets to today, no
// counter, no code and a count of 0; with no current row on a non-empty list it is left alone.
// While scanning, a row without a valid date or counter keeps the ones chosen in the panel.
void Tfrmzcpd::DataSource1DataChange() {
    if (!m_listOpen) return;
    const int row = m_grid->currentRow();
    if (m_grid->isEmpty() || row < 0) {
        if (!m_grid->isEmpty()) return;
        m_date->setDate(Clock::today());
        m_counter->setEditText(QString());
        m_code->clear();
        m_count->setText(QStringLiteral("0"));
        return;
    }
    const QString counter = m_grid->value(row, QStringLiteral("pdr")).toString();
    const QDate date = Clock::parseDate(m_grid->value(row, QStringLiteral("pdrq")).toString());
    // A scanned row that was never counted keeps the chosen date and counter,
    // so the count entered next is signed by them.
    if (!m_scanning || date.isValid()) m_date->setDate(date.isValid() ? date : Clock::today());
    if (!m_scanning || !counter.isEmpty()) m_counter->setEditText(counter);
    m_code->setText(m_grid->value(row, QStringLiteral("zcbh")).toString());
    m_count->setText(m_grid->value(row, QStringLiteral("pdsl")).toString());
}

// NoCode and NotRegistered return without listing; an unregistered code also closes the list so no
// other asset's row stays current. InCount and Added both go on to list the scanned asset.
void Tfrmzcpd::EdtidKeyPress() {
    Stocktaking::ScanOutcome o;
    try {
        o = Stocktaking::scan(m_code->text(), m_date->date(), m_counter->currentText());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    switch (o.result) {
    case Stocktaking::ScanResult::NoCode:
        Msg::info(QStringLiteral("请扫描资产的编号，或输入资产编号后按回车键！"));
        m_code->setFocus();
        return;
    case Stocktaking::ScanResult::NotRegistered:
        Msg::warning(QStringLiteral("没有该编号的资产信息！"));
        closeList();
        m_code->setFocus();
        return;
    case Stocktaking::ScanResult::InCount:
    case Stocktaking::ScanResult::Added:
        break;
    }
    // `m_scanning` is set only around this listing so that `DataSource1DataChange` keeps the
    // chosen date and counter for an uncounted row.
    m_scanning = true;
    showList(Stocktaking::listSql(QStringLiteral("zcbh=?")), {o.code});
    m_scanning = false;
    // The counted quantity typed next replaces the one shown.
    if (m_count->hasFocus()) m_count->selectAll();
}

// A blank or all-space count becomes 1.
void Tfrmzcpd::EdtpdslExit() {
    if (Text::trim(m_count->text()).isEmpty()) m_count->setText(QStringLiteral("1"));
}

// The validator allows digits only, but not their number: a value `parseQuantity` cannot turn into
// an int is refused and focus stays. The count is written for the current row's code, not the code
// edit's text, and only when the list is open with a row selected. Either way the code edit is
// then cleared for the next scan.
void Tfrmzcpd::EdtpdslKeyPress() {
    EdtpdslExit();
    const std::optional<int> counted = StocktakingImport::parseQuantity(m_count->text());
    if (!counted) {
        Msg::error(QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"),
                   QStringLiteral("提示"));
        m_count->setFocus();
        return;
    }
    if (m_listOpen && m_grid->currentRow() >= 0) {
        const QString code = m_grid->currentValue(QStringLiteral("zcbh")).toString();
        try {
            Stocktaking::enterCount(code, *counted, m_date->date(), m_counter->currentText());
        } catch (const DbError& e) {
            Msg::exception(e.message());
            return;
        }
        m_grid->refresh();
    }
    m_code->clear();
    m_code->setFocus();
}

// Order: the right, then at least one registered asset, then confirmation. The busy cursor is
// released before an error message and ends with its block before the success message, so neither
// dialog shows a busy cursor. The list is refreshed afterwards.
void Tfrmzcpd::TBtnCshClick() {
    if (!CheckRight(QStringLiteral("zcgl_zcpd_csh"))) return;
    try {
        if (Stocktaking::registeredAssets() == 0) {
            Msg::info(QStringLiteral("没有资产数据，无法进行初始化！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    if (!Msg::question(QStringLiteral("初始化后，将清除所有已盘点的数据，是否确认？"))) return;
    {
        BusyCursor busy;
        try {
            Stocktaking::initialise(MainAssetList());
        } catch (const DbError& e) {
            busy.release();
            Msg::exception(e.message());
            return;
        }
    }
    Msg::info(QStringLiteral("资产盘点数据初始货成功！"));
    TBtnRefreshClick();
}

// The import dialog refreshes this list through `imported` each time it reports an import.
void Tfrmzcpd::TBtnDrsjClick() {
    try {
        if (Stocktaking::registeredAssets() == 0) {
            Msg::info(QStringLiteral("没有初始资产记录，不能导入盘点数据！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_zcpd_indata"))) return;
    Tfrmzcpd_select_indata form(MainAssetList(), this);
    connect(&form, &Tfrmzcpd_select_indata::imported, this, &Tfrmzcpd::TBtnRefreshClick);
    Modal::exec(&form);
}

// Searching needs at least one count row. An accepted search replaces the list with the form's
// statement and bound values.
void Tfrmzcpd::TBtnSearchClick() {
    try {
        if (Stocktaking::countRows() <= 0) {
            Msg::info(QStringLiteral("还没有资产盘点数据，不能查询！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Tfrmzcpd_search form(this);
    if (Modal::exec(&form) != QDialog::Accepted) return;
    BusyCursor busy;
    showList(form.statement(), form.values());
}

// Lists the whole count with `listSql()`'s default condition.
void Tfrmzcpd::TBtnRefreshClick() {
    BusyCursor busy;
    showList(Stocktaking::listSql());
}

void Tfrmzcpd::TBtnExportClick() {
    ExportToExcel(m_grid, listTexts(ListTextsKey));
}

void Tfrmzcpd::pop_print_girdpdinfoClick() {
    PrintGridList(m_grid, listTexts(ListTextsKey));
}

// The check runs under the busy cursor and restores it before any message. It lets printing go on
// only when `registeredAssets()` is above 0, and returns false after a database error.
void Tfrmzcpd::pop_print_kongbaipdinfoClick() {
    // Every registered asset, whatever the count holds.
    PrintFromTemplate(SheetTemplate)
        .checkTemplate()
        .busyCursor()
        .check([] {
            try {
                if (Stocktaking::registeredAssets() > 0) return true;
                RestoreCursor();
                Msg::warning(QStringLiteral("还没有录入资产数据！无法打印。"));
            } catch (const DbError& e) {
                RestoreCursor();
                Msg::exception(e.message());
            }
            return false;
        })
        .memo(QStringLiteral("Meo_gsname"),
              [] {
                  return QStringLiteral("制表单位：") +
                         Sql::scalar(DM->ADOC1(), QStringLiteral("select gs_name from baseset")).toString();
              })
        .source(QStringLiteral("RMDBDataSet1"),
                [] {
                    return std::make_shared<QueryDataSource>(
                        DM->ADOC1(), QStringLiteral("select * from zcinfo"), QVariantList(),
                        QStringList{QStringLiteral("zcinfo")});
                })
        .run();
}

void Tfrmzcpd::ToolButton1Click() {
    DesignTemplate(SheetTemplate, QStringLiteral("zcgl_zcpd_designer"));
}

// Replaces the grid's own title sort, so a closed list is never sorted.
void Tfrmzcpd::DBGridEh1TitleBtnClick(int column) {
    if (m_listOpen) m_grid->sortByTitle(column);
}

void Tfrmzcpd::pop_gridshowClick() {
    EditGridLayout(m_grid, LayoutKey);
}

void Tfrmzcpd::pop_gridsaveClick() {
    SaveGridLayout(m_grid, LayoutKey);
}
