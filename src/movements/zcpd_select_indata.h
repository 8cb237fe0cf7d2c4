#pragma once
// The stocktaking import (资产盘点外部数据选择): counted quantities collected
// outside the program, from a workbook or a comma-separated text file, each
// in a simple form (code and quantity) or a full form (also date and
// counter). Every import starts a new count from the main window's list and
// writes the file's quantities into it, in one transaction.
#include "movements/zcpdrules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

class Tfrmzcpd_select_indata : public QDialog {
    Q_OBJECT
  public:
    // `assets`: the assets the count covers (the main window's list).
    explicit Tfrmzcpd_select_indata(const AssetListQuery& assets, QWidget* parent = nullptr);

    StocktakingImport::Source source() const;

  signals:
    // A file was imported: the stocktaking list shows the new count.
    void imported(int rows);

  public slots:
    // Both workbook kinds and both text kinds.
    void Rdo_Excel_1Click();
    void Rdo_Txt_1Click();
    void BitBtn1Click();
    void BtnOpenClick();
    // The import; true when it succeeded.
    bool BtnokClick();

  private:
    void showProgress(StocktakingImport::Phase phase, qint64 done, qint64 total);

    bool m_importing = false; // 确定 again while a file is read does nothing
    AssetListQuery m_assets;
    QLabel* m_pathLabel;
    QLineEdit* m_path;
    QLabel* m_excelHint;
    QRadioButton* m_excelSimple;
    QRadioButton* m_excelFull;
    QRadioButton* m_textSimple;
    QRadioButton* m_textFull;
    QProgressBar* m_progress;
};
