#pragma once
// The picker design of the tree forms: a tree in a group box with a search
// box and the buttons 选择 and 退出. Choosing (the button or a double click
// anywhere on the tree) returns the selected node's own name to the opener,
// which writes it into its control; the root and an empty tree are refused.
#include "core/modal.h"
#include "treeform.h"

struct TreePickerTexts {
    QString objectName;
    QString caption;
    QString groupTitle;
    QString treeHint;
    QString searchLabel;
    QString searchHint;
    QString guardMessage;
    QString emptyMessage; // choosing on an empty tree
    QString rootMessage;  // choosing the root
};

class TTreePicker : public TTreeForm {
    Q_OBJECT
  public:
    // The name chosen; empty when the picker was closed without a choice.
    QString chosen() const { return m_chosen; }
    // Opens a picker modally, on the node named `current` (the field's
    // value) when there is one: the chosen name, or empty when none
    // (TTreePicker::choose<Tfrmchoicedept>(this, edit->text())).
    template <class Picker> static QString choose(QWidget* parent = nullptr, const QString& current = {}) {
        Picker picker(parent);
        picker.startOn(current);
        Modal::exec(&picker);
        return picker.chosen();
    }

  public slots:
    void BtnSelectClick();

  protected:
    TTreePicker(const PyjmLookup& lookup, const TreePickerTexts& texts, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TreePickerTexts m_texts;
    QString m_chosen;
};
