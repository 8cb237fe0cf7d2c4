#pragma once
// The split form: takes part of the current asset's quantity off into a new
// asset with its own code, department, storage location, custodian and
// remark.
#include "assetsplit.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QLineEdit;

class Tfrmzcgl_chaifen : public QDialog {
    Q_OBJECT
  public:
    // Fills the source from the current row of the asset list; the list is
    // read again after a split.
    explicit Tfrmzcgl_chaifen(DataGrid* assets, QWidget* parent = nullptr);

  public slots:
    void BtnSaveClick();
    void ChkautoidClick();
    void EdtnewsybmButtonClick();
    void EdtnewcfddButtonClick();
    void EdtnewbgryButtonClick();

  private:
    QLineEdit* edit(const char* name);
    AssetSplit::Request request() const;
    void showProblem(const AssetSave::Problem& p);

    DataGrid* m_assets;
    int m_sourceQuantity = 0;
    QCheckBox* m_autoId = nullptr;
};

// The main window's split command (Menu_zcgl_chaifenClick): the list's checks,
// then the form, modally.
void OpenSplitForm(QWidget* parent, DataGrid* assets);
