#pragma once
// The item dialog (新增/修改低值易耗品资料), the record edit dialog of the
// items list: it writes the descriptive columns of one item (never its stock
// or cost price), stays open after an add for the next item, and in modify
// mode steps through the items list (ShowRecord).
#include "consumables/itemrules.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QLineEdit;
class QToolButton;

class QWidget;

// The editors an item's refusal sends the focus to.
struct ItemFieldEditors {
    QWidget *wpbh, *wpmc, *ysdj, *kcsx, *kcxx;
};
// Shows the refusal and puts the focus on the field it names.
void ShowItemRefusal(const Items::Refusal& r, const ItemFieldEditors& editors);

class Tfrmdzyhpgl_add : public QDialog {
    Q_OBJECT
  public:
    // Add mode appends to the items list; modify mode edits its current row
    // and fills the controls from it. `list` is the items list's grid.
    Tfrmdzyhpgl_add(bool addMode, DataGrid* list, QWidget* parent = nullptr);
    // The category box of a new item (set by the opener).
    void setCategory(const QString& name);

  public slots:
    void BtnSaveClick();
    void BtnAutoIDClick();
    void EdtwpflButtonClick();
    void BtnfirstClick();
    void BtnpreClick();
    void BtnnextClick();
    void BtnlastClick();
    // Sets the controls from the current row of the items list.
    void ShowRecord();

  signals:
    // An item was added or changed (before the list is refreshed to show it).
    void saved(qint64 id);

  private:
    QLineEdit* lineEdit(const char* name);
    Items::ItemInput input() const;
    void refuse(const Items::Refusal& r);
    void clearForNext();

    bool m_addMode;
    DataGrid* m_list;
    QLineEdit *m_code, *m_name, *m_category, *m_initials, *m_barcode, *m_model, *m_origin, *m_price, *m_upper,
        *m_lower, *m_remarks;
    QComboBox* m_unit;
};
