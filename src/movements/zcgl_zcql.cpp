/*
 * Registers the disposal of the asset at the asset list's acting row. The constructor copies that
 * row's id and seven card fields into read-only edits, builds the entry group, and then calls
 * FormShow to reset the number, date and method list. Each date change proposes a QL number.
 * BtnSaveClick validates the entry and passes it to Disposal::disposeOne with the asset id, the
 * code and the proposed number. On success it shows the number the save returns and refreshes the
 * asset list. It then locks the entries, so only printing the voucher of m_savedId is left.
 */
#include "zcgl_zcql.h"

#include "basedata/picklist.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "disposal.h"
#include "movementform.h"
#include "recordno.h"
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

Tfrmzcgl_zcql::Tfrmzcgl_zcql(DataGrid* assets, QWidget* parent) : QDialog(parent), m_assets(assets) {
    using namespace MovementForm;
    setObjectName(QStringLiteral("Tfrmzcgl_zcql"));
    setWindowTitle(QStringLiteral("资产清理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* assetBox = new QGroupBox(QStringLiteral("清理资产"), this);
    auto* assetForm = new QFormLayout(assetBox);
    // The acting row is read only once. The id and the shown fields stay fixed even if the list's
    // current row changes while the dialog is open.
    const int row = assets->actingRow();
    m_assetId = assets->value(row, QStringLiteral("id")).toLongLong();
    const struct {
        const char* name;
        const char* column;
        const char* caption;
    } fields[] = {{"Edtzcbh", "zcbh", "资产编号"}, {"Edtzcmc", "zcmc", "资产名称"},
                  {"Edtggxh", "ggxh", "规格型号"}, {"Edtsyqk", "syqk", "使用情况"},
                  {"Edtsybm", "sybm", "使用部门"}, {"Edtcfdd", "cfdd", "存放地点"},
                  {"Edtbgry", "bgry", "保管人员"}};
    for (const auto& f : fields) {
        QLineEdit* e = readOnlyEdit(assetBox, QLatin1String(f.name));
        e->setText(assets->value(row, QLatin1String(f.column)).toString());
        addRow(assetForm, QString::fromUtf8(f.caption), e);
    }
    // The code sent to disposeOne is this read-only edit's text, found by the object name given in
    // the table above.
    m_zcbh = assetBox->findChild<QLineEdit*>(QStringLiteral("Edtzcbh"));

    auto* entryBox = new QGroupBox(QStringLiteral("清理情况"), this);
    m_entries = entryBox;
    auto* entryForm = new QFormLayout(entryBox);
    m_date = dateEdit(entryBox, QStringLiteral("DTqlrq"));
    m_qlfs = combo(entryBox, QStringLiteral("Cmbqlfs"));
    m_qlr = edit(entryBox, QStringLiteral("Edtqlr"));
    m_pzr = edit(entryBox, QStringLiteral("Edtpzr"));
    m_bz = edit(entryBox, QStringLiteral("Edtbz"));
    addRow(entryForm, QStringLiteral("清理日期"), m_date);
    addRow(entryForm, QStringLiteral("清理方式"), m_qlfs, true);
    addRow(entryForm, QStringLiteral("清 理 人"), m_qlr, true);
    addRow(entryForm, QStringLiteral("批 准 人"), m_pzr);
    addRow(entryForm, QStringLiteral("备    注"), m_bz);
    m_number = numberLabel(this, QStringLiteral("Lblql_id"));
    // The connection is made before FormShow runs, so the blocker there is what stops the date's
    // first setting from proposing a number twice.
    connect(m_date, &QDateEdit::dateChanged, this, &Tfrmzcgl_zcql::DTqlrqChange);

    const Buttons b = buttons(this);
    m_save = b.save;
    m_print = b.print;
    connect(m_save, &QPushButton::clicked, this, &Tfrmzcgl_zcql::BtnSaveClick);
    connect(m_print, &QPushButton::clicked, this, &Tfrmzcgl_zcql::BtnPrintClick);

    auto* columns = new QHBoxLayout;
    columns->addWidget(assetBox);
    columns->addWidget(entryBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_number);
    layout->addLayout(b.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FocusNextOnEnter::install(this);
    // Runs last, because FormShow uses the number label, the date, the print button and the method
    // combo, all of which must already exist.
    FormShow();
}

QString Tfrmzcgl_zcql::number() const {
    return m_number->text();
}

void Tfrmzcgl_zcql::FormShow() {
    m_number->clear();
    m_number->hide();
    {
        // Keeps setDate from emitting dateChanged. The number is then proposed exactly once, by
        // the explicit DTqlrqChange call below.
        const QSignalBlocker quiet(m_date);
        m_date->setDate(Clock::today());
    }
    // Printing needs m_savedId, which only a successful save sets.
    m_print->setEnabled(false);
    DTqlrqChange();
    try {
        FillPickList(m_qlfs, QStringLiteral("qlfs_set"), QStringLiteral("qlfs"));
    } catch (const DbError& e) {
        // A failed fill is reported and the form still opens, possibly with an empty method list.
        Msg::exception(e.message());
    }
    // Leaves no disposal method chosen, so the user has to pick one.
    m_qlfs->setCurrentIndex(-1);
    m_date->setFocus();
}

void Tfrmzcgl_zcql::DTqlrqChange() {
    try {
        // The proposal depends on both the QL kind and the chosen date. It is only shown; the
        // number actually stored comes back from the save and replaces it.
        m_number->setText(NextRecordNo(RecordNo::kind(QStringLiteral("QL")), m_date->date()));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmzcgl_zcql::BtnSaveClick() {
    const Disposal::Entry e{m_date->date(), m_qlfs->currentText(), m_qlr->text(), m_pzr->text(),
                            m_bz->text()};
    // validate returns a problem or nothing. On a problem, its message is shown, focus moves to
    // the widget whose object name is p->control (if one exists), and nothing is saved.
    if (const auto p = Disposal::validate(e)) {
        Msg::show(QStringLiteral("提示"), p->message, p->icon);
        if (auto* w = findChild<QWidget*>(p->control)) w->setFocus();
        return;
    }
    SaveOutcome out;
    try {
        out = Disposal::disposeOne(m_assetId, m_zcbh->text(), e, number());
    } catch (const DbError& err) {
        Msg::exception(err.message());
        return;
    }
    // A false outcome carries a refusal text, which is shown as a warning; the form stays
    // editable.
    if (!out) {
        Msg::warning(*out.refusal);
        return;
    }
    m_savedId = out.id;
    m_number->setText(out.number);
    // The asset leaves the list at once.
    m_assets->refresh();
    Msg::info(QStringLiteral("资产清理登记成功！"));
    // Disabling save and the entries keeps this dialog from disposing the same asset a second
    // time. Printing becomes the only action.
    m_save->setEnabled(false);
    m_entries->setEnabled(false);
    m_print->setEnabled(true);
}

void Tfrmzcgl_zcql::BtnPrintClick() {
    MovementForm::printVoucher(QStringLiteral("zcql"), Disposal::voucherSql(), m_savedId,
                               QStringLiteral("zc_ql"));
}
