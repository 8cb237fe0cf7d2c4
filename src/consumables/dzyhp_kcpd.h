#pragma once
// The stock count note (库存盘点). Items are picked into the count basket
// with their counted quantity and become pending lines holding the cost
// price (two decimals) and the book stock at picking; 完成 saves the note
// through Count::save, adding each line's difference to the stock; the note
// prints from the template kcpdd before it is saved.
#include "consumables/basketpicker.h"
#include "consumables/noteform.h"

class QComboBox;
class QLineEdit;

// The count note's picker (选择要盘点的物品): every item may be counted, also
// one without stock; "只显示有库存的" lists the items in stock.
BasketPickerConfig CountPickerConfig();

class Tfrmdzyhp_kcpd : public TNoteForm {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_kcpd(QWidget* parent = nullptr);

  public slots:
    void BtnSelectPdrClick();
    void BtnAddSPClick() override;
    void BtnEdtSPClick() override;
    void BtnPrintSPClick() override;
    void BtnSureClick() override;

  protected:
    void resetFields() override;
    QString proposeNumbers(const QDate& date) override;
    bool saveOnClose() override;

  private:
    bool checkCounter();
    bool checkLines(const QString& message);
    void save();

    QComboBox* m_pdr;
    QLineEdit* m_bz;
};
