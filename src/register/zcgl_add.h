#pragma once
// The asset card: the one dialog through which an asset of `zcinfo` is typed,
// as a new asset, as a copy of the current asset, or as the current asset
// modified. It works on the main window's asset list: after a save the list
// shows the new or changed row and its footer totals at once.
#include "assetsave.h"

#include <QDialog>
#include <QHash>

#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

enum class AssetCardMode { Add, CopyAdd, Modify };

class Tfrmzcgl_add : public QDialog {
    Q_OBJECT
  public:
    // assets: the asset list. Copy-add fills the card from its current row
    // (nothing when the list is empty); modify edits its current row and
    // steps through it.
    Tfrmzcgl_add(AssetCardMode mode, DataGrid* assets, QWidget* parent = nullptr);

    AssetCardMode mode() const { return m_mode; }
    // The column's text as the card shows it (zcbh, zcmc, ..., djrq).
    QString fieldText(const QString& column) const;
    void setFieldText(const QString& column, const QString& text);
    // Every field by column, as the save reads them.
    AssetSave::CardValues cardValues() const;

    // The picture list of an asset code, a form built elsewhere, which sets
    // this hook; the card opens it with the trimmed code.
    static std::function<void(QWidget* parent, const QString& code)>& pictureForm();

  public slots:
    void BtnSaveClick();
    void BtnfirstClick();
    void BtnpreClick();
    void BtnnextClick();
    void BtnlastClick();
    void BtnpictureClick();
    void ChkautoidClick();
    void EdtssflButtonClick();
    void BtnSetZcmcClick();
    void BtnSetCfddClick();
    void BtnSetSybmClick();
    void BtnSetBgryClick();
    void BtnSetSyqkClick();
    void BtnSetZjfsClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void buildControls();
    void connectChecks();
    void fillPickLists();
    void loadRow(int row);
    void setAddDefaults();
    void resetAfterAdd();
    void recomputeCost();
    void recomputeNet();
    void refuse(const AssetSave::Problem& problem);
    void saveOne(const AssetSave::CardValues& v);
    void saveBatch(const AssetSave::CardValues& v);
    void saveModify(const AssetSave::CardValues& v);
    void step(int row, const QString& passedMessage);
    void proposeCode();
    QWidget* control(const QString& column) const;

    AssetCardMode m_mode;
    DataGrid* m_assets;
    QVariant m_rowKey;    // modify: `id` of the row loaded
    QString m_storedCode; // modify: its code as stored
    bool m_shown = false;
    QHash<QString, QWidget*> m_fields; // column -> control

    QLineEdit* Edtzcbh;
    QCheckBox* Chkautoid;
    QComboBox* Cmbzcmc;
    QLineEdit* Edtssfl;
    QComboBox* Cmbcfdd;
    QComboBox* Cmbsybm;
    QComboBox* Cmbbgry;
    QComboBox* Cmbsyqk;
    QComboBox* Cmbzjfs;
    QComboBox* Cmbjldw;
    QLineEdit* Edtzcsl;
    QLineEdit* Edtzcdj;
    QLineEdit* Edtyz;
    QLineEdit* Edtsynx;
    QComboBox* Cmbzjff;
    QLineEdit* Edtjczl;
    QLineEdit* Edtljzj;
    QLineEdit* Edtjz;
    QDateEdit* DTdjrq;
    QPlainTextEdit* Edtbz;
    QComboBox* Cmbdjr;
    QCheckBox* CheckBox1;
    QLineEdit* Edtplzj;
    QList<QPushButton*> m_stepButtons;
};

// The main window's entries 新增资产, 复制新增 and 编辑资产: the command's
// checks (empty list, right: AssetCommands::canAdd, canCopyAdd, canModify),
// then the card, shown modally.
void OpenAssetCard(QWidget* parent, DataGrid* assets, AssetCardMode mode);
// The card alone, for a caller that has run those checks itself.
void ShowAssetCard(QWidget* parent, DataGrid* assets, AssetCardMode mode);
