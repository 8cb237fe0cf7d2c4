#pragma once
// The attached equipment of the current asset, the list the main window
// shows in its tab under the asset list, with the commands of that tab's
// toolbar and popup menu: add, modify, delete and export.
#include "widgets/datagrid.h"

class TFssbGrid : public DataGrid {
    Q_OBJECT
  public:
    // Becomes the shared attached-equipment list (`DM->AQR_Fssb`).
    explicit TFssbGrid(QWidget* parent = nullptr);
    ~TFssbGrid() override;

    QString assetCode() const { return m_code; }
    // Follows the current asset of the asset list: another current row and
    // every new reading of the list (a row that changed) reload the items.
    void followAssets(DataGrid* assets);

  public slots:
    // Shows the items of the asset (none for an empty code: the asset list
    // is empty).
    void setAssetCode(const QString& code);
    // Each runs its own checks: the list, then the right.
    void TBtn_AddFszcClick();
    void TBtn_EditFszcClick();
    void TBtn_DeleteFszcClick();
    void TBtn_ExportFszcClick();

  private:
    void reload(const QVariant& key = {});

    QString m_code;
};
