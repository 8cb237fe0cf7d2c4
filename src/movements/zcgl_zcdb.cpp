/*
 * Dialog for registering a transfer of the asset at the list's acting row, or for editing stored
 * transfer records and stepping through them. The constructor builds a read-only asset group and
 * an entry group. It wires initials completion, the department picker and the date change, then
 * calls FormShow. FormShow fills the pick lists, then either copies the asset from the list and
 * proposes a number (New) or loads the current record. BtnSaveClick validates, saves through
 * Transfer, refreshes the list and enables printing of m_savedId's voucher. After a new save the
 * save button and entries are disabled.
 */
#include "zcgl_zcdb.h"

#include "basedata/choicedept.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "basedata/treepicker.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "movementform.h"
#include "recordno.h"
#include "transfer.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shown when a quote is typed into the department box or the custodian box.
const QString DeptGuard = QStringLiteral("调入部门栏内数值里不能出现引号，否则无法定位！");
const QString StaffGuard = QStringLiteral("现保管人员栏内数值里不能出现引号，否则无法定位！");
} // namespace

void PickDepartmentInto(QLineEdit* edit, QWidget* parent) {
    const QString name = TTreePicker::choose<Tfrmchoicedept>(parent, edit->text());
    // An empty choice, such as a cancelled picker, leaves the edit's text as it was.
    if (!name.isEmpty()) edit->setText(name);
}

Tfrmzcgl_zcdb::Tfrmzcgl_zcdb(MovementMode mode, DataGrid* list, std::function<void()> assetsChanged,
                             QWidget* parent)
    : QDialog(parent), m_mode(mode), m_list(list), m_assetsChanged(std::move(assetsChanged)) {
    using namespace MovementForm;
    setObjectName(QStringLiteral("Tfrmzcgl_zcdb"));
    setWindowTitle(QStringLiteral("资产调拨"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* assetBox = new QGroupBox(QStringLiteral("调拨资产"), this);
    auto* assetForm = new QFormLayout(assetBox);
    m_zcbh = readOnlyEdit(assetBox, QStringLiteral("Edtzcbh"));
    m_zcmc = readOnlyEdit(assetBox, QStringLiteral("Edtzcmc"));
    m_ggxh = readOnlyEdit(assetBox, QStringLiteral("Edtggxh"));
    m_syqk = readOnlyEdit(assetBox, QStringLiteral("Edtsyqk"));
    m_dcbm = readOnlyEdit(assetBox, QStringLiteral("Edtdcbm"));
    m_ycfdd = readOnlyEdit(assetBox, QStringLiteral("Edtycfdd"));
    m_ybgry = readOnlyEdit(assetBox, QStringLiteral("Edtybgry"));
    addRow(assetForm, QStringLiteral("资产编号"), m_zcbh);
    addRow(assetForm, QStringLiteral("资产名称"), m_zcmc);
    addRow(assetForm, QStringLiteral("规格型号"), m_ggxh);
    addRow(assetForm, QStringLiteral("使用情况"), m_syqk);
    addRow(assetForm, QStringLiteral("调出部门"), m_dcbm);
    addRow(assetForm, QStringLiteral("原存放地点"), m_ycfdd);
    addRow(assetForm, QStringLiteral("原保管人员"), m_ybgry);

    auto* entryBox = new QGroupBox(QStringLiteral("调拨情况"), this);
    auto* entryForm = new QFormLayout(entryBox);
    m_date = dateEdit(entryBox, QStringLiteral("DTdbrq"));
    m_drbm = edit(entryBox, QStringLiteral("Edtdrbm"));
    addPickerButton(m_drbm, QStringLiteral("输入部门的首拼可以快速定位"));
    m_xcfdd = combo(entryBox, QStringLiteral("Cmbxcfdd"));
    m_xbgry = combo(entryBox, QStringLiteral("Cmbxbgry"));
    m_xbgry->setToolTip(QStringLiteral("输入保管人员的首拼可以快速定位"));
    m_dbr = edit(entryBox, QStringLiteral("Edtdbr"));
    m_pzr = edit(entryBox, QStringLiteral("Edtpzr"));
    m_bz = edit(entryBox, QStringLiteral("Edtbz"));
    addRow(entryForm, QStringLiteral("调拨日期"), m_date);
    addRow(entryForm, QStringLiteral("调入部门"), m_drbm, true);
    addRow(entryForm, QStringLiteral("现存放地点"), m_xcfdd, true);
    addRow(entryForm, QStringLiteral("现保管人员"), m_xbgry, true);
    addRow(entryForm, QStringLiteral("调 拨 人"), m_dbr, true);
    addRow(entryForm, QStringLiteral("批 准 人"), m_pzr);
    addRow(entryForm, QStringLiteral("备    注"), m_bz);
    m_number = numberLabel(this, QStringLiteral("Lbldb_id"));

    // The completion leaves out the root, which the picker refuses too.
    LocateByPyjmOnExit(m_drbm, Pyjm::DepartmentNoRoot, DeptGuard);
    LocateByPyjmOnExit(m_xbgry, Pyjm::Custodian, StaffGuard);
    // The picker's action is looked up by the object name EdtdrbmButton.
    connect(m_drbm->findChild<QAction*>(QStringLiteral("EdtdrbmButton")), &QAction::triggered, this,
            &Tfrmzcgl_zcdb::EdtdrbmButtonClick);
    connect(m_date, &QDateEdit::dateChanged, this, &Tfrmzcgl_zcdb::DTdbrqChange);

    // layOut returns the navigation widget and the save and print buttons stored below; loadRecord
    // is the callback it is given.
    const FormFrame frame = layOut(this, assetBox, entryBox, m_number, m_list, [this] { loadRecord(); });
    m_navigation = frame.navigation;
    m_save = frame.buttons.save;
    m_print = frame.buttons.print;
    connect(m_save, &QPushButton::clicked, this, &Tfrmzcgl_zcdb::BtnSaveClick);
    connect(m_print, &QPushButton::clicked, this, &Tfrmzcgl_zcdb::BtnPrintClick);
    FocusNextOnEnter::install(this);
    // FormShow runs last because it uses every widget built above.
    FormShow();
}

QString Tfrmzcgl_zcdb::number() const {
    return m_number->text();
}

void Tfrmzcgl_zcdb::FormShow() {
    try {
        // A database failure is reported and the form still opens, with whatever items the boxes
        // hold.
        FillPickList(m_xcfdd, QStringLiteral("cfdd_set"), QStringLiteral("cfdd"));
        FillPickList(m_xbgry, QStringLiteral("bgry"), QStringLiteral("ygxm"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // Index -1 makes both boxes start with no item chosen instead of their first item.
    for (QComboBox* c : {m_xcfdd, m_xbgry})
        c->setCurrentIndex(-1);
    // Printing needs a saved id, so it stays off until a save succeeds.
    m_print->setEnabled(false);
    m_number->hide();
    if (m_mode == MovementMode::New) {
        setWindowTitle(QStringLiteral("资产调拨登记"));
        m_navigation->hide();
        const int row = m_list->actingRow();
        // The asset id is kept for insertOne; the boxes are filled from the same row.
        m_assetId = m_list->value(row, QStringLiteral("id")).toLongLong();
        const struct {
            QLineEdit* edit;
            const char* column;
        } fields[] = {{m_zcbh, "zcbh"}, {m_zcmc, "zcmc"},  {m_ggxh, "ggxh"}, {m_syqk, "syqk"},
                      {m_dcbm, "sybm"}, {m_ycfdd, "cfdd"}, {m_ybgry, "bgry"}};
        for (const auto& f : fields)
            f.edit->setText(m_list->value(row, QLatin1String(f.column)).toString());
        // Blocking dateChanged keeps DTdbrqChange from proposing a number. The number is proposed
        // once, explicitly, just below.
        const QSignalBlocker quiet(m_date);
        m_date->setDate(Clock::today());
        proposeNumber();
        m_date->setFocus();
    } else {
        setWindowTitle(QStringLiteral("资产调拨记录修改"));
        m_navigation->show();
        loadRecord();
    }
}

void Tfrmzcgl_zcdb::loadRecord() {
    // The record at the list's current key. The same method serves opening the form and each
    // navigation step.
    m_recordId = m_list->currentKey().toLongLong();
    RowValues r;
    try {
        r = Transfer::load(m_recordId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    const struct {
        QLineEdit* edit;
        const char* column;
    } fields[] = {{m_zcbh, "zcbh"}, {m_zcmc, "zcmc"},   {m_ggxh, "ggxh"},   {m_syqk, "syqk"},
                  {m_dcbm, "dcbm"}, {m_ycfdd, "ycfdd"}, {m_ybgry, "ybgry"}, {m_drbm, "drbm"},
                  {m_dbr, "dbr"},   {m_pzr, "pzr"},     {m_bz, "bz"}};
    for (const auto& f : fields)
        f.edit->setText(r.value(QLatin1String(f.column)));
    // The stored values are set as edit text, so they show even when they are not items of the
    // boxes.
    m_xcfdd->setEditText(r.value(QStringLiteral("xcfdd")));
    m_xbgry->setEditText(r.value(QStringLiteral("xbgry")));
    const QSignalBlocker quiet(m_date);
    // Blocked for consistency with New mode; the stored number is then set from db_id.
    m_date->setDate(Clock::parseDate(r.value(QStringLiteral("dbrq"))));
    m_number->setText(r.value(QStringLiteral("db_id")));
}

void Tfrmzcgl_zcdb::proposeNumber() {
    try {
        // The proposal is only shown. The save moves it on if it is no longer free, and the saved
        // number replaces it.
        m_number->setText(NextRecordNo(RecordNo::kind(QStringLiteral("DB")), m_date->date()));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmzcgl_zcdb::DTdbrqChange() {
    // A stored record keeps its number.
    if (m_mode == MovementMode::New) proposeNumber();
}

void Tfrmzcgl_zcdb::EdtdrbmButtonClick() {
    PickDepartmentInto(m_drbm, this);
}

void Tfrmzcgl_zcdb::BtnSaveClick() {
    // The box the focus is in completes as leaving it would: the
    // accelerator saves without taking the focus out.
    LocateFocusedByPyjm(this);
    // Entries are read as typed; Transfer trims them when writing.
    Transfer::Entry e{
        m_date->date(), m_drbm->text(), m_xcfdd->currentText(), m_xbgry->currentText(), m_dbr->text(),
        m_pzr->text(),  m_bz->text()};
    if (const auto p = Transfer::validate(e)) {
        Msg::show(QStringLiteral("提示"), p->message, p->icon);
        // Focus goes to the control the problem names, when a child with that name exists.
        if (auto* w = findChild<QWidget*>(p->control)) w->setFocus();
        return;
    }
    SaveOutcome out;
    try {
        out = m_mode == MovementMode::New ? Transfer::insertOne(m_assetId, m_zcbh->text(), e, number())
                                          : Transfer::modify(m_recordId, e);
    } catch (const DbError& err) {
        Msg::exception(err.message());
        return;
    }
    // A false outcome carries a refusal, whose message is shown; nothing was saved.
    if (!out) {
        Msg::warning(*out.refusal);
        return;
    }
    m_savedId = out.id;
    // Shows the number actually saved, which may differ from the proposal.
    m_number->setText(out.number);
    if (m_mode == MovementMode::New) {
        // The asset list shows the new department, location and custodian.
        m_list->refreshAndLocate(m_assetId);
        Msg::info(QStringLiteral("资产调拨登记成功！"));
        lockInputs();
    } else {
        // In modify mode the list holds records, so it is located by record id. Other views hear
        // of a card move only through m_assetsChanged.
        m_list->refreshAndLocate(m_recordId);
        if (out.cardChanged && m_assetsChanged) m_assetsChanged();
        Msg::info(QStringLiteral("资产调拨记录修改成功！"));
    }
    m_print->setEnabled(true);
}

void Tfrmzcgl_zcdb::lockInputs() {
    // Print is left enabled, so the voucher of the just-saved transfer can still be printed.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_save, m_drbm, m_xcfdd, m_xbgry, m_pzr, m_dbr, m_bz, m_date})
        w->setEnabled(false);
}

void Tfrmzcgl_zcdb::BtnPrintClick() {
    // Prints the voucher of the last saved record by its id.
    MovementForm::printVoucher(QStringLiteral("zcdb"), Transfer::voucherSql(), m_savedId,
                               QStringLiteral("zc_db"));
}
