#pragma once
// The postcode and area-code list of the tools menu: search, add, modify,
// delete.
#include "ybqhinfo_rules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSqlQueryModel;
class QTableView;

class Tfrmybqhinfo : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmybqhinfo(QWidget* parent = nullptr);

  public slots:
    void SearchBtnClick();
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    // Sorts the shown rows by a column; a second click reverses the order.
    void DBGridEh1TitleBtnClick(int column);

  private:
    // Runs the list's query (the current condition and order) and makes the
    // row with id `select` current, or the first row.
    void reload(qint64 select = 0);
    void openEditor(bool addMode, const YbqhRow& row);
    // The row showing that id, fetching further rows as needed; -1 if none.
    int rowOfId(qint64 id);
    // The current row, if the list has one.
    std::optional<YbqhRow> currentRow() const;

    QComboBox* m_field = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_model = nullptr;
    QString m_whereColumn; // empty: every row
    QString m_whereText;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
