/*
 * Supplies the frame shared by the consumables note dialogs: a heading, the note number and date,
 * a grid of the note's pending lines, a button row and a popup menu. build must run before any
 * other member is used, since they all rely on the number label, date edit and grid it creates.
 * Showing the form sets today's date, asks proposeNumbers for a number and reloads any pending
 * lines under it. Changing the date renumbers the note and moves those lines with
 * PendingLines::rekey. Closing with lines pending asks whether to save, discard or stay.
 */
#include "noteform.h"

#include "core/msg.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QLabel* makeNoteHeading(const QString& text, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(QStringLiteral("Label1"));
    // A size in points of its own: the program's font may be set in pixels,
    // where pointSize() is -1.
    QFont f = heading->font();
    f.setPointSize(NoteHeadingPointSize);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
}

TNoteForm::TNoteForm(LineKind kind, const NoteFormTexts& texts, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_texts(texts), m_computerName(GetLocalComputerName()) {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
}

void TNoteForm::build(const QList<GridColumn>& columns) {
    const NoteLines::Tables& tables = NoteLines::tables(m_kind);
    QLabel* heading = makeNoteHeading(m_texts.heading, this);

    m_fields = new QGridLayout;
    auto* numberCaption = new QLabel(m_texts.numberCaption, this);
    m_number = new QLabel(this);
    // Widget names are derived from the kind's number column: a column named abcd would give
    // Lblabcd and DTabrq.
    m_number->setObjectName(QStringLiteral("Lbl") + tables.numberColumn);
    m_number->setStyleSheet(QStringLiteral("color: red;"));
    m_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    numberCaption->setBuddy(m_number);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DT") + tables.numberColumn.left(2) + QStringLiteral("rq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    // A fixed horizontal size keeps the date at its natural width, while columns 1 and 4 take the
    // spare room and column 2 stays empty as a gap.
    m_date->setSizePolicy(QSizePolicy::Fixed, m_date->sizePolicy().verticalPolicy());
    auto* dateCaption = new QLabel(m_texts.dateCaption, this);
    dateCaption->setBuddy(m_date);
    m_fields->addWidget(numberCaption, 0, 0);
    m_fields->addWidget(m_number, 0, 1);
    m_fields->addWidget(dateCaption, 0, 3);
    m_fields->addWidget(m_date, 0, 4);
    m_fields->setColumnStretch(1, 1);
    m_fields->setColumnStretch(4, 1);
    // Every date change runs DTChange; FormShow blocks this signal while it sets today's date.
    connect(m_date, &QDateEdit::dateChanged, this, &TNoteForm::DTChange);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->model()->setSchemaTable(tables.lines);
    // lineid is the key that keyAt returns when a single line is deleted.
    m_grid->model()->setKeyField(QStringLiteral("lineid"));
    m_grid->view()->setToolTip(QStringLiteral("双击修改明细，单击鼠标右键，弹出快捷菜单！"));
    m_grid->view()->setAccessibleName(m_texts.heading);
    m_grid->setColumns(columns);
    // The first column's footer names the sums beside it.
    if (!columns.isEmpty())
        m_grid->model()->setFooter(columns.first().field,
                                   {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight});

    // Buttons are not auto-default, so Enter in a field never presses one.
    const auto button = [this](const char* name, const QString& text, void (TNoteForm::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    m_add = button("BtnAddSP", QStringLiteral("添加明细(&A)"), &TNoteForm::BtnAddSPClick);
    QPushButton* edit = button("BtnEdtSP", QStringLiteral("修改明细(&E)"), &TNoteForm::BtnEdtSPClick);
    QPushButton* remove = button("BtnDeleteSP", QStringLiteral("删除明细(&D)"), &TNoteForm::BtnDeleteSPClick);
    QPushButton* print = button("BtnPrintSP", QStringLiteral("打印单据(&P)"), &TNoteForm::BtnPrintSPClick);
    QPushButton* sure = button("BtnSure", QStringLiteral("完成(&S)"), &TNoteForm::BtnSureClick);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &TNoteForm::reject);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {m_add, edit, remove, print})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(sure);
    row->addWidget(close);

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this, popup](const char* name, const QString& text, void (TNoteForm::*handler)()) {
        QAction* a = popup->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    item("SubMenu_Add", QStringLiteral("添加明细(&A)"), &TNoteForm::BtnAddSPClick);
    item("SubMenu_Edit", QStringLiteral("修改明细(&E)"), &TNoteForm::BtnEdtSPClick);
    item("SubMenu_Delete", QStringLiteral("删除单个明细(&D)"), &TNoteForm::BtnDeleteSPClick);
    item("SubMenu_DeleteAll", QStringLiteral("删除所有明细"), &TNoteForm::SubMenu_DeleteAllClick);
    popup->addSeparator();
    item("SubMenu_Print", QStringLiteral("打印单据(&P)"), &TNoteForm::BtnPrintSPClick);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives a point in viewport coordinates, so it is mapped from the viewport to open
    // the menu under the mouse.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& p) { popup->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    // A double-click edits the current line, just like 修改明细.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { BtnEdtSPClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(m_fields);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
    FocusNextOnEnter::install(this);
}

QString TNoteForm::number() const {
    return m_number->text();
}

void TNoteForm::setNumber(const QString& n) {
    m_number->setText(n);
}

void TNoteForm::reloadLines() {
    // lineKey() selects which pending lines the grid shows.
    m_grid->setQuery(DM->ADOC1(), NoteLines::pendingSelect(m_kind), {lineKey()});
}

void TNoteForm::clearLines() {
    // Errors are shown, not thrown, so confirmClose still closes after a failed clear.
    try {
        NoteLines::clearPending(m_kind, pendingKey());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void TNoteForm::FormShow() {
    BusyCursor busy;
    {
        // Blocked so that setting the date does not run DTChange, which would propose a number and
        // rekey lines before the form has one.
        const QSignalBlocker quiet(m_date);
        m_date->setDate(Clock::today());
    }
    resetFields();
    try {
        setNumber(proposeNumbers(m_date->date()));
    } catch (const DbError& e) {
        // The busy cursor is dropped before the message box; the lines are still reloaded under
        // whatever number the label holds.
        busy.release();
        Msg::exception(e.message());
    }
    // Lines left on this computer under this number by an unfinished note
    // reappear.
    reloadLines();
}

void TNoteForm::DTChange() {
    // Captured before the new number is proposed, because rekey moves the lines away from it.
    const QString old = number();
    QString next;
    try {
        next = proposeNumbers(m_date->date());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The pending lines follow the note's number.
    QString error;
    // On failure the old number and its lines stay, while the date edit already shows the new
    // date.
    if (!PendingLines::rekey(m_kind, old, next, m_computerName, &error)) {
        Msg::exception(error);
        return;
    }
    setNumber(next);
    reloadLines();
}

void TNoteForm::BtnDeleteSPClick() {
    if (m_grid->isEmpty()) {
        Msg::info(m_texts.noLineToDelete);
        return;
    }
    if (!Msg::question(m_texts.deleteOne)) return;
    // currentRow is -1 when there is no current row; the first line is taken then.
    const int row = std::max(0, m_grid->currentRow());
    try {
        NoteLines::removePendingLine(m_kind, pendingKey(), m_grid->model()->keyAt(row).toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // Reloaded even after an error, so the grid shows what the table now holds; linesEmptied runs
    // only when the last line is gone.
    reloadLines();
    if (m_grid->isEmpty()) linesEmptied();
}

void TNoteForm::SubMenu_DeleteAllClick() {
    if (m_grid->isEmpty()) {
        Msg::info(m_texts.noLineToDelete);
        return;
    }
    if (!Msg::question(m_texts.deleteAll)) return;
    clearLines();
    reloadLines();
    if (m_grid->isEmpty()) linesEmptied();
}

bool TNoteForm::confirmClose() {
    // An empty grid closes without asking.
    if (m_grid->isEmpty()) return true;
    switch (Msg::ask(QStringLiteral("提示"), m_texts.closeQuestion, MsgIcon::Question,
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::No:
        // No discards the pending lines before closing.
        clearLines();
        return true;
    case QMessageBox::Yes:
        return saveOnClose();
    default:
        return false;
    }
}

void TNoteForm::reject() {
    // m_closing is set once a close goes ahead, and any later reject returns at once without
    // asking again.
    if (m_closing || !confirmClose()) return;
    m_closing = true;
    QDialog::reject();
}

void TNoteForm::closeEvent(QCloseEvent* event) {
    if (m_closing || confirmClose()) {
        m_closing = true;
        QDialog::closeEvent(event);
    } else {
        // The window stays open when the question is cancelled or saving fails.
        event->ignore();
    }
}
