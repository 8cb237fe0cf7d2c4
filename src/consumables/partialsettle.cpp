/*
 * Builds the partial settlement dialog from one of two text sets and keeps its remainder label
 * current while typing. Leaving the field runs the exit checks, and OK runs them again, asks for
 * confirmation, and only then stores the amount and accepts. Every limit is
 * Settlement::settlingAmount(due), the due rounded to two decimals. amountMoved turns a typed
 * amount equal to that rounded due into the exact due, so settlesAll can compare with m_due
 * directly.
 */
#include "partialsettle.h"

#include "consumables/settlement.h"
#include "core/focusexit.h"
#include "core/msg.h"
#include "db/text.h"
#include "register/fieldchecks.h"
#include "widgets/listroutines.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Built once on the first call, so the returned reference stays valid; the values follow the field
// order of PartialSettleTexts.
const PartialSettleTexts& partialPaymentTexts() {
    static const PartialSettleTexts t{
        QStringLiteral("frmdzyhp_rkdj_bfzf"),
        QStringLiteral("采购入库--向供货商支付部分款"),
        QStringLiteral("入库单号"),
        QStringLiteral("Lblyingfu"),
        QStringLiteral("应付金额"),
        QStringLiteral("本次实付"),
        QStringLiteral("Lblweifu"),
        QStringLiteral("未付金额"),
        QStringLiteral("本次实付金额不得大于应付金额！"),
        QStringLiteral("应付金额【%1】元，本次实付〖%2〗元，还有〖%3〗元未付，是否确认？")};
    return t;
}

const PartialSettleTexts& partialRefundTexts() {
    static const PartialSettleTexts t{
        QStringLiteral("frmdzyhp_ckdj_bftk"),
        QStringLiteral("采购退货--供应商部分退款"),
        QStringLiteral("出库单号"),
        QStringLiteral("Lblyingtui"),
        QStringLiteral("应退金额"),
        QStringLiteral("本次实退"),
        QStringLiteral("Lblweitui"),
        QStringLiteral("未退金额"),
        QStringLiteral("本次实退金额不得大于应退金额！"),
        QStringLiteral("应退金额【%1】元，本次实退〖%2〗元，还有〖%3〗元未退，是否确认？")};
    return t;
}

TPartialSettleDialog::TPartialSettleDialog(const PartialSettleTexts& texts, const QString& noteNumber,
                                           Money due, Money current, QWidget* parent)
    : QDialog(parent), m_texts(texts), m_due(due), m_amount(current) {
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    auto* form = new QFormLayout;
    auto* id = new QLabel(noteNumber, this);
    id->setObjectName(QStringLiteral("Lblid"));
    auto* dueLabel = new QLabel(due.toText(), this);
    dueLabel->setObjectName(texts.dueName);
    // A zero amount shows as "0"; any other shows rounded to two decimals.
    m_now = new QLineEdit(current.isZero() ? QStringLiteral("0") : current.rounded(2).toPlainText(), this);
    m_now->setObjectName(QStringLiteral("Edtbenci"));
    m_left = new QLabel(this);
    m_left->setObjectName(texts.leftName);
    form->addRow(texts.idCaption + QStringLiteral("："), id);
    form->addRow(texts.dueCaption + QStringLiteral("："), dueLabel);
    form->addRow(texts.nowCaption + QStringLiteral("："), m_now);
    form->addRow(texts.leftCaption + QStringLiteral("："), m_left);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("Btnok"));
    // Neither button is auto-default, so Enter in the field does not press OK.
    ok->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("退出(&X)"), this);
    close->setObjectName(QStringLiteral("Btnclose"));
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The key filter only lets digits and a point be typed; the dialog's own event filter runs the
    // exit checks when focus leaves.
    FieldCheck::installKeyFilter(m_now, FieldCheck::Keys::DigitsAndPoint);
    m_now->installEventFilter(this);
    FocusNextOnEnter::install(this);
    connect(m_now, &QLineEdit::textChanged, this, &TPartialSettleDialog::EdtbenciChange);
    connect(ok, &QPushButton::clicked, this, &TPartialSettleDialog::BtnokClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // What is left of the amount due with the amount shown.
    m_left->setText((current > Money() ? due - current : due).toText());
}

void TPartialSettleDialog::EdtbenciChange() {
    Money now;
    // An unreadable text, or a minus that gives no value, leaves the label showing its last
    // figure.
    if (FieldCheck::readAmount(m_now->text(), &now, Settlement::TypedAmount))
        if (const auto left = Settlement::settlingAmount(m_due).minus(now)) m_left->setText(left->toText());
}

bool TPartialSettleDialog::EdtbenciExit() {
    // m_checking stops the check from running inside itself, since the error box it opens takes
    // focus from the field.
    if (m_checking) return false;
    m_checking = true;
    bool valid = FieldCheck::CheckMoneyEdit(m_now, Settlement::TypedAmount);
    Money now;
    if (valid) FieldCheck::readAmount(m_now->text(), &now, Settlement::TypedAmount);
    // Example: due 80 and typed 90 show aboveMessage, reset the text to 80 and keep focus in the
    // field.
    if (valid && now > Settlement::settlingAmount(m_due)) {
        Msg::error(m_texts.aboveMessage);
        m_now->setText(Settlement::settlingAmount(m_due).toPlainText());
        m_now->setFocus();
        valid = false;
    }
    m_checking = false;
    return valid;
}

bool TPartialSettleDialog::eventFilter(QObject* watched, QEvent* event) {
    // While FieldCheck says exit checks wait, focus events pass through without checking.
    if (watched == m_now && !FieldCheck::exitChecksWait()) FocusExit::run(event, [this] { EdtbenciExit(); });
    return QDialog::eventFilter(watched, event);
}

void TPartialSettleDialog::BtnokClick() {
    // The exit checks again: a mnemonic press leaves the field unchecked.
    if (!EdtbenciExit()) return;
    Money now;
    FieldCheck::readAmount(m_now->text(), &now, Settlement::TypedAmount);
    // Example: due 100 and typed 40 ask about 100, 40 and 60; remainder uses the rounded due.
    if (!Msg::question(
            m_texts.question.arg(m_due.toText(), now.toText(), Settlement::remainder(now, m_due).toText())))
        return;
    // Typing the rounded due stores the exact due, so settlesAll is true.
    m_amount = Settlement::amountMoved(now, m_due);
    accept();
}
