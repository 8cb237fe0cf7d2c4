/*
 * Builds the main window's navigation tree from the database and maps a node to the list condition
 * it stands for. LoadNavTree clears the tree and adds the root. It then adds the category
 * hierarchy from `zcfl`, with extra passes for rows whose parent came later, followed by the
 * depreciation methods and five value lists, each under its own heading. conditionFor hands the
 * node's depth, parent text and own text to AssetFilter::treeCondition. saveLeftWidth writes one
 * value to `baseset` and reports the outcome.
 */
#include "navtree.h"

#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QApplication>
#include <QHash>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>

namespace NavTree {
namespace {

// The style's icons are looked up once: a lookup per node costs more than
// the node itself.
const QIcon& iconOf(QStyle::StandardPixmap which) {
    // The cache is keyed by the enum's integer value, and each kind of icon is fetched from the
    // style on first use.
    static QHash<int, QIcon> icons;
    auto it = icons.find(which);
    if (it == icons.end()) it = icons.insert(which, QApplication::style()->standardIcon(which));
    return *it;
}

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, QStyle::StandardPixmap icon) {
    // The item is created with its parent, which takes ownership of it.
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setIcon(0, iconOf(icon));
    return item;
}

void addValues(QTreeWidgetItem* root, const QString& heading, const QString& sql) {
    QTreeWidgetItem* h = addNode(root, heading, QStyle::SP_DirIcon);
    // A query error leaves this function and reaches LoadNavTree's catch, keeping the heading and
    // any values already added.
    QSqlQuery q = Sql::exec(DM->ADOC1(), sql);
    while (q.next())
        addNode(h, q.value(0).toString(), QStyle::SP_FileIcon);
}

} // namespace

bool LoadNavTree(QTreeWidget* tree) {
    BusyCursor busy;
    // Painting is suspended while nodes are added. The catch does not return, so updates are
    // turned back on even after an error.
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("所有资产")});
    root->setIcon(0, iconOf(QStyle::SP_ComputerIcon));
    bool ok = true;
    try {
        // Categories in id order; a parent normally comes before its children.
        QHash<qint64, QTreeWidgetItem*> byId;
        QTreeWidgetItem* categoryRoot = nullptr;
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT id, lb_name, pid FROM zcfl ORDER BY id"));
        QList<std::tuple<qint64, QString, qint64>> orphans;
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QString name = q.value(1).toString();
            const qint64 pid = q.value(2).toLongLong();
            QTreeWidgetItem* node = nullptr;
            // A pid of -1 marks a top-level category. The first one becomes the category root that
            // takes categories whose parent cannot be found.
            if (pid == -1) {
                node = addNode(root, name, QStyle::SP_DirIcon);
                if (!categoryRoot) categoryRoot = node;
            } else if (QTreeWidgetItem* parent = byId.value(pid)) {
                node = addNode(parent, name, QStyle::SP_DirIcon);
            } else {
                orphans.append({id, name, pid});
                continue;
            }
            byId.insert(id, node);
        }
        // Rows whose parent came later are placed now; rows whose parent is
        // missing go under the category root.
        for (bool placed = true; placed && !orphans.isEmpty();) {
            placed = false;
            for (int i = 0; i < orphans.size(); ++i) {
                const auto& [id, name, pid] = orphans[i];
                if (QTreeWidgetItem* parent = byId.value(pid)) {
                    byId.insert(id, addNode(parent, name, QStyle::SP_DirIcon));
                    // Decrementing i keeps the index on the element that shifted into the removed
                    // slot.
                    orphans.removeAt(i--);
                    placed = true;
                }
            }
        }
        // If there is no top-level category at all, the leftovers hang directly under the root.
        for (const auto& [id, name, pid] : orphans)
            byId.insert(id, addNode(categoryRoot ? categoryRoot : root, name, QStyle::SP_DirIcon));

        QTreeWidgetItem* methods = addNode(root, QStringLiteral("折旧方法"), QStyle::SP_DirIcon);
        for (const QString& m : AssetFilter::depreciationMethods())
            addNode(methods, m, QStyle::SP_FileIcon);
        addValues(root, QStringLiteral("增加方式"), QStringLiteral("SELECT zjfs FROM zjfs_set ORDER BY id"));
        addValues(root, QStringLiteral("使用情况"), QStringLiteral("SELECT syqk FROM syqk_set ORDER BY id"));
        addValues(root, QStringLiteral("存放地点"), QStringLiteral("SELECT cfdd FROM cfdd_set ORDER BY id"));
        addValues(root, QStringLiteral("使用部门"),
                  QStringLiteral("SELECT bm_name FROM bmfl WHERE pid>=0 ORDER BY id"));
        addValues(root, QStringLiteral("保管人员"), QStringLiteral("SELECT ygxm FROM bgry ORDER BY id"));
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
        ok = false;
    }
    tree->setUpdatesEnabled(true);
    root->setExpanded(true);
    // Child 0 is the first top-level category when one exists. Otherwise it is the first heading
    // added.
    if (root->childCount() > 0) root->child(0)->setExpanded(true);
    // After clear() the current item was null, so this change emits currentItemChanged, which the
    // register uses to load the whole list.
    tree->setCurrentItem(root);
    return ok;
}

int levelOf(const QTreeWidgetItem* item) {
    // Ancestors are counted. The root is 0, a method heading is 1 and a method under it is 2. A
    // null item gives 0.
    int level = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

bool conditionFor(const QTreeWidgetItem* item, AssetCondition* out) {
    if (!item) return false;
    const int level = levelOf(item);
    // The root has no parent, so an empty parent text is passed.
    const QString parent = item->parent() ? item->parent()->text(0) : QString();
    return AssetFilter::treeCondition(level, parent, item->text(0), out);
}

void saveLeftWidth(int width) {
    try {
        // The UPDATE has no WHERE clause, so it writes every `baseset` row.
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE baseset SET left_width=?"), {width});
    } catch (const DbError& e) {
        Msg::exception(e.message());
        // The early return keeps the success message from following an error.
        return;
    }
    Msg::info(QStringLiteral("左侧导航树宽度保存成功！"), QStringLiteral("提醒"));
}

} // namespace NavTree
