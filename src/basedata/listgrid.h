#pragma once
// The read-only lists of the base-data forms on the shared list grid: a key
// field that is not shown, centred columns, single-row selection and, where
// asked, the "共n条记录" footer under the first column.
#include "widgets/datagrid.h"

#include <QStringList>
#include <QStyle>

class QToolBar;
class QToolButton;

class ListGrid : public DataGrid {
    Q_OBJECT
  public:
    ListGrid(const QString& keyField, const QList<GridColumn>& columns, bool countFooter,
             QWidget* parent = nullptr);

    // Runs the query and makes the row with the key current (else the first).
    void load(const QString& sql, const QVariant& selectKey = {});
    // Reads the rows again, keeping the user's sort.
    void reload(const QVariant& selectKey = {});

    int rows() const { return rowCount(); }
    // Value of a shown column (0 = the first) of the current row.
    QString currentValue(int column = 0) const;
    // The first column of every row, in the order shown.
    QStringList shownValues() const;
    QString footerText() const;

  private:
    void selectKey(const QVariant& key);
};

// A toolbar button of a list form: caption under the action's icon
// (actionIcon).
QToolButton* addListButton(QToolBar* bar, const QString& name, const QString& caption, const QString& icon);
