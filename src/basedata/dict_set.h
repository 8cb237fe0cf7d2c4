#pragma once
// The dictionary form: the list of one of the eight dictionaries, opened from
// the main menu to maintain it or by a caller as a picker that returns the
// chosen value.
#include "dictrules.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class DictListPanel;
class QComboBox;

struct DictChoice {
    QString value;
    QStringList shownValues; // every value in the order the list showed them
};

class Tfrmdict_set : public QDialog {
    Q_OBJECT
  public:
    Tfrmdict_set(DictKind kind, bool asPicker = false, QWidget* parent = nullptr);

    DictListPanel* panel() const { return m_panel; }
    // Set when the user chose a value (the form then closes as accepted).
    const std::optional<DictChoice>& choice() const { return m_choice; }

  private:
    DictListPanel* m_panel;
    std::optional<DictChoice> m_choice;
};

// Main-menu entries: check the list's right, then show the list modally.
void OpenDictList(DictKind kind);
// Callers' pick buttons: the same right; returns the value chosen, if any.
// The list starts on `current` (the field's value) when it holds it.
std::optional<DictChoice> OpenDictPicker(DictKind kind, QWidget* parent = nullptr,
                                         const QString& current = {});
// Writes a choice into a caller's combo box: its text, and as its items every
// value of the list in the order shown.
void ApplyDictChoice(QComboBox* combo, const DictChoice& choice);
