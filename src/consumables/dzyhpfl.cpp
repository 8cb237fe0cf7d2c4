/*
 * Shows the item category tree in a TTreeForm so the user can add, rename and delete categories
 * or, in picker mode, choose one. The side buttons and the tree's context menu call the same
 * slots. Picker mode enables 选择, turns Enter and a left double click on the tree into a choice,
 * and stops expand-on-double-click so the double click can select. Rename and delete first pass
 * through categoryNode, which refuses an empty table and the root. Writes go through Items or the
 * add dialog, and the tree widget is then changed in place rather than reloaded.
 */
#include "dzyhpfl.h"

#include "basedata/trees.h"
#include "consumables/dzyhpfl_add.h"
#include "consumables/itemrules.h"
#include "core/checkright.h"
#include "core/enterkey.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/sql.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Tree search matches a category's initials or its name.
constexpr PyjmLookup CategoryLookup{BaseTable::ItemCategories, PyjmMatch::InitialsOrName};

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so Enter does not press a side button as the dialog's default button.
    b->setAutoDefault(false);
    return b;
}
} // namespace

Tfrmdzyhpfl::Tfrmdzyhpfl(bool picker, QWidget* parent)
    : TTreeForm(CategoryLookup, QStringLiteral("输入分类名称或名称拼音简码查找"),
                QStringLiteral("查找分类栏内数值里不能出现引号，否则无法查找！"), parent),
      m_picker(picker) {
    setObjectName(QStringLiteral("frmdzyhpfl"));
    setWindowTitle(QStringLiteral("低值易耗品分类"));

    m_tree->setToolTip(QStringLiteral("单击鼠标右键，可弹出快捷菜单！"));
    m_tree->setAccessibleName(QStringLiteral("物品分类"));
    m_tree->setMinimumSize(260, 320);
    // Mouse events of a tree arrive at its viewport, so the filter watches the viewport rather
    // than the tree.
    m_tree->viewport()->installEventFilter(this);
    if (m_picker) OnEnter(m_tree, [this] { BtnSelectClick(); }); // as the double click
    // In editor mode a double click expands as usual; in picker mode it is left free to choose.
    m_tree->setExpandsOnDoubleClick(!picker);
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each popup entry ties an object name and caption to the same slot as the matching side
    // button.
    const std::tuple<const char*, QString, void (Tfrmdzyhpfl::*)()> popup[] = {
        {"pop_addlb", QStringLiteral("新建分类"), &Tfrmdzyhpfl::BtnAddlbClick},
        {"pop_editlb", QStringLiteral("修改分类"), &Tfrmdzyhpfl::BtnEdtlbClick},
        {"pop_deletelb", QStringLiteral("删除分类"), &Tfrmdzyhpfl::BtnDeletelbClick}};
    for (const auto& [name, caption, slot] : popup) {
        QAction* a = m_tree->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    }
    // Making a node current also opens it, so its children show.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
    });

    auto* hint = new QLabel(QStringLiteral("(双击选择物品分类)"), this);
    hint->setObjectName(QStringLiteral("Lblhint"));
    hint->setStyleSheet(QStringLiteral("color: red"));
    hint->setVisible(picker);
    auto* searchLabel = new QLabel(QStringLiteral("查找分类名称："), this);
    searchLabel->setBuddy(m_search);
    auto* group = new QGroupBox(QStringLiteral("物品分类"), this);
    auto* g = new QVBoxLayout(group);
    g->addWidget(hint, 0, Qt::AlignRight);
    g->addWidget(m_tree);
    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(m_search);
    g->addLayout(search);

    auto* side = new QVBoxLayout;
    const std::tuple<const char*, QString, void (Tfrmdzyhpfl::*)()> buttons[] = {
        {"BtnAddlb", QStringLiteral("新建(&A)"), &Tfrmdzyhpfl::BtnAddlbClick},
        {"BtnEdtlb", QStringLiteral("修改(&E)"), &Tfrmdzyhpfl::BtnEdtlbClick},
        {"BtnDeletelb", QStringLiteral("删除(&D)"), &Tfrmdzyhpfl::BtnDeletelbClick},
        {"BtnSelect", QStringLiteral("选择(&S)"), &Tfrmdzyhpfl::BtnSelectClick}};
    for (const auto& [name, caption, slot] : buttons) {
        QPushButton* b = button(name, caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
    }
    // Found by object name after the loop created it. Its enabled state, set from picker, is what
    // BtnSelectClick tests, so an editor never accepts a choice.
    m_select = findChild<QPushButton*>(QStringLiteral("BtnSelect"));
    m_select->setEnabled(picker);
    QPushButton* exit = button("BtnExit", QStringLiteral("退出(&X)"), this);
    // Exit rejects without setting m_chosen, so chosen() stays empty.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(exit);
    side->addStretch();

    auto* main = new QHBoxLayout(this);
    main->addWidget(group, 1);
    main->addLayout(side);
    resize(460, 460);
}

// The selected node for a rename or delete; null, after the refusal, when the
// table is empty or the node is the root.
QTreeWidgetItem* Tfrmdzyhpfl::categoryNode(const QString& emptyMessage, const QString& rootMessage) {
    // A database error while counting is shown and treated like nothing to act on.
    try {
        if (Items::categoryCount() == 0) {
            Msg::info(emptyMessage);
            return nullptr;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return nullptr;
    }
    QTreeWidgetItem* item = m_tree->currentItem();
    // With no current node it returns null without any message.
    if (!item) return nullptr;
    if (isRoot(item)) {
        Msg::error(rootMessage);
        return nullptr;
    }
    return item;
}

// The new category hangs under the selected node (the root included).
void Tfrmdzyhpfl::BtnAddlbClick() {
    // With no current node the dialog gets an empty parent name and AddTreeNode a null parent.
    QTreeWidgetItem* parent = m_tree->currentItem();
    Tfrmdzyhpfl_add dialog(parent ? parent->text(0) : QString(), {}, this);
    // The tree changes only after the dialog saved, and it shows the trimmed name the dialog
    // wrote.
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    AddTreeNode(m_tree, parent, dialog.savedName());
}

void Tfrmdzyhpfl::BtnEdtlbClick() {
    QTreeWidgetItem* item = categoryNode(QStringLiteral("没有要修改的物品分类数据！"),
                                         QStringLiteral("【所有分类】为系统默认，不能被修改！"));
    if (!item) return;
    // A top-level node has no parent item, so the dialog gets an empty parent name.
    Tfrmdzyhpfl_add dialog(item->parent() ? item->parent()->text(0) : QString(), item->text(0), this);
    // Only the node's text changes; its place in the tree and its children stay as they are.
    if (Modal::exec(&dialog) == QDialog::Accepted) item->setText(0, dialog.savedName());
}

void Tfrmdzyhpfl::BtnDeletelbClick() {
    QTreeWidgetItem* item = categoryNode(QStringLiteral("没有要删除的物品分类数据！"),
                                         QStringLiteral("【所有分类】为系统默认，不能被删除！"));
    if (!item) return;
    // A category that still has children is refused before the question, so categories are deleted
    // leaf by leaf.
    if (item->childCount() > 0) {
        Msg::error(QStringLiteral("准备删除的分类下还有子分类，不能被删除！"));
        return;
    }
    const QString name = item->text(0);
    if (!Msg::question(QStringLiteral("确实要删除物品分类【%1】吗？").arg(name))) return;
    try {
        // The node is deleted only after deleteCategory returned without throwing, so the tree
        // does not lose a node the table still holds.
        Items::deleteCategory(name);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    delete item;
}

void Tfrmdzyhpfl::BtnSelectClick() {
    // Enter and the double-click filter call this slot directly, so the enabled state of 选择 is
    // tested here as well.
    if (!m_select->isEnabled()) return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) return;
    if (isRoot(item)) {
        Msg::error(QStringLiteral("【所有分类】为系统默认，不能被选择！"));
        return;
    }
    // The node's text becomes chosen(); accept() ends the modal run.
    m_chosen = item->text(0);
    accept();
}

// A double click on the tree chooses, when the form was opened as a picker.
bool Tfrmdzyhpfl::eventFilter(QObject* watched, QEvent* event) {
    // Only left double clicks on the viewport in picker mode are taken; every other event goes on
    // to TTreeForm::eventFilter.
    if (m_picker && watched == m_tree->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        BtnSelectClick();
        // Returning true keeps the double click from reaching the tree.
        return true;
    }
    return TTreeForm::eventFilter(watched, event);
}

QString ChooseItemCategory(QWidget* parent, const QString& current) {
    // Without the right the picker never opens and the caller gets an empty string, the same as no
    // choice.
    if (!CheckRight(QStringLiteral("dzyhp_yhpfl"))) return {};
    Tfrmdzyhpfl picker(true, parent);
    picker.startOn(current);
    // The exec result is ignored. chosen() is empty unless BtnSelectClick accepted, so a cancel
    // returns empty.
    Modal::exec(&picker);
    return picker.chosen();
}
