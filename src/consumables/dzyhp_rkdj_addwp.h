#pragma once
// A new item entered from the inbound note (新增低值易耗品明细): the item's
// fields with the item dialog's checks, and the first line of the note (入库
// 单价, 入库数量). One save writes the item and its pending line together.
#include "consumables/itemrules.h"
#include "consumables/notelines.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

class Tfrmdzyhp_rkdj_addwp : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_rkdj_addwp(const PendingKey& key, QWidget* parent = nullptr);
    // The item added (0 when none).
    qint64 addedId() const { return m_added; }

  public slots:
    void BtnAutoIDClick();
    void EdtwpflButtonClick();
    void BtnSaveClick();

  private:
    QLineEdit* lineEdit(const char* name);
    void refuse(const Items::Refusal& r);

    PendingKey m_key;
    qint64 m_added = 0;
    QLineEdit *m_code, *m_category, *m_name, *m_initials, *m_barcode, *m_model, *m_origin;
    QComboBox* m_unit;
    QLineEdit *m_price, *m_upper, *m_lower, *m_remarks, *m_dj, *m_sl;
};
