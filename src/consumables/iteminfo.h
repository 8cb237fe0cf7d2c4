#pragma once
// The group "物品信息" of the stock dialogs (cost price, stock limits): the
// current item of a list shown in read-only boxes, with room below for the
// dialog's own inputs.
#include <QString>

class DataGrid;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

struct ItemInfoGroup {
    QGroupBox* group;
    QGridLayout* grid; // label in column 0, box in column 1; add further rows below
};

// The seven read-only boxes Edtwpbh, Edtwpmc, Edtwpfl, Edttxm, Edtggxh, Edtdw,
// Edtcd, filled from the list's current row.
ItemInfoGroup makeItemInfoGroup(QWidget* dialog, const DataGrid* list);
// Adds a labelled box named `name` as the next row of the group.
QLineEdit* addItemInfoRow(ItemInfoGroup& g, const QString& caption, const char* name, bool readOnly);
