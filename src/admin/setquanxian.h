#pragma once
// The rights editor: the operators and, for the current one, a check tree of
// the six groups of rights; "授权(&S)" writes all of them at once.
#include <QDialog>

#include "admin/operators.h"

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The read-only one-column operator grid of the rights editor and the
// operators dialog.
QTableWidget* makeOperatorGrid(QWidget* parent, const QString& title, int width);
// Fills the grid with the operators (id kept in each item) and makes the row
// of currentId current, or the first row.
void fillOperatorGrid(QTableWidget* grid, const QList<OperatorRow>& rows, qint64 currentId = 0);

class Tfrmsetquanxian : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmsetquanxian(QWidget* parent = nullptr);
    // The operator of the grid's current row (empty when there is none).
    QString currentCzy() const;

  public slots:
    void BitBtn1Click();
    // Reloads the tree from the database for the current operator; unsaved
    // ticks are discarded.
    void LoadOperatorRights();

  private:
    void FormShow();
    void buildTree();
    QList<QTreeWidgetItem*> rightItems() const;

    QTableWidget* DBGrid1 = nullptr;
    QTreeWidget* RzCheckTree = nullptr;
};
