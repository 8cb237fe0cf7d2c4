/*
 * Runs one settlement of a note: either a payment of what an inbound note still owes, or a refund
 * on an outbound note, chosen by the side passed in. The constructor reads the note's figures
 * through Settlement::noteFigures and shows them as labels whose captions and object names depend
 * on the side. It offers the settling amount, proposes today's record number and fills the handler
 * list. Leaving the amount box (through the event filter) and pressing 确定 both go through
 * readAmount. 确定 also needs a handler and a confirmation before Settlement::settle writes the
 * record. On success the returned number is kept for savedNumber and the dialog accepts.
 */
#include "ghsyfk_fk.h"

#include "basedata/picklist.h"
#include "core/focusexit.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/recordno.h"
#include "register/fieldchecks.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSettleDialog::TSettleDialog(Settlement::Side side, const QString& noteNumber, QWidget* parent)
    : QDialog(parent), m_side(side), m_note(noteNumber) {
    const bool pay = payment();
    setObjectName(pay ? QStringLiteral("frmghsyfk_fk") : QStringLiteral("frmghsytk_tk"));
    setWindowTitle(pay ? QStringLiteral("我单位给供应商付款") : QStringLiteral("供应商向我单位退款"));
    try {
        // On a failure the message is shown and m_figures stays default-constructed; the dialog
        // still opens.
        m_figures = Settlement::noteFigures(side, noteNumber);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }

    // Each figure is a named label whose text can be selected with the mouse but not edited.
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    const auto money = [](Money m) { return m.toText(); };
    auto* form = new QFormLayout;
    m_number = label(pay ? "lblfkdh" : "lbltkdh", QString());
    form->addRow(pay ? QStringLiteral("付款单号：") : QStringLiteral("退款单号："), m_number);
    form->addRow(pay ? QStringLiteral("入库单号：") : QStringLiteral("出库单号："),
                 label(pay ? "Lblrkdh" : "Lblckdh", noteNumber));
    form->addRow(pay ? QStringLiteral("入库日期：") : QStringLiteral("出库日期："),
                 label(pay ? "Lblrkrq" : "Lblckrq", m_figures.date));
    form->addRow(QStringLiteral("供 应 商："), label("Lblgysmc", m_figures.gysmc));
    // The supplier code is kept in a hidden named label.
    m_supplierCode = label("Lblgysbh", m_figures.gysbh);
    m_supplierCode->hide();
    form->addRow(pay ? QStringLiteral("入库类型：") : QStringLiteral("出库类型："),
                 label(pay ? "Lblrklx" : "Lblcklx", m_figures.type));
    form->addRow(pay ? QStringLiteral("应付金额：") : QStringLiteral("应退金额："),
                 label(pay ? "Lblyfje" : "Lblytje", money(m_figures.total)));
    form->addRow(pay ? QStringLiteral("已付金额：") : QStringLiteral("已退金额："),
                 label(pay ? "Lblyf" : "Lblyt", money(m_figures.settled)));
    form->addRow(pay ? QStringLiteral("未付金额：") : QStringLiteral("未退金额："),
                 label(pay ? "Lblwfje" : "Lblwtje", money(m_figures.outstanding)));

    // The amount offered is the one that settles the note: the outstanding
    // amount to the fen (33.33 of 33.3333), which paying leaves nothing of.
    m_amount = new QLineEdit(Settlement::settlingAmount(m_figures.outstanding).toText(), this);
    m_amount->setObjectName(pay ? QStringLiteral("Edtbcfk") : QStringLiteral("Edtbctk"));
    FieldCheck::installKeyFilter(m_amount, FieldCheck::Keys::DigitsAndPoint);
    // The event filter runs amountExit when the focus leaves this box.
    m_amount->installEventFilter(this);
    auto* amountLabel =
        new QLabel(pay ? QStringLiteral("本次付款(&M)：") : QStringLiteral("本次退款(&M)："), this);
    amountLabel->setBuddy(m_amount);
    form->addRow(amountLabel, m_amount);
    // The remainder shows Money()'s text until the amount box is first left.
    m_remaining = label(pay ? "Lblsywf" : "Lblsywt", Money().toText());
    form->addRow(pay ? QStringLiteral("剩余未付：") : QStringLiteral("剩余未退："), m_remaining);

    m_jsr = new QComboBox(this);
    m_jsr->setObjectName(QStringLiteral("Cmbjsr"));
    // Not editable, so the handler can only be picked from the bgry list.
    m_jsr->setEditable(false);
    auto* jsrLabel = new QLabel(QStringLiteral("经 手 人(&J)："), this);
    jsrLabel->setBuddy(m_jsr);
    form->addRow(jsrLabel, m_jsr);
    m_bz = new QLineEdit(this);
    m_bz->setObjectName(QStringLiteral("Edtbz"));
    auto* bzLabel = new QLabel(QStringLiteral("备    注(&B)："), this);
    bzLabel->setBuddy(m_bz);
    form->addRow(bzLabel, m_bz);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("Btnok"));
    // Neither button is auto-default, so Enter in a field does not press them.
    ok->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("取消(&C)"), this);
    close->setObjectName(QStringLiteral("Btnclose"));
    close->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TSettleDialog::BtnokClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_supplierCode);
    layout->addLayout(buttons);

    // The handler is chosen first, then the amount and the remark.
    setTabOrder(m_jsr, m_amount);
    setTabOrder(m_amount, m_bz);
    setTabOrder(m_bz, ok);
    setTabOrder(ok, close);
    FocusNextOnEnter::install(this, FocusNextOnEnter::TabOrder::Kept);

    // FormShow: the record's number of today, the handlers.
    try {
        // A proposal only: the number the save returns replaces it on success.
        m_number->setText(
            NextRecordNo(RecordNo::kind(pay ? QStringLiteral("FK") : QStringLiteral("TK")), Clock::today()));
        FillPickList(m_jsr, QStringLiteral("bgry"), QStringLiteral("ygxm"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    // No handler is preselected, so 确定 asks for one until a name is picked.
    m_jsr->setCurrentIndex(-1);
    m_jsr->setFocus();
}

QString TSettleDialog::word() const {
    return payment() ? QStringLiteral("付") : QStringLiteral("退");
}
QString TSettleDialog::verb() const {
    return payment() ? QStringLiteral("付款") : QStringLiteral("退款");
}

bool TSettleDialog::eventFilter(QObject* watched, QEvent* event) {
    // Skipped while FieldCheck::exitChecksWait() holds or the dialog is hidden.
    if (watched == m_amount && !FieldCheck::exitChecksWait() && isVisible())
        FocusExit::run(event, [this] { amountExit(); });
    // The event is always passed on; the filter never consumes it.
    return QDialog::eventFilter(watched, event);
}

bool TSettleDialog::readAmount(Money* amount) {
    // Two checks in turn: first the text must read as an amount, then the amount must not exceed
    // the settling amount. With 33.3333 outstanding, the settling amount is 33.33: 33.34 is
    // refused and 33.33 passes.
    if (const QString refusal = FieldCheck::amountRefusal(m_amount->text(), Settlement::TypedAmount);
        !refusal.isEmpty()) {
        Msg::error(refusal, QStringLiteral("提示"));
        m_amount->setFocus();
        return false;
    }
    FieldCheck::readAmount(m_amount->text(), amount, Settlement::TypedAmount);
    if (*amount > Settlement::settlingAmount(m_figures.outstanding)) {
        Msg::info(QStringLiteral("本次%1金额不能超过未%2金额！").arg(verb(), word()));
        m_amount->setFocus();
        return false;
    }
    return true;
}

bool TSettleDialog::amountExit() {
    // An empty box becomes 0 so that leaving it blank is not refused.
    if (Text::trim(m_amount->text()).isEmpty()) m_amount->setText(QStringLiteral("0"));
    Money amount;
    if (!readAmount(&amount)) return false;
    m_remaining->setText(Settlement::remainder(amount, m_figures.outstanding).toText());
    return true;
}

void TSettleDialog::BtnokClick() {
    const QString typed = Text::trim(m_amount->text());
    // Unlike leaving the box, 确定 refuses an empty amount instead of turning it into 0.
    if (typed.isEmpty()) {
        Msg::info(QStringLiteral("请填写本次%1金额！").arg(verb()));
        m_amount->setFocus();
        return;
    }
    Money amount;
    if (!readAmount(&amount)) return;
    if (Text::trim(m_jsr->currentText()).isEmpty()) {
        Msg::info(QStringLiteral("请填写经手人！"));
        m_jsr->setFocus();
        return;
    }
    // The remainder is worked out again here rather than read from the label, which changes only
    // when the amount box is left.
    const QString remaining = Settlement::remainder(amount, m_figures.outstanding).toText();
    // The confirmation repeats the amount as typed (trimmed), not reformatted.
    if (!Msg::question(QStringLiteral("本次%1【%2】元，剩余【%3】元未%4，是否确认？")
                           .arg(verb(), typed, remaining, word())))
        return;

    Settlement::Request r;
    r.side = m_side;
    r.noteNumber = m_note;
    r.amount = amount;
    r.jsr = m_jsr->currentText();
    r.bz = m_bz->text();
    r.czy = Session().CurrentCzy;
    r.proposedNumber = m_number->text();
    r.today = Clock::today();
    Settlement::Result result;
    {
        BusyCursor busy;
        result = Settlement::settle(r);
    }
    if (!result.ok) {
        // A refund of a note without supplier code says why and stays open.
        if (result.error == QStringLiteral("该出库单没有供应商编号，不能退款！"))
            Msg::info(result.error);
        else
            Msg::exception(result.error);
        return;
    }
    // The number returned by the save is used, which may differ from the one proposed when the
    // dialog opened.
    m_saved = result.number;
    m_number->setText(result.number);
    Msg::info(QStringLiteral("本次%1操作成功！").arg(verb()));
    accept();
}
