#pragma once
// The main window's movement commands on the asset list, after the list
// test and the right (the dispatch routine runs those): what each looks at
// of the current row and the selection, and which form it opens.
#include <functional>

class DataGrid;
class QWidget;

namespace MovementDispatch {

// 资产清理: the current row's loans, then with several selected rows the
// batch question, the loans of the selected rows in the order they were
// selected, the basket and the batch form; otherwise the single form.
void disposal(QWidget* parent, DataGrid* assets);
// 资产调拨: several selected rows stage the batch transfer; otherwise the
// single form. Transfers make no loan check.
void transfer(QWidget* parent, DataGrid* assets);
// 资产借出: several selected rows stage the batch lending (no loan check
// there: the batch form checks the quantities); otherwise the single form.
void lending(QWidget* parent, DataGrid* assets);
// 资产归还: the return form with an empty basket, whatever the list holds.
void loanReturn(QWidget* parent);
// 资产维修: the single form for the current row, whatever is selected.
void repair(QWidget* parent, DataGrid* assets);

// 资产调拨查询 and 资产维修查询: the record lists.
void transferList(QWidget* parent, DataGrid* assets);
void repairList(QWidget* parent);
// 资产清理查询: the disposal records list; a restore requeries the asset list.
void disposalList(QWidget* parent, DataGrid* assets);
// 资产借出查询 and 资产归还查询.
void lendingList(QWidget* parent);
void returnList(QWidget* parent);

} // namespace MovementDispatch
