#pragma once
// Parts the movement forms share: read-only fields filled from the asset,
// the date picker, the hidden number label, required captions in blue, the
// button row 确定 / 打印 / 退出, pickers inside an edit, and the first-row
// navigation of a modify dialog over its list.
#include <QString>

#include <functional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class QHBoxLayout;

namespace MovementForm {

// A line edit that shows a value and takes no input.
QLineEdit* readOnlyEdit(QWidget* parent, const QString& name);
QLineEdit* edit(QWidget* parent, const QString& name);
// An editable drop-down (free text allowed).
QComboBox* combo(QWidget* parent, const QString& name);
// A date picker "yyyy-MM-dd" with a calendar.
QDateEdit* dateEdit(QWidget* parent, const QString& name);
// The hidden label holding the record number; never shown.
QLabel* numberLabel(QWidget* parent, const QString& name);

// Adds a row whose caption is the field's buddy; a required field's caption
// is blue.
QLabel* addRow(QFormLayout* form, const QString& caption, QWidget* field, bool required = false);

// A button inside the edit's right end (its objectName is the edit's plus
// "Button"), hint shown on the edit; F4 or Alt+Down in the edit presses it.
void addPickerButton(QLineEdit* edit, const QString& hint);

struct Buttons {
    QHBoxLayout* layout;
    QPushButton* save;
    QPushButton* print;
    QPushButton* exit;
};
// BtnSave "确定(&S)" (or the text given), BtnPrint "打印(&P)" (disabled),
// BtnExit "退出(&X)" which closes the form; Esc presses it.
Buttons buttons(QDialog* form, const QString& saveText = QStringLiteral("确定(&S)"));

// The four record buttons of a modify dialog (Btnfirst … Btnlast) over its
// list: each moves the list's current row and calls `load`; at the ends
// "已经到第一条数据记录！" / "已经到最后一条数据记录！".
QHBoxLayout* navigation(QWidget* form, DataGrid* list, const std::function<void()>& load);

// The frame of a single movement form: the asset box beside the entry box,
// the record number under them (`number`, when the form shows one), the
// record buttons (in a widget of their own, shown in modify mode) and the
// button row at the bottom; the form keeps its size.
struct FormFrame {
    QWidget* navigation;
    Buttons buttons;
};
FormFrame layOut(QDialog* form, QWidget* assetBox, QWidget* entryBox, QWidget* number, DataGrid* list,
                 const std::function<void()>& load);

// Prints a saved record's voucher: the template `templateName`, its
// RMDBDataSet1 the voucher statement `sql` of the record `id` (money and
// dates formatted by `table`), the organisation's name.
void printVoucher(const QString& templateName, const QString& sql, qint64 id, const QString& table);

} // namespace MovementForm
