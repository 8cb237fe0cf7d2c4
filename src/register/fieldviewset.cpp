/*
 * Lets the user choose which columns of a grid are shown, for one layout key, and stores that
 * choice in the fieldshow table. The constructor builds two lists and fills them from fieldshow:
 * rows flagged is_show go to the left list, the rest go to the right list with tick boxes. The
 * move slots only shift items between the two lists, so nothing is written until save() rewrites
 * the is_show flag of every field in a single transaction. Each item carries its field name in
 * Qt::UserRole and shows its caption as its text.
 */
#include "fieldviewset.h"

#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
const QString NothingHidden = QStringLiteral("没有待选的不显示字段！");

// Auto-default is turned off so that pressing Enter in the dialog does not click whichever button
// happens to have focus.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// The buddy lets the mnemonic of the label move focus to its list.
QLabel* labelFor(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}
} // namespace

Tfrmfieldviewset::Tfrmfieldviewset(const GridLayoutKey& key, QWidget* parent)
    : QDialog(parent), m_key(key), m_shown(new QListWidget(this)), m_hidden(new QListWidget(this)) {
    setObjectName(key.editorName);
    setWindowTitle(key.editorCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_shown->setObjectName(QStringLiteral("ListBox1"));
    // Extended selection lets hideSelected move several shown fields in one step.
    m_shown->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_shown->setToolTip(QStringLiteral("双击移除已显示的字段\n可按Shift或Ctrl键配合鼠标进行连续选取"));
    // A double-click has already selected the clicked item, so it is hidden together with any
    // others that are selected.
    connect(m_shown, &QListWidget::itemDoubleClicked, this, &Tfrmfieldviewset::hideSelected);
    m_hidden->setObjectName(QStringLiteral("CheckList"));
    m_hidden->setToolTip(QStringLiteral("鼠标右键，可弹出高级菜单"));
    m_hidden->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("全部选中"), this, [this] { setAllChecked(true); });
    menu->addAction(QStringLiteral("全部取消"), this, [this] { setAllChecked(false); });
    // The position comes in viewport coordinates, so it is mapped from the viewport and not from
    // the list itself.
    connect(m_hidden, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(m_hidden->viewport()->mapToGlobal(p)); });

    QPushButton* show = button(this, "BitBtn1", QStringLiteral("<<"),
                               QStringLiteral("移除不显示的字段，移除后该字段将在表格中显示"));
    QPushButton* hide = button(this, "BitBtn2", QStringLiteral(">>"),
                               QStringLiteral("移除已显示的字段，移除后该字段将在表格中不显示"));
    show->setAccessibleName(show->toolTip());
    hide->setAccessibleName(hide->toolTip());
    QPushButton* ok = button(this, "Btnok", QStringLiteral("确定(&O)"));
    QPushButton* close = button(this, "Btnclose", QStringLiteral("取消(&C)"));
    connect(show, &QPushButton::clicked, this, &Tfrmfieldviewset::showChecked);
    connect(hide, &QPushButton::clicked, this, &Tfrmfieldviewset::hideSelected);
    connect(ok, &QPushButton::clicked, this, &Tfrmfieldviewset::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(labelFor(group, QStringLiteral("已显示的字段："), m_shown), 0, 0);
    grid->addWidget(labelFor(group, QStringLiteral("不显示的字段："), m_hidden), 0, 2);
    grid->addWidget(m_shown, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addWidget(show);
    moves->addStretch();
    moves->addWidget(hide);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(m_hidden, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    // A fixed-size constraint keeps the dialog at the size its layout asks for, which matches the
    // fixed-size window hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The lists are filled before the dialog is centred, so adjustSize measures the dialog with
    // its contents.
    loadLists();
    if (key.editorCentredOnScreen) {
        // The dialog is centred on its parent's screen, or on the primary screen when it has no
        // parent. If no screen is found, the dialog keeps its default position.
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            adjustSize();
            move(screen->availableGeometry().center() - rect().center());
        }
    }
}

// The caption is the visible text and the field name rides in Qt::UserRole; save() writes using
// the field name, while the mandatory check in hideSelected uses the caption.
QListWidgetItem* Tfrmfieldviewset::item(const QString& caption, const QString& field) {
    auto* i = new QListWidgetItem(caption);
    i->setData(Qt::UserRole, field);
    return i;
}

// Rows come in id order, so each list keeps the table's order. A DbError is reported and leaves
// the dialog open with whatever was loaded up to that point.
void Tfrmfieldviewset::loadLists() {
    try {
        QSqlQuery q = Sql::exec(DM->ADOC1(),
                                QStringLiteral("SELECT f_name, field_name, is_show FROM fieldshow "
                                               "WHERE table_name=? ORDER BY id"),
                                {m_key.key});
        while (q.next()) {
            QListWidgetItem* i = item(q.value(0).toString(), q.value(1).toString());
            if (q.value(2).toBool()) {
                m_shown->addItem(i);
            } else {
                // Setting a check state is what gives a hidden item its tick box; shown items
                // never get one.
                i->setCheckState(Qt::Unchecked);
                m_hidden->addItem(i);
            }
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

void Tfrmfieldviewset::hideSelected() {
    if (m_shown->count() == 0) {
        Msg::info(QStringLiteral("没有选择已显示的字段！"));
        return;
    }
    // The selected items are gathered first because takeItem shifts the rows while items are
    // moved.
    QList<QListWidgetItem*> selected;
    for (int r = 0; r < m_shown->count(); ++r)
        if (m_shown->item(r)->isSelected()) selected << m_shown->item(r);
    // The check runs before anything moves, so a single mandatory caption in the selection stops
    // the whole move.
    for (const QListWidgetItem* i : selected)
        if (m_key.mandatory.contains(i->text())) {
            Msg::warning(m_key.mandatoryMessage, QStringLiteral("提醒"));
            return;
        }
    for (QListWidgetItem* i : selected) {
        m_hidden->addItem(m_shown->takeItem(m_shown->row(i)));
        // A moved item arrives unticked, the same as the hidden items loaded from the table.
        i->setCheckState(Qt::Unchecked);
    }
}

void Tfrmfieldviewset::showChecked() {
    if (m_hidden->count() == 0) {
        Msg::info(NothingHidden);
        return;
    }
    // The walk runs from the end because takeItem shifts the rows below it. Going backwards, the
    // rows not yet visited keep their indexes.
    for (int r = m_hidden->count() - 1; r >= 0; --r) {
        if (m_hidden->item(r)->checkState() != Qt::Checked) continue;
        QListWidgetItem* i = m_hidden->takeItem(r);
        // Clearing the check-state data removes the tick box, so the item looks like the other
        // shown items.
        i->setData(Qt::CheckStateRole, QVariant());
        m_shown->addItem(i);
    }
}

void Tfrmfieldviewset::setAllChecked(bool checked) {
    if (m_hidden->count() == 0) {
        Msg::info(NothingHidden);
        return;
    }
    for (int r = 0; r < m_hidden->count(); ++r)
        m_hidden->item(r)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Only is_show changes, and each field is matched by field_name and table_name; the order of items
// in the lists is not stored.
void Tfrmfieldviewset::save() {
    const auto store = [this](QListWidget* list, bool shown) {
        for (int r = 0; r < list->count(); ++r)
            Sql::exec(DM->ADOC1(),
                      QStringLiteral("UPDATE fieldshow SET is_show=? WHERE field_name=? AND table_name=?"),
                      {shown ? 1 : 0, list->item(r)->data(Qt::UserRole), m_key.key});
    };
    // If the transaction fails, the dialog stays open with the user's choices still in the lists;
    // the success message and accept() run only after a commit.
    if (!RunTransaction([&] {
            store(m_shown, true);
            store(m_hidden, false);
        }))
        return;
    Msg::info(m_key.okMessage);
    accept();
}
