#pragma once
// The disposal of one asset (caption "资产清理"): the asset list's current
// row is archived and leaves the register under a QL number.
#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class Tfrmzcgl_zcql : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zcql(DataGrid* assets, QWidget* parent = nullptr);

    QString number() const;
    qint64 savedId() const { return m_savedId; }

  public slots:
    void FormShow();
    void DTqlrqChange();
    void BtnSaveClick();
    void BtnPrintClick();

  private:
    DataGrid* m_assets;
    qint64 m_assetId = 0;
    qint64 m_savedId = 0;
    QLineEdit* m_zcbh;
    QDateEdit* m_date;
    QComboBox* m_qlfs;
    QLineEdit* m_qlr;
    QLineEdit* m_pzr;
    QLineEdit* m_bz;
    QLabel* m_number;
    QPushButton* m_save;
    QPushButton* m_print;
    QWidget* m_entries;
};
