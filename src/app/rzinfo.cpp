/*
 * Lists and prunes the login log kept in rizhi and shows it in a dialog. RzLog holds the
 * widget-free part: the dates for each range caption, the filtered and sorted list query with its
 * count, the deletes, and the size alert read from baseset. Tfrmrzinfo loads the operator names
 * and today's log on its first show; choosing a range, the search button and Return in the
 * operator box rerun the query, and a title click reorders it. m_open records whether the model
 * holds a successful query, and the delete commands refuse when the list is closed or empty; they
 * close the list before deleting.
 */
#include "rzinfo.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "msg.h"
#include "share.h"
#include "txn.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace RzLog {

namespace {
// The log-in times of whole days from..to, as stored text.
QVariantList dayBounds(const QDate& from, const QDate& to) {
    // The bounds are the text of from with " 00:00:00" and of to with " 23:59:59", so a range
    // covers whole days including both ends.
    return {Clock::dateText(from) + QStringLiteral(" 00:00:00"),
            Clock::dateText(to) + QStringLiteral(" 23:59:59")};
}

// The filter of the list and of its count: the where clause and its values.
QString whereFor(const QString& operatorName, QVariantList* params, const QDate& from, const QDate& to) {
    *params = dayBounds(from, to);
    // An empty name means every operator; otherwise the name becomes the third bound value and
    // must match exactly.
    if (operatorName.isEmpty()) return QStringLiteral(" WHERE in_time BETWEEN ? AND ?");
    params->append(operatorName);
    return QStringLiteral(" WHERE (in_time BETWEEN ? AND ?) AND (login_name=?)");
}

} // namespace

// The sortable columns in grid order: column i of the grid sorts by entry i, and only these names
// ever reach ORDER BY.
const QStringList& listColumns() {
    static const QStringList c{QStringLiteral("login_name"), QStringLiteral("in_time"),
                               QStringLiteral("out_time")};
    return c;
}

// CmbrqChange turns the combo index straight into a Range, so these captions must stay in Range's
// order.
const QStringList& rangeCaptions() {
    static const QStringList c{
        QStringLiteral("今天"),     QStringLiteral("昨天"),     QStringLiteral("前天"),
        QStringLiteral("最近一周"), QStringLiteral("最近一月"), QStringLiteral("本月"),
        QStringLiteral("上月"),     QStringLiteral("今年"),     QStringLiteral("所有时间")};
    return c;
}

// LastWeek and LastMonth reach back 7 and 30 days and include today, so they span 8 and 31 days;
// ThisYear runs to 31 December even when that is still ahead.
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
    case Range::PreviousMonth: {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        // Example: any day of March gives 1 February to the last day of February, 28 or 29 as the
        // year has it; in January the month before is December of the previous year.
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case Range::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Range::AllTime:
        break;
    }
    // AllTime, and any value outside the cases above, gets these fixed bounds.
    return {QDate(2000, 1, 1), QDate(2099, 12, 31)};
}

QDate keepStart(Keep keep, const QDate& today) {
    switch (keep) {
    case Keep::LastDay:
        return today;
    case Keep::LastThreeDays:
        // Two days back, so today is one of the three kept days; LastWeek and LastMonth reach back
        // 7 and 30 days, also including today.
        return today.addDays(-2);
    case Keep::LastWeek:
        return today.addDays(-7);
    case Keep::LastMonth:
        break;
    }
    return today.addDays(-30);
}

QString keepQuestion(Keep keep) {
    static const QStringList spans{QStringLiteral("一天"), QStringLiteral("三天"), QStringLiteral("一周"),
                                   QStringLiteral("一月")};
    // spans is indexed by int(keep), so Keep's values must be 0 to 3 in this order.
    return QStringLiteral("确实只保留最后%1的日志数据吗？其它的日志数据都将被删除！").arg(spans[int(keep)]);
}

QSqlQuery query(const QDate& from, const QDate& to, const QString& operatorName, const QString& sortColumn,
                bool ascending) {
    QVariantList params;
    QString sql = QStringLiteral("SELECT login_name, in_time, out_time FROM rizhi") +
                  whereFor(operatorName, &params, from, to);
    // The sort column is matched against the whitelist before it goes into the SQL text; anything
    // else falls back to newest id first. id DESC breaks ties between equal values.
    if (listColumns().contains(sortColumn))
        sql += QStringLiteral(" ORDER BY %1 %2, id DESC")
                   .arg(Sql::ident(sortColumn), ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    else
        sql += QStringLiteral(" ORDER BY id DESC");
    QSqlDatabase db = DM->ADOC1();
    // The connection is opened here if needed, since this query is prepared directly rather than
    // through Sql::exec.
    if (!db.isOpen() && !db.open()) throw DbError(db.lastError().text());
    // A scrollable query: the list model fetches rows as the grid needs them.
    QSqlQuery q(db);
    // Prepare, bind and execute each throw DbError with the driver's text when they fail.
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) throw DbError(q.lastError().text());
    return q;
}

qint64 count(const QDate& from, const QDate& to, const QString& operatorName) {
    QVariantList params;
    const QString where = whereFor(operatorName, &params, from, to);
    // The same where clause as the list, so the count matches the filter; it counts every matching
    // row, not just those fetched.
    return Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM rizhi") + where, params);
}

void keepRange(const QDate& from, const QDate& to, qint64 currentRowId) {
    QVariantList params = dayBounds(from, to);
    params.append(currentRowId);
    // Every row whose login time lies outside the whole-day range is deleted, except the row with
    // currentRowId, so the session's own login row survives any prune.
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM rizhi WHERE in_time NOT BETWEEN ? AND ? AND id<>?"),
              params);
}

void clearAll() {
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM rizhi"));
}

QString sizeAlertText() {
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT rz_alert, rz_alert_num FROM baseset"));
    // No row, or the alert switched off, gives no text.
    if (!q.next() || !q.value(0).toBool()) return {};
    const qint64 limit = q.value(1).toLongLong();
    const qint64 sum = Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) AS Rz_Sum FROM rizhi"));
    // A count equal to the limit gives no alert. Example: limit 10 and 11 rows give the warning
    // text with 11 and 10.
    if (sum <= limit) return {};
    return QStringLiteral("系统日志记录数现在：%1条，已超过预设的报警值：%2条！\n\n请注意及时清理。")
        .arg(sum)
        .arg(limit);
}

} // namespace RzLog

// Shows the size alert as a warning when there is one; a DbError is shown instead of it.
void RzSizeAlert() {
    try {
        const QString text = RzLog::sizeAlertText();
        if (!text.isEmpty()) Msg::warning(text, QStringLiteral("提醒"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

namespace {
QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // Text only: the buttons carry no icons.
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QLabel* buddyLabel(const QString& text, QWidget* buddy) {
    // The label gets its buddy's parent, so the buddy must already be parented when this runs.
    auto* l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}
} // namespace

Tfrmrzinfo::Tfrmrzinfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmrzinfo"));
    setWindowTitle(QStringLiteral("系统日志"));
    resize(640, 480);

    auto* bar = new QToolBar(this);
    auto* deleteAll = toolButton(bar, QStringLiteral("TBtnDeleteAll"), QStringLiteral("清空全部(&C)"),
                                 QStringLiteral("删除所有的日志信息"));
    auto* delete100 = toolButton(bar, QStringLiteral("TBtnDelete100"), QStringLiteral("条件清除(&T)"),
                                 QStringLiteral("有条件地清除日志数据"));
    auto* exportBtn = toolButton(bar, QStringLiteral("TBtnExport"), QStringLiteral("导出日志(&E)"),
                                 QStringLiteral("导出日志信息到EXCEL文件"));
    auto* printBtn = toolButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"),
                                QStringLiteral("打印表格内的日志信息"));
    auto* closeBtn = toolButton(bar, QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), QString());
    // The exporter and the grid printer of the shared list routines are not
    // part of the program yet; their buttons stay disabled until then.
    exportBtn->setEnabled(false);
    printBtn->setEnabled(false);

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    const QStringList keepCaptions{QStringLiteral("保留最后一天的日志"), QStringLiteral("保留最后三天的日志"),
                                   QStringLiteral("保留最后一周的日志"),
                                   QStringLiteral("保留最后一月的日志")};
    for (int i = 0; i < keepCaptions.size(); ++i) {
        QAction* a = popup->addAction(keepCaptions[i]);
        // The actions are named N1 to N4, and index i becomes the Keep value, so these captions
        // follow Keep's order.
        a->setObjectName(QStringLiteral("N%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] { keepRecent(RzLog::Keep(i)); });
    }
    delete100->setMenu(popup);
    // InstantPopup makes a press open the menu at once; the button has no action of its own.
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
    // Key presses reaching the combo go through eventFilter, which runs the query on Return or
    // Enter.
    m_cmbczy->installEventFilter(this);
    auto* search = new QPushButton(QStringLiteral("查询"), criteria);
    search->setObjectName(QStringLiteral("SearchBtn"));
    search->setToolTip(QStringLiteral("查询相应条件的日志信息"));
    // Not auto-default, so Return in the criteria row does not press the search button.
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

    m_model = new QSqlQueryModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // Clicks on the titles only reach DBGridEh1TitleBtnClick, which sorts by querying again rather
    // than sorting in the view.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("footer"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(criteria);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);

    connect(deleteAll, &QToolButton::clicked, this, &Tfrmrzinfo::TBtnDeleteAllClick);
    connect(closeBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(search, &QPushButton::clicked, this, &Tfrmrzinfo::SearchBtnClick);
    // activated comes only from a user's choice, so setCurrentIndex in FormShow does not rerun the
    // query.
    connect(m_cmbrq, &QComboBox::activated, this, &Tfrmrzinfo::CmbrqChange);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrmrzinfo::DBGridEh1TitleBtnClick);
}

void Tfrmrzinfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The operator names and the first list load once, on the first show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool Tfrmrzinfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_cmbczy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QueryLog();
            // Returning true consumes the key, so the dialog does nothing further with it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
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
        // The busy indicator is released before the message box; on success it is released before
        // QueryLog, which takes its own.
        busy.release();
        Msg::exception(e.message());
        return;
    }
    // No operator chosen and an empty text, so the first list shows every operator.
    m_cmbczy->setCurrentIndex(-1);
    m_cmbczy->setEditText(QString());
    busy.release();
    QueryLog();
}

void Tfrmrzinfo::QueryLog() {
    // A new query drops the order chosen by a title click.
    m_sortColumn.clear();
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    runQuery();
}

void Tfrmrzinfo::runQuery() {
    BusyCursor busy;
    // The typed text need not be one of the listed names; it is matched exactly after trimming.
    const QString name = Text::trim(m_cmbczy->currentText());
    try {
        // The list is queried first and counted second; a DbError from either closes the list, so
        // m_open becomes true only when both succeed.
        m_model->setQuery(RzLog::query(m_dtp1->date(), m_dtp2->date(), name, m_sortColumn, m_sortAscending));
        const qint64 n = RzLog::count(m_dtp1->date(), m_dtp2->date(), name);
        m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("登陆用户"));
        m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("登陆时间"));
        m_model->setHeaderData(2, Qt::Horizontal, QStringLiteral("离开时间"));
        m_grid->setColumnWidth(0, 120);
        m_grid->setColumnWidth(1, 200);
        m_grid->setColumnWidth(2, 200);
        m_footer->setText(QStringLiteral("日志数据共：%1").arg(n));
        m_open = true;
    } catch (const DbError& e) {
        setListClosed();
        busy.release();
        Msg::exception(e.message());
    }
}

void Tfrmrzinfo::setListClosed() {
    // Clearing the model drops its query and rows, so listHasRows is false until a query succeeds.
    m_model->clear();
    m_footer->clear();
    m_open = false;
}

bool Tfrmrzinfo::listHasRows() const {
    // Any fetched row is enough; the model need not have fetched all of them.
    return m_open && m_model->rowCount() > 0;
}

void Tfrmrzinfo::CmbrqChange(int index) {
    // -1, and any index beyond the captions, changes nothing.
    if (index < 0 || index >= RzLog::rangeCaptions().size()) return;
    // Example: index 1 ("昨天") sets both dates to yesterday and queries again.
    const RzLog::Period p = RzLog::rangeFor(RzLog::Range(index), Clock::today());
    m_dtp1->setDate(p.from);
    m_dtp2->setDate(p.to);
    QueryLog();
}

void Tfrmrzinfo::TBtnDeleteAllClick() {
    if (!listHasRows()) {
        Msg::info(QStringLiteral("表格内没有要清除的数据！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要清空所有日志数据吗？清除之后，将无法恢复！"),
                       QStringLiteral("提示"), MsgIcon::Question, false))
        return;
    // The list is closed before the delete and not queried again, so the grid stays empty and
    // further deletes are refused until a new query.
    setListClosed();
    try {
        RzLog::clearAll();
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmrzinfo::keepRecent(RzLog::Keep keep) {
    if (!listHasRows()) {
        Msg::info(QStringLiteral("表格内没有要清除的日志数据！"));
        return;
    }
    if (!Msg::question(RzLog::keepQuestion(keep), QStringLiteral("提示"), MsgIcon::Question, false)) return;
    // The date edits show the kept range, so the list KeepLogRange queries afterwards holds what
    // remains.
    m_dtp1->setDate(RzLog::keepStart(keep, Clock::today()));
    m_dtp2->setDate(Clock::today());
    KeepLogRange();
}

void Tfrmrzinfo::KeepLogRange() {
    setListClosed();
    try {
        // LoginRowId spares the current session's login row.
        RzLog::keepRange(m_dtp1->date(), m_dtp2->date(), Session().LoginRowId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // The list is queried again even after a failed delete, so the grid always shows what is
    // stored.
    QueryLog();
}

void Tfrmrzinfo::DBGridEh1TitleBtnClick(int column) {
    const QStringList& fields = RzLog::listColumns();
    // Clicks are ignored while the list is closed or empty.
    if (!listHasRows() || column < 0 || column >= fields.size()) return;
    // The first click on a column sorts ascending, the next ones alternate.
    m_sortAscending = m_sortColumn == fields[column] ? !m_sortAscending : true;
    m_sortColumn = fields[column];
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(column,
                                                 m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // runQuery rather than QueryLog, so the chosen order survives this query.
    runQuery();
}
