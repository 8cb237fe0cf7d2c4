#pragma once
// Stock statistics (物品库存统计): the items in stock with their stock cost
// (库存数量 × 成本价), filtered by name, model, category and origin, and the
// cost-price dialog (修改物品成本价) for an operator with the right.
#include <QDialog>

class DataGrid;
class QComboBox;
class QLineEdit;

class Tfrmdzyhp_kctj : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdzyhp_kctj(QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }

  public slots:
    void BtntongjiClick();
    // Every item in stock again; the four filters are emptied.
    void BtnRefreshClick();
    void BtnEditCbjClick();
    void BtnPrintClick();
    void BtnExportClick();

  private:
    void showAll();

    DataGrid* m_grid;
    QLineEdit *m_name, *m_model, *m_origin;
    QComboBox* m_category;
};

// The cost-price dialog of the current row of the statistics list.
class Tfrmdzyhp_kctj_cbj : public QDialog {
    Q_OBJECT
  public:
    Tfrmdzyhp_kctj_cbj(DataGrid* list, QWidget* parent = nullptr);

  public slots:
    void BtnokClick();

  private:
    DataGrid* m_list;
    QLineEdit* m_old;
    QLineEdit* m_new;
};
