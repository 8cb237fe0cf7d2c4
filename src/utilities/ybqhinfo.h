#pragma once
// The postcode and area-code list of the tools menu: search, add, modify,
// delete.
#include "utilities/ybqhinfo_rules.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QLineEdit;

class Tfrmybqhinfo : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmybqhinfo(QWidget* parent = nullptr);

  public slots:
    void SearchBtnClick();
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

  private:
    // Opens the list with every row (column empty) or the rows whose column
    // contains the text; the first row becomes current.
    void open(const QString& column, const QString& text);
    void openEditor(bool addMode, const YbqhRow& row);
    // The current row, if the list has one.
    std::optional<YbqhRow> currentRow() const;

    QComboBox* m_field = nullptr;
    QLineEdit* m_search = nullptr;
    DataGrid* m_grid = nullptr;
};
