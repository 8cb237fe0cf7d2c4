/*
 * Runs the outbound note form (出库登记): header boxes above a grid of pending lines kept under the
 * note's pending key. Naming a supplier makes the note a return to that supplier. That swaps the
 * person caption, disables the department and enables the refund kind and the partial refund; an
 * empty supplier makes it an issue to a department. Lines are added through the basket picker set
 * up by OutboundPickerConfig and edited one at a time in the line dialog. The note is checked,
 * confirmed and saved through Outbound::save, or printed from the ckd template.
 */
#include "dzyhp_ckdj.h"

#include "basedata/bmygzl.h"
#include "basedata/choicedept.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "consumables/basketpicker.h"
#include "consumables/capitals.h"
#include "consumables/gyszl.h"
#include "consumables/inboundnote.h"
#include "consumables/lineentry.h"
#include "consumables/outboundnote.h"
#include "consumables/partialsettle.h"
#include "consumables/supplierrules.h"
#include "core/checkright.h"
#include "core/focusexit.h"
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
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// These are the texts the base form shows: the title, the number and date captions, the edit and
// delete messages and the question about an unsaved note.
const NoteFormTexts Texts{QStringLiteral("出 库 单"),
                          QStringLiteral("出库单号"),
                          QStringLiteral("出库日期"),
                          QStringLiteral("表格内没有要修改的出库明细物品！"),
                          QStringLiteral("表格内没有要删除的出库明细物品！"),
                          QStringLiteral("确实要删除当前出库明细物品？"),
                          QStringLiteral("确实要删除所有出库明细物品？"),
                          QStringLiteral("当前出库单据还未保存，是否要保存？")};
// These are the person box's captions: the first for an issue, the second for a return (see
// setReturnMode).
const QString Issuer = QStringLiteral("领 用 人");
const QString Handler = QStringLiteral("经 手 人");
// The person and department lookups complete typed initials.
constexpr PyjmLookup PersonLookup{BaseTable::Custodians, PyjmMatch::InitialsOnly};
constexpr PyjmLookup DepartmentLookup{BaseTable::Departments, PyjmMatch::InitialsOnly};

// The boxes are editable with NoInsert, so typed text stays as edit text and never becomes a list
// entry.
QComboBox* comboBox(QWidget* parent, const char* name, const QString& hint = {}) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setToolTip(hint);
    return c;
}
// With autoDefault off, a picker button does not become the dialog's default button when it has
// focus.
QPushButton* pickerButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QPushButton(QStringLiteral("…"), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}
// These labels are invisible and only hold state as their text: the supplier code, the refund
// number and the partial refund.
QLabel* hiddenLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->hide();
    return l;
}
} // namespace

Tfrmdzyhp_ckdj::Tfrmdzyhp_ckdj(QWidget* parent) : TNoteForm(LineKind::Outbound, Texts, parent) {
    setObjectName(QStringLiteral("frmdzyhp_ckdj"));
    setWindowTitle(QStringLiteral("出库登记"));
    resize(900, 600);
    // The grid shows the pending lines; 单价 and 总金额 are drawn as yuan, and 数量 and 总金额 get sum
    // footers.
    build({{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
           {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
           {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 90},
           {QStringLiteral("dw"), QStringLiteral("单位"), 50},
           {QStringLiteral("dj"), QStringLiteral("单价"), 76},
           {QStringLiteral("sl"), QStringLiteral("数量"), 56},
           {QStringLiteral("zje"), QStringLiteral("总金额"), 86}});
    SqlGridModel* model = lines()->model();
    model->setFormat(QStringLiteral("dj"), GridFormat::Yuan);
    model->setFormat(QStringLiteral("zje"), GridFormat::Yuan);
    model->setFooter(QStringLiteral("sl"), {FooterKind::Sum, QString(), Qt::AlignRight});
    model->setFooter(QStringLiteral("zje"), {FooterKind::Sum, QString(), Qt::AlignRight});

    m_tkdh = hiddenLabel(this, "Lbltkdh");
    m_gysbh = hiddenLabel(this, "Lblgysbh");
    m_yitui = hiddenLabel(this, "Lblyitui");
    m_gys = comboBox(this, "Cmbgys", QStringLiteral("输入供应商的首拼快速查找"));
    m_selectGys = pickerButton(this, "BtnSelectGys", QStringLiteral("选择供应商资料"));
    m_cklx = comboBox(this, "Cmbcklx");
    m_person = comboBox(this, "Cmblyr_or_jsr", QStringLiteral("输入保管人员的首拼快速查找"));
    QPushButton* selectPerson = pickerButton(this, "BtnSelectlyr", QStringLiteral("选择人员"));
    m_lybm = comboBox(this, "Cmblybm", QStringLiteral("输入部门的首拼快速查找"));
    m_selectBm = pickerButton(this, "BtnSelectbm", QStringLiteral("选择领用部门"));
    // F4 in a box opens its picker; Tab and Enter go on to the next box.
    KeyboardEntry::attachPickerButton(m_gys, m_selectGys);
    KeyboardEntry::attachPickerButton(m_person, selectPerson);
    KeyboardEntry::attachPickerButton(m_lybm, m_selectBm);
    // Cash comes first and on account second; other code selects them by index 0 and 1.
    m_tkfs = new QComboBox(this);
    m_tkfs->setObjectName(QStringLiteral("Cmbtkfs"));
    m_tkfs->addItems({Outbound::Cash, Outbound::OnAccount});
    m_partial = new QPushButton(QStringLiteral("部分退款"), this);
    m_partial->setObjectName(QStringLiteral("Btnbufentuikuan"));
    m_partial->setToolTip(QStringLiteral("采购退货，供应商给我单位部分退款"));
    m_partial->setAutoDefault(false);
    m_bz = new QLineEdit(this);
    m_bz->setObjectName(QStringLiteral("Edtbz"));

    // The header rows here start at row 1 of the base form's field grid.
    QGridLayout* g = fields();
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(caption(QStringLiteral("供 应 商"), m_gys), 1, 0);
    g->addWidget(m_gys, 1, 1);
    g->addWidget(m_selectGys, 1, 2);
    g->addWidget(caption(QStringLiteral("出库类型"), m_cklx), 1, 3);
    g->addWidget(m_cklx, 1, 4);
    m_personCaption = caption(Issuer, m_person);
    m_personCaption->setObjectName(QStringLiteral("Label7"));
    g->addWidget(m_personCaption, 2, 0);
    g->addWidget(m_person, 2, 1);
    g->addWidget(selectPerson, 2, 2);
    g->addWidget(caption(QStringLiteral("领用部门"), m_lybm), 2, 3);
    g->addWidget(m_lybm, 2, 4);
    g->addWidget(m_selectBm, 2, 5);
    g->addWidget(caption(QStringLiteral("退款方式"), m_tkfs), 3, 0);
    g->addWidget(m_tkfs, 3, 1);
    g->addWidget(m_partial, 3, 2);
    g->addWidget(caption(QStringLiteral("备　　注"), m_bz), 3, 3);
    g->addWidget(m_bz, 3, 4, 1, 2);
    // Tab from the date goes to the supplier box first.
    setTabOrder(date(), m_gys);

    // The supplier box is handled on exit through eventFilter. The person and department boxes use
    // the shared initials lookup, which refuses a quote with the given message.
    m_gys->installEventFilter(this);
    LocateByPyjmOnExit(m_person, PersonLookup,
                       QStringLiteral("人员栏内数值里不能出现引号，否则无法快速定位！"));
    LocateByPyjmOnExit(m_lybm, DepartmentLookup,
                       QStringLiteral("领用部门栏内数值里不能出现引号，否则无法快速定位！"));
    connect(m_selectGys, &QPushButton::clicked, this, &Tfrmdzyhp_ckdj::BtnSelectGysClick);
    connect(selectPerson, &QPushButton::clicked, this, &Tfrmdzyhp_ckdj::BtnSelectlyrClick);
    connect(m_selectBm, &QPushButton::clicked, this, &Tfrmdzyhp_ckdj::BtnSelectbmClick);
    connect(m_partial, &QPushButton::clicked, this, &Tfrmdzyhp_ckdj::BtnbufentuikuanClick);
    // FormShow runs last, once every box and connection is in place.
    FormShow();
}

// This is the code last resolved or picked. It can lag behind the box text until CmbgysExit runs
// again.
QString Tfrmdzyhp_ckdj::supplierCode() const {
    return m_gysbh->text();
}
QString Tfrmdzyhp_ckdj::refundNumber() const {
    return m_tkdh->text();
}
Money Tfrmdzyhp_ckdj::partialRefund() const {
    return Money::fromText(m_yitui->text());
}

// The total is read through NoteLines::pendingTotal for this note's key, not from the grid footer.
// Callers catch its exceptions.
Money Tfrmdzyhp_ckdj::total() const {
    return NoteLines::pendingTotal(LineKind::Outbound, pendingKey());
}

// Clears every header field and returns to issue mode, then refills the four pick lists. A
// database failure is reported and leaves only the lists filled before it.
void Tfrmdzyhp_ckdj::resetFields() {
    m_yitui->setText(QStringLiteral("0"));
    m_gysbh->clear();
    m_tkdh->clear();
    for (QComboBox* c : {m_gys, m_person, m_cklx, m_lybm}) {
        c->clear();
        c->setEditText(QString());
    }
    m_bz->clear();
    setReturnMode(false);
    try {
        FillPickList(m_gys, QStringLiteral("gyszl"), QStringLiteral("mc"));
        FillPickList(m_person, QStringLiteral("bgry"), QStringLiteral("ygxm"));
        FillPickList(m_lybm, QStringLiteral("bmfl"), QStringLiteral("bm_name"),
                     QStringLiteral("where pid>=0"));
        FillPickList(m_cklx, QStringLiteral("cklx_set"), QStringLiteral("cklx"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // The edit text is cleared again after filling, so the supplier, person and department boxes
    // start blank; the type box takes its first entry instead.
    for (QComboBox* c : {m_gys, m_person, m_lybm})
        c->setEditText(QString());
    if (m_cklx->count() > 0) m_cklx->setCurrentIndex(0);
}

// Besides the outbound number, a refund number of the TK kind is proposed for the same date. It is
// kept in the hidden label and saved later as tkdh.
QString Tfrmdzyhp_ckdj::proposeNumbers(const QDate& date) {
    const QString ckdh = Outbound::proposeNumber(date, computerName());
    m_tkdh->setText(NextRecordNo(RecordNo::kind(QStringLiteral("TK")), date));
    return ckdh;
}

// Off restores a zero partial refund and locks the refund kind on Cash. On clears the department
// and unlocks the refund kind.
void Tfrmdzyhp_ckdj::setReturnMode(bool on) {
    m_return = on;
    m_personCaption->setText(on ? Handler : Issuer);
    m_partial->setEnabled(on);
    m_lybm->setEnabled(!on);
    m_selectBm->setEnabled(!on);
    if (on) {
        // The refund kind and the partial refund stay as they were.
        m_lybm->setEditText(QString());
        m_tkfs->setEnabled(true);
    } else {
        m_yitui->setText(QStringLiteral("0.00"));
        m_tkfs->setCurrentIndex(0);
        m_tkfs->setEnabled(false);
    }
}

bool Tfrmdzyhp_ckdj::eventFilter(QObject* watched, QEvent* event) {
    // The supplier box's events go through FocusExit::run with CmbgysExit as the action, and every
    // event still reaches the base filter.
    if (watched == m_gys) FocusExit::run(event, [this] { CmbgysExit(); });
    return TNoteForm::eventFilter(watched, event);
}

// Resolves the box text to a supplier code and sets the mode from the outcome. It returns true
// only for Empty or One, so Several, or any other outcome, stops a save, even though Several has
// already switched to issue mode.
bool Tfrmdzyhp_ckdj::CmbgysExit() {
    using Outcome = Suppliers::FieldMatch::Outcome;
    const Outcome o = ResolveSupplierBox(m_gys, m_gysbh, m_selectGys,
                                         QStringLiteral("供应商栏内数值里不能出现引号，否则无法快速定位！"));
    // A supplier found makes the note a return; an empty box (also after
    // several matched) an issue; otherwise the mode stays as it was.
    if (o == Outcome::One || o == Outcome::Empty || o == Outcome::Several) setReturnMode(o == Outcome::One);
    return o == Outcome::Empty || o == Outcome::One;
}

void Tfrmdzyhp_ckdj::BtnSelectGysClick() {
    // Opening the supplier list needs its right. The list opens in choosing mode, positioned at
    // the current code and text.
    if (!CheckRight(QStringLiteral("dzyhp_gyszl"))) return;
    Tfrmgyszl picker(true, this);
    picker.startOn(m_gysbh->text(), m_gys->currentText());
    // A cancelled pick, or one without a code, changes nothing. Otherwise the name, the code and
    // return mode are set together.
    if (Modal::exec(&picker) != QDialog::Accepted || picker.chosenCode().isEmpty()) return;
    m_gys->setEditText(picker.chosenName());
    m_gysbh->setText(picker.chosenCode());
    setReturnMode(true);
}

void Tfrmdzyhp_ckdj::BtnSelectlyrClick() {
    const QString name = ChooseCustodian(this, m_person->currentText());
    if (!name.isEmpty()) m_person->setEditText(name);
}

void Tfrmdzyhp_ckdj::BtnSelectbmClick() {
    const QString name = TTreePicker::choose<Tfrmchoicedept>(this, m_lybm->currentText());
    if (!name.isEmpty()) m_lybm->setEditText(name);
}

// Asks how much the supplier refunds now. It needs pending lines: their total is the amount due,
// and the current partial refund is the starting value.
void Tfrmdzyhp_ckdj::BtnbufentuikuanClick() {
    Money due;
    try {
        if (lines()->isEmpty()) {
            Msg::info(QStringLiteral("还没有选择好要出库的商品！"));
            return;
        }
        due = total();
    } catch (const std::exception& e) {
        Msg::exception(QString::fromUtf8(e.what()));
        return;
    }
    TPartialSettleDialog dialog(partialRefundTexts(), number(), due, partialRefund(), this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    // The amount is kept as text. A full settlement selects Cash (index 0) and anything less
    // selects on account (index 1); the kind is then locked so it matches the amount.
    m_yitui->setText(dialog.amount().toPlainText());
    m_tkfs->setCurrentIndex(dialog.settlesAll() ? 0 : 1);
    m_tkfs->setEnabled(false);
}

// The partial refund goes back to 0. If a supplier is named, the refund kind is unlocked and set
// to Cash again.
void Tfrmdzyhp_ckdj::linesEmptied() {
    if (!Text::trim(m_gys->currentText()).isEmpty()) {
        m_tkfs->setEnabled(true);
        m_tkfs->setCurrentIndex(0);
    }
    m_yitui->setText(QStringLiteral("0"));
}

bool Tfrmdzyhp_ckdj::checkPerson() {
    if (!Text::trim(m_person->currentText()).isEmpty()) return true;
    // The message follows the supplier box: an issue asks for the 领用人 and a return for the 经手人.
    Msg::info(Text::trim(m_gys->currentText()).isEmpty() ? QStringLiteral("请选择领用人！")
                                                         : QStringLiteral("请选择经手人！"));
    m_person->setFocus();
    return false;
}

bool Tfrmdzyhp_ckdj::checkType() {
    if (!Text::trim(m_cklx->currentText()).isEmpty()) return true;
    Msg::info(QStringLiteral("请选择出库类型！"));
    m_cklx->setFocus();
    return false;
}

bool Tfrmdzyhp_ckdj::checkLines(const QString& message) {
    if (!lines()->isEmpty()) return true;
    Msg::info(message);
    // Focus goes to the add button, ready for picking lines.
    addButton()->setFocus();
    return false;
}

bool Tfrmdzyhp_ckdj::checkPartial() {
    Money sum;
    try {
        sum = total();
    } catch (const std::exception& e) {
        Msg::exception(QString::fromUtf8(e.what()));
        return false;
    }
    // The partial refund may not exceed the pending total. For example, a total of 100.00 with a
    // partial of 120.00 fails and reopens the partial dialog; the check reports failure whatever
    // is chosen there, so saving must be started again.
    if (sum >= partialRefund()) return true;
    Msg::warning(Outbound::PartialAboveTotal, QStringLiteral("错误"));
    BtnbufentuikuanClick();
    return false;
}

// Collects the header from the boxes and the hidden labels, then saves it under a busy cursor that
// ends before any message is shown.
bool Tfrmdzyhp_ckdj::save() {
    Outbound::NoteHeader n;
    n.ckdh = number();
    n.computerName = computerName();
    n.ckrq = date()->date();
    n.gysbh = m_gysbh->text();
    n.gysmc = m_gys->currentText();
    n.tkfs = m_tkfs->currentText();
    n.cklx = m_cklx->currentText();
    n.person = m_person->currentText();
    n.lybm = m_lybm->currentText();
    n.bz = m_bz->text();
    n.czy = Session().CurrentCzy;
    n.partial = partialRefund();
    n.tkdh = refundNumber();
    Outbound::SaveResult r;
    {
        BusyCursor busy;
        r = Outbound::save(n);
    }
    if (!r.ok) {
        // An unknown supplier is shown as a reminder; any other error is shown as an exception.
        if (r.error == Outbound::UnknownSupplier)
            Msg::warning(r.error, QStringLiteral("提醒"));
        else
            Msg::exception(r.error);
        // A moved number stays: the pending lines kept their key.
        return false;
    }
    Msg::info(QStringLiteral("保存成功！如要查询请通过出库单查询进入。"));
    // The form starts over through the same FormShow the constructor ends with.
    FormShow();
    return true;
}

void Tfrmdzyhp_ckdj::BtnSureClick() {
    // The supplier is resolved again on every path that saves: an
    // accelerator or the closing question never passed through the box's
    // exit, and its text may have changed since the code was found.
    LocateFocusedByPyjm(this);
    if (!CmbgysExit()) return;
    // The checks run in order and stop at the first failure, and each focuses its own box. The
    // lines check comes before the partial check, so the total compared covers existing lines.
    if (!checkPerson() || !checkType() || !checkLines(Outbound::NoLines) || !checkPartial()) return;
    if (!Msg::question(QStringLiteral("物品出库单：%1，保存后将不能再修改，是否确认？").arg(number())))
        return;
    save();
}

// Returns whether the form may close. It returns false on a failed check or a No, and it does not
// run the lines check that 确定 runs.
bool Tfrmdzyhp_ckdj::saveOnClose() {
    LocateFocusedByPyjm(this);
    if (!CmbgysExit() || !checkPerson() || !checkType() || !checkPartial()) return false;
    if (!Msg::question(QStringLiteral("物品出库单：%1，保存后将不能再修改，是否确认？").arg(number())))
        return false;
    // A save that fails still lets the form close; its lines stay pending.
    save();
    return true;
}

// Sets up the basket picker for outbound lines. `note` is copied into shownStock, so the closure
// does not depend on the caller's key object.
BasketPickerConfig OutboundPickerConfig(const PendingKey& note) {
    BasketPickerConfig c;
    c.kind = LineKind::Outbound;
    c.objectName = QStringLiteral("frmdzyhp_ckdj_select");
    c.caption = QStringLiteral("选择出库物品      (双击第一个表格选取出库物品)");
    c.itemColumns = {{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
                     {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
                     {QStringLiteral("txm"), QStringLiteral("条形码"), 100},
                     {QStringLiteral("wpfl"), QStringLiteral("物品分类"), 80},
                     {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 76},
                     {QStringLiteral("dw"), QStringLiteral("单位"), 46},
                     {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 60},
                     {QStringLiteral("ysdj"), QStringLiteral("预设单价"), 70},
                     {QStringLiteral("cd"), QStringLiteral("产地"), 70},
                     {QStringLiteral("kcsx"), QStringLiteral("库存上限"), 60},
                     {QStringLiteral("kcxx"), QStringLiteral("库存下限"), 60},
                     {QStringLiteral("bz"), QStringLiteral("备注"), 200}};
    c.basketColumns = {{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
                       {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
                       {QStringLiteral("txm"), QStringLiteral("条形码"), 100},
                       {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 100},
                       {QStringLiteral("dw"), QStringLiteral("单位"), 46},
                       {QStringLiteral("dj"), QStringLiteral("单价"), 80},
                       {QStringLiteral("sl"), QStringLiteral("数量"), 66},
                       {QStringLiteral("zje"), QStringLiteral("总金额"), 86}};
    c.basketFooters = {{QStringLiteral("wpbh"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight}},
                       {QStringLiteral("sl"), {FooterKind::Sum, QString(), Qt::AlignRight}},
                       {QStringLiteral("zje"), {FooterKind::Sum, QString(), Qt::AlignRight}}};
    // These fields are drawn as ￥###0.00 in whichever grid shows them: 预设单价 in the item list, 单价
    // and 总金额 in the basket.
    c.yuanFields = {QStringLiteral("ysdj"), QStringLiteral("dj"), QStringLiteral("zje")};
    c.categoryQuoteMessage = QStringLiteral("物品分类栏内数值里不能出现引号，否则无法定位！");
    c.noItemMessage = QStringLiteral("表格内没有要选择的物品！");
    c.noBasketRowToEdit = QStringLiteral("没有要修改出库明细物品！");
    c.noBasketRowToDelete = QStringLiteral("没有要删除的明细数据！");
    c.deleteOneQuestion = QStringLiteral("确实要删除当前明细物品？");
    c.deleteAllQuestion = QStringLiteral("确实要删除所有明细物品？");
    c.emptyOkMessage = QStringLiteral("还没有选择出库明细物品，请在第一个表格内双击选取！");
    c.closeQuestion = QStringLiteral("表格内所选出库物品是否要保存？");
    // An item without stock is not offered; the dialog holds the quantity
    // against what the basket and this note leave of the stock.
    c.refusePick = [](const NoteLine& item) {
        // Only stock above zero passes; zero or negative stock is refused with a reminder naming
        // the item.
        if (item.kcsl > 0) return false;
        Msg::warning(QStringLiteral("“%1”没有库存了，不能再出库！").arg(item.wpmc), QStringLiteral("提醒"));
        return true;
    };
    c.shownStock = [note](const NoteLine& item, NoteLines::EditedRow edited, qint64 own) {
        return Outbound::available(item.wpbh, note, edited, own);
    };
    return c;
}

void Tfrmdzyhp_ckdj::BtnAddSPClick() {
    // The picker moves its basket into this note's pending lines itself, and the grid is reloaded
    // after the picker closes, however it closed.
    TBasketPicker picker(OutboundPickerConfig(pendingKey()), pendingKey(), this);
    Modal::exec(&picker);
    reloadLines();
}

void Tfrmdzyhp_ckdj::BtnEdtSPClick() {
    if (lines()->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要修改的出库明细物品！"));
        return;
    }
    // With no current row (-1), the first line is edited.
    const int row = std::max(0, lines()->currentRow());
    // The row's grid key is the pending line's id, which the update callback uses later.
    const qint64 lineid = lines()->model()->keyAt(row).toLongLong();
    const PendingKey key = pendingKey();
    NoteLine line;
    try {
        line = NoteLines::pendingLine(LineKind::Outbound, lineid);
        // The pending line is filled in from the item record with its 条形码, 物品分类, 产地 and 库存上限 for
        // the dialog; if the item is not found, these stay as read.
        if (const auto item = NoteLines::itemByCode(line.wpbh)) {
            line.txm = item->txm;
            line.wpfl = item->wpfl;
            line.cd = item->cd;
            line.kcsx = item->kcsx;
        }
        // Passing EditedRow::Pending with the line's own quantity lets available count that
        // quantity as this row's own rather than another line's.
        line.stock = Outbound::available(line.wpbh, key, NoteLines::EditedRow::Pending, line.sl);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The dialog writes an accepted line back by id under this key through the callback. The grid
    // is refreshed afterwards either way.
    TLineEntryDialog dialog(
        LineKind::Outbound, LineTarget::PendingLine, line,
        [key, lineid](const NoteLine& l) {
            NoteLines::updatePendingLine(LineKind::Outbound, key, lineid, l);
        },
        this);
    Modal::exec(&dialog);
    lines()->refresh();
}

void Tfrmdzyhp_ckdj::BtnPrintSPClick() {
    // Return or issue is decided from the supplier box text at print time, as in checkPerson, not
    // from m_return.
    const bool isReturn = !Text::trim(m_gys->currentText()).isEmpty();
    const PendingKey key = pendingKey();
    const QString gys = Text::trim(m_gys->currentText());
    const QString lybm = Text::trim(m_lybm->currentText());
    const QString person = Text::trim(m_person->currentText());
    const QString cklx = Text::trim(m_cklx->currentText());
    const QString bz = Text::trim(m_bz->text());
    const QString tkfs = Text::trim(m_tkfs->currentText());
    // The header values are copied into the closures now, while the totals are read from the
    // pending lines when the memos are filled.
    const QString no = number();
    const Money partial = partialRefund();
    const bool cash = tkfs == Outbound::Cash;
    // Each check runs in order, and the first that fails stops the job before the template is
    // loaded.
    PrintFromTemplate job(QStringLiteral("ckd"));
    job.check([this] { return checkPerson(); })
        .check([this] { return checkType(); })
        .check([this] { return checkLines(QStringLiteral("表格内没有要打印的出库明细数据！")); })
        .check([this] { return checkPartial(); })
        .checkTemplate()
        .fillName()
        .memo(QStringLiteral("Meo_gys_title"),
              [isReturn] { return isReturn ? QStringLiteral("供 应 商：") : QStringLiteral("领用部门："); })
        .memo(QStringLiteral("Meo_gysorlybm"), [=] { return isReturn ? gys : lybm; })
        .memo(QStringLiteral("Meo_jsr_title"),
              [isReturn] { return isReturn ? QStringLiteral("经 手 人：") : QStringLiteral("领 用 人："); })
        .memo(QStringLiteral("Meo_jsrorlyr"), [person] { return person; })
        .memo(QStringLiteral("Meo_Cklx"), [cklx] { return cklx; })
        .memo(QStringLiteral("Meo_Ckdh"), [no] { return no; })
        .memo(QStringLiteral("Meo_Hj"),
              [key] { return AmountToChineseCapitals(NoteLines::pendingTotal(LineKind::Outbound, key)); })
        .memo(QStringLiteral("Meo_Bz"), [bz] { return bz; })
        .memo(QStringLiteral("Meo_czy"), [] { return Session().CurrentCzy; })
        .memo(QStringLiteral("Meo_tkfs"), [tkfs] { return tkfs; })
        .memo(QStringLiteral("Meo_ytje"),
              [key] { return NoteLines::pendingTotal(LineKind::Outbound, key).toText(); })
        .memo(QStringLiteral("Meo_yt"),
              [=] { return (cash ? NoteLines::pendingTotal(LineKind::Outbound, key) : partial).toText(); })
        .memo(QStringLiteral("Meo_wtje"), [=] {
            // With Cash, the whole total counts as refunded and nothing is owed. On account, the
            // partial amount is refunded and the rest is owed: a total of 300.00 with a partial of
            // 120.00 prints 120.00 refunded and 180.00 owed.
            return (cash ? Money() : NoteLines::pendingTotal(LineKind::Outbound, key) - partial).toText();
        });
    // The refund's memos belong to a return.
    for (const char* name : {"Meo_tkfs_title", "Meo_tkfs", "Meo_ytje_title", "Meo_ytje", "Meo_yt_title",
                             "Meo_yt", "Meo_wtje_title", "Meo_wtje"})
        job.shown(QLatin1String(name), isReturn);
    // The template's data set is the pending lines under this key, in the order they were entered
    // (rowid).
    job.source(QStringLiteral("RMDBDataSet1"),
               [key] {
                   return std::make_shared<QueryDataSource>(
                       DM->ADOC1(),
                       NoteLines::pendingSelect(LineKind::Outbound) + QStringLiteral(" ORDER BY rowid"),
                       QVariantList{key.key()}, QStringList{QStringLiteral("ckinfo")});
               })
        .run();
}
