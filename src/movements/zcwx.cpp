/*
 * Records one repair of an asset, or edits an existing repair record. The constructor builds two
 * group boxes of line edits named by the tables below, lays them out with navigation and save and
 * print buttons, then calls FormShow. FormShow fills the edits from the asset list's acting row in
 * New mode, or from the record under the list's current key in Modify mode. Saving gathers the
 * entries into a Repair::Entry, validates it, then inserts or modifies; the id returned goes into
 * m_savedId, which printing uses, so print stays disabled until a save succeeds.
 */
#include "zcwx.h"

#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "movementform.h"
#include "register/fieldchecks.h"
#include "repair.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Read-only fields of the asset: objectName, column, caption.
const char* const AssetFields[][3] = {{"Edtzcbh", "zcbh", "资产编号"},
                                      {"Edtzcmc", "zcmc", "资产名称"},
                                      {"Edtggxh", "ggxh", "规格型号"},
                                      {"Edtsybm", "sybm", "使用部门"},
                                      {"Edtsyqk", "syqk", "使用情况"}};
// The entries after the date: objectName, column, caption.
const char* const EntryFields[][3] = {{"Edtxlyy", "xlyy", "修理原因"}, {"Edtwxqk", "wxqk", "维修情况"},
                                      {"Edtwxfy", "wxfy", "维修费用"}, {"Edtpjsm", "pjsm", "配件说明"},
                                      {"Edtpzr", "pzr", "批 准 人"},   {"Edtbz", "bz", "备    注"}};
} // namespace

Tfrmzcwx::Tfrmzcwx(MovementMode mode, DataGrid* list, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_list(list) {
    using namespace MovementForm;
    setObjectName(QStringLiteral("Tfrmzcwx"));
    setWindowTitle(QStringLiteral("资产维修登记"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* assetBox = new QGroupBox(QStringLiteral("维修资产"), this);
    auto* assetForm = new QFormLayout(assetBox);
    for (const auto& f : AssetFields)
        addRow(assetForm, QString::fromUtf8(f[2]), readOnlyEdit(assetBox, QLatin1String(f[0])));
    // The code edit is kept because a new record is inserted against the code shown here, not
    // against whatever row the list has at save time.
    m_zcbh = assetBox->findChild<QLineEdit*>(QStringLiteral("Edtzcbh"));

    auto* entryBox = new QGroupBox(QStringLiteral("维修情况"), this);
    m_entries = entryBox;
    auto* entryForm = new QFormLayout(entryBox);
    m_date = dateEdit(entryBox, QStringLiteral("DTxlrq"));
    addRow(entryForm, QStringLiteral("修理日期"), m_date);
    for (const auto& f : EntryFields)
        addRow(entryForm, QString::fromUtf8(f[2]), edit(entryBox, QLatin1String(f[0])),
               qstrcmp(f[0], "Edtxlyy") == 0);
    FieldCheck::attachMoneyCheck(entryBox->findChild<QLineEdit*>(QStringLiteral("Edtwxfy")));

    // Stepping through the list calls loadRecord, so the form shows the record that is now
    // current.
    const FormFrame frame = layOut(this, assetBox, entryBox, nullptr, m_list, [this] { loadRecord(); });
    m_navigation = frame.navigation;
    m_save = frame.buttons.save;
    m_print = frame.buttons.print;
    connect(m_save, &QPushButton::clicked, this, &Tfrmzcwx::BtnSaveClick);
    connect(m_print, &QPushButton::clicked, this, &Tfrmzcwx::BtnPrintClick);
    FocusNextOnEnter::install(this);
    FormShow();
}

void Tfrmzcwx::FormShow() {
    m_print->setEnabled(false);
    if (m_mode == MovementMode::New) {
        setWindowTitle(QStringLiteral("资产维修登记"));
        m_navigation->hide();
        // The current row is the asset: shown selected, one of the selection.
        const int row = m_list->actingRow();
        for (const auto& f : AssetFields)
            findChild<QLineEdit*>(QLatin1String(f[0]))
                ->setText(m_list->value(row, QLatin1String(f[1])).toString());
        m_date->setDate(Clock::today());
        findChild<QLineEdit*>(QStringLiteral("Edtwxfy"))->setText(QStringLiteral("0"));
        m_date->setFocus();
    } else {
        setWindowTitle(QStringLiteral("资产维修记录修改"));
        m_navigation->show();
        loadRecord();
    }
}

void Tfrmzcwx::loadRecord() {
    // The key is read anew on each call, so stepping through the list changes which record a later
    // save modifies.
    m_recordId = m_list->currentKey().toLongLong();
    RowValues r;
    try {
        r = Repair::load(m_recordId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    for (const auto& f : AssetFields)
        findChild<QLineEdit*>(QLatin1String(f[0]))->setText(r.value(QLatin1String(f[1])));
    for (const auto& f : EntryFields)
        findChild<QLineEdit*>(QLatin1String(f[0]))->setText(r.value(QLatin1String(f[1])));
    m_date->setDate(Clock::parseDate(r.value(QStringLiteral("xlrq"))));
}

void Tfrmzcwx::BtnSaveClick() {
    const auto text = [this](const char* name) { return findChild<QLineEdit*>(QLatin1String(name))->text(); };
    const Repair::Entry e{m_date->date(),  text("Edtxlyy"), text("Edtwxqk"), text("Edtwxfy"),
                          text("Edtpjsm"), text("Edtpzr"),  text("Edtbz")};
    // validate names the widget of the first problem by objectName, and focus moves there so the
    // user can correct it; nothing is written in that case.
    if (const auto p = Repair::validate(e)) {
        Msg::show(QStringLiteral("提示"), p->message, p->icon);
        if (auto* w = findChild<QWidget*>(p->control)) w->setFocus();
        return;
    }
    SaveOutcome out;
    try {
        out = m_mode == MovementMode::New ? Repair::insert(m_zcbh->text(), e) : Repair::modify(m_recordId, e);
    } catch (const DbError& err) {
        Msg::exception(err.message());
        return;
    }
    // A SaveOutcome that converts to false carries a refusal to show instead of an id.
    if (!out) {
        Msg::warning(*out.refusal);
        return;
    }
    m_savedId = out.id;
    if (m_mode == MovementMode::New) {
        Msg::info(QStringLiteral("资产维修记录登记成功！"));
        // After an insert, save and the entries are disabled so a second click cannot insert the
        // same repair again; only printing stays open.
        m_save->setEnabled(false);
        m_entries->setEnabled(false);
    } else {
        // The list shows the change at once, on the same record.
        m_list->refreshAndLocate(m_recordId);
        Msg::info(QStringLiteral("该资产维修记录修改成功！"));
    }
    // Print is enabled only here, once a save has set m_savedId.
    m_print->setEnabled(true);
}

void Tfrmzcwx::BtnPrintClick() {
    // Prints the voucher of the record last saved in this dialog, m_savedId.
    MovementForm::printVoucher(QStringLiteral("zcwx"), Repair::voucherSql(), m_savedId,
                               QStringLiteral("zc_wx"));
}
