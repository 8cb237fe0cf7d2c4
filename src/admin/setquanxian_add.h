/*
 * A dialog for adding an operator with a password and deleting one; FormShow reloads the grid and
 * makes currentId's row current, or the first row.
 */
#pragma once
// Adds operators with a password and deletes them.
#include <QDialog>

class QLineEdit;
class QTableWidget;

class Tfrmsetquanxian_add : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmsetquanxian_add(QWidget* parent = nullptr);

  public slots:
    void AddBtnClick();
    void DeleteBtnClick();

  private:
    void FormShow(qint64 currentId = 0);

    QLineEdit* UserEdt = nullptr;
    QLineEdit* PassEdt = nullptr;
    QTableWidget* DBGrid1 = nullptr;
};
