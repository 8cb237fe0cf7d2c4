/*
 * A modal inbound-note form: header boxes for date, supplier, handler, settlement, type and
 * remark, a grid of the note's pending lines, and buttons and a context menu that add, edit,
 * delete and print those lines. Pending lines live in the database under key(), the pair of the
 * shown note number and the computer name, and every line operation writes through NoteLines and
 * then calls reloadLines to refresh the grid. Changing the date draws a new number and moves the
 * lines to it. 完成 and the closing question both run checkEntries, ask for confirmation and save
 * through Inbound::save. A partial payment can be recorded first, which locks the settlement box
 * until resetPayment runs.
 */
#include "dzyhp_rkdj.h"

#include "basedata/bmygzl.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "consumables/basketpicker.h"
#include "consumables/capitals.h"
#include "consumables/dzyhp_rkdj_addwp.h"
#include "consumables/gyszl.h"
#include "consumables/inboundnote.h"
#include "consumables/lineentry.h"
#include "consumables/noteform.h"
#include "consumables/supplierrules.h"
#include "core/checkright.h"
#include "core/dialogbuttons.h"
#include "core/enterkey.h"
#include "core/focusexit.h"
#include "core/icons.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/recordno.h"
#include "register/fieldchecks.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Auto-default is turned off so that a focused push button does not take Enter in the dialog,
// where Enter is meant to move to the next box.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// These labels are never shown; they only carry text values (payment number, supplier code, paid
// amount) that other methods read back.
QLabel* hiddenLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->hide();
    return l;
}

} // namespace

Tfrmdzyhp_rkdj::Tfrmdzyhp_rkdj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdzyhp_rkdj"));
    setWindowTitle(QStringLiteral("入库登记"));
    resize(860, 600);

    QLabel* title = makeNoteHeading(QStringLiteral("入 库 单"), this);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("Lblrkdh"));
    m_number->setStyleSheet(QStringLiteral("color: red"));
    m_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_payment = hiddenLabel("Lblfkdh", this);
    m_supplierCode = hiddenLabel("Lblgysbh", this);
    m_paid = hiddenLabel("Lblyifu", this);

    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DTrkrq"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setSizePolicy(QSizePolicy::Fixed, m_date->sizePolicy().verticalPolicy());
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("Cmbgys"));
    m_supplier->setEditable(true);
    m_supplier->setToolTip(QStringLiteral("输入供应商的首拼快速查找"));
    auto* pickSupplier =
        makeEllipsisButton(this, QStringLiteral("BtnSelectGys"), QStringLiteral("选择供应商资料"));
    m_handler = new QComboBox(this);
    m_handler->setObjectName(QStringLiteral("Cmbjsr"));
    m_handler->setEditable(true);
    m_handler->setToolTip(QStringLiteral("输入保管人员的首拼快速查找"));
    auto* pickHandler =
        makeEllipsisButton(this, QStringLiteral("BtnSelectJsr"), QStringLiteral("选择经手人"));
    // F4 in the box opens its picker; Tab and Enter go on to the next box.
    KeyboardEntry::attachPickerButton(m_supplier, pickSupplier);
    KeyboardEntry::attachPickerButton(m_handler, pickHandler);
    m_settlement = new QComboBox(this);
    m_settlement->setObjectName(QStringLiteral("Cmbfkfs"));
    // The order matters: index 0 must be Inbound::Cash and index 1 挂帐, because resetPayment and
    // BtnzhifubufenClick choose between them by index.
    m_settlement->addItems({Inbound::Cash, QStringLiteral("挂帐")});
    auto* partial = button("Btnzhifubufen", QStringLiteral("部分支付"), this);
    partial->setToolTip(QStringLiteral("采购入库部分支付货款"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Cmbrklx"));
    m_type->setEditable(true);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("Edtbz"));

    auto* header = new QGridLayout;
    // Each logical column c takes two grid columns: 2c for the caption and 2c+1 for the box. A box
    // with a picker button shares its cell with the button. For example, place(1, 2, …) puts 入库类型
    // at grid column 4 and its box at column 5.
    const auto place = [&](int row, int column, const QString& caption, QWidget* box,
                           QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        header->addWidget(label, row, column * 2);
        if (!extra) {
            header->addWidget(box, row, column * 2 + 1);
            return;
        }
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(box, 1);
        pair->addWidget(extra);
        header->addLayout(pair, row, column * 2 + 1);
    };
    // The number is a label, not a buddy box, so its caption is placed by hand rather than through
    // place.
    auto* numberCaption = new QLabel(QStringLiteral("入库单号"), this);
    header->addWidget(numberCaption, 0, 0);
    header->addWidget(m_number, 0, 1);
    place(0, 1, QStringLiteral("入库日期"), m_date);
    place(0, 2, QStringLiteral("供 应 商"), m_supplier, pickSupplier);
    place(1, 0, QStringLiteral("经 手 人"), m_handler, pickHandler);
    place(1, 1, QStringLiteral("付款方式"), m_settlement, partial);
    place(1, 2, QStringLiteral("入库类型"), m_type);
    place(2, 0, QStringLiteral("备　　注"), m_remark);
    // place put the remark in column 1 alone; it is re-added here spanning one row and five
    // columns (1 to 5) so it runs the full width.
    header->removeWidget(m_remark);
    header->addWidget(m_remark, 2, 1, 1, 5);
    // Only the box columns stretch, so the captions keep their natural width.
    for (int c : {1, 3, 5})
        header->setColumnStretch(c, 1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setAccessibleName(QStringLiteral("入库明细"));
    m_grid->view()->setToolTip(QStringLiteral("双击修改明细，单击鼠标右键，弹出快捷菜单！"));
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    // The model's key field is lineid, and currentKey() returns that column; the edit and delete
    // actions read it as a 64-bit id.
    SqlGridModel* model = m_grid->model();
    model->setSchemaTable(QStringLiteral("rkinfo"));
    model->setKeyField(QStringLiteral("lineid"));
    model->setFormat(QStringLiteral("dj"), GridFormat::Yuan);
    model->setFormat(QStringLiteral("zje"), GridFormat::Yuan);
    model->setFooter(QStringLiteral("wpbh"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight});
    model->setFooter(QStringLiteral("sl"), {FooterKind::Sum, QString(), Qt::AlignRight});
    model->setFooter(QStringLiteral("zje"), {FooterKind::Sum, QString(), Qt::AlignRight});
    // Only a double-click that lands on a row (row not negative) opens the edit.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0) BtnEdtSPClick();
    });

    m_add = button("BtnAddSP", QStringLiteral("添加明细(&A)"), this);
    auto* edit = button("BtnEdtSP", QStringLiteral("修改明细(&E)"), this);
    auto* remove = button("BtnDeleteSP", QStringLiteral("删除明细(&D)"), this);
    auto* print = button("BtnPrintSP", QStringLiteral("打印单据(&P)"), this);
    auto* newItem = button("BtnAddNew", QStringLiteral("新物品(&N)"), this);
    auto* sure = button("BtnSure", QStringLiteral("完成(&S)"), this);
    auto* close = button("BtnClose", QStringLiteral("关闭(&C)"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, edit, remove, print, newItem})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(sure);
    buttons->addWidget(close);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [&](const char* name, const QString& text, void (Tfrmdzyhp_rkdj::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    item("SubMenu_Add", QStringLiteral("添加明细(&A)"), &Tfrmdzyhp_rkdj::BtnAddSPClick);
    item("SubMenu_Edit", QStringLiteral("修改明细(&E)"), &Tfrmdzyhp_rkdj::BtnEdtSPClick);
    item("SubMenu_Delete", QStringLiteral("删除单个明细(&D)"), &Tfrmdzyhp_rkdj::BtnDeleteSPClick);
    // Deleting all lines is offered only in this menu, not as a button.
    item("SubMenu_DeleteAll", QStringLiteral("删除所有明细"), &Tfrmdzyhp_rkdj::SubMenu_DeleteAllClick);
    menu->addSeparator();
    item("SubMenu_Print", QStringLiteral("打印单据(&P)"), &Tfrmdzyhp_rkdj::BtnPrintSPClick);
    menu->addSeparator();
    item("SubMenu_AddNew", QStringLiteral("新物品(&N)"), &Tfrmdzyhp_rkdj::BtnAddNewClick);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, so it is mapped from the viewport to
    // place the popup.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(m_grid->view()->viewport()->mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(pickSupplier, &QToolButton::clicked, this, &Tfrmdzyhp_rkdj::BtnSelectGysClick);
    connect(pickHandler, &QToolButton::clicked, this, &Tfrmdzyhp_rkdj::BtnSelectJsrClick);
    connect(partial, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::BtnzhifubufenClick);
    connect(m_add, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::BtnAddSPClick);
    connect(edit, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::BtnEdtSPClick);
    connect(remove, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::BtnDeleteSPClick);
    connect(print, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::BtnPrintSPClick);
    connect(newItem, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::BtnAddNewClick);
    connect(sure, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::BtnSureClick);
    // Close goes through the overridden reject, so it asks the same unsaved-lines question as Esc.
    connect(close, &QPushButton::clicked, this, &Tfrmdzyhp_rkdj::reject);
    connect(m_date, &QDateEdit::dateChanged, this, &Tfrmdzyhp_rkdj::DTrkrqChange);
    FocusExit::onExit(m_supplier, [this] { CmbgysExit(); });
    FocusExit::onExit(m_handler, [this] { CmbjsrExit(); });
    FocusNextOnEnter::install(this);
    // FormShow runs after every signal is connected, so the first numbers, pick lists and lines
    // are loaded through the same path used after each save.
    FormShow();
}

// Every NoteLines call takes this key. Changing either the number label or the computer name
// therefore switches which pending lines the form sees.
PendingKey Tfrmdzyhp_rkdj::key() const {
    return {m_number->text(), m_computerName};
}

QString Tfrmdzyhp_rkdj::number() const {
    return m_number->text();
}

// The total is summed in the database from the pending lines, not from the grid.
Money Tfrmdzyhp_rkdj::total() const {
    return NoteLines::pendingTotal(LineKind::Inbound, key());
}

// The settlement box is re-enabled here because a partial payment disables it. The partial amount
// goes back to zero and the paid label to "0".
void Tfrmdzyhp_rkdj::resetPayment() {
    m_settlement->setEnabled(true);
    m_settlement->setCurrentIndex(0);
    m_partial = Money();
    m_paid->setText(QStringLiteral("0"));
}

void Tfrmdzyhp_rkdj::FormShow() {
    BusyCursor busy;
    // The flag makes DTrkrqChange return early while setDate below emits dateChanged. Otherwise it
    // would try to move the previous number's lines to a newly drawn number. The numbers are drawn
    // once afterwards, without moving lines.
    m_initialising = true;
    m_computerName = GetLocalComputerName();
    m_date->setDate(Clock::today());
    resetPayment();
    m_supplierCode->clear();
    m_payment->clear();
    for (QComboBox* c : {m_supplier, m_handler, m_type}) {
        c->clear();
        c->setEditText(QString());
    }
    m_remark->clear();
    m_initialising = false;
    // No rekey here: any lines already pending under the new number, left from an interrupted
    // entry, are simply shown by reloadLines.
    drawNumbers(false);
    try {
        FillPickList(m_supplier, QStringLiteral("gyszl"), QStringLiteral("mc"));
        FillPickList(m_handler, QStringLiteral("bgry"), QStringLiteral("ygxm"));
        FillPickList(m_type, QStringLiteral("rklx_set"), QStringLiteral("rklx"));
    } catch (const DbError& e) {
        // The busy cursor is released before the message, and the method goes on with whatever
        // lists were filled.
        busy.release();
        Msg::exception(e.message());
    }
    // No supplier or handler is preselected; the type defaults to its first entry when the list
    // has one.
    m_supplier->setCurrentIndex(-1);
    m_supplier->setEditText(QString());
    m_handler->setCurrentIndex(-1);
    m_handler->setEditText(QString());
    if (m_type->count() > 0) m_type->setCurrentIndex(0);
    reloadLines();
}

// New RK and FK numbers for the date; the listed lines follow the RK number.
void Tfrmdzyhp_rkdj::drawNumbers(bool rekey) {
    // The old number is kept so its pending lines can be moved to the new one.
    const QString old = m_number->text();
    try {
        const QString rk = Inbound::proposeNumber(m_date->date(), m_computerName);
        const QString fk = NextRecordNo(RecordNo::kind(QStringLiteral("FK")), m_date->date());
        // Lines are moved only when asked and a number already exists. If the move fails, neither
        // label changes, so the shown number still matches the lines under it.
        if (rekey && !old.isEmpty()) {
            QString error;
            if (!Inbound::rekeyPending(old, rk, m_computerName, &error)) {
                Msg::exception(error);
                return;
            }
        }
        m_number->setText(rk);
        m_payment->setText(fk);
    } catch (const DbError& e) {
        // On a database error both labels keep their previous numbers.
        Msg::exception(e.message());
    }
}

void Tfrmdzyhp_rkdj::DTrkrqChange() {
    if (m_initialising) return;
    drawNumbers(true);
    // The reload follows the rekey so the grid shows the lines under the new key.
    reloadLines();
}

void Tfrmdzyhp_rkdj::reloadLines() {
    // The current line's key is remembered so the same line can be reselected after the query
    // reruns.
    const QVariant current = m_grid->isEmpty() ? QVariant() : m_grid->currentKey();
    // The query binds key().key(); if setQuery fails, the method stops with the grid as it was.
    if (!m_grid->setQuery(DM->ADOC1(), NoteLines::pendingSelect(LineKind::Inbound), {key().key()})) return;
    // Columns are defined only on the first load, so later reloads keep any widths the user
    // changed.
    if (m_grid->columns().isEmpty())
        m_grid->setColumns({{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
                            {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
                            {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 90},
                            {QStringLiteral("dw"), QStringLiteral("单位"), 50},
                            {QStringLiteral("dj"), QStringLiteral("单价"), 76},
                            {QStringLiteral("sl"), QStringLiteral("数量"), 56},
                            {QStringLiteral("zje"), QStringLiteral("总金额"), 86}});
    // If there was no current line, or it is gone (for example it was just deleted), the first row
    // is selected whenever rows remain.
    if ((!current.isValid() || !m_grid->locate(current)) && !m_grid->isEmpty()) m_grid->setCurrentRow(0);
}

bool Tfrmdzyhp_rkdj::CmbgysExit() {
    using Outcome = Suppliers::FieldMatch::Outcome;
    const Outcome o = ResolveSupplierBox(m_supplier, m_supplierCode,
                                         findChild<QToolButton*>(QStringLiteral("BtnSelectGys")),
                                         QStringLiteral("供应商栏内数值里不能出现引号，否则无法快速查找！"));
    // Only an empty box or a box naming exactly one supplier counts as valid; any other outcome
    // returns false and stops checkEntries.
    return o == Outcome::Empty || o == Outcome::One;
}

void Tfrmdzyhp_rkdj::CmbjsrExit() {
    LocateByPyjm(m_handler, PyjmLookup{BaseTable::Custodians, PyjmMatch::InitialsOnly},
                 QStringLiteral("经手人栏内数值里不能出现引号，否则无法快速查找！"));
}

void Tfrmdzyhp_rkdj::BtnSelectGysClick() {
    // The picker opens on the current code and text. Only an accepted pick with a non-empty code
    // changes the box, and it sets the name and code together so they stay paired.
    if (!CheckRight(QStringLiteral("dzyhp_gyszl"))) return;
    Tfrmgyszl picker(true, this);
    picker.startOn(m_supplierCode->text(), m_supplier->currentText());
    if (Modal::exec(&picker) != QDialog::Accepted || picker.chosenCode().isEmpty()) return;
    m_supplier->setEditText(picker.chosenName());
    m_supplierCode->setText(picker.chosenCode());
}

void Tfrmdzyhp_rkdj::BtnSelectJsrClick() {
    const QString name = ChooseCustodian(this, m_handler->currentText());
    if (!name.isEmpty()) m_handler->setEditText(name);
}

void Tfrmdzyhp_rkdj::BtnAddSPClick() {
    // The picker is given the note's key and writes lines itself, so the grid is reloaded however
    // the picker closes.
    TBasketPicker picker(InboundPickerConfig(), key(), this);
    Modal::exec(&picker);
    reloadLines();
}

void Tfrmdzyhp_rkdj::BtnEdtSPClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要修改的明细物品！"));
        return;
    }
    // The pending line is loaded by its lineid. When the item code still exists, barcode,
    // category, origin, upper limit and stock are refreshed from the item record; otherwise the
    // stored line is edited as it is.
    const qint64 lineid = m_grid->currentKey().toLongLong();
    NoteLine line;
    try {
        line = NoteLines::pendingLine(LineKind::Inbound, lineid);
        if (const std::optional<NoteLine> item = NoteLines::itemByCode(line.wpbh)) {
            line.txm = item->txm;
            line.wpfl = item->wpfl;
            line.cd = item->cd;
            line.kcsx = item->kcsx;
            line.stock = item->kcsl;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The key is taken once, before the dialog opens, and the save callback writes through it; the
    // grid reloads only when the dialog is accepted.
    const PendingKey k = key();
    TLineEntryDialog dialog(
        LineKind::Inbound, LineTarget::PendingLine, line,
        [&](const NoteLine& l) { NoteLines::updatePendingLine(LineKind::Inbound, k, lineid, l); }, this);
    if (Modal::exec(&dialog) == QDialog::Accepted) reloadLines();
}

void Tfrmdzyhp_rkdj::BtnDeleteSPClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要删除的入库明细物品！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要删除当前入库明细物品？"), QStringLiteral("提示"),
                       MsgIcon::Question, false))
        return;
    try {
        // The grid reloads even when the delete fails, so it shows what is actually pending.
        NoteLines::removePendingLine(LineKind::Inbound, key(), m_grid->currentKey().toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    reloadLines();
    // With no lines left, a recorded partial payment no longer applies and is cleared.
    if (m_grid->isEmpty()) resetPayment();
}

void Tfrmdzyhp_rkdj::SubMenu_DeleteAllClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要删除的入库明细物品！"));
        return;
    }
    if (!Msg::question(QStringLiteral("确实要删除所有入库明细物品？"), QStringLiteral("提示"),
                       MsgIcon::Question, false))
        return;
    try {
        // Every pending line under this note's key is removed, not just the rows visible in the
        // grid.
        NoteLines::clearPending(LineKind::Inbound, key());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    reloadLines();
    if (m_grid->isEmpty()) resetPayment();
}

// The count and the total both come from the database. The dialog starts from the current partial
// amount and applies nothing unless it is accepted.
void Tfrmdzyhp_rkdj::BtnzhifubufenClick() {
    Money sum;
    try {
        if (NoteLines::pendingCount(LineKind::Inbound, key()) == 0) {
            Msg::info(QStringLiteral("还没有选择好要入库的商品！"));
            return;
        }
        sum = total();
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Tfrmdzyhp_rkdj_bfzf dialog(number(), sum, m_partial, this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    m_partial = dialog.amount();
    m_paid->setText(m_partial.toPlainText());
    // An amount equal to the total selects cash (index 0); anything else selects 挂帐. For example,
    // on a total of 500, paying 500 gives 现金 and paying 200 gives 挂帐. The box stays locked until
    // resetPayment.
    m_settlement->setCurrentIndex(m_partial == sum ? 0 : 1);
    m_settlement->setEnabled(false);
}

QString Tfrmdzyhp_rkdj::header(const char* name) const {
    // The widget is found by object name, trying a combo box first and then a line edit, and its
    // text is trimmed; a name matching neither gives an empty string.
    if (auto* c = findChild<QComboBox*>(QLatin1String(name))) return Text::trim(c->currentText());
    if (auto* e = findChild<QLineEdit*>(QLatin1String(name))) return Text::trim(e->text());
    return QString();
}

// Checks run in order and stop at the first failure, moving focus to the box at fault.
bool Tfrmdzyhp_rkdj::checkEntries(bool lines) {
    // The boxes are resolved again here: a save by an accelerator or the
    // closing question never passed through the exit of the box last typed
    // in, and the supplier's text may have changed since its code was found.
    LocateFocusedByPyjm(this);
    if (!CmbgysExit()) return false;
    if (header("Cmbjsr").isEmpty()) {
        Msg::info(QStringLiteral("请选择经手人！"));
        m_handler->setFocus();
        return false;
    }
    if (header("Cmbrklx").isEmpty()) {
        Msg::info(QStringLiteral("请选择入库类型！"));
        m_type->setFocus();
        return false;
    }
    Money sum;
    try {
        // Even when the line check is skipped, the total is still computed for the partial-payment
        // check.
        if (lines && NoteLines::pendingCount(LineKind::Inbound, key()) == 0) {
            Msg::info(QStringLiteral("表格内还没有选择入库明细物品！"));
            m_add->setFocus();
            return false;
        }
        sum = total();
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return false;
    }
    // For example, a total of 300 with a partial amount of 400 fails here. The payment dialog
    // reopens, but the method still returns false, so the save has to be started again.
    if (sum < m_partial) {
        Msg::warning(QStringLiteral("部分付款金额不能大于总应付金额！"), QStringLiteral("错误"));
        BtnzhifubufenClick();
        return false;
    }
    return true;
}

bool Tfrmdzyhp_rkdj::confirmAndSave() {
    if (!Msg::question(QStringLiteral("物品入库单：") + number() +
                       QStringLiteral("，保存后将不能再修改，是否确认？")))
        return false;
    return saveNote();
}

bool Tfrmdzyhp_rkdj::saveNote() {
    Inbound::NoteHeader note;
    note.rkdh = number();
    note.computerName = m_computerName;
    note.rkrq = m_date->date();
    // The supplier code comes from the hidden label and may be empty, since an empty supplier box
    // passes CmbgysExit.
    note.gysbh = Text::trim(m_supplierCode->text());
    note.gysmc = header("Cmbgys");
    note.fkfs = Text::trim(m_settlement->currentText());
    note.rklx = header("Cmbrklx");
    note.jsr = header("Cmbjsr");
    note.bz = header("Edtbz");
    note.czy = Session().CurrentCzy;
    note.partial = m_partial;
    note.fkdh = m_payment->text();
    BusyCursor busy;
    const Inbound::SaveResult r = Inbound::save(note);
    // The busy cursor is released before any message box is shown.
    busy.release();
    if (!r.ok) {
        // An unknown supplier is shown as a reminder warning; every other error is shown as an
        // exception.
        if (r.error == Suppliers::UnknownSupplier)
            Msg::warning(r.error, QStringLiteral("提醒"));
        else
            Msg::exception(r.error);
        return false;
    }
    Msg::info(QStringLiteral("保存成功！如需要查询请通过入库单查询进入。"));
    return true;
}

void Tfrmdzyhp_rkdj::BtnSureClick() {
    if (!checkEntries(true)) return;
    // After a successful save, FormShow clears the entries and draws fresh numbers for the next
    // note.
    if (confirmAndSave()) FormShow();
}

void Tfrmdzyhp_rkdj::reject() {
    // With no lines in the grid there is nothing to save, so the form closes without asking.
    if (m_grid->isEmpty()) {
        QDialog::reject();
        return;
    }
    const QMessageBox::StandardButton answer = Msg::ask(
        QStringLiteral("提示"), QStringLiteral("当前入库单据还未保存，是否要保存？"), MsgIcon::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return;
    if (answer == QMessageBox::No) {
        try {
            // Answering No discards the pending lines; the form closes even if clearing them
            // fails.
            NoteLines::clearPending(LineKind::Inbound, key());
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
        QDialog::reject();
        return;
    }
    // The line check is skipped here because the grid is known to be non-empty.
    if (!checkEntries(false)) return;
    // Declining the question keeps the form open; a save that fails still
    // lets it close, its lines staying pending under the note's key.
    if (!Msg::question(QStringLiteral("物品入库单：") + number() +
                       QStringLiteral("，保存后将不能再修改，是否确认？")))
        return;
    saveNote();
    QDialog::reject();
}

void Tfrmdzyhp_rkdj::BtnAddNewClick() {
    if (!CheckRight(QStringLiteral("dzyhp_rkdj_addwp"))) return;
    Tfrmdzyhp_rkdj_addwp dialog(key(), this);
    if (Modal::exec(&dialog) == QDialog::Accepted) reloadLines();
}

void Tfrmdzyhp_rkdj::BtnPrintSPClick() {
    // The header values are captured at click time. sum queries the database each time it is
    // called, so the checks and memos see the lines as they stand when the print runs. The
    // supplier text is printed as typed, without CmbgysExit.
    const PendingKey k = key();
    const Money partial = m_partial;
    const bool cash = Text::trim(m_settlement->currentText()) == Inbound::Cash;
    const auto sum = [k] { return NoteLines::pendingTotal(LineKind::Inbound, k); };
    const QString gys = header("Cmbgys"), rklx = header("Cmbrklx"), bz = header("Edtbz"),
                  fkfs = Text::trim(m_settlement->currentText()), jsr = header("Cmbjsr"), rkdh = number();
    PrintFromTemplate(QStringLiteral("rkd"))
        .checkTemplate()
        .check([this, jsr] {
            if (!jsr.isEmpty()) return true;
            Msg::info(QStringLiteral("请选择经手人！"));
            m_handler->setFocus();
            return false;
        })
        .check([this, rklx] {
            if (!rklx.isEmpty()) return true;
            Msg::info(QStringLiteral("请选择入库类型！"));
            m_type->setFocus();
            return false;
        })
        .check([this, k] {
            if (NoteLines::pendingCount(LineKind::Inbound, k) > 0) return true;
            Msg::info(QStringLiteral("表格内没有要打印的入库明细数据！"));
            m_add->setFocus();
            return false;
        })
        .check([this, sum, partial] {
            // This uses the same rule as checkEntries: a partial amount above the total reopens
            // the payment dialog and stops the print.
            if (!(sum() < partial)) return true;
            Msg::warning(QStringLiteral("部分付款金额不能大于总应付金额！"), QStringLiteral("错误"));
            BtnzhifubufenClick();
            return false;
        })
        .fillName()
        .memo(QStringLiteral("Meo_gys"), [gys] { return gys; })
        .memo(QStringLiteral("Meo_Rklx"), [rklx] { return rklx; })
        .memo(QStringLiteral("Meo_Rkdh"), [rkdh] { return rkdh; })
        .memo(QStringLiteral("Meo_Hj"), [sum] { return AmountToChineseCapitals(sum()); })
        .memo(QStringLiteral("Meo_Bz"), [bz] { return bz; })
        .memo(QStringLiteral("Meo_fkfs"), [fkfs] { return fkfs; })
        .memo(QStringLiteral("Meo_jsr"), [jsr] { return jsr; })
        .memo(QStringLiteral("Meo_czy"), [] { return Session().CurrentCzy; })
        .memo(QStringLiteral("Meo_yfje"), [sum] { return sum().toText(); })
        .memo(QStringLiteral("Meo_yf"),
              [sum, cash, partial] { return cash ? sum().toText() : partial.toText(); })
        .memo(QStringLiteral("Meo_wfje"),
              [sum, cash, partial] { return cash ? Money().toText() : (sum() - partial).toText(); })
        .source(QStringLiteral("RMDBDataSet1"),
                [k] {
                    // The grid's pending-lines query is reused, ordered by rowid and bound to the
                    // same key.
                    return std::make_shared<QueryDataSource>(
                        DM->ADOC1(),
                        NoteLines::pendingSelect(LineKind::Inbound) + QStringLiteral(" order by rowid"),
                        QVariantList{k.key()}, QStringList{QStringLiteral("rkinfo")});
                })
        .run();
}
