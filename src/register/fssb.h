#pragma once
// The attached equipment of the current asset, as the main window shows it
// in a tab under the asset list: toolbar, list and popup menu to add, modify
// and delete items.
#include <QWidget>

class DataGrid;

class TFssbPage : public QWidget {
    Q_OBJECT
  public:
    explicit TFssbPage(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QString assetCode() const { return m_code; }

  public slots:
    // Shows the items of the asset (none for an empty code: the asset list
    // is empty).
    void setAssetCode(const QString& code);
    void TBtn_AddFszcClick();
    void TBtn_EditFszcClick();
    void TBtn_DeleteFszcClick();

  private:
    void reload(const QVariant& key = {});

    QString m_code;
    DataGrid* m_grid;
};
