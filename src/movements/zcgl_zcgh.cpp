/*
 * Runs the return of lent assets through a basket: the temp table tempzcgh on DM->ADOC2.
 * LoanReturn::add, remove and clear put into it and take out of it the loans found by the
 * open-loan queries on DM->ADOC1. Three routes fill it under the form's proposed GH number: Enter
 * in the search field, the drop-down picker Tfrmzcgl_zcgh_hireoutinfo, and the two-grid browser.
 * Each route ends with reloadBasket, so the form's grid shows the table again. Save checks the
 * entries against the basket's row count and hands them to LoanReturn::save; print reads the same
 * table into the zcgh template, and the destructor clears the basket.
 */
#include "zcgl_zcgh.h"

#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "loanreturn.h"
#include "movementform.h"
#include "recordno.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

// Every widget FormShow touches (number label, date, search field, both search buttons, grid) is
// built before the FormShow call at the end, so the construction code must stay above that call.
Tfrmzcgl_zcgh::Tfrmzcgl_zcgh(bool fromLendingList, std::function<void()> returned, QWidget* parent)
    : QDialog(parent), m_fromList(fromLendingList), m_returned(std::move(returned)) {
    using namespace MovementForm;
    setObjectName(QStringLiteral("Tfrmzcgl_zcgh"));
    setWindowTitle(QStringLiteral("资产归还"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(960, 560);

    // Top: the search.
    auto* top = new QHBoxLayout;
    m_search = edit(this, QStringLiteral("Edtzcbh"));
    m_search->setToolTip(QStringLiteral("输入资产编号、资产名称、规格型号查找"));
    auto* searchLabel = new QLabel(QStringLiteral("请输入要归还的资产信息"), this);
    searchLabel->setBuddy(m_search);
    m_searchButton = new QPushButton(QStringLiteral("查找借出资产(&F)"), this);
    m_searchButton->setObjectName(QStringLiteral("Btnsearch"));
    auto* deleteButton = new QPushButton(QStringLiteral("删除表格资产"), this);
    deleteButton->setObjectName(QStringLiteral("Btndelete"));
    top->addWidget(searchLabel);
    top->addWidget(m_search, 1);
    top->addWidget(m_searchButton);
    top->addWidget(deleteButton);
    // 查找借出资产: the picker over every open loan.
    connect(m_searchButton, &QPushButton::clicked, this, [this] {
        // The picker adds the chosen loan itself and returns nothing, so the basket grid is
        // reloaded afterwards, whether a loan was chosen or the picker was cancelled.
        pickLoan(QString());
        reloadBasket();
    });
    m_browseButton = new QPushButton(QStringLiteral("浏览借出资产(&L)"), this);
    m_browseButton->setObjectName(QStringLiteral("Btnviewinfo"));
    // Index 3 is where the delete button sat (label, search, find, delete), so the row now reads
    // label, search, find, browse, delete.
    top->insertWidget(3, m_browseButton);
    connect(m_browseButton, &QPushButton::clicked, this, &Tfrmzcgl_zcgh::BtnviewinfoClick);

    // The basket.
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The key ID is what pop_deletesingleClick passes to LoanReturn::remove for the grid's current
    // row.
    m_grid->model()->setSchemaTable(QStringLiteral("tempzcgh"));
    m_grid->model()->setKeyField(QStringLiteral("ID"));
    // Footer row: a caption under the code column, the row count under the name column, and the
    // sum of jysl under its column.
    m_grid->model()->setFooter(QStringLiteral("zcbh"),
                               {FooterKind::Text, QStringLiteral("明细合计："), Qt::AlignRight});
    m_grid->model()->setFooter(QStringLiteral("zcmc"),
                               {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter});
    m_grid->model()->setFooter(QStringLiteral("jysl"), {FooterKind::Sum, QString(), Qt::AlignRight});
    m_grid->view()->setToolTip(QStringLiteral("鼠标右键，弹出高级菜单"));
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* single = popup->addAction(QStringLiteral("删除表格内单个资产"));
    single->setObjectName(QStringLiteral("pop_deletesingle"));
    QAction* all = popup->addAction(QStringLiteral("删除表格内所有资产"));
    all->setObjectName(QStringLiteral("pop_deleteall"));
    connect(single, &QAction::triggered, this, &Tfrmzcgl_zcgh::pop_deletesingleClick);
    connect(all, &QAction::triggered, this, &Tfrmzcgl_zcgh::pop_deleteallClick);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& p) { popup->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    // The delete button does not delete directly; it offers the same menu at the mouse cursor.
    connect(deleteButton, &QPushButton::clicked, this, [popup] { popup->popup(QCursor::pos()); });

    // Bottom: the return's entries.
    auto* bottom = new QFormLayout;
    m_date = dateEdit(this, QStringLiteral("DTghrq"));
    m_zxr = edit(this, QStringLiteral("Edtzxr"));
    m_pzr = edit(this, QStringLiteral("Edtpzr"));
    m_bz = edit(this, QStringLiteral("Edtbz"));
    addRow(bottom, QStringLiteral("归还日期"), m_date);
    addRow(bottom, QStringLiteral("注 销 人"), m_zxr, true);
    addRow(bottom, QStringLiteral("批 准 人"), m_pzr);
    addRow(bottom, QStringLiteral("备    注"), m_bz);
    m_number = numberLabel(this, QStringLiteral("Lblreturn_id"));
    connect(m_date, &QDateEdit::dateChanged, this, &Tfrmzcgl_zcgh::DTghrqChange);
    const Buttons b = buttons(this, QStringLiteral("归还(&S)"));
    m_save = b.save;
    m_print = b.print;
    // Print is usable before any save, because BtnPrintClick makes its own checks on the basket
    // and on 注销人.
    m_print->setEnabled(true);
    connect(m_save, &QPushButton::clicked, this, &Tfrmzcgl_zcgh::BtnSaveClick);
    connect(m_print, &QPushButton::clicked, this, &Tfrmzcgl_zcgh::BtnPrintClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_number);
    layout->addLayout(b.layout);
    // Enter moves to the next field; in the search field it searches. This
    // filter is installed after the general one and so sees the key first.
    FocusNextOnEnter::install(this);
    // The filter watches the whole application, so eventFilter must test both the watched object
    // and the focus before acting on a key.
    qApp->installEventFilter(this);
    FormShow();
}

// Returning true consumes Enter here, so the general Enter-to-next-field handler does not also
// move the focus out of the search field; every other event goes on unchanged.
bool Tfrmzcgl_zcgh::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress && QApplication::focusWidget() == m_search) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EdtzcbhEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// DbError is swallowed because an exception leaving a destructor would terminate the program.
Tfrmzcgl_zcgh::~Tfrmzcgl_zcgh() {
    // The basket belongs to this form.
    try {
        LoanReturn::clear();
    } catch (const DbError&) {
    }
}

QString Tfrmzcgl_zcgh::number() const {
    return m_number->text();
}

// The date is set with its signals blocked so that DTghrqChange does not propose a number;
// proposeNumber is then called once for the new date. A form opened from the lending list must
// keep the staged loan in the basket, so only the other path clears it.
void Tfrmzcgl_zcgh::FormShow() {
    m_number->hide();
    {
        const QSignalBlocker quiet(m_date);
        m_date->setDate(Clock::today());
    }
    proposeNumber();
    if (m_fromList) {
        m_search->setReadOnly(true);
        m_searchButton->setEnabled(false);
        m_browseButton->setEnabled(false);
        m_zxr->setFocus();
    } else {
        try {
            LoanReturn::clear();
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
    }
    reloadBasket();
}

// ConnectTempDb runs before ADOC2 is used, as in every read of tempzcgh here. The columns are set
// only when setQuery succeeds; otherwise the grid keeps what it had.
void Tfrmzcgl_zcgh::reloadBasket() {
    DM->ConnectTempDb();
    if (m_grid->setQuery(DM->ADOC2(), QStringLiteral("SELECT * FROM tempzcgh ORDER BY rowid"))) {
        const char* const columns[][2] = {{"zcbh", "资产编号"}, {"zcmc", "资产名称"}, {"ggxh", "规格型号"},
                                          {"jcbm", "借出部门"}, {"jcr", "借出人"},    {"jcrq", "借出日期"},
                                          {"jybm", "借用部门"}, {"jyr", "借用人"},    {"jysl", "借用数量"},
                                          {"nhrq", "拟还日期"}, {"pzr", "批准人"},    {"bz", "备注"}};
        QList<GridColumn> list;
        for (const auto& c : columns)
            list << GridColumn{QLatin1String(c[0]), QString::fromUtf8(c[1]), 80, true};
        m_grid->setColumns(list);
    }
}

void Tfrmzcgl_zcgh::proposeNumber() {
    try {
        // The number depends on the date passed, so it is proposed again whenever the date
        // changes; a DbError leaves the previous text in the label.
        m_number->setText(NextRecordNo(RecordNo::kind(QStringLiteral("GH")), m_date->date()));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmzcgl_zcgh::DTghrqChange() {
    // The basket keeps its loans: they are known by their ids.
    proposeNumber();
}

// The outcome depends on how many loans match. None shows a notice; exactly one goes straight into
// the basket, where a false from add means it is already there; several open the picker preloaded
// with the text. For example, a code that matches two open loans opens the picker with those two.
// An empty field just moves on to the date, and a form opened from the lending list ignores Enter.
void Tfrmzcgl_zcgh::EdtzcbhEnter() {
    if (m_fromList) return;
    const QString t = Text::trim(m_search->text());
    if (t.isEmpty()) {
        m_date->setFocus();
        return;
    }
    QList<qint64> found;
    try {
        // The picker uses the same searchSql for its preloaded matches and the same ORDER BY
        // zc_jc.id, so it lists these very rows.
        QSqlQuery q = Sql::exec(DM->ADOC1(), LoanReturn::searchSql() + QStringLiteral(" ORDER BY zc_jc.id"),
                                LoanReturn::searchParams(t));
        while (q.next())
            found << q.value(QStringLiteral("id")).toLongLong();
    } catch (const DbError& e) {
        Msg::exception(e.message());
        // Returning here skips the clear below, so the search text stays for another try.
        return;
    }
    if (found.isEmpty()) {
        Msg::info(QStringLiteral("没有找到符合该条件的资产信息！"));
    } else if (found.size() == 1) {
        try {
            if (!LoanReturn::add(found.first(), number()))
                Msg::show(QStringLiteral("提醒"), LoanReturn::AlreadyInBasket, MsgIcon::Warning);
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
        reloadBasket();
    } else {
        // Several loans match: the picker shows them to choose one.
        pickLoan(t);
        reloadBasket();
    }
    // After any handled search the field is emptied and keeps the focus, ready for the next code.
    m_search->clear();
    m_search->setFocus();
}

void Tfrmzcgl_zcgh::pickLoan(const QString& text) {
    // The picker gets the current number, so the loan it adds is filed under it, and m_search as
    // the anchor it drops down from.
    Tfrmzcgl_zcgh_hireoutinfo picker(text, number(), m_search, this);
    Modal::exec(&picker);
}

Tfrmzcgl_zcgh_hireoutinfo::Tfrmzcgl_zcgh_hireoutinfo(const QString& search, const QString& number,
                                                     QWidget* anchor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_preloaded(search), m_number(number) {
    setObjectName(QStringLiteral("Tfrmzcgl_zcgh_hireoutinfo"));
    setWindowTitle(QStringLiteral("查找借出资产"));
    resize(640, 360);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->model()->setKeyField(QStringLiteral("id"));
    m_grid->model()->setFooter(QStringLiteral("zcbh"),
                               {FooterKind::Text, QStringLiteral("会员合计："), Qt::AlignRight});
    m_grid->model()->setFooter(QStringLiteral("zcmc"),
                               {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter});
    m_grid->view()->setToolTip(QStringLiteral("双击借出资产所在栏进行选取！"));
    // The matches of the return form's search are not sorted by title: the
    // titles sort only the list of every open loan.
    if (!m_preloaded.isEmpty())
        disconnect(m_grid->view()->horizontalHeader(), &QHeaderView::sectionClicked, m_grid,
                   &DataGrid::sortByTitle);
    m_filter = MovementForm::edit(this, QStringLiteral("Edtsearch"));
    m_filter->setToolTip(
        QStringLiteral("输入资产编号、资产名称、借出部门、借用部门、借出人、借用人等信息查找"));
    auto* filterLabel = new QLabel(QStringLiteral("查找借出资产"), this);
    filterLabel->setBuddy(m_filter);
    auto* ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    ok->setObjectName(QStringLiteral("BtnSave"));
    ok->setShortcut(QKeySequence(Qt::Key_F5));
    // Without auto-default, focusing 确定 or 取消 does not make it the default button for Enter.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消(F4)"), this);
    cancel->setObjectName(QStringLiteral("BtnExit"));
    cancel->setShortcut(QKeySequence(Qt::Key_F4));
    cancel->setAutoDefault(false);
    connect(m_filter, &QLineEdit::textChanged, this, &Tfrmzcgl_zcgh_hireoutinfo::EdtsearchChange);
    connect(ok, &QPushButton::clicked, this, &Tfrmzcgl_zcgh_hireoutinfo::BtnSaveClick);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &Tfrmzcgl_zcgh_hireoutinfo::BtnSaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(filterLabel);
    buttons->addWidget(m_filter, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box); // the window has no border of its own
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->addWidget(m_grid, 1);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // Enter, wherever the focus is in the picker, chooses the current loan.
    m_grid->view()->installEventFilter(this);
    m_filter->installEventFilter(this);
    // The first load runs here, so the list is already filled when the dialog opens.
    EdtsearchChange();
    if (anchor) {
        // Under the search field, kept on its screen.
        QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
        if (const QScreen* screen = anchor->screen()) {
            const QRect room = screen->availableGeometry();
            // The point is clamped into the screen's available area. For example, with the area
            // 0..1919 wide and the picker 640 wide, the largest x is 1919 - 640 + 1 = 1280, so an
            // anchor at x 1500 opens the picker at 1280. qMax keeps the upper bound at least the
            // lower one when the picker is wider than the screen, since qBound needs min <= max.
            at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - width() + 1)));
            at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - height() + 1)));
        }
        move(at);
    }
}

// The filter sits on the grid view and on the filter field: any Return or Enter key press there
// chooses the current loan and is consumed, and other events pass on.
bool Tfrmzcgl_zcgh_hireoutinfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnSaveClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmzcgl_zcgh_hireoutinfo::EdtsearchChange() {
    // The matches of the return form's search, or every open loan; typing
    // narrows to the loans with the text in code, name, departments, lender
    // or borrower (matched as typed, a quote like any other character).
    const QString t = Text::trim(m_filter->text());
    QString sql;
    QVariantList params;
    // With text typed, the query starts again from every open loan, not from the preloaded
    // matches; emptying the text with a preloaded search brings those matches back through
    // searchSql.
    if (!t.isEmpty()) {
        sql = LoanReturn::openLoansSql() +
              QStringLiteral(" AND (instr(zc_jc.zcbh, ?) > 0 OR instr(zcinfo.zcmc, ?) > 0 OR "
                             "instr(zcinfo.sybm, ?) > 0 OR instr(zc_jc.jybm, ?) > 0 OR "
                             "instr(zc_jc.jcr, ?) > 0 OR instr(zc_jc.jyr, ?) > 0)");
        // There is one bound parameter per instr test, six in all, so the text is never spliced
        // into the SQL.
        params = {t, t, t, t, t, t};
    } else if (m_preloaded.isEmpty()) {
        sql = LoanReturn::openLoansSql();
    } else {
        sql = LoanReturn::searchSql();
        params = LoanReturn::searchParams(m_preloaded);
    }
    // The columns are replaced only after a successful query; each reload rebuilds all six.
    if (m_grid->setQuery(DM->ADOC1(), sql + QStringLiteral(" ORDER BY zc_jc.id"), params)) {
        const char* const columns[][2] = {{"zcbh", "资产编号"}, {"zcmc", "资产名称"}, {"jybm", "借用部门"},
                                          {"jysl", "借用数量"}, {"jyr", "借用人"},    {"jcrq", "借出日期"}};
        QList<GridColumn> list;
        for (const auto& c : columns)
            list << GridColumn{QLatin1String(c[0]), QString::fromUtf8(c[1]), 90, true};
        m_grid->setColumns(list);
    }
}

// An empty grid is refused; with rows but no current row, the first row is taken. The busy cursor
// is released before each message box, and accept closes the picker only once the loan is in the
// basket, so a duplicate or a DbError keeps it open for another choice.
void Tfrmzcgl_zcgh_hireoutinfo::BtnSaveClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有借出资产记录，无法选择！"));
        return;
    }
    if (m_grid->currentRow() < 0) m_grid->setCurrentRow(0);
    BusyCursor busy;
    try {
        if (!LoanReturn::add(m_grid->currentKey().toLongLong(), m_number)) {
            busy.release();
            Msg::warning(QStringLiteral("该资产已经在欲还资产表格内了，不能重复选择！"));
            return;
        }
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
        return;
    }
    accept();
}

// The browser is a stack dialog, and its widgets are parented to it. The lambdas below capture its
// locals, including `added`, by reference and are connected with &browser as context; they fire
// from within Modal::exec while those locals exist.
void Tfrmzcgl_zcgh::BtnviewinfoClick() {
    QDialog browser(this);
    browser.setObjectName(QStringLiteral("Tfrmzcgl_zcgh_select"));
    browser.setWindowTitle(QStringLiteral("选择要归还的资产"));
    browser.resize(1000, 520);
    // Left: the open loans, filtered as typed (code, name or model in part).
    auto* left = new QGroupBox(QStringLiteral("已经借出的资产"), &browser);
    auto* filter = MovementForm::edit(left, QStringLiteral("Edtsearch"));
    filter->setToolTip(QStringLiteral("输入资产编号、资产名称、规格型号查找"));
    auto* filterLabel = new QLabel(QStringLiteral("资产编号/名称/规格型号"), left);
    filterLabel->setBuddy(filter);
    auto* loans = new DataGrid(left);
    loans->setObjectName(QStringLiteral("DBGridEh1"));
    loans->model()->setKeyField(QStringLiteral("id"));
    loans->model()->setFooter(QStringLiteral("zcbh"),
                              {FooterKind::Text, QStringLiteral("会员合计："), Qt::AlignRight});
    loans->model()->setFooter(QStringLiteral("zcmc"),
                              {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter});
    loans->view()->setToolTip(QStringLiteral("双击资产所在栏进行选取！"));
    auto* add = new QPushButton(QStringLiteral("选择资产(F3)"), left);
    add->setObjectName(QStringLiteral("BtnAdd"));
    add->setShortcut(QKeySequence(Qt::Key_F3));
    add->setToolTip(QStringLiteral("将下列表格中的选中的借出资产增加到右边的准备归还的资产中"));
    auto* leftLayout = new QVBoxLayout(left);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter, 1);
    filterRow->addWidget(add);
    leftLayout->addLayout(filterRow);
    leftLayout->addWidget(loans, 1);
    // Right: the basket.
    auto* right = new QGroupBox(QStringLiteral("准备归还的资产"), &browser);
    auto* chosen = new DataGrid(right);
    chosen->setObjectName(QStringLiteral("DBGridEh2"));
    chosen->model()->setKeyField(QStringLiteral("ID"));
    chosen->model()->setFooter(QStringLiteral("zcbh"),
                               {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight});
    chosen->model()->setFooter(QStringLiteral("jysl"), {FooterKind::Sum, QString(), Qt::AlignRight});
    chosen->view()->setToolTip(QStringLiteral("双击资产所在栏进行删除！"));
    auto* remove = new QPushButton(QStringLiteral("删除(Del)"), right);
    remove->setObjectName(QStringLiteral("BtnDelete"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    auto* save = new QPushButton(QStringLiteral("保存(F5)"), right);
    save->setObjectName(QStringLiteral("BtnSave"));
    save->setShortcut(QKeySequence(Qt::Key_F5));
    auto* close = new QPushButton(QStringLiteral("返回(F4)"), right);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setShortcut(QKeySequence(Qt::Key_F4));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(chosen, 1);
    auto* rightButtons = new QHBoxLayout;
    rightButtons->addWidget(remove);
    rightButtons->addStretch();
    rightButtons->addWidget(save);
    rightButtons->addWidget(close);
    rightLayout->addLayout(rightButtons);
    auto* layout = new QHBoxLayout(&browser);
    layout->addWidget(left, 3);
    layout->addWidget(right, 2);

    const auto setColumns = [](DataGrid* g, std::initializer_list<std::pair<const char*, const char*>> cols) {
        QList<GridColumn> list;
        for (const auto& c : cols)
            list << GridColumn{QLatin1String(c.first), QString::fromUtf8(c.second), 80, true};
        g->setColumns(list);
    };
    // Reads every open loan, narrowed to those whose code, name or model contains the trimmed
    // text; the three ? are bound to the same text.
    const auto loadLoans = [&] {
        const QString t = Text::trim(filter->text());
        QString sql = LoanReturn::openLoansSql();
        QVariantList params;
        if (!t.isEmpty()) {
            sql += QStringLiteral(" AND (instr(zc_jc.zcbh, ?) > 0 OR instr(zcinfo.zcmc, ?) > 0 OR "
                                  "instr(zcinfo.ggxh, ?) > 0)");
            params = {t, t, t};
        }
        if (loans->setQuery(DM->ADOC1(), sql + QStringLiteral(" ORDER BY zc_jc.id"), params))
            setColumns(loans, {{"zcbh", "资产编号"},
                               {"zcmc", "资产名称"},
                               {"ggxh", "规格型号"},
                               {"jcrq", "借出日期"},
                               {"jybm", "借用部门"},
                               {"jysl", "借用数量"},
                               {"jyr", "借用人"},
                               {"nhrq", "拟还日期"}});
    };
    // Rereads the basket from the temp table after each change made here.
    const auto loadChosen = [&] {
        DM->ConnectTempDb();
        if (chosen->setQuery(DM->ADOC2(), QStringLiteral("SELECT * FROM tempzcgh ORDER BY rowid")))
            setColumns(chosen, {{"zcbh", "资产编号"},
                                {"zcmc", "资产名称"},
                                {"jcrq", "借出日期"},
                                {"jysl", "借用数量"},
                                {"jybm", "借用部门"},
                                {"jyr", "借用人"}});
    };
    // The loans this browser put in; 返回 takes exactly these out again.
    QList<qint64> added;
    // An id joins `added` only after add has accepted it, so a loan that was already in the basket
    // before the browser opened is not taken out by 返回.
    const auto addCurrent = [&] {
        if (loans->isEmpty()) {
            Msg::info(QStringLiteral("表格内没有已借出资产信息，无法选择！"));
            return;
        }
        if (loans->currentRow() < 0) loans->setCurrentRow(0);
        const qint64 id = loans->currentKey().toLongLong();
        try {
            if (!LoanReturn::add(id, number())) {
                Msg::warning(QStringLiteral("该资产已经在欲还资产表格内了，不能重复选择！"));
                return;
            }
        } catch (const DbError& e) {
            Msg::exception(e.message());
            return;
        }
        added << id;
        loadChosen();
    };
    // Removes the basket's current row, whichever route put it in, and drops its id from `added`
    // so that 返回 does not remove it again. For example, the basket holds A from the search, and
    // the browser adds B and C and removes A: `added` is B, C, so 返回 takes out B and C, while A
    // stays out.
    const auto removeCurrent = [&] {
        if (chosen->isEmpty()) {
            Msg::info(QStringLiteral("表格内没有要删除的准备归还的资产！"));
            return;
        }
        if (chosen->currentRow() < 0) chosen->setCurrentRow(0);
        const qint64 id = chosen->currentKey().toLongLong();
        try {
            LoanReturn::remove({id});
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
        added.removeAll(id);
        loadChosen();
    };
    connect(filter, &QLineEdit::textChanged, &browser, loadLoans);
    connect(add, &QPushButton::clicked, &browser, addCurrent);
    connect(loans, &DataGrid::rowDoubleClicked, &browser, addCurrent);
    connect(remove, &QPushButton::clicked, &browser, removeCurrent);
    connect(chosen, &DataGrid::rowDoubleClicked, &browser, removeCurrent);
    connect(save, &QPushButton::clicked, &browser, &QDialog::accept);
    connect(close, &QPushButton::clicked, &browser, &QDialog::reject);
    {
        BusyCursor busy;
        // The busy cursor covers only the two initial loads, not the time the dialog is open.
        loadLoans();
        loadChosen();
    }
    // Anything but 保存 (返回, the close box, Escape) counts as a cancel and takes out the loans this
    // browser added; either way, the form's grid is reloaded afterwards.
    if (Modal::exec(&browser) != QDialog::Accepted) {
        try {
            LoanReturn::remove(added);
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
    }
    reloadBasket();
}

// Needs a yes to the question. The row is the grid's current key, and the grid is reloaded even
// after a DbError so that it shows what the table holds; when the last row goes, the focus returns
// to the search field.
void Tfrmzcgl_zcgh::pop_deletesingleClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要删除的资产！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要删除当前表格内选择的资产吗？"))) return;
    try {
        LoanReturn::remove({m_grid->currentKey().toLongLong()});
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    reloadBasket();
    if (m_grid->isEmpty()) m_search->setFocus();
}

// The same flow for the whole basket, through LoanReturn::clear; the focus always returns to the
// search field.
void Tfrmzcgl_zcgh::pop_deleteallClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要删除的资产！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要删除当前表格内的所有资产吗？"))) return;
    try {
        LoanReturn::clear();
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    reloadBasket();
    m_search->setFocus();
}

// validate gets the entries and the basket's row count and returns either a problem or nothing;
// only a problem naming Edtzxr moves the focus. A DbError or a refusal from save leaves every
// entry as typed. On success the entries and the date reset (the date with signals blocked, then
// one proposeNumber) and the basket is reloaded; a form opened from the lending list then calls
// `returned` and closes.
void Tfrmzcgl_zcgh::BtnSaveClick() {
    const LoanReturn::Entry e{m_date->date(), m_zxr->text(), m_pzr->text(), m_bz->text()};
    if (const auto p = LoanReturn::validate(e, m_grid->rowCount())) {
        Msg::info(p->message);
        if (p->control == QLatin1String("Edtzxr")) m_zxr->setFocus();
        return;
    }
    SaveOutcome out;
    try {
        out = LoanReturn::save(e, number());
    } catch (const DbError& err) {
        Msg::exception(err.message());
        return;
    }
    if (!out) {
        Msg::warning(*out.refusal);
        return;
    }
    Msg::info(QStringLiteral("资产归还登记成功！"));
    // Ready for the next return.
    m_zxr->clear();
    m_pzr->clear();
    m_bz->clear();
    {
        const QSignalBlocker quiet(m_date);
        m_date->setDate(Clock::today());
    }
    proposeNumber();
    reloadBasket();
    if (m_fromList) {
        if (m_returned) m_returned();
        accept();
    }
}

void Tfrmzcgl_zcgh::BtnPrintClick() {
    // The entries are read at the click and captured by value into the lambdas below, along with
    // the grid and the 注销人 edit for the checks.
    const QString zxr = Text::trim(m_zxr->text());
    const QString pzr = Text::trim(m_pzr->text());
    const QString bz = Text::trim(m_bz->text());
    const QString ghrq = Clock::dateText(m_date->date());
    const QString no = Text::trim(number());
    DataGrid* grid = m_grid;
    QLineEdit* zxrEdit = m_zxr;
    // Three checks precede the fill: the template, a non-empty basket and a 注销人. The memos fill
    // the template's named fields, and RMDBDataSet1 reads tempzcgh in rowid order, the order the
    // grid shows; printing does not need a save.
    PrintFromTemplate(QStringLiteral("zcgh"))
        .checkTemplate()
        .check([grid] {
            if (!grid->isEmpty()) return true;
            Msg::info(QStringLiteral("表格内还没有要打印的资产归还数据！"));
            return false;
        })
        .check([zxr, zxrEdit] {
            if (!zxr.isEmpty()) return true;
            Msg::info(QStringLiteral("请填写注销人！"));
            zxrEdit->setFocus();
            return false;
        })
        .fillName()
        .memo(QStringLiteral("Meo_ghdh"), [no] { return no; })
        .memo(QStringLiteral("Meo_zxr"), [zxr] { return zxr; })
        .memo(QStringLiteral("Meo_zxpzr"), [pzr] { return pzr; })
        .memo(QStringLiteral("Meo_ghrq"), [ghrq] { return ghrq; })
        .memo(QStringLiteral("Meo_bz"), [bz] { return bz; })
        .source(QStringLiteral("RMDBDataSet1"),
                [] {
                    // The temp connection is opened first, as for every read of tempzcgh.
                    DM->ConnectTempDb();
                    return std::make_shared<QueryDataSource>(
                        DM->ADOC2(), QStringLiteral("SELECT * FROM tempzcgh ORDER BY rowid"), QVariantList{},
                        QStringList{QStringLiteral("tempzcgh")});
                })
        .run();
}
