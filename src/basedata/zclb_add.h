#pragma once
// The dialog of the category editor that adds a category under the selected
// one or renames the selected one. It writes the row itself; the editor then
// mirrors the change in its tree from savedName().
#include <QDialog>

class QLabel;
class QLineEdit;

class Tfrmzclb_add : public QDialog {
    Q_OBJECT
  public:
    // Adds a child of parentName, or (with oldName) renames oldName, whose
    // parent is parentName.
    Tfrmzclb_add(const QString& parentName, const QString& oldName = {}, QWidget* parent = nullptr);
    // The name written; empty until a save succeeded.
    QString savedName() const { return m_saved; }

  public slots:
    void BtnSaveClick();

  private:
    bool isDuplicate(const QString& name) const;
    bool add(const QString& name, const QString& initials);
    bool rename(const QString& name, const QString& initials);

    QString m_oldName;
    QString m_saved;
    QLineEdit* m_name;
    QLabel* m_parentName;
    QLineEdit* m_initials;
};
