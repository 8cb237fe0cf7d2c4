/*
 * Builds and runs the dialog that enters one line of an inbound, outbound or count note. The
 * item's fields are shown read-only, and only the price and quantity, or the counted quantity, can
 * be typed. For a count, an ExitHook runs EdtpdslExit whenever 盘点数量 loses focus, keeping the
 * difference and its value in m_line and in two read-only boxes. 确定 validates the boxes, builds a
 * NoteLine, trims its texts and hands it to the writer; only when that does not throw is m_line
 * replaced and the dialog accepted. ShowItemInboundHistory backs the history button.
 */
#include "lineentry.h"

#include "consumables/countnote.h"

#include "consumables/iteminfo.h"
#include "consumables/rkinfohistory.h"
#include "core/focusexit.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "register/fieldchecks.h"
#include "widgets/listroutines.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown when 盘点数量 does not read as a whole number, or when its difference does not fit.
const QString IntLength = QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。");

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so a focused button never becomes the default that Enter in a line edit
    // would press.
    b->setAutoDefault(false);
    return b;
}

void showReadOnly(QLineEdit* e, const QString& colour) {
    e->setReadOnly(true);
    // Click focus only: Tab skips the shown fields and moves among the editable boxes, while the
    // text can still be clicked and selected.
    e->setFocusPolicy(Qt::ClickFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: palette(button); }").arg(colour));
}

// Runs a check each time the edit loses the focus, except while another
// exit check holds it.
class ExitHook : public QObject {
  public:
    // Parented to the edit so it is deleted with it; the dialog's destructor deletes it earlier
    // still.
    ExitHook(QLineEdit* edit, std::function<void()> check) : QObject(edit), m_check(std::move(check)) {
        edit->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The base result is returned, so every event still reaches the edit after the check.
        if (!FieldCheck::exitChecksWait()) FocusExit::run(e, m_check);
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<void()> m_check;
};

} // namespace

TLineEntryDialog::TLineEntryDialog(LineKind kind, LineTarget target, const NoteLine& line, Writer writer,
                                   QWidget* parent, bool countGiven)
    : QDialog(parent), m_kind(kind), m_target(target), m_line(line), m_writer(std::move(writer)) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Object names differ per kind. For inbound and outbound, the title says 修改 when the target is
    // a pending line and 添加 otherwise.
    switch (kind) {
    case LineKind::Inbound:
        setObjectName(QStringLiteral("frmdzyhp_rkdj_select_add"));
        setWindowTitle(target == LineTarget::PendingLine ? QStringLiteral("修改入库物品")
                                                         : QStringLiteral("添加入库物品"));
        break;
    case LineKind::Outbound:
        setObjectName(QStringLiteral("frmdzyhp_ckdj_select_add"));
        setWindowTitle(target == LineTarget::PendingLine ? QStringLiteral("修改出库物品")
                                                         : QStringLiteral("添加出库物品"));
        break;
    case LineKind::Count:
        setObjectName(QStringLiteral("frmdzyhp_kcpd_select_add"));
        setWindowTitle(QStringLiteral("物品盘点数量输入"));
        break;
    }

    auto* group = new QGroupBox(QStringLiteral("物品信息"), this);
    ItemInfoGroup info{group, new QGridLayout(group)};
    // Adds one captioned read-only row to the group; the colour marks the text, with red used for
    // the current stock.
    const auto shown = [&](const QString& caption, const char* name, const QString& value,
                           const QString& colour = QStringLiteral("blue")) {
        QLineEdit* e = addItemInfoRow(info, caption, name, true);
        e->setText(value);
        showReadOnly(e, colour);
        return e;
    };
    shown(QStringLiteral("物品编号"), "Edtwpbh", line.wpbh);
    shown(QStringLiteral("物品名称"), "Edtwpmc", line.wpmc);
    shown(QStringLiteral("物品分类"), "Edtwpfl", line.wpfl);
    shown(QStringLiteral("条 形 码"), "Edttxm", line.txm);
    shown(QStringLiteral("规格型号"), "Edtggxh", line.ggxh);
    shown(QStringLiteral("单　　位"), "Edtdw", line.dw);
    if (kind == LineKind::Count) {
        shown(QStringLiteral("成 本 价"), "Edtcbj", line.cbj.toText());
        shown(QStringLiteral("当前库存"), "Edtdqkc", QString::number(line.stock), QStringLiteral("red"));
        // With countGiven false, a fresh pick starts at a difference of 0 and an empty count
        // instead of the line's old figures.
        m_yksl = shown(QStringLiteral("盈亏数量"), "Edtyksl", QString::number(countGiven ? line.yksl : 0));
        m_ykje = shown(QStringLiteral("盈亏金额"), "Edtykje",
                       countGiven ? line.ykje.toText() : QStringLiteral("0.00"));
        m_pdsl = addItemInfoRow(info, QStringLiteral("盘点数量"), "Edtpdsl", false);
        m_pdsl->setToolTip(Count::CountedHint);
        if (countGiven) m_pdsl->setText(QString::number(line.pdsl));
        // The minus sign is let through the key filter, so EdtpdslExit can refuse a negative count
        // with its own message.
        FieldCheck::installKeyFilter(m_pdsl, FieldCheck::Keys::DigitsAndMinus);
        m_pdslExit = new ExitHook(m_pdsl, [this] { EdtpdslExit(); });
    } else {
        shown(QStringLiteral("产　　地"), "Edtcd", line.cd);
        shown(QStringLiteral("库存上限"), "Edtkcsx", QString::number(line.kcsx));
        shown(QStringLiteral("当前库存"), "Edtdqkc", QString::number(line.stock), QStringLiteral("red"));
        const bool inbound = kind == LineKind::Inbound;
        const auto priceRow = [&] {
            m_dj = addItemInfoRow(info, inbound ? QStringLiteral("入库单价") : QStringLiteral("出库单价"),
                                  "Edtdj", false);
        };
        const auto quantityRow = [&] {
            m_sl = addItemInfoRow(info, inbound ? QStringLiteral("入库数量") : QStringLiteral("出库数量"),
                                  "Edtsl", false);
        };
        // Inbound asks for the price first and outbound for the quantity first; the focus set
        // below goes to whichever box comes first.
        if (inbound) {
            priceRow();
            quantityRow();
        } else {
            quantityRow();
            priceRow();
        }
        m_dj->setText(line.dj.toPlainText());
        m_sl->setText(QString::number(line.sl));
        FieldCheck::attachMoneyCheck(m_dj);
        FieldCheck::attachIntCheck(m_sl, FieldCheck::IntDefault::One);
    }

    auto* ok = button("Btnok", QStringLiteral("确定(&O)"), this);
    auto* cancel = button("Btnclose", QStringLiteral("取消(&C)"), this);
    connect(ok, &QPushButton::clicked, this, &TLineEntryDialog::BtnokClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    // A count has no inbound history button.
    if (kind != LineKind::Count) {
        auto* history = button("BtnJhinfo", QStringLiteral("该物品入库记录(&H)"), this);
        connect(history, &QPushButton::clicked, this, &TLineEntryDialog::BtnJhinfoClick);
        buttons->addWidget(history);
    }
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FocusNextOnEnter::install(this);
    if (m_pdsl) {
        // Enter in the count goes to 确定 (after the exit check).
        m_pdsl->setFocus();
        setTabOrder(m_pdsl, ok);
    } else {
        (kind == LineKind::Inbound ? m_dj : m_sl)->setFocus();
    }
}

TLineEntryDialog::~TLineEntryDialog() {
    delete m_pdslExit;
}

QLineEdit* TLineEntryDialog::box(const char* name) const {
    return findChild<QLineEdit*>(QLatin1String(name));
}

bool TLineEntryDialog::EdtpdslExit() {
    const QString typed = Text::trim(m_pdsl->text());
    // An empty count becomes 0 in the box itself, so the box and m_line agree on what was
    // accepted.
    if (typed.isEmpty()) m_pdsl->setText(QStringLiteral("0"));
    int counted = 0;
    const bool ok = FieldCheck::readWhole(m_pdsl->text(), &counted, FieldCheck::Sign::Any);
    // A count is what was found on the shelf: a shortfall shows as the
    // difference, never as a negative count.
    if (ok && counted < 0) {
        Msg::info(Count::NegativeRefused);
        m_pdsl->setFocus();
        return false;
    }
    const auto d = ok ? NoteLines::difference(counted, m_line.stock, m_line.cbj) : std::nullopt;
    // Text that does not read as a whole number also lands here and gets the same length message.
    if (!d) {
        Msg::show(QStringLiteral("提示"), IntLength, MsgIcon::Error);
        m_pdsl->setFocus();
        return false;
    }
    // Only an accepted count reaches m_line; a refused one leaves the last accepted figures there.
    m_line.pdsl = counted;
    m_line.yksl = d->first;
    m_line.ykje = d->second;
    m_yksl->setText(QString::number(d->first));
    m_ykje->setText(d->second.toText());
    return true;
}

void TLineEntryDialog::BtnokClick() {
    // Price and quantity go into this copy, so a failed write leaves m_line's dj, sl and zje as
    // they were.
    NoteLine l = m_line;
    if (m_kind == LineKind::Count) {
        // Checked before EdtpdslExit, which would turn an empty box into 0 and accept it.
        if (Text::trim(m_pdsl->text()).isEmpty()) {
            Msg::info(QStringLiteral("盘点数量不能为空！"));
            m_pdsl->setFocus();
            return;
        }
        if (!EdtpdslExit()) return;
        // EdtpdslExit has just stored the count and difference in m_line, so the copy is taken
        // again.
        l = m_line;
        // kcsl records the book stock that the count was compared with.
        l.kcsl = l.stock;
        l.cbj = l.cbj.rounded(2);
    } else {
        // The exit checks have run when the focus left the boxes; a text
        // that still does not convert is refused here as they would.
        if (!FieldCheck::CheckMoneyEdit(m_dj) || !FieldCheck::CheckIntEdit(m_sl, FieldCheck::IntDefault::One))
            return;
        FieldCheck::readAmount(m_dj->text(), &l.dj);
        // CheckIntEdit has already refused text that does not convert, so toInt reads a whole
        // number here.
        l.sl = Text::trim(m_sl->text()).toInt();
        if (l.sl < 0) {
            // Only a pasted text can carry a sign past the key filter.
            Msg::info(QStringLiteral("数量不能为负数！"));
            m_sl->setFocus();
            return;
        }
        if (m_kind == LineKind::Outbound) {
            if (l.sl == 0) {
                Msg::info(QStringLiteral("出库数量不能为0！"));
                m_sl->setFocus();
                return;
            }
            // Checked against the stock shown in 当前库存, which the constructor filled from
            // line.stock.
            if (l.sl > box("Edtdqkc")->text().toLongLong()) {
                Msg::info(QStringLiteral("出库数量不能大于库存数量！"));
                m_sl->setFocus();
                return;
            }
        }
        // The line amount from quantity and price; nullopt when it leaves the range of an amount.
        const std::optional<Money> zje = NoteLines::amount(l.sl, l.dj);
        if (!zje) {
            Msg::info(NoteLines::AmountTooLarge);
            m_sl->setFocus();
            return;
        }
        l.zje = *zje;
    }
    // Item texts are trimmed before writing, so the stored values carry no surrounding spaces.
    l.wpbh = Text::trim(l.wpbh);
    l.wpmc = Text::trim(l.wpmc);
    l.txm = Text::trim(l.txm);
    l.ggxh = Text::trim(l.ggxh);
    l.dw = Text::trim(l.dw);
    l.wpfl = Text::trim(l.wpfl);
    try {
        // Without a writer, the line is still taken into m_line and the dialog accepted.
        if (m_writer) m_writer(l);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    } catch (const MoneyOverflow& e) {
        Msg::exception(QString::fromUtf8(e.what()));
        return;
    }
    m_line = l;
    accept();
}

void TLineEntryDialog::BtnJhinfoClick() {
    // Passes the trimmed code, the same form that 确定 writes.
    ShowItemInboundHistory(Text::trim(m_line.wpbh), m_line.wpmc, this);
}

void ShowItemInboundHistory(const QString& wpbh, const QString& wpmc, QWidget* parent) {
    qint64 n = 0;
    try {
        // Counted first, so an item without inbound lines gets a message instead of an empty
        // history dialog.
        n = Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from rkinfo where wpbh=?"), {wpbh});
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    if (n == 0) {
        Msg::info(QStringLiteral("没有该物品的入库记录！"));
        return;
    }
    // Lives on the stack for the length of the modal run.
    Tfrmdzyhp_rkdj_select_rkinfo history(wpbh, wpmc, parent);
    Modal::exec(&history);
}
