#pragma once
// The tree form: a dialog showing a department or category tree with a
// search box that selects a node by name or pinyin initials. Subclasses lay
// the two widgets out with their own buttons.
#include "pyjm.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TTreeForm : public QDialog {
    Q_OBJECT
  public:
    QTreeWidget* tree() const { return m_tree; }
    // The selected node's text; empty when the tree has no selection.
    QString selectedName() const;
    bool isRoot(const QTreeWidgetItem* item) const;
    bool isEmpty() const;
    // Selects the node of that name (a picker opened from a field starts on
    // the field's value), when the tree has one; for an empty name, the
    // root's or one the tree does not have, the first node that can be
    // chosen.
    void startOn(const QString& name);

  protected:
    // Takes the tree widget (a plain one when null), names it `TreeView1`,
    // creates the search edit `Edtsearch` and loads the tree.
    TTreeForm(const PyjmLookup& lookup, const QString& searchHint, const QString& guardMessage,
              QWidget* parent, QTreeWidget* tree = nullptr);

    QTreeWidget* m_tree;
    QLineEdit* m_search;
    BaseTable m_table;
};
