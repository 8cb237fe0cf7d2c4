#pragma once
// The button row of the register's edit dialogs: a save button (`BtnSave`)
// and an exit button (`BtnExit`, which closes the dialog; Esc presses it),
// right-aligned. Neither is a default button, so Enter in a field never saves.
#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

struct SaveExitRow {
    QHBoxLayout* layout;
    QPushButton* save;
    QPushButton* exit;
};

SaveExitRow makeSaveExitRow(QDialog* dialog, const QString& saveText, const QString& exitText);
