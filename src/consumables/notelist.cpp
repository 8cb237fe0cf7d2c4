/*
 * Implements TNoteList, a dialog with two grids. The upper grid lists note headers chosen by a
 * filter, and the lower grid shows the lines whose number matches the upper grid's current row. A
 * NoteListConfig supplies the tables, columns, search settings and number fields. The toolbar is
 * built with addButton, addMenuButton and the add*Button helpers and is closed by finishToolBar.
 * applyFilter fills the upper grid, reloadDetail keeps the lower grid in step, and removal,
 * settlement and printing all work on the current upper row.
 */
#include "notelist.h"

#include "basedata/listgrid.h"
#include "consumables/capitals.h"
#include "consumables/ghsyfk_fk.h"
#include "core/checkright.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Every column is made visible. Text and sum footers are right-aligned and count footers centred,
// and fields marked yuan get the yuan format.
void setUp(DataGrid* grid, const QString& table, const QString& key, const QList<NoteColumn>& columns) {
    SqlGridModel* m = grid->model();
    m->setSchemaTable(table);
    m->setKeyField(key);
    QList<GridColumn> list;
    for (const NoteColumn& c : columns) {
        const QString field = QLatin1String(c.field);
        list << GridColumn{field, QString::fromUtf8(c.caption), c.width, true};
        if (c.yuan) m->setFormat(field, GridFormat::Yuan);
        if (c.footer != FooterKind::None)
            m->setFooter(field, {c.footer, QString::fromUtf8(c.footerText),
                                 c.footer == FooterKind::Text  ? Qt::AlignRight | Qt::AlignVCenter
                                 : c.footer == FooterKind::Sum ? Qt::AlignRight | Qt::AlignVCenter
                                                               : Qt::AlignCenter});
    }
    grid->setColumns(list);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}
} // namespace

// The number column holds the "物品合计：" label, wpbh counts the lines, sl and zje are summed, and dj
// and zje show as yuan.
QList<NoteColumn> ItemLineColumns(const char* numberField, const char* numberCaption) {
    using F = FooterKind;
    return {{numberField, numberCaption, 110, F::Text, "物品合计："},
            {"wpbh", "物品编号", 90, F::Count, "%1"},
            {"wpmc", "物品名称", 130},
            {"ggxh", "规格型号", 90},
            {"dw", "单位", 56},
            {"dj", "单价", 86, F::None, "", true},
            {"sl", "数量", 66, F::Sum},
            {"zje", "总金额", 100, F::Sum, "", true}};
}

// `sql` must return one amount and take the note number as its only parameter; that amount is
// turned into Chinese capitals.
QString NoteSumInCapitals(const QString& sql, const QString& number) {
    return AmountToChineseCapitals(Money::fromDb(Sql::scalar(DM->ADOC1(), sql, {number})));
}

// FormShow at the end loads every note, so the list is already filled when the dialog opens.
TNoteList::TNoteList(NoteListConfig config, QWidget* parent)
    : QDialog(parent), m_config(std::move(config)), m_bar(new QToolBar(QStringLiteral("工具栏"), this)),
      m_master(new DataGrid(this)), m_detail(new DataGrid(this)) {
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1100, 620);

    m_bar->setObjectName(QStringLiteral("ToolBar1"));
    m_bar->setIconSize(QSize(20, 20));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    m_master->setObjectName(QStringLiteral("DBGridEh1"));
    m_master->view()->setAccessibleName(m_config.caption);
    // Header rows are addressed by their id column, which removeCurrent also reads.
    setUp(m_master, m_config.header, QStringLiteral("id"), m_config.master);
    // Newest number first; notes of one number by when they were written.
    m_master->model()->setListOrder(m_config.number, Qt::DescendingOrder);
    m_master->view()->setToolTip(m_config.masterHint);
    m_detail->setObjectName(QStringLiteral("DBGridEh2"));
    m_detail->view()->setAccessibleName(m_config.caption + QStringLiteral("明细"));
    // Note lines have no key column: their rowid ends the list order, so a
    // title sort over equal values reads every 256-row block in one order.
    setUp(m_detail, m_config.detailTable, detailKey(), m_config.detail);
    // Each change of the upper grid's current row reloads the lower grid.
    connect(m_master, &DataGrid::currentRowChanged, this, &TNoteList::reloadDetail);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(m_master);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_bar);
    layout->addWidget(splitter, 1);
    FormShow();
}

// Empty when there is no note, so reloadDetail and the callers never read a missing row.
QString TNoteList::currentNumber() const {
    return noNotes() ? QString() : currentValue(m_config.number).toString();
}

// When no row is current the first row is read; callers check noNotes() first.
QVariant TNoteList::currentValue(const QString& field) const {
    const int row = m_master->currentRow() < 0 ? 0 : m_master->currentRow();
    return m_master->value(row, field);
}

// A grid that has never had a query counts as empty, just like one whose query returned no rows.
bool TNoteList::noNotes() const {
    return !m_master->model()->hasQuery() || m_master->isEmpty();
}

// When the query fails the previous filter is kept in m_filter and false goes back to the search
// dialog; the lower grid is reloaded either way. On success the first note is selected before the
// lower grid follows it.
bool TNoteList::applyFilter(const NoteFilter& filter) {
    BusyCursor busy;
    if (!m_master->setQuery(DM->ADOC1(), filter.sql, filter.params)) {
        reloadDetail();
        return false;
    }
    m_filter = filter;
    if (!m_master->isEmpty()) m_master->setCurrentRow(0);
    reloadDetail();
    return true;
}

void TNoteList::FormShow() {
    applyFilter(NoteSearch::all(m_config.search));
}

// The `where 0=1` query keeps the lower grid's columns but returns no rows.
void TNoteList::reloadDetail() {
    BusyCursor busy;
    const QString number = currentNumber();
    if (noNotes()) {
        // Nothing to follow: the lower grid is emptied.
        m_detail->setQuery(
            DM->ADOC1(),
            QStringLiteral("select %1* from %2 where 0=1").arg(rowKey(), Sql::ident(m_config.detailTable)));
        return;
    }
    m_detail->setQuery(
        DM->ADOC1(),
        QStringLiteral("select %1* from %2 where %3=?")
            .arg(rowKey(), Sql::ident(m_config.detailTable), Sql::ident(m_config.detailNumber)),
        {number});
}

// The search dialog applies each filter through applyFilter and learns from its result whether the
// query ran.
void TNoteList::TBtnSearchClick() {
    TNoteSearch search(
        m_config.search, [this](const NoteFilter& f) { return applyFilter(f); }, this);
    Modal::exec(&search);
}

void TNoteList::TBtnExportClick() {
    ExportToExcel(m_master, listTexts(m_config.listKey));
}

// `run` is copied into the connected lambda; a button without a hint keeps the tooltip set by
// addListButton.
QToolButton* TNoteList::addButton(const char* name, const QString& caption, const char* icon,
                                  const QString& hint, std::function<void()> run) {
    QToolButton* b = addListButton(m_bar, QLatin1String(name), caption, QLatin1String(icon));
    if (!hint.isEmpty()) b->setToolTip(hint);
    connect(b, &QToolButton::clicked, this, [run] { run(); });
    return b;
}

// InstantPopup opens the menu on a plain click; each item's action runs its own copied callback.
QToolButton* TNoteList::addMenuButton(const char* name, const QString& caption, const char* icon,
                                      const QString& hint, const QList<MenuItem>& items) {
    QToolButton* b = addListButton(m_bar, QLatin1String(name), caption, QLatin1String(icon));
    if (!hint.isEmpty()) b->setToolTip(hint);
    auto* menu = new QMenu(b);
    menu->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
    for (const MenuItem& item : items) {
        QAction* a = menu->addAction(item.caption);
        a->setObjectName(QLatin1String(item.name));
        const auto run = item.run;
        connect(a, &QAction::triggered, this, [run] { run(); });
    }
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
}

void TNoteList::addSearchButton() {
    addButton("TBtnSearch", QStringLiteral("查找(&S)"), "search", {}, [this] { TBtnSearchClick(); });
}
void TNoteList::addRefreshButton() {
    addButton("TBtnRefresh", QStringLiteral("刷新(&R)"), "refresh", {}, [this] { FormShow(); });
}
void TNoteList::addExportButton() {
    addButton("TBtnExport", QStringLiteral("导出Excel(&E)"), "export", {}, [this] { TBtnExportClick(); });
}
void TNoteList::addCloseButton() {
    addButton("TBtnClose", QStringLiteral("关闭(&X)"), "close", {}, [this] { reject(); });
}
void TNoteList::addSeparator() {
    m_bar->addSeparator();
}
void TNoteList::finishToolBar() {
    keepToolBarWhole(m_bar);
}

// The line order comes from the lower grid's model, so the removal handles the lines in the order
// shown. A failure shows the error and leaves the list as it was.
bool TNoteList::removeCurrent(NoteRemoval::Kind kind, const QString& success) {
    const int row = m_master->currentRow() < 0 ? 0 : m_master->currentRow();
    const qint64 id = m_master->value(row, QStringLiteral("id")).toLongLong();
    // The lines in the order the lower grid shows them.
    const NoteRemoval::LineOrder order{m_detail->model()->orderedSql(NoteRemoval::lineColumns(kind)),
                                       m_detail->model()->params()};
    NoteRemoval::Result r;
    {
        BusyCursor busy;
        r = NoteRemoval::remove(kind, id, order);
    }
    if (!r.ok) {
        Msg::exception(r.error);
        return false;
    }
    // The list without the note, on its neighbour.
    {
        BusyCursor busy;
        if (m_master->refresh() && !m_master->isEmpty())
            m_master->setCurrentRow(qMin(row, m_master->rowCount() - 1));
        reloadDetail();
    }
    Msg::info(success);
    return true;
}

// The same row is selected again when it still exists after the refresh; otherwise the selection
// stays where the refresh left it.
void TNoteList::refreshCurrent() {
    const int row = m_master->currentRow();
    m_master->refresh();
    if (row >= 0 && row < m_master->rowCount()) m_master->setCurrentRow(row);
    reloadDetail();
}

// Checks in this order: any note at all, an outbound note that went back to a supplier (non-blank
// tkfs), a kind of "挂帐", then the right. Only then does the payment or refund dialog open. The
// list is refreshed only when that dialog is accepted.
void TNoteList::settleCurrent(bool payment, const QString& right) {
    if (noNotes()) {
        Msg::info(payment ? QStringLiteral("表格内没有要付款的入库单数据！")
                          : QStringLiteral("表格内没有要退款的出库单数据！"));
        return;
    }
    const QString kind = currentValue(payment ? QStringLiteral("fkfs") : QStringLiteral("tkfs")).toString();
    if (!payment && Text::trim(kind).isEmpty()) {
        Msg::warning(QStringLiteral("该笔出库单没有退货给供应商，不存在退款！"));
        return;
    }
    if (kind != QStringLiteral("挂帐")) {
        Msg::info(payment ? QStringLiteral("该笔入库单已经付过款了！")
                          : QStringLiteral("该笔出库单已经退过款了！"));
        return;
    }
    if (!CheckRight(right)) return;
    const QString number = currentNumber();
    int result = QDialog::Rejected;
    if (payment) {
        Tfrmghsyfk_fk dialog(number, this);
        result = Modal::exec(&dialog);
    } else {
        Tfrmghsytk_tk dialog(number, this);
        result = Modal::exec(&dialog);
    }
    if (result == QDialog::Accepted) refreshCurrent();
}

// Prints every note of the upper grid's current query. The check stops with the message when the
// list is empty, and the RMDBDataSet2 source reads the grid model's rows.
void TNoteList::printAllNotes(const QString& templateName, const QString& noNotesMessage) {
    PrintFromTemplate p(templateName);
    p.check([this, noNotesMessage] {
        if (!noNotes()) return true;
        Msg::info(noNotesMessage);
        return false;
    });
    p.checkTemplate().fillName(QStringLiteral("制表单位："));
    p.countMemo(QStringLiteral("Meo_hj"), QStringLiteral("RMDBDataSet2"),
                [](int notes) { return QStringLiteral("单据总数：") + QString::number(notes); });
    p.source(QStringLiteral("RMDBDataSet2"), [this](const QStringList& fields) {
        return std::make_shared<GridRowsDataSource>(m_master->model(), m_config.header, fields);
    });
    p.run();
}

// Each memo reads its field from the current upper row when the template asks for it. Fields shown
// in yuan are printed as Money text and the rest as plain strings.
void TNoteList::addNoteMemos(PrintFromTemplate& print, const QList<QPair<const char*, const char*>>& memos) {
    for (const auto& [memo, field] : memos) {
        const QString f = QLatin1String(field);
        const bool amount = m_master->model()->format(f) == GridFormat::Yuan;
        print.memo(QLatin1String(memo), [this, f, amount] {
            const QVariant v = currentValue(f);
            return amount ? Money::fromDb(v).toText() : v.toString();
        });
    }
}
