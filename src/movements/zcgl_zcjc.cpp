/*
 * Registers or edits one loan of an asset. In New mode the asset fields come from the list's
 * acting row, and the save inserts a loan under a proposed JC number. In Modify mode loadRecord
 * reads the list's current loan through Lending::load, layOut's navigation calls it again on each
 * step, and the save goes through Lending::modify. Fields are looked up by objectName through
 * field(), so the AssetFields and EntryFields tables, the widget names and the record's column
 * names must agree. A successful save stores the loan's id for the voucher and enables print.
 */
#include "zcgl_zcjc.h"

#include "core/modal.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "historylist.h"
#include "lending.h"
#include "movementform.h"
#include "recordno.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Read-only fields of the asset: objectName, column of the card, caption.
const char* const AssetFields[][3] = {{"Edtzcbh", "zcbh", "资产编号"}, {"Edtzcmc", "zcmc", "资产名称"},
                                      {"Edtggxh", "ggxh", "规格型号"}, {"Edtsyqk", "syqk", "使用情况"},
                                      {"Edtjcbm", "sybm", "借出部门"}, {"Edtzcsl", "zcsl", "资产数量"}};
// The loan's text entries: objectName, column.
const char* const EntryFields[][2] = {{"Edtjcr", "jcr"},   {"Edtjybm", "jybm"}, {"Edtjyr", "jyr"},
                                      {"Edtjysl", "jysl"}, {"Edtpzr", "pzr"},   {"DTnhrq", "nhrq"},
                                      {"Edtbz", "bz"}};
} // namespace

Tfrmzcgl_zcjc::Tfrmzcgl_zcjc(MovementMode mode, DataGrid* list, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_list(list) {
    using namespace MovementForm;
    setObjectName(QStringLiteral("Tfrmzcgl_zcjc"));
    setWindowTitle(QStringLiteral("资产借出"));
    // A fixed-size dialog with only a close button in its title bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* assetBox = new QGroupBox(QStringLiteral("借出资产"), this);
    auto* assetForm = new QFormLayout(assetBox);
    for (const auto& f : AssetFields)
        addRow(assetForm, QString::fromUtf8(f[2]), readOnlyEdit(assetBox, QLatin1String(f[0])));
    m_history = new QPushButton(QStringLiteral("借出记录(&H)"), assetBox);
    m_history->setObjectName(QStringLiteral("Btnhirehistory"));
    m_history->setToolTip(QStringLiteral("点击查询该资产的借出记录"));
    assetForm->addRow(QString(), m_history);
    connect(m_history, &QPushButton::clicked, this, &Tfrmzcgl_zcjc::BtnhirehistoryClick);

    auto* entryBox = new QGroupBox(QStringLiteral("借出情况"), this);
    auto* entryForm = new QFormLayout(entryBox);
    m_date = dateEdit(entryBox, QStringLiteral("DTjcrq"));
    addRow(entryForm, QStringLiteral("借出日期"), m_date);
    addRow(entryForm, QStringLiteral("借 出 人"), edit(entryBox, QStringLiteral("Edtjcr")));
    QLineEdit* jybm = edit(entryBox, QStringLiteral("Edtjybm"));
    addPickerButton(jybm, QStringLiteral("点击选择借用部门"));
    addRow(entryForm, QStringLiteral("借用部门"), jybm, true);
    addRow(entryForm, QStringLiteral("借 用 人"), edit(entryBox, QStringLiteral("Edtjyr")));
    QLineEdit* jysl = edit(entryBox, QStringLiteral("Edtjysl"));
    // Only digits are accepted, and the field may be empty while typing; the editingFinished
    // handler below puts back 1 when it is left empty.
    jysl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), jysl));
    addRow(entryForm, QStringLiteral("借用数量"), jysl, true);
    addRow(entryForm, QStringLiteral("批 准 人"), edit(entryBox, QStringLiteral("Edtpzr")));
    // The planned return date may stay empty.
    QLineEdit* nhrq = edit(entryBox, QStringLiteral("DTnhrq"));
    nhrq->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    // Limits the text to at most ten digits and hyphens; the shape of the date is not checked
    // here.
    nhrq->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), nhrq));
    nhrq->setToolTip(QStringLiteral("可以不填；格式：yyyy-mm-dd"));
    addRow(entryForm, QStringLiteral("拟还日期"), nhrq);
    addRow(entryForm, QStringLiteral("备    注"), edit(entryBox, QStringLiteral("Edtbz")));
    m_number = numberLabel(this, QStringLiteral("Lbllent_id"));

    // An emptied quantity is 1 again.
    connect(jysl, &QLineEdit::editingFinished, this, [jysl] {
        if (Text::trim(jysl->text()).isEmpty()) jysl->setText(QStringLiteral("1"));
    });
    // The picker button is found through its action's objectName on the edit.
    connect(jybm->findChild<QAction*>(QStringLiteral("EdtjybmButton")), &QAction::triggered, this,
            &Tfrmzcgl_zcjc::EdtjybmButtonClick);
    connect(m_date, &QDateEdit::dateChanged, this, &Tfrmzcgl_zcjc::DTjcrqChange);

    // The navigation steps call loadRecord, so each step refills the fields from the list's new
    // current record.
    const FormFrame frame = layOut(this, assetBox, entryBox, m_number, m_list, [this] { loadRecord(); });
    m_navigation = frame.navigation;
    m_save = frame.buttons.save;
    m_print = frame.buttons.print;
    connect(m_save, &QPushButton::clicked, this, &Tfrmzcgl_zcjc::BtnSaveClick);
    connect(m_print, &QPushButton::clicked, this, &Tfrmzcgl_zcjc::BtnPrintClick);
    FocusNextOnEnter::install(this);
    FormShow();
}

// Every name passed must match a child QLineEdit, because findChild returns null otherwise and the
// callers use the result directly.
QLineEdit* Tfrmzcgl_zcjc::field(const char* name) const {
    return findChild<QLineEdit*>(QLatin1String(name));
}

QString Tfrmzcgl_zcjc::number() const {
    return m_number->text();
}

void Tfrmzcgl_zcjc::FormShow() {
    // Print waits for a save, since the voucher is found by m_savedId.
    m_print->setEnabled(false);
    m_number->hide();
    if (m_mode == MovementMode::New) {
        setWindowTitle(QStringLiteral("资产借出登记"));
        m_save->setText(QStringLiteral("借出(&S)"));
        m_navigation->hide();
        // A selection of several rows is the batch form's: here the current row.
        const int row = m_list->actingRow();
        for (const auto& f : AssetFields)
            field(f[0])->setText(m_list->value(row, QLatin1String(f[1])).toString());
        m_number->clear();
        {
            const QSignalBlocker quiet(m_date);
            m_date->setDate(Clock::today());
        }
        proposeNumber();
        field("Edtjysl")->setText(QStringLiteral("1"));
        m_date->setFocus();
    } else {
        setWindowTitle(QStringLiteral("资产借出记录修改"));
        m_save->setText(QStringLiteral("确定(&S)"));
        m_navigation->show();
        loadRecord();
    }
}

// The id is taken from the list's current key before loading, and the date is set under a signal
// blocker. The asset and entry columns fill the fields through the two tables, and jc_id is the
// stored number, shown in place of a proposed one.
void Tfrmzcgl_zcjc::loadRecord() {
    m_recordId = m_list->currentKey().toLongLong();
    RowValues r;
    try {
        r = Lending::load(m_recordId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    for (const auto& f : AssetFields)
        field(f[0])->setText(r.value(QLatin1String(f[1])));
    for (const auto& f : EntryFields)
        field(f[0])->setText(r.value(QLatin1String(f[1])));
    const QSignalBlocker quiet(m_date);
    m_date->setDate(Clock::parseDate(r.value(QStringLiteral("jcrq"))));
    m_number->setText(r.value(QStringLiteral("jc_id")));
}

void Tfrmzcgl_zcjc::proposeNumber() {
    try {
        m_number->setText(NextRecordNo(RecordNo::kind(QStringLiteral("JC")), m_date->date()));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmzcgl_zcjc::DTjcrqChange() {
    // A stored loan keeps its number.
    if (m_mode == MovementMode::New) proposeNumber();
}

void Tfrmzcgl_zcjc::EdtjybmButtonClick() {
    PickDepartmentInto(field("Edtjybm"), this);
}

void Tfrmzcgl_zcjc::BtnSaveClick() {
    // The values fill Lending::Entry in declaration order, so this list must keep its order: date,
    // jcr, jybm, jyr, jysl, pzr, nhrq, bz.
    const Lending::Entry e{m_date->date(),          field("Edtjcr")->text(),  field("Edtjybm")->text(),
                           field("Edtjyr")->text(), field("Edtjysl")->text(), field("Edtpzr")->text(),
                           field("DTnhrq")->text(), field("Edtbz")->text()};
    if (const auto p = Lending::validate(e)) {
        Msg::show(p->caption, p->message, p->icon);
        // The problem names a control by objectName; a name with no such child leaves the focus
        // where it is.
        if (auto* w = findChild<QWidget*>(p->control)) w->setFocus();
        return;
    }
    SaveOutcome out;
    try {
        out = m_mode == MovementMode::New ? Lending::insert(field("Edtzcbh")->text(), e, number())
                                          : Lending::modify(m_recordId, e);
    } catch (const DbError& err) {
        Msg::exception(err.message());
        return;
    }
    if (!out) {
        // The quantity rules and a gone record: the quantity gets the focus.
        Msg::show(QStringLiteral("提醒"), *out.refusal, MsgIcon::Warning);
        field("Edtjysl")->setFocus();
        return;
    }
    m_savedId = out.id;
    // The number shown after the save is the one carried by the outcome.
    m_number->setText(out.number);
    if (m_mode == MovementMode::New) {
        // After an insert, the save button, the date and every entry are disabled, so the same
        // form cannot insert the loan a second time.
        for (QWidget* w : std::initializer_list<QWidget*>{m_save, m_date})
            w->setEnabled(false);
        for (const char* n : {"Edtjybm", "Edtjysl", "DTnhrq", "Edtbz", "Edtjcr", "Edtjyr", "Edtpzr"})
            field(n)->setEnabled(false);
        Msg::info(QStringLiteral("资产借出记录登记成功！"));
    } else {
        // The list shows the change at once, on the same loan.
        m_list->refreshAndLocate(m_recordId);
        Msg::info(QStringLiteral("该资产借出记录修改成功！"));
    }
    m_print->setEnabled(true);
}

// Needs an asset code and at least one loan for it before the history dialog opens; each refusal
// shows a notice.
void Tfrmzcgl_zcjc::BtnhirehistoryClick() {
    const QString code = Text::trim(field("Edtzcbh")->text());
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("没有相关资产信息资料，不能查询其借出记录！"));
        field("Edtzcbh")->setFocus();
        return;
    }
    try {
        if (Lending::loanCount(code) == 0) {
            Msg::info(QStringLiteral("没有找到该资产的借出记录！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Tfrmzcgl_zcjc_hirehistory history(code, this);
    Modal::exec(&history);
}

void Tfrmzcgl_zcjc::BtnPrintClick() {
    // Uses m_savedId, so it prints the loan of the last successful save; print starts disabled for
    // that reason.
    MovementForm::printVoucher(QStringLiteral("zcjc"), Lending::voucherSql(), m_savedId,
                               QStringLiteral("zc_jc"));
}
