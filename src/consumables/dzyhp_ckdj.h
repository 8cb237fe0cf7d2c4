#pragma once
// The outbound note (出库登记). Without a supplier it is an issue to a
// receiving person (领用人) and department; a supplier resolved by typing or
// by the supplier picker makes it a return (采购退货): the department is
// cleared and locked, the person is the handler (经手人), and the refund
// kind and the partial refund dialog come into play. Lines are picked into
// the basket and become pending lines of the note; 完成 saves it through
// Outbound::save; the note prints from the template ckd before it is saved.
#include "consumables/basketpicker.h"
#include "consumables/noteform.h"
#include "db/money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The outbound note's picker (选择出库物品) for the note `note`: items without
// stock refused, 当前库存 the quantity still available (Outbound::available).
BasketPickerConfig OutboundPickerConfig(const PendingKey& note);

class Tfrmdzyhp_ckdj : public TNoteForm {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_ckdj(QWidget* parent = nullptr);

    bool isReturn() const { return m_return; }
    QString supplierCode() const;
    QString refundNumber() const;
    Money partialRefund() const;

  public slots:
    // Resolves the supplier box and sets the mode (when it is left and on
    // every path that saves); false when its text names no single supplier.
    bool CmbgysExit();
    void BtnSelectGysClick();
    void BtnSelectlyrClick();
    void BtnSelectbmClick();
    void BtnbufentuikuanClick();
    void BtnAddSPClick() override;
    void BtnEdtSPClick() override;
    void BtnPrintSPClick() override;
    void BtnSureClick() override;

  protected:
    void resetFields() override;
    QString proposeNumbers(const QDate& date) override;
    void linesEmptied() override;
    bool saveOnClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setReturnMode(bool on);
    // The checks of 完成 from the person on, in order (the supplier check is
    // 完成's own); false after showing the refusal.
    bool checkPerson();
    bool checkType();
    bool checkLines(const QString& message);
    bool checkPartial();
    bool save();
    Money total() const;

    bool m_return = false;
    QLabel* m_tkdh;
    QLabel* m_gysbh;
    QLabel* m_yitui;
    QComboBox* m_gys;
    QPushButton* m_selectGys;
    QComboBox* m_cklx;
    QLabel* m_personCaption;
    QComboBox* m_person;
    QComboBox* m_lybm;
    QPushButton* m_selectBm;
    QComboBox* m_tkfs;
    QPushButton* m_partial;
    QLineEdit* m_bz;
};
