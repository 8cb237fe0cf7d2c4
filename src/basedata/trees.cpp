#include "trees.h"

#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
const QIcon& rootIcon() {
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}
// Closed folder, open folder when selected.
const QIcon& nodeIcon() {
    static const QIcon icon = [] {
        QStyle* s = QApplication::style();
        QIcon i;
        for (const QSize& size : {QSize(16, 16), QSize(32, 32)}) {
            i.addPixmap(s->standardIcon(QStyle::SP_DirClosedIcon).pixmap(size), QIcon::Normal);
            i.addPixmap(s->standardIcon(QStyle::SP_DirOpenIcon).pixmap(size), QIcon::Selected);
        }
        return i;
    }();
    return icon;
}
} // namespace

void LoadTree(QTreeWidget* tree, BaseTable table) {
    const BaseTableInfo& info = baseTableInfo(table);
    BusyCursor busy;
    tree->setUpdatesEnabled(false);
    tree->clear();
    QHash<qint64, QTreeWidgetItem*> byId;
    QTreeWidgetItem* root = nullptr;
    try {
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT id, %1, pid FROM %2 ORDER BY id")
                                                 .arg(Sql::ident(info.nameColumn), Sql::ident(info.table)));
        while (q.next()) {
            const QString name = q.value(1).toString();
            const qint64 pid = q.value(2).toLongLong();
            QTreeWidgetItem* item;
            if (pid == -1) {
                item = new QTreeWidgetItem(QStringList{name});
                tree->insertTopLevelItem(0, item);
                item->setIcon(0, rootIcon());
                if (!root) root = item;
            } else {
                item = AddTreeNode(tree, byId.value(pid, root), name);
            }
            byId.insert(q.value(0).toLongLong(), item);
        }
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
    }
    tree->setUpdatesEnabled(true);
    if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
        tree->setCurrentItem(first);
        first->setExpanded(true);
        if (first->childCount()) first->child(0)->setExpanded(true);
    }
}

QTreeWidgetItem* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name) {
    auto* item = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(tree, {name});
    item->setIcon(0, nodeIcon());
    return item;
}

QTreeWidgetItem* FindTreeNode(QTreeWidget* tree, const QString& name) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name) return *it;
    return nullptr;
}

void LocateTreeNode(QLineEdit* search, QTreeWidget* tree, const PyjmLookup& lookup,
                    const QString& guardMessage) {
    const QString v = Text::trim(search->text());
    if (QuoteRefused(v, search, guardMessage)) return;
    try {
        const QString name = FindByPyjm(lookup, v);
        if (name.isEmpty()) return;
        if (QTreeWidgetItem* item = FindTreeNode(tree, name)) tree->setCurrentItem(item);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}
