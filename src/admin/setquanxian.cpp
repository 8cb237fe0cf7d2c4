/*
 * Edits operators' rights: the left grid lists operators from Operators::list(), the right tree
 * shows each right under its group, and moving to another operator loads that operator's ticks
 * from the database. The grant button gathers the ticks of the right items and writes them through
 * Operators::saveRights in one transaction. Ticks and database values are paired purely by
 * position, so the tree, built group by group from rightGroups(), must list the rights in the
 * order of allRights().
 */
#include "setquanxian.h"

#include "db/rights.h"
#include "db/sql.h"
#include "core/msg.h"
#include "admin/operators.h"
#include "core/txn.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds a read-only one-column grid with whole-row single selection; its minimum width is the
// column width plus 40, so 160 for the 120 used here.
QTableWidget* makeOperatorGrid(QWidget* parent, const QString& title, int width) {
    auto* grid = new QTableWidget(0, 1, parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setHorizontalHeaderLabels({title});
    grid->setAccessibleName(title);
    grid->setColumnWidth(0, width);
    grid->setMinimumWidth(width + 40);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

// Each row keeps the operator id in Qt::UserRole. The row whose id equals currentId becomes
// current; when none does, the first row is chosen, and an empty list leaves no current row.
void fillOperatorGrid(QTableWidget* grid, const QList<OperatorRow>& rows, qint64 currentId) {
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTableWidgetItem(rows[i].czy);
        item->setData(Qt::UserRole, rows[i].id);
        grid->setItem(i, 0, item);
        if (rows[i].id == currentId) grid->setCurrentCell(i, 0);
    }
    if (grid->currentRow() < 0 && grid->rowCount() > 0) grid->setCurrentCell(0, 0);
}

Tfrmsetquanxian::Tfrmsetquanxian(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmsetquanxian"));
    setWindowTitle(QStringLiteral("操作员及权限设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* GroupBox1 = new QGroupBox(QStringLiteral("操作员列表"), this);
    DBGrid1 = makeOperatorGrid(GroupBox1, QStringLiteral("操作员名称"), 120);
    (new QVBoxLayout(GroupBox1))->addWidget(DBGrid1);

    auto* GroupBox2 = new QGroupBox(QStringLiteral("操作员权限列表"), this);
    RzCheckTree = new QTreeWidget(GroupBox2);
    RzCheckTree->setObjectName(QStringLiteral("RzCheckTree"));
    RzCheckTree->setHeaderHidden(true);
    RzCheckTree->setAccessibleName(GroupBox2->title());
    RzCheckTree->setMinimumSize(360, 420);
    (new QVBoxLayout(GroupBox2))->addWidget(RzCheckTree);

    auto* BitBtn1 = new QPushButton(QStringLiteral("授权(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* BitBtn2 = new QPushButton(QStringLiteral("退出(&X)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmsetquanxian::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* lists = new QHBoxLayout;
    lists->addWidget(GroupBox1);
    lists->addWidget(GroupBox2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    // The tree must exist before FormShow, because its LoadOperatorRights sets the ticks of the
    // tree's items.
    buildTree();
    FormShow();
    // Connected only after the first fill, so filling the grid does not load rights once per row;
    // FormShow has already loaded them for the selected operator.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, &Tfrmsetquanxian::LoadOperatorRights);
}

void Tfrmsetquanxian::buildTree() {
    // Group nodes tick and untick their rights and show a partly ticked state.
    for (const RightGroup& g : rightGroups()) {
        auto* group = new QTreeWidgetItem(RzCheckTree, {g.caption});
        group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const Right& r : g.rights) {
            auto* item = new QTreeWidgetItem(group, {r.caption});
            item->setData(0, Qt::UserRole, r.column);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    RzCheckTree->expandAll();
}

// Only the second-level items are collected, group by group, which is the position order used to
// pair ticks with rights.
QList<QTreeWidgetItem*> Tfrmsetquanxian::rightItems() const {
    QList<QTreeWidgetItem*> items;
    for (int g = 0; g < RzCheckTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = RzCheckTree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            items << group->child(i);
    }
    return items;
}

void Tfrmsetquanxian::FormShow() {
    try {
        fillOperatorGrid(DBGrid1, Operators::list());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    LoadOperatorRights();
}

QString Tfrmsetquanxian::currentCzy() const {
    const QTableWidgetItem* item = DBGrid1->item(DBGrid1->currentRow(), 0);
    // With no current row, currentRow is -1, item returns null and the name comes back empty.
    return item ? item->text() : QString();
}

void Tfrmsetquanxian::LoadOperatorRights() {
    // Without a selected operator the ticks are left as they are.
    if (currentCzy().isEmpty()) return;
    QList<bool> rights;
    try {
        rights = Operators::rights(currentCzy());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    const QList<QTreeWidgetItem*> items = rightItems();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setCheckState(0, rights.value(i) ? Qt::Checked : Qt::Unchecked);
}

void Tfrmsetquanxian::BitBtn1Click() {
    const QString czy = currentCzy();
    if (czy.isEmpty()) return;
    if (!Msg::question(QStringLiteral("确实要给操作员【%1】授权吗？").arg(czy))) return;
    QList<bool> rights;
    for (const QTreeWidgetItem* item : rightItems())
        rights << (item->checkState(0) == Qt::Checked);
    BusyCursor busy;
    // A failed transaction ends here without the success message.
    if (!RunTransaction([&] { Operators::saveRights(czy, rights); })) return;
    // The busy cursor is dropped before the message box appears.
    busy.release();
    Msg::info(QStringLiteral("操作员【%1】授权成功！").arg(czy), QStringLiteral("提醒"));
}
