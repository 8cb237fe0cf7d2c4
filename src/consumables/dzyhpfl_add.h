#pragma once
// The dialog of the item category tree that adds a category under the
// selected one or renames the selected one. It writes the rows itself (a
// rename carries the new name into the items of the category); the tree then
// mirrors the change from savedName().
#include <QDialog>

class QLabel;
class QLineEdit;

class Tfrmdzyhpfl_add : public QDialog {
    Q_OBJECT
  public:
    // Adds a child of parentName, or (with oldName) renames oldName, whose
    // parent is parentName.
    Tfrmdzyhpfl_add(const QString& parentName, const QString& oldName = {}, QWidget* parent = nullptr);
    // The name written; empty until a save succeeded.
    QString savedName() const { return m_saved; }

  public slots:
    void BtnSaveClick();

  private:
    QString m_oldName;
    QString m_saved;
    QLineEdit* m_name;
    QLabel* m_parentName;
    QLineEdit* m_initials;
};
