#pragma once
// The transfer of one asset: a new transfer of the asset list's current row
// (caption "资产调拨登记"), or the modify of the transfer list's current
// record (caption "资产调拨记录修改") with steps through that list.
#include <QDate>
#include <QDialog>

#include <functional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

enum class MovementMode { New, Modify };

class Tfrmzcgl_zcdb : public QDialog {
    Q_OBJECT
  public:
    // New: `list` is the asset list, its current row the asset. Modify:
    // `list` is the transfer list, its current row the record;
    // `assetsChanged` runs after a save rewrote a card.
    Tfrmzcgl_zcdb(MovementMode mode, DataGrid* list, std::function<void()> assetsChanged = {},
                  QWidget* parent = nullptr);

    QString number() const;
    qint64 savedId() const { return m_savedId; }

  public slots:
    void FormShow();
    void DTdbrqChange();
    void EdtdrbmButtonClick();
    void BtnSaveClick();
    void BtnPrintClick();

  private:
    void loadRecord();
    void proposeNumber();
    void lockInputs();

    MovementMode m_mode;
    DataGrid* m_list;
    std::function<void()> m_assetsChanged;
    qint64 m_assetId = 0;  // new: the card's id
    qint64 m_recordId = 0; // modify: the record loaded
    qint64 m_savedId = 0;  // the record the voucher prints
    QLineEdit* m_zcbh;
    QLineEdit* m_zcmc;
    QLineEdit* m_ggxh;
    QLineEdit* m_syqk;
    QLineEdit* m_dcbm;
    QLineEdit* m_ycfdd;
    QLineEdit* m_ybgry;
    QDateEdit* m_date;
    QLineEdit* m_drbm;
    QComboBox* m_xcfdd;
    QComboBox* m_xbgry;
    QLineEdit* m_dbr;
    QLineEdit* m_pzr;
    QLineEdit* m_bz;
    QLabel* m_number;
    QPushButton* m_save;
    QPushButton* m_print;
    QWidget* m_navigation;
};

// Fills a department edit from the department picker (the root is refused
// there).
void PickDepartmentInto(QLineEdit* edit, QWidget* parent);
