#pragma once
// The button row of the register's edit dialogs: a save button (`BtnSave`)
// and an exit button (`BtnExit`, which closes the dialog; Esc presses it),
// right-aligned. Neither is a default button, so Enter in a field never saves.
#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

struct SaveExitRow {
    QHBoxLayout* layout;
    QPushButton* save;
    QPushButton* exit;
};

SaveExitRow makeSaveExitRow(QDialog* dialog, const QString& saveText, const QString& exitText);

// The row of an edit dialog that walks a list: the step buttons 第一条
// (`Btnfirst`), 上一条 (`Btnpre`), 下一条 (`Btnnext`) and 最后一条 (`Btnlast`),
// shown only when `stepping`, then 保存(&S) and 退出(&X) as above.
struct StepSaveExitRow : SaveExitRow {
    QPushButton* first;
    QPushButton* prior;
    QPushButton* next;
    QPushButton* last;
};

StepSaveExitRow makeStepSaveExitRow(QDialog* dialog, bool stepping);

// A "..." button beside a field (a picker, an automatic code), named by its
// hint for the tooltip and screen readers. Tab reaches it unless its field
// opens it by key (KeyboardEntry::attachPickerButton).
QToolButton* makeEllipsisButton(QWidget* parent, const QString& name, const QString& hint);
