/*
 * A batch movement dialog built from a BasketDesign. It lists the basket's rows with a check box
 * each, takes the date and entries, shows the next batch number, saves the ticked rows and then
 * prints them. FormShow fills the list from the basket. The list's columns follow Kind::staged, so
 * rows() turns items back into basket rows by column index. Printing first completes the basket on
 * the scratch connection and then reads it back for the template. FormClose, reached from done()
 * or the destructor, empties the basket and disconnects the scratch database once; the static
 * stage() fills a basket from the main grid's selection.
 */
#include "basketform.h"

#include "basedata/pyjm.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "movementform.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TBasketBatchForm::TBasketBatchForm(const BasketDesign& design, QWidget* parent)
    : QDialog(parent), m_design(design) {
    using namespace MovementForm;
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAccessibleName(QStringLiteral("待处理资产列表"));
    m_list->setToolTip(QStringLiteral("表格内单击鼠标右键，弹出高级菜单！"));
    // Captions and widths come from Kind::staged, and every text(c) read in this class relies on
    // that order.
    QStringList captions;
    for (const Basket::Column& c : design.basket->staged)
        captions << c.caption;
    m_list->setHeaderLabels(captions);
    for (int i = 0; i < design.basket->staged.size(); ++i)
        m_list->setColumnWidth(i, design.basket->staged[i].width);

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    // A null name marks a separator; every other entry connects its action to the member slot.
    const struct {
        const char* name;
        const char* caption;
        void (TBasketBatchForm::*slot)();
    } items[] = {{"pop_select_all", "全部选中", &TBasketBatchForm::pop_select_allClick},
                 {"pop_select_unall", "全部取消", &TBasketBatchForm::pop_select_unallClick},
                 {nullptr, nullptr, nullptr},
                 {"pop_delete_select", "移除当前", &TBasketBatchForm::pop_delete_selectClick},
                 {"pop_delete_all", "移除所有", &TBasketBatchForm::pop_delete_allClick}};
    for (const auto& i : items) {
        if (!i.name) {
            popup->addSeparator();
            continue;
        }
        QAction* a = popup->addAction(QString::fromUtf8(i.caption));
        a->setObjectName(QLatin1String(i.name));
        connect(a, &QAction::triggered, this, i.slot);
    }
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is in viewport coordinates, so it is mapped to global coordinates for the
    // menu.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup->popup(m_list->viewport()->mapToGlobal(pos)); });

    m_entryPanel = new QGroupBox(this);
    m_entries = new QFormLayout(m_entryPanel);
    m_date = dateEdit(m_entryPanel, design.dateName);
    addRow(m_entries, design.dateCaption, m_date);
    connect(m_date, &QDateEdit::dateChanged, this, &TBasketBatchForm::DateChange);
    m_number = numberLabel(this, design.numberLabel);

    const Buttons b = buttons(this, design.saveText);
    m_save = b.save;
    m_print = b.print;
    connect(m_save, &QPushButton::clicked, this, &TBasketBatchForm::BtnSaveClick);
    connect(m_print, &QPushButton::clicked, this, &TBasketBatchForm::BtnPrintClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_entryPanel);
    layout->addWidget(m_number);
    layout->addLayout(b.layout);
    // Forty plus the column widths, but at least 640: lending's columns sum to 560, giving 640;
    // transfer's sum to 672, giving 712.
    int width = 40;
    for (const Basket::Column& c : design.basket->staged)
        width += c.width;
    resize(qMax(width, 640), 560);
    FocusNextOnEnter::install(this);
}

// A form freed without being closed empties its basket too.
TBasketBatchForm::~TBasketBatchForm() {
    FormClose();
}

QString TBasketBatchForm::number() const {
    return m_number->text();
}

QDate TBasketBatchForm::date() const {
    return m_date->date();
}

QString TBasketBatchForm::message(const char* pattern) const {
    return QString::fromUtf8(pattern).arg(m_design.noun);
}

QList<Basket::Row> TBasketBatchForm::rows(bool ticked) const {
    QList<Basket::Row> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        // Column 0 holds the check box; items whose state differs from the one asked for are
        // skipped.
        if ((item->checkState(0) == Qt::Checked) != ticked) continue;
        Basket::Row r;
        for (int c = 0; c < m_design.basket->staged.size(); ++c)
            r.insert(m_design.basket->staged[c].basket, item->text(c));
        out << r;
    }
    return out;
}

void TBasketBatchForm::FormShow() {
    m_number->clear();
    m_number->hide();
    {
        // The signal is held while the date is set and DateChange runs once afterwards, so the
        // number is worked out even when today was already the date.
        const QSignalBlocker quiet(m_date);
        m_date->setDate(Clock::today());
    }
    DateChange();
    m_print->setEnabled(false);
    m_list->clear();
    try {
        for (const Basket::Row& r : Basket::load(*m_design.basket)) {
            auto* item = new QTreeWidgetItem(m_list);
            // Items are checkable but not editable, and ticked by default, so a save without
            // changes takes every row.
            item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
            item->setCheckState(0, Qt::Checked);
            for (int c = 0; c < m_design.basket->staged.size(); ++c) {
                const Basket::Column& col = m_design.basket->staged[c];
                item->setText(c, r.value(col.basket));
                if (col.centred) item->setTextAlignment(c, Qt::AlignCenter);
            }
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    showEntries();
}

void TBasketBatchForm::DateChange() {
    try {
        // The number depends on the date, so it is recomputed on each date change; a failure
        // leaves the previous text.
        m_number->setText(NextRecordNo(RecordNo::kind(m_design.numberPrefix), m_date->date()));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void TBasketBatchForm::pop_select_allClick() {
    if (m_list->topLevelItemCount() == 0) {
        Msg::info(message("表格内没有要选择的%1！"));
        return;
    }
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TBasketBatchForm::pop_select_unallClick() {
    if (m_list->topLevelItemCount() == 0) {
        Msg::info(message("表格内没有要取消的%1！"));
        return;
    }
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void TBasketBatchForm::pop_delete_selectClick() {
    if (m_list->topLevelItemCount() == 0) {
        Msg::info(message("表格内没有要移除的%1！"));
        return;
    }
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected()) {
        Msg::info(message("没有在表格内选取要移除的%1！"));
        return;
    }
    // Columns 0 and 1 are zcbh and zcmc, the pair Basket::remove matches on.
    const QString code = item->text(0);
    const QString name = item->text(1);
    if (!Msg::question(QStringLiteral("确实要移除当前行%1(资产编号：%2，资产名称：%3)吗？")
                           .arg(m_design.noun, code, name)))
        return;
    try {
        // The basket row is removed first and the item deleted only afterwards, so on a failure
        // the list and the basket still agree.
        Basket::remove(*m_design.basket, code, name);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    delete item;
}

void TBasketBatchForm::pop_delete_allClick() {
    if (m_list->topLevelItemCount() == 0) {
        Msg::info(message("表格内没有要移除的%1！"));
        return;
    }
    if (!Msg::question(message("确实要移除当前表格内的所有%1吗？"))) return;
    try {
        Basket::clear(*m_design.basket);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    m_list->clear();
}

void TBasketBatchForm::showProblem(const EntryProblem& p) {
    Msg::show(p.caption, p.message, p.icon);
    // The control is found by its object name, for example ListView1 for the list; an unknown name
    // just gets no focus.
    if (auto* w = findChild<QWidget*>(p.control)) w->setFocus();
}

void TBasketBatchForm::BtnSaveClick() {
    // The box the focus is in completes as leaving it would: the
    // accelerator saves without taking the focus out.
    LocateFocusedByPyjm(this);
    // Checks run in a fixed order and stop at the first problem: an empty list, the entries, no
    // ticked row, the design's own test of the ticked rows, then a confirmation.
    if (m_list->topLevelItemCount() == 0) {
        showProblem({m_design.emptySave, m_list->objectName()});
        return;
    }
    if (const auto p = checkEntries()) {
        showProblem(*p);
        return;
    }
    const QList<Basket::Row> ticked = rows(true);
    if (ticked.isEmpty()) {
        showProblem({m_design.noneTicked, m_list->objectName()});
        return;
    }
    if (!checkTicked(ticked)) return;
    if (!Msg::question(m_design.saveQuestion)) return;
    SaveOutcome out;
    try {
        // The busy cursor covers only write(); on a DbError the cursor is restored before the
        // message box.
        BusyCursor busy;
        out = write(ticked, number());
    } catch (const DbError& e) {
        RestoreCursor();
        Msg::exception(e.message());
        return;
    }
    // An outcome that tests false carries a refusal, which is shown instead of an exception.
    if (!out) {
        Msg::warning(*out.refusal);
        return;
    }
    // The number shown becomes the one write() returned, and the print step stores that number.
    m_number->setText(out.number);
    saved(out);
    Msg::info(m_design.saved);
    m_print->setEnabled(true);
    // Save, list and entries are disabled, so the same batch cannot be saved again from this form;
    // only printing stays open.
    for (QWidget* w : std::initializer_list<QWidget*>{m_save, m_list, m_entryPanel})
        w->setEnabled(false);
}

void TBasketBatchForm::BtnPrintClick() {
    const Basket::Kind* basket = m_design.basket;
    QHash<QString, QVariant> values = printValues();
    // The date (as text) and the batch number join the design's values, to be stored in the
    // basket's columns.
    values.insert(m_design.dateColumn, Clock::dateText(m_date->date()));
    values.insert(basket->numberColumn, number());
    // Both lists are taken now and copied into the check, which the print chain calls before it
    // reads the basket.
    const QList<Basket::Row> ticked = rows(true);
    const QList<Basket::Row> unticked = rows(false);
    PrintFromTemplate(m_design.templateName)
        .checkTemplate()
        .busyCursor()
        .check([basket, ticked, unticked, values] {
            try {
                // The list itself keeps its rows.
                Basket::completeForPrint(*basket, ticked, unticked, values);
            } catch (const DbError& e) {
                RestoreCursor();
                Msg::exception(e.message());
                return false;
            }
            return true;
        })
        .fillName()
        .source(QStringLiteral("RMDBDataSet1"),
                [basket] {
                    return std::make_shared<QueryDataSource>(
                        DM->ADOC2(), QStringLiteral("SELECT * FROM %1 ORDER BY %2, rowid")
                                         .arg(Sql::ident(basket->table), Sql::ident(basket->numberColumn)));
                })
        .run();
}

void TBasketBatchForm::FormClose() {
    // done() and the destructor both come here; the flag makes the second call do nothing.
    if (m_closed) return;
    m_closed = true;
    try {
        // The rows are counted first so that an already empty basket is not written; the scratch
        // database is disconnected even when clearing fails.
        if (Basket::count(*m_design.basket) > 0) Basket::clear(*m_design.basket);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    DM->DisconnectTempDb();
}

void TBasketBatchForm::done(int result) {
    // Every way of closing the dialog passes through done(), so the basket is emptied before the
    // dialog closes.
    FormClose();
    QDialog::done(result);
}

bool TBasketBatchForm::stage(const Basket::Kind& basket, DataGrid* assets, const QString& question,
                             const std::function<bool(const Basket::Row& asset)>& check) {
    // The rows come in the order they were clicked, which becomes the staging order and so the
    // list's order.
    const QList<int> selected = assets->selectedRowsInClickOrder();
    // The count is appended to the question: three rows give "…  (共计：3条)".
    if (!Msg::question(QStringLiteral("%1  (共计：%2条)").arg(question).arg(selected.size()))) return false;
    QList<Basket::Row> staged;
    for (int row : selected) {
        Basket::Row a;
        for (const Basket::Column& c : basket.staged)
            a.insert(c.asset, assets->value(row, c.asset).toString());
        // One rejected asset stops the whole staging: the selection is cleared and the basket is
        // left untouched.
        if (check && !check(a)) {
            assets->clearSelection();
            return false;
        }
        staged << a;
    }
    try {
        Basket::stage(basket, staged);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return false;
    }
    assets->clearSelection();
    return true;
}
