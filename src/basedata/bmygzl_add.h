#pragma once
// The custodian edit dialog (新增/修改保管人员资料), the record edit dialog of
// the staff list: it writes straight into `bgry`, checks its fields in a fixed
// order at saving, stays open after an add for the next person, and in modify
// mode steps through the staff list (ShowRecord).
#include <QDialog>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tfrmbmygzl_add : public QDialog {
    Q_OBJECT
  public:
    // Add mode appends to the staff list; modify mode edits its current row
    // and fills the controls from it. `list` is the departments form's grid.
    Tfrmbmygzl_add(bool addMode, DataGrid* list, QWidget* parent = nullptr);
    // The department box of a new person (set by the opener).
    void setDepartment(const QString& name);

  public slots:
    void BtnSaveClick();
    void BitBtn1Click();
    void EdtbmdwButtonClick();
    void BtnfirstClick();
    void BtnpreClick();
    void BtnnextClick();
    void BtnlastClick();
    // Sets the controls from the current row of the staff list.
    void ShowRecord();

  private:
    QLineEdit* lineEdit(const QString& name);
    void setLeft(bool left);
    bool numberTaken(const QString& number) const;
    qint64 save(const QString& number, const QString& name);
    void clearForNext();

    bool m_addMode;
    DataGrid* m_list;
    QLineEdit *m_number, *m_name, *m_initials, *m_department, *m_phone, *m_mobile, *m_idCard, *m_hired,
        *m_address, *m_leftOn;
    QComboBox *m_sex, *m_left;
    QPlainTextEdit* m_remarks;
};
