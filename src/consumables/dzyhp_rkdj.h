#pragma once
// The inbound note (入库登记): header entries, the pending lines of the note
// (picked through the basket picker or created with a new item), the
// partial payment, printing before saving, and the save through
// Inbound::save. Pending lines are keyed by the note number and the
// computer name, so they outlast an interrupted entry; they follow the note
// when its date (and so its number) changes.
#include "consumables/notelines.h"
#include "consumables/partialsettle.h"
#include "db/money.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class Tfrmdzyhp_rkdj : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_rkdj(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    PendingKey key() const;
    QString number() const;
    // The partial payment set by the payment dialog ("0": none).
    Money partial() const { return m_partial; }
    // The total of the pending lines.
    Money total() const;

  public slots:
    // Opening, and again after every save: fresh entries and numbers, the
    // pick lists, the pending lines left under this number.
    void FormShow();
    void DTrkrqChange();
    // Resolves the supplier box (when it is left and on every path that
    // saves); false when its text names no single supplier.
    bool CmbgysExit();
    // The handler completed to the first staff member whose initials hold the text.
    void CmbjsrExit();
    void BtnSelectGysClick();
    void BtnSelectJsrClick();
    void BtnAddSPClick();
    void BtnEdtSPClick();
    void BtnDeleteSPClick();
    void SubMenu_DeleteAllClick();
    void BtnzhifubufenClick();
    void BtnPrintSPClick();
    void BtnAddNewClick();
    void BtnSureClick();
    // 关闭, Esc and the close box: the question about unsaved lines.
    void reject() override;

  private:
    void reloadLines();
    void resetPayment();
    void drawNumbers(bool rekey);
    // The checks of 完成 (supplier, handler, type, lines, partial payment);
    // `lines` false skips the line check (closing).
    bool checkEntries(bool lines);
    // The question and the save; true when saved.
    bool confirmAndSave();
    // Saves the note as shown; false (with the message shown) on failure.
    bool saveNote();
    QString header(const char* name) const;

    QLabel* m_number;       // Lblrkdh
    QLabel* m_payment;      // Lblfkdh
    QLabel* m_supplierCode; // Lblgysbh
    QLabel* m_paid;         // Lblyifu
    QDateEdit* m_date;
    QComboBox* m_supplier;
    QComboBox* m_handler;
    QComboBox* m_settlement;
    QComboBox* m_type;
    QLineEdit* m_remark;
    QPushButton* m_add;
    DataGrid* m_grid;
    QString m_computerName;
    Money m_partial;
    bool m_initialising = false;
};

// The partial payment (采购入库--向供货商支付部分款): the amount paid now of
// a note's total, on the shared partial settlement dialog.
class Tfrmdzyhp_rkdj_bfzf : public TPartialSettleDialog {
    Q_OBJECT
  public:
    Tfrmdzyhp_rkdj_bfzf(const QString& rkdh, Money total, Money paid, QWidget* parent = nullptr)
        : TPartialSettleDialog(partialPaymentTexts(), rkdh, total, paid, parent) {}
};
