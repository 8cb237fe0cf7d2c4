/*
 * Backs the log-in log viewer: the date-range and keep-period arithmetic, the list's SQL, the
 * deletions and the size alert sit in RzLog without widgets, while Tfrmrzinfo wires them to a
 * toolbar, a criteria row and a DataGrid. The first show fills the criteria with today and the
 * operator names and runs QueryLog; a change of range, Search, Enter in the name box or a deletion
 * each end by running QueryLog again. The keep choices read the viewer's date fields and the
 * session's current log row, so the row of the running log-in survives them.
 */
#include "rzinfo.h"

#include "core/enterkey.h"
#include "core/icons.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace RzLog {

namespace {
// The log-in times of whole days from..to, as stored text.
QVariantList dayBounds(const QDate& from, const QDate& to) {
    // Padding the dates with the first and last second turns a day span into text bounds for
    // BETWEEN: with from and to both today, the bounds cover that whole day.
    return {Clock::dateText(from) + QStringLiteral(" 00:00:00"),
            Clock::dateText(to) + QStringLiteral(" 23:59:59")};
}

} // namespace

const QStringList& rangeCaptions() {
    // This order is the index order that CmbrqChange casts to Range, so it must match the enum.
    static const QStringList c{
        QStringLiteral("今天"),     QStringLiteral("昨天"),     QStringLiteral("前天"),
        QStringLiteral("最近一周"), QStringLiteral("最近一月"), QStringLiteral("本月"),
        QStringLiteral("上月"),     QStringLiteral("今年"),     QStringLiteral("所有时间")};
    return c;
}

Period rangeFor(Range range, const QDate& today) {
    switch (range) {
    case Range::Today:
        return {today, today};
    case Range::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Range::DayBefore:
        return {today.addDays(-2), today.addDays(-2)};
    case Range::LastWeek:
        return {today.addDays(-7), today};
    case Range::LastMonth:
        return {today.addDays(-30), today};
    case Range::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    // Steps back to the first of the previous month and adds its length less one: if that month is
    // a 29-day February, the period runs from its 1st to its 29th.
    case Range::PreviousMonth: {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case Range::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Range::AllTime:
        break;
    }
    // AllTime, and any value outside the enum, falls through to this fixed span.
    return {QDate(2000, 1, 1), QDate(2099, 12, 31)};
}

QDate keepStart(Keep keep, const QDate& today) {
    // LastDay keeps only today, LastThreeDays today and the two days before, LastWeek reaches
    // seven days back, and LastMonth, like any other value, thirty days back.
    switch (keep) {
    case Keep::LastDay:
        return today;
    case Keep::LastThreeDays:
        return today.addDays(-2);
    case Keep::LastWeek:
        return today.addDays(-7);
    case Keep::LastMonth:
        break;
    }
    return today.addDays(-30);
}

QString keepQuestion(Keep keep) {
    // spans is indexed by the Keep value, so its four entries follow the enum's order.
    static const QStringList spans{QStringLiteral("一天"), QStringLiteral("三天"), QStringLiteral("一周"),
                                   QStringLiteral("一月")};
    return QStringLiteral("确实只保留最后%1的日志数据吗？其它的日志数据都将被删除！").arg(spans[int(keep)]);
}

LogQuery query(const QDate& from, const QDate& to, const QString& operatorName) {
    // The two day bounds fill the BETWEEN placeholders; an operator name, when given, adds a third
    // placeholder after them, so the order of params follows the order of the question marks.
    LogQuery q{
        QStringLiteral("SELECT id, login_name, in_time, out_time FROM rizhi WHERE in_time BETWEEN ? AND ?"),
        dayBounds(from, to)};
    if (!operatorName.isEmpty()) {
        q.sql += QStringLiteral(" AND login_name=?");
        q.params.append(operatorName);
    }
    q.sql += QStringLiteral(" ORDER BY id DESC");
    return q;
}

void keepRange(const QDate& from, const QDate& to, qint64 currentRowId) {
    // The params are the two bounds, then the current row id, matching the three placeholders; the
    // id<>? clause spares that row even when its log-in time lies outside the range.
    QVariantList params = dayBounds(from, to);
    params.append(currentRowId);
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM rizhi WHERE in_time NOT BETWEEN ? AND ? AND id<>?"),
              params);
}

void clearAll() {
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM rizhi"));
}

QString sizeAlertText() {
    // A missing baseset row or an alert switched off returns empty before any counting. Only a
    // count above the limit alerts: with a limit of 1000, 1000 rows stay silent and 1001 rows give
    // the text.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT rz_alert, rz_alert_num FROM baseset"));
    if (!q.next() || !q.value(0).toBool()) return {};
    const qint64 limit = q.value(1).toLongLong();
    const qint64 sum = Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) AS Rz_Sum FROM rizhi"));
    if (sum <= limit) return {};
    return QStringLiteral("系统日志记录数现在：%1条，已超过预设的报警值：%2条！\n\n请注意及时清理。")
        .arg(sum)
        .arg(limit);
}

} // namespace RzLog

void RzSizeAlert() {
    // Database errors are caught here and shown as a message instead of reaching the caller.
    try {
        const QString text = RzLog::sizeAlertText();
        if (!text.isEmpty()) Msg::warning(text, QStringLiteral("提醒"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

namespace {
QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, const QString& hint,
                        const QString& icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(actionIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
}

QLabel* buddyLabel(const QString& text, QWidget* buddy) {
    // The label is created in the buddy's parent, the criteria widget, so it sits beside the field
    // it names and is linked to it by setBuddy.
    auto* l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}
} // namespace

Tfrmrzinfo::Tfrmrzinfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmrzinfo"));
    setWindowTitle(QStringLiteral("系统日志"));
    resize(640, 480);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    auto* deleteAll = toolButton(bar, QStringLiteral("TBtnDeleteAll"), QStringLiteral("清空全部(&C)"),
                                 QStringLiteral("删除所有的日志信息"), QStringLiteral("clear-all"));
    auto* delete100 = toolButton(bar, QStringLiteral("TBtnDelete100"), QStringLiteral("条件清除(&T)"),
                                 QStringLiteral("有条件地清除日志数据"), QStringLiteral("delete"));
    auto* exportBtn = toolButton(bar, QStringLiteral("TBtnExport"), QStringLiteral("导出日志(&E)"),
                                 QStringLiteral("导出日志信息到EXCEL文件"), QStringLiteral("export"));
    auto* printBtn = toolButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"),
                                QStringLiteral("打印表格内的日志信息"), QStringLiteral("print"));
    auto* closeBtn = toolButton(bar, QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), QString(),
                                QStringLiteral("close"));

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    const QStringList keepCaptions{QStringLiteral("保留最后一天的日志"), QStringLiteral("保留最后三天的日志"),
                                   QStringLiteral("保留最后一周的日志"),
                                   QStringLiteral("保留最后一月的日志")};
    // Action i triggers keepRecent with Keep(i), so the captions must stay in the order of the
    // Keep enum; N1 to N4 name them by position.
    for (int i = 0; i < keepCaptions.size(); ++i) {
        QAction* a = popup->addAction(keepCaptions[i]);
        a->setObjectName(QStringLiteral("N%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] { keepRecent(RzLog::Keep(i)); });
    }
    delete100->setMenu(popup);
    // InstantPopup makes a click on the button open the keep menu at once; the button has no
    // action of its own.
    delete100->setPopupMode(QToolButton::InstantPopup);

    auto* criteria = new QWidget(this);
    m_cmbrq = new QComboBox(criteria);
    m_cmbrq->setObjectName(QStringLiteral("Cmbrq"));
    m_cmbrq->addItems(RzLog::rangeCaptions());
    m_dtp1 = new QDateEdit(criteria);
    m_dtp1->setObjectName(QStringLiteral("DTP1"));
    m_dtp2 = new QDateEdit(criteria);
    m_dtp2->setObjectName(QStringLiteral("DTP2"));
    for (QDateEdit* d : {m_dtp1, m_dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_cmbczy = new QComboBox(criteria);
    m_cmbczy->setObjectName(QStringLiteral("Cmbczy"));
    m_cmbczy->setEditable(true);
    // Enter in the editable operator box queries with the typed text, which need not be a listed
    // name.
    OnEnter(m_cmbczy, [this] { QueryLog(); });

    auto* search = new QPushButton(QStringLiteral("查询"), criteria);
    search->setObjectName(QStringLiteral("SearchBtn"));
    search->setToolTip(QStringLiteral("查询相应条件的日志信息"));
    // Without auto-default, the search button does not claim Enter as the dialog's default button,
    // which leaves Enter in the operator box to the handler above.
    search->setAutoDefault(false);

    auto* row = new QHBoxLayout(criteria);
    row->addWidget(buddyLabel(QStringLiteral("登陆时间"), m_cmbrq));
    row->addWidget(m_cmbrq);
    row->addWidget(buddyLabel(QStringLiteral("自"), m_dtp1));
    row->addWidget(m_dtp1);
    row->addWidget(buddyLabel(QStringLiteral("至"), m_dtp2));
    row->addWidget(m_dtp2);
    row->addWidget(buddyLabel(QStringLiteral("登陆用户"), m_cmbczy));
    row->addWidget(m_cmbczy, 1);
    row->addWidget(search);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->model()->setSchemaTable(QStringLiteral("rizhi"));
    m_grid->model()->setKeyField(QStringLiteral("id"));
    m_grid->model()->setListOrder(QStringLiteral("id"), Qt::DescendingOrder); // newest first
    m_grid->setColumns({{QStringLiteral("login_name"), QStringLiteral("登陆用户"), 120},
                        {QStringLiteral("in_time"), QStringLiteral("登陆时间"), 200},
                        {QStringLiteral("out_time"), QStringLiteral("离开时间"), 200}});
    m_grid->model()->setFooter(QStringLiteral("login_name"),
                               {FooterKind::Text, QStringLiteral("日志数据共：")});
    m_grid->model()->setFooter(QStringLiteral("in_time"), {FooterKind::Count, QStringLiteral("%1")});
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    // Title clicks sort only a list that shows rows.
    QHeaderView* header = m_grid->view()->horizontalHeader();
    // The grid's own title-click sort is unhooked, so every click goes through
    // DBGridEh1TitleBtnClick first.
    disconnect(header, &QHeaderView::sectionClicked, m_grid, &DataGrid::sortByTitle);
    connect(header, &QHeaderView::sectionClicked, this, &Tfrmrzinfo::DBGridEh1TitleBtnClick);

    auto* layout = new QVBoxLayout(this);
    keepToolBarWhole(bar);
    layout->addWidget(bar);
    layout->addWidget(criteria);
    layout->addWidget(m_grid, 1);

    connect(deleteAll, &QToolButton::clicked, this, &Tfrmrzinfo::TBtnDeleteAllClick);
    connect(closeBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(exportBtn, &QToolButton::clicked, this, &Tfrmrzinfo::TBtnExportClick);
    connect(printBtn, &QToolButton::clicked, this, &Tfrmrzinfo::TBtnPrintClick);
    connect(search, &QPushButton::clicked, this, &Tfrmrzinfo::SearchBtnClick);
    // activated fires only on a user's choice, not on the setCurrentIndex in FormShow, so the
    // first show runs no extra query.
    connect(m_cmbrq, &QComboBox::activated, this, &Tfrmrzinfo::CmbrqChange);
}

void Tfrmrzinfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The criteria are filled only on the first show; later shows keep the range, dates and name
    // the user left.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrmrzinfo::FormShow() {
    BusyCursor busy;
    m_cmbrq->setCurrentIndex(0);
    m_dtp1->setDate(Clock::today());
    m_dtp2->setDate(Clock::today());
    m_cmbczy->clear();
    try {
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT czy FROM operator ORDER BY id"));
        while (q.next())
            m_cmbczy->addItem(q.value(0).toString());
    } catch (const DbError& e) {
        // The busy cursor is dropped before the message box, and the list stays unqueried when the
        // operator names cannot be read.
        busy.release();
        Msg::exception(e.message());
        return;
    }
    // Clearing the selection and the edit text leaves the name filter empty, so the first query
    // lists every operator's rows for today.
    m_cmbczy->setCurrentIndex(-1);
    m_cmbczy->setEditText(QString());
    busy.release();
    QueryLog();
}

void Tfrmrzinfo::QueryLog() {
    BusyCursor busy;
    const RzLog::LogQuery q =
        RzLog::query(m_dtp1->date(), m_dtp2->date(), Text::trim(m_cmbczy->currentText()));
    m_grid->setQuery(DM->ADOC1(), q.sql, q.params);
}

bool Tfrmrzinfo::listHasRows() const {
    return !m_grid->isEmpty();
}

void Tfrmrzinfo::CmbrqChange(int index) {
    // Guards the cast to Range against an index outside the captions, such as -1.
    if (index < 0 || index >= RzLog::rangeCaptions().size()) return;
    const RzLog::Period p = RzLog::rangeFor(RzLog::Range(index), Clock::today());
    m_dtp1->setDate(p.from);
    m_dtp2->setDate(p.to);
    QueryLog();
}

void Tfrmrzinfo::TBtnDeleteAllClick() {
    // The check is on the rows the list shows under the current criteria, while clearAll then
    // deletes every row of the table.
    if (!listHasRows()) {
        Msg::info(QStringLiteral("表格内没有要清除的数据！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要清空所有日志数据吗？清除之后，将无法恢复！"),
                       QStringLiteral("提示"), MsgIcon::Question, false))
        return;
    try {
        RzLog::clearAll();
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // The list is queried again whether the deletion succeeded or failed.
    QueryLog();
}

void Tfrmrzinfo::keepRecent(RzLog::Keep keep) {
    if (!listHasRows()) {
        Msg::info(QStringLiteral("表格内没有要清除的日志数据！"));
        return;
    }
    if (!Msg::question(RzLog::keepQuestion(keep), QStringLiteral("提示"), MsgIcon::Question, false)) return;
    // The date fields are set to the kept period before the deletion, so KeepLogRange reads them
    // and the following query shows what was kept: LastThreeDays sets the start to today minus two
    // and the end to today.
    m_dtp1->setDate(RzLog::keepStart(keep, Clock::today()));
    m_dtp2->setDate(Clock::today());
    KeepLogRange();
}

void Tfrmrzinfo::KeepLogRange() {
    try {
        // The current log-in row id is passed so that the running session's row survives the
        // prune.
        RzLog::keepRange(m_dtp1->date(), m_dtp2->date(), Session().LoginRowId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    QueryLog();
}

void Tfrmrzinfo::TBtnExportClick() {
    ExportToExcel(m_grid, listTexts(QStringLiteral("Tfrmrzinfo.DBGridEh1")));
}

void Tfrmrzinfo::TBtnPrintClick() {
    PrintGridList(m_grid, listTexts(QStringLiteral("Tfrmrzinfo.DBGridEh1")));
}

void Tfrmrzinfo::DBGridEh1TitleBtnClick(int column) {
    if (listHasRows()) m_grid->sortByTitle(column);
}
