#include "zclb.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "trees.h"
#include "zclb_add.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
const QString RootName = QStringLiteral("资产分类");

// The category tree: a node dragged onto another node becomes its last
// child. A drop on empty space is refused: it would make a second top-level
// node, which the save cannot place.
class CategoryTree : public QTreeWidget {
  public:
    explicit CategoryTree(Tfrmzclb* form) : m_form(form) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDropIndicatorShown(false);
    }

  protected:
    // The drag only ever copies, so the view never removes the dragged rows
    // itself: the drop moves the node.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->source() == this && itemAt(event->position().toPoint()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // The dragged node is the selected one.
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (event->source() != this || !target) {
            event->ignore();
            return;
        }
        m_form->moveNode(currentItem(), target);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

  private:
    Tfrmzclb* m_form;
};

QPushButton* button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

CategoryTreeSignals& CategoryTreeSignals::instance() {
    static CategoryTreeSignals s;
    return s;
}

Tfrmzclb::Tfrmzclb(bool pickerMode, QWidget* parent)
    : TTreeForm(Pyjm::Category, QStringLiteral("输入资产类别名称或名称拼音简码查找"),
                QStringLiteral("资产分类栏内数值里不能出现引号，否则无法快速定位！"), parent,
                new CategoryTree(this)),
      m_pickerMode(pickerMode) {
    setObjectName(QStringLiteral("frmzclb"));
    setWindowTitle(QStringLiteral("资产分类设置"));
    m_tree->setAccessibleName(RootName);
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Picking: Enter (or a double click) on a category chooses it.
    if (pickerMode) connect(m_tree, &QTreeWidget::itemActivated, this, [this] { BtnSelectClick(); });
    const std::pair<QString, void (Tfrmzclb::*)()> popup[] = {
        {QStringLiteral("新建资产分类"), &Tfrmzclb::BtnAddlbClick},
        {QStringLiteral("修改资产分类"), &Tfrmzclb::BtnEdtlbClick},
        {QStringLiteral("删除资产分类"), &Tfrmzclb::BtnDeletelbClick}};
    for (const auto& [caption, slot] : popup)
        connect(m_tree->addAction(caption), &QAction::triggered, this, slot);

    auto* group = new QGroupBox(RootName);
    (new QVBoxLayout(group))->addWidget(m_tree);
    auto* memo = new QLabel(QStringLiteral("资产分类列表中各资产名称\n可以自由拖曳，自动排列！"));
    auto* searchLabel = new QLabel(QStringLiteral("查找资产分类："));
    searchLabel->setBuddy(m_search);
    auto* side = new QVBoxLayout;
    side->addWidget(memo);
    side->addWidget(searchLabel);
    side->addWidget(m_search);
    const std::tuple<const char*, QString, void (Tfrmzclb::*)()> buttons[] = {
        {"BtnAddlb", QStringLiteral("新增(&A)"), &Tfrmzclb::BtnAddlbClick},
        {"BtnEdtlb", QStringLiteral("修改(&E)"), &Tfrmzclb::BtnEdtlbClick},
        {"BtnDeletelb", QStringLiteral("删除(&D)"), &Tfrmzclb::BtnDeletelbClick},
        {"BtnSave", QStringLiteral("保存(&S)"), &Tfrmzclb::BtnSaveClick},
        {"BtnSelect", QStringLiteral("选择(&C)"), &Tfrmzclb::BtnSelectClick}};
    for (const auto& [name, caption, slot] : buttons) {
        QPushButton* b = button(name, caption);
        connect(b, &QPushButton::clicked, this, slot);
        if (slot == &Tfrmzclb::BtnSelectClick) b->setEnabled(pickerMode);
        side->addWidget(b);
    }
    QPushButton* exit = button("BtnExit", QStringLiteral("退出(&X)"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(exit);
    side->addStretch();
    auto* main = new QHBoxLayout(this);
    main->addWidget(group, 1);
    main->addLayout(side);
    resize(520, 420);
    // A picker starts in its tree, so Enter chooses at once.
    if (pickerMode) m_tree->setFocus();
}

QString Tfrmzclb::choose(QWidget* parent, const QString& current) {
    Tfrmzclb form(true, parent);
    form.startOn(current);
    Modal::exec(&form);
    return form.chosen();
}

void OpenZclbEditor(QWidget* parent) {
    if (!CheckRight(QStringLiteral("base_zclb"))) return;
    Tfrmzclb form(false, parent);
    Modal::exec(&form);
}

// Opened from the main window, every close rebuilds its navigation tree, so
// that additions and renames show there.
void Tfrmzclb::done(int result) {
    TTreeForm::done(result);
    if (!m_pickerMode) emit CategoryTreeSignals::instance().navTreeReloadRequested();
}

// The selected node for an edit or a choice; null, after the refusal, when
// the tree is empty or the node is the root.
QTreeWidgetItem* Tfrmzclb::categoryNode(const QString& emptyMessage, const QString& rootMessage) {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        Msg::info(emptyMessage);
    else if (isRoot(item))
        Msg::error(rootMessage);
    else
        return item;
    return nullptr;
}

void Tfrmzclb::BtnAddlbClick() {
    QTreeWidgetItem* parent = m_tree->currentItem() ? m_tree->currentItem() : m_tree->topLevelItem(0);
    Tfrmzclb_add dialog(parent ? parent->text(0) : RootName, {}, this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    AddTreeNode(m_tree, parent, dialog.savedName());
}

void Tfrmzclb::BtnEdtlbClick() {
    QTreeWidgetItem* item = categoryNode(QStringLiteral("没有要修改的资产分类数据！"),
                                         QStringLiteral("【资产分类】为系统默认，不能被修改！"));
    if (!item) return;
    Tfrmzclb_add dialog(item->parent() ? item->parent()->text(0) : QString(), item->text(0), this);
    if (Modal::exec(&dialog) == QDialog::Accepted) item->setText(0, dialog.savedName());
}

void Tfrmzclb::BtnDeletelbClick() {
    QTreeWidgetItem* item = categoryNode(QStringLiteral("没有要删除的资产分类数据！"),
                                         QStringLiteral("【资产分类】为系统默认，不能被删除！"));
    if (!item) return;
    if (item->childCount()) {
        Msg::error(QStringLiteral("所删除的资产分类下还有子类别，不能被删除！"));
        return;
    }
    const QString name = item->text(0);
    if (!Msg::question(QStringLiteral("确实要删除资产分类【%1】吗？").arg(name))) return;
    try {
        Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zcfl WHERE lb_name=?"), {name});
        delete item;
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

bool Tfrmzclb::moveNode(QTreeWidgetItem* node, QTreeWidgetItem* target) {
    if (!node || !target) return false;
    for (QTreeWidgetItem* up = target; up; up = up->parent())
        if (up == node) return false;
    QTreeWidgetItem* from = node->parent();
    if (from)
        from->removeChild(node);
    else
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(node));
    target->addChild(node);
    m_tree->setCurrentItem(node);
    return true;
}

// Rewrites the table from the tree, in one transaction: the root (0), then
// every other node in display order with ids 1, 2, 3 ..., each parent before
// its children, and initials recomputed from the names. The first top-level
// node is the root when it bears the root's name; other top-level nodes are
// written under the root.
bool Tfrmzclb::saveTree() {
    BusyCursor busy;
    return RunTransaction([this] {
        QSqlDatabase db = DM->ADOC1();
        Sql::exec(db, QStringLiteral("DELETE FROM zcfl"));
        const QString insert = QStringLiteral("INSERT INTO zcfl(id,lb_name,pyjm,pid) VALUES(?,?,?,?)");
        Sql::exec(db, insert, {0, RootName, GetPyjm(RootName), -1});
        QTreeWidgetItem* root = isRoot(m_tree->topLevelItem(0)) ? m_tree->topLevelItem(0) : nullptr;
        QHash<const QTreeWidgetItem*, qint64> ids;
        qint64 next = 0;
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            const QTreeWidgetItem* item = *it;
            if (item == root) continue;
            const QTreeWidgetItem* parent = item->parent();
            const qint64 pid = parent && parent != root ? ids.value(parent) : 0;
            ids.insert(item, ++next);
            Sql::exec(db, insert, {next, item->text(0), GetPyjm(item->text(0)), pid});
        }
    });
}

void Tfrmzclb::BtnSaveClick() {
    if (!Msg::question(QStringLiteral("确实要保存资产分类信息吗？"))) return;
    if (!saveTree()) return;
    Msg::info(QStringLiteral("资产分类信息保存成功！"));
    accept();
    // Opened from the main window, closing has rebuilt its tree already.
    if (m_pickerMode) emit CategoryTreeSignals::instance().navTreeReloadRequested();
}

void Tfrmzclb::BtnSelectClick() {
    QTreeWidgetItem* item = categoryNode(QStringLiteral("没有可以选择的资产分类！"),
                                         QStringLiteral("【资产分类】为系统默认，不能被选择！"));
    if (!item) return;
    m_chosen = item->text(0);
    accept();
}
