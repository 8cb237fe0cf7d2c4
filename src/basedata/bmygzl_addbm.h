#pragma once
// Department add and rename (新增部门 / 修改部门) of the departments and
// custodians form. It writes `bmfl` (and on a rename the staff's `bmmc`) in
// one transaction; the form then mirrors the change in its tree from
// savedName().
#include <QDialog>

class QLabel;
class QLineEdit;

class Tfrmbmygzl_addbm : public QDialog {
    Q_OBJECT
  public:
    // Adds a department under parentName, or (with oldName) renames oldName,
    // whose parent is parentName.
    Tfrmbmygzl_addbm(const QString& parentName, const QString& oldName = {}, QWidget* parent = nullptr);
    // The name written; empty until a save succeeded.
    QString savedName() const { return m_saved; }

  public slots:
    void BtnSaveClick();

  private:
    void write(const QString& name, const QString& initials, bool* duplicate);

    QString m_oldName;
    QString m_saved;
    QLabel* m_label;
    QLineEdit* m_name;
    QLineEdit* m_parentName;
    QLineEdit* m_initials;
};
