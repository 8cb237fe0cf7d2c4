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

// Two passes, as the navigation tree does: every row first, then each row
// under its parent, so a parent with a larger id than its child (a save of a
// rearranged tree leaves such rows) still holds it. Only a row whose parent is
// missing, or that would end up among its own descendants, goes under the
// root. Children keep id order.
void LoadTree(QTreeWidget* tree, BaseTable table) {
    const BaseTableInfo& info = baseTableInfo(table);
    BusyCursor busy;
    tree->setUpdatesEnabled(false);
    tree->clear();
    struct Row {
        qint64 id;
        QString name;
        qint64 pid;
    };
    QList<Row> rows;
    try {
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT id, %1, pid FROM %2 ORDER BY id")
                                                 .arg(Sql::ident(info.nameColumn), Sql::ident(info.table)));
        while (q.next())
            rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
    }
    QHash<qint64, qint64> parentOf;
    QHash<qint64, QTreeWidgetItem*> byId;
    QList<QTreeWidgetItem*> items;
    QTreeWidgetItem* root = nullptr;
    for (const Row& r : rows) {
        auto* item = new QTreeWidgetItem(QStringList{r.name});
        items.append(item);
        if (r.pid == -1) {
            tree->insertTopLevelItem(0, item);
            item->setIcon(0, rootIcon());
            if (!root) root = item;
        } else {
            item->setIcon(0, nodeIcon());
            parentOf.insert(r.id, r.pid);
        }
        if (!byId.contains(r.id)) byId.insert(r.id, item);
    }
    // The parent chain of a row that leads back to the row itself is a cycle.
    const auto inCycle = [&](qint64 id) {
        qint64 at = parentOf.value(id, -1);
        for (int steps = 0; steps <= parentOf.size() && parentOf.contains(at); ++steps) {
            if (at == id) return true;
            at = parentOf.value(at);
        }
        return at == id;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.pid == -1) continue;
        QTreeWidgetItem* item = items[i];
        QTreeWidgetItem* parent = byId.value(r.pid);
        if (!parent || parent == item || inCycle(r.id)) parent = root;
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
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
