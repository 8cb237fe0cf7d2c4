#pragma once
// The payment and refund dialog, one design in two configurations:
// Tfrmghsyfk_fk (我单位给供应商付款) pays what an inbound note on account
// still owes, Tfrmghsytk_tk (供应商向我单位退款) records what a supplier
// refunds on a return. The opener (a note list) has checked the note and
// the right; the dialog shows the note's figures (two decimals), offers the
// amount that settles the note, checks the entry (two decimals at most) and
// saves through Settlement in one transaction.
#include "consumables/settlement.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSettleDialog : public QDialog {
    Q_OBJECT
  public:
    // Reads the note's figures as stored.
    TSettleDialog(Settlement::Side side, const QString& noteNumber, QWidget* parent = nullptr);

    // The record's number as saved (after 确定 succeeded).
    QString savedNumber() const { return m_saved; }

  public slots:
    // Leaving the amount: empty becomes 0, no amount or one above the
    // outstanding amount is refused with the focus back; otherwise the
    // remainder is shown. False when refused.
    bool amountExit();
    // The typed amount; refused (message, focus back) when it is no amount
    // or more than is outstanding.
    bool readAmount(Money* amount);
    void BtnokClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString word() const; // 付 / 退
    QString verb() const; // 付款 / 退款
    bool payment() const { return m_side == Settlement::Side::Payable; }

    Settlement::Side m_side;
    QString m_note;
    Settlement::NoteFigures m_figures;
    QString m_saved;
    QLabel* m_number = nullptr;
    QLabel* m_supplierCode = nullptr;
    QLabel* m_remaining = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_jsr = nullptr;
    QLineEdit* m_bz = nullptr;
};

class Tfrmghsyfk_fk : public TSettleDialog {
    Q_OBJECT
  public:
    explicit Tfrmghsyfk_fk(const QString& rkdh, QWidget* parent = nullptr)
        : TSettleDialog(Settlement::Side::Payable, rkdh, parent) {}
};

class Tfrmghsytk_tk : public TSettleDialog {
    Q_OBJECT
  public:
    explicit Tfrmghsytk_tk(const QString& ckdh, QWidget* parent = nullptr)
        : TSettleDialog(Settlement::Side::Refund, ckdh, parent) {}
};
