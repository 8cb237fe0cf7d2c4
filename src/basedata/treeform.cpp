#include "treeform.h"

#include "db/text.h"
#include "trees.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

TTreeForm::TTreeForm(const PyjmLookup& lookup, const QString& searchHint, const QString& guardMessage,
                     QWidget* parent, QTreeWidget* tree)
    : QDialog(parent), m_tree(tree ? tree : new QTreeWidget), m_search(new QLineEdit), m_table(lookup.table) {
    m_tree->setParent(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_search->setParent(this);
    m_search->setObjectName(QStringLiteral("Edtsearch"));
    m_search->setToolTip(searchHint);
    m_search->setPlaceholderText(searchHint);
    connect(m_search, &QLineEdit::textChanged, this,
            [this, lookup, guardMessage] { LocateTreeNode(m_search, m_tree, lookup, guardMessage); });
    LoadTree(m_tree, m_table);
}

QString TTreeForm::selectedName() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->text(0) : QString();
}

bool TTreeForm::isRoot(const QTreeWidgetItem* item) const {
    return item && item->text(0) == baseTableInfo(m_table).rootName;
}

bool TTreeForm::isEmpty() const {
    return m_tree->topLevelItemCount() == 0;
}

void TTreeForm::startOn(const QString& name) {
    const QString typed = Text::trim(name);
    QTreeWidgetItem* node = typed.isEmpty() ? nullptr : FindTreeNode(m_tree, typed);
    // An empty field, one holding the root (which stands for no node in
    // particular) or a name the tree no longer has (a node renamed since the
    // field was filled) starts on the first node that can be chosen.
    if (!node || isRoot(node)) {
        node = nullptr;
        for (QTreeWidgetItemIterator it(m_tree); *it && !node; ++it)
            if (!isRoot(*it)) node = *it;
    }
    if (!node) return;
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    m_tree->setCurrentItem(node);
    m_tree->scrollToItem(node);
}
