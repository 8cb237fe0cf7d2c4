#pragma once
// Stock alerts (库存警戒物品): the items whose stock has reached their upper
// limit or fallen to their lower limit, the limit dialog (修改物品库存警戒值)
// for an operator with the right, and the search (库存警戒物品查询), which
// narrows the list without ever leaving the alert condition.
#include "basedata/criteriasearch.h"

#include <QDialog>
#include <QList>
#include <QVariantList>

class DataGrid;
class QLineEdit;

class Tfrmdzyhp_kcalert : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_kcalert(QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }

  public slots:
    void TBtnModifyClick();
    void TBtnSearchClick();
    // Every item on alert again; rows kept after a limit change go.
    void TBtnRefreshClick();
    void TBtnExportClick();
    void TBtnPrintClick();

  private:
    void reload();

    DataGrid* m_grid;
    QString m_where;       // the search's condition, empty for none
    QVariantList m_params; // its values
    QList<qint64> m_kept;  // items whose limits changed: listed until 刷新 or a search
};

// The limit dialog of the current row of the alert list.
class Tfrmdzyhp_kcalert_edit : public QDialog {
    Q_OBJECT
  public:
    Tfrmdzyhp_kcalert_edit(DataGrid* list, QWidget* parent = nullptr);

  public slots:
    void BtnokClick();

  private:
    DataGrid* m_list;
    QLineEdit* m_upper;
    QLineEdit* m_lower;
};

// The search form of the alert list: six text criteria.
class Tfrmdzyhp_kcalert_search : public TCriteriaSearchForm {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_kcalert_search(QWidget* parent = nullptr);
};
