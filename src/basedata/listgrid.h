#pragma once
// The read-only list of the base-data forms: a table view over a query whose
// first column is the row's key (hidden), with title-click sorting done on
// the rows already read, centred cells and a "共n条记录" footer.
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QVariant>

class QLabel;
class QToolBar;
class QToolButton;

struct ListColumn {
    QString title;
    int width;
};

class ListGrid : public QTableView {
    Q_OBJECT
  public:
    // columns: the visible columns after the key, in query order.
    ListGrid(const QList<ListColumn>& columns, QWidget* parent = nullptr);

    // Runs the query (all of it: these lists are short), keeps the user's sort
    // and selects the row with the key given, or the first row.
    void load(const QString& sql, const QVariant& selectKey = {});
    void reload(const QVariant& selectKey = {});

    int rows() const;
    QVariant currentKey() const;
    // Value of a visible column (0 = the first after the key) of the current row.
    QString currentValue(int column = 0) const;
    // The first visible column of every row, in the order shown.
    QStringList shownValues() const;
    // The footer label, filled after every load.
    QLabel* footer() const { return m_footer; }
    void hideFooter();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSqlQueryModel m_model;
    QSortFilterProxyModel* m_proxy;
    QList<ListColumn> m_columns;
    QString m_sql;
    QLabel* m_footer;
};

// A toolbar button of a list form: caption under a standard icon.
QToolButton* addListButton(QToolBar* bar, const QString& name, const QString& caption,
                           QStyle::StandardPixmap icon);
