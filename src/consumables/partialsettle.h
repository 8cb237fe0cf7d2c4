#pragma once
// The partial settlement dialog of a note being entered: the amount due (the
// total of the pending lines), the amount settled now, and what remains.
// Configured by its texts: the inbound note's partial payment to the
// supplier (采购入库) is partialPaymentTexts(), the outbound note's partial
// refund by the supplier (采购退货) partialRefundTexts(). The amount is typed
// with two decimals at most; typing the amount due to the fen settles all of
// it (Settlement's rule). Figures show with two decimals.
#include "db/money.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

struct PartialSettleTexts {
    QString objectName;   // frmdzyhp_ckdj_bftk
    QString caption;      // 采购退货--供应商部分退款
    QString idCaption;    // 出库单号
    QString dueName;      // Lblyingtui
    QString dueCaption;   // 应退金额
    QString nowCaption;   // 本次实退
    QString leftName;     // Lblweitui
    QString leftCaption;  // 未退金额
    QString aboveMessage; // 本次实退金额不得大于应退金额！
    QString question; // 应退金额【%1】元，本次实退〖%2〗元，还有〖%3〗元未退，是否确认？
};
const PartialSettleTexts& partialPaymentTexts();
const PartialSettleTexts& partialRefundTexts();

class TPartialSettleDialog : public QDialog {
    Q_OBJECT
  public:
    TPartialSettleDialog(const PartialSettleTexts& texts, const QString& noteNumber, Money due, Money current,
                         QWidget* parent = nullptr);
    // The amount confirmed (after Accepted).
    Money amount() const { return m_amount; }
    // Whether it settles the whole amount due.
    bool settlesAll() const { return m_amount == m_due; }

  public slots:
    void EdtbenciChange();
    // The exit checks: empty becomes 0; not an amount, or above the amount
    // due, is refused. True when the text holds a valid amount afterwards.
    bool EdtbenciExit();
    void BtnokClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PartialSettleTexts m_texts;
    Money m_due;
    Money m_amount;
    QLineEdit* m_now;
    QLabel* m_left;
    bool m_checking = false;
};
