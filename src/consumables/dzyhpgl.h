#pragma once
// The items list (物品资料管理): the category tree beside the list of
// consumable items, with the item dialog, delete, search, import, printout,
// export and the stored column layout (key `dzyhpgl`).
#include "basedata/treeform.h"

#include <QVariantList>

class DataGrid;
class Tfrmdzyhpgl_add;

class Tfrmdzyhpgl : public TTreeForm {
    Q_OBJECT
  public:
    explicit Tfrmdzyhpgl(QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }

  public slots:
    // The root lists every item, a category exactly its own items.
    void TreeView1Change();
    void pop_dzyhpflClick();
    void TBtnAddClick();
    void TBtnModifyClick();
    void TBtnDeleteClick();
    void TBtnSearchClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnExcelClick();
    void TBtnInExcelClick();
    void pop_gridshowClick();
    void pop_gridsaveClick();
    void DBGridEh1DblClick(int row);

  private:
    void buildGrid();
    QWidget* buildToolBar();
    void showItems(const QString& sql, const QVariantList& params = {});
    void applyQuery();
    void keepSaved(Tfrmdzyhpgl_add* dialog);

    DataGrid* m_grid = nullptr;
    QString m_sql;         // the list's statement: all items, a category's, a search's
    QVariantList m_params; // its values
    QList<qint64> m_kept;  // items added or changed since: listed too, whatever their category
};
