#include "menuaccessible.h"

#include "mnemonictext.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace {
// One action of a menu or of the menu bar (its owner): a menu item, its
// submenu as its child, or a separator. Made once per action and kept
// (registered) as long as the action lives.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MenuItemAccessible(QWidget* owner, QAction* action) : m_action(action), m_owner(owner) {}

    bool isValid() const override { return m_action && m_owner; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_owner); }
    int childCount() const override { return submenu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && submenu() && child->role() == QAccessible::PopupMenu && child->object() == submenu()
                   ? 0
                   : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* sub = child(0);
        return sub && sub->rect().contains(x, y) ? sub : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (!m_action) return {};
        if (t == QAccessible::Name) return withoutMnemonic(m_action->text());
        if (t != QAccessible::Accelerator) return {};
        const QKeySequence key = m_action->shortcut();
        return key.isEmpty() ? mnemonicKey(m_action->text()) : key.toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QRect r;
        if (auto* bar = qobject_cast<QMenuBar*>(m_owner))
            r = bar->actionGeometry(m_action);
        else if (auto* menu = qobject_cast<QMenu*>(m_owner))
            r = menu->actionGeometry(m_action);
        else
            return {};
        return r.translated(m_owner->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_action) return s;
        if (m_owner && (!m_owner->isVisible() || !m_action->isVisible())) s.invisible = true;
        if (auto* menu = qobject_cast<QMenu*>(m_owner))
            s.focused = menu->activeAction() == m_action;
        else if (auto* bar = qobject_cast<QMenuBar*>(m_owner))
            s.focused = bar->activeAction() == m_action;
        if (m_owner && m_owner->style()->styleHint(QStyle::SH_Menu_MouseTracking)) s.hotTracked = true;
        s.disabled = m_action->isSeparator() || !m_action->isEnabled();
        s.checked = m_action->isChecked();
        s.checkable = m_action->isCheckable();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // An item presses; an item with a submenu shows it (or hides it when
    // shown). A disabled item and a separator do nothing.
    QStringList actionNames() const override {
        if (!m_action || m_action->isSeparator()) return {};
        return {submenu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!m_action || !m_action->isEnabled() || !actionNames().contains(name)) return;
        if (name == pressAction())
            press();
        else if (submenu()->isVisible())
            submenu()->hide();
        else if (auto* bar = qobject_cast<QMenuBar*>(m_owner))
            bar->setActiveAction(m_action);
        else if (auto* menu = qobject_cast<QMenu*>(m_owner))
            menu->setActiveAction(m_action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QMenu* submenu() const { return m_action ? m_action->menu() : nullptr; }

    // Presses the item as a click on it does. The open menu that shows it
    // makes it its active item and takes Return, as from the keyboard: the
    // menu then closes itself and the menus it was opened from (up to the
    // menu bar), triggers the action and has each of those menus emit
    // triggered(); as the menus hide, the tool button that opened them is
    // released and the focus goes back to the widget that had it (triggering
    // the action alone would leave the menu open over the window and its
    // button held down). An item of a menu not shown, or of the menu bar, is
    // triggered as its shortcut triggers it.
    void press() {
        QMenu* menu = shownMenuOf(m_action);
        if (!menu) {
            m_action->trigger();
            return;
        }
        menu->setActiveAction(m_action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
    }

    // The shown menu that holds `action`: the item is made once for an
    // action, by whichever menu asked first, and the action may stand in
    // other menus too (one of which is the one open).
    static QMenu* shownMenuOf(QAction* action) {
        for (QObject* holder : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(holder); menu && menu->isVisible()) return menu;
        return nullptr;
    }

    QPointer<QAction> m_action;
    QPointer<QWidget> m_owner;
};

// The item of `action` in `owner`: the one made before for that action
// (whichever menu made it), else a new one.
QAccessibleInterface* itemOf(QWidget* owner, QAction* action) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(action)) return made;
    auto* item = new MenuItemAccessible(owner, action);
    QAccessible::registerAccessibleInterface(item);
    return item;
}

// The child at `index` among the actions of `owner`, none out of range.
QAccessibleInterface* actionChild(QWidget* owner, int index) {
    const QList<QAction*> actions = owner->actions();
    return index >= 0 && index < actions.size() ? itemOf(owner, actions[index]) : nullptr;
}

// The place of an item among the actions of `owner`; -1 for any other child.
int actionIndex(const QWidget* owner, const QAccessibleInterface* child) {
    if (!child || (child->role() != QAccessible::MenuItem && child->role() != QAccessible::Separator))
        return -1;
    return int(owner->actions().indexOf(qobject_cast<QAction*>(child->object())));
}

class MenuAccessible : public QAccessibleWidget {
  public:
    explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override { return actionChild(menu(), index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return actionIndex(menu(), child); }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action && !action->isSeparator() ? itemOf(menu(), action) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        return text.isEmpty() && t == QAccessible::Name ? menu()->windowTitle() : text;
    }
    // The item that opens the menu, in the menu or menu bar that holds it,
    // or the tool button that has the menu as its child (while the menu is
    // open from it, see toolbuttonaccessible.h); else, as Qt's, the
    // application (which lists no popup among its children).
    QAccessibleInterface* parent() const override {
        if (QAction* opener = menu()->menuAction()) {
            QList<QObject*> holders{menu()->parentWidget()};
            holders << opener->associatedObjects();
            for (QObject* holder : std::as_const(holders)) {
                if (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder)) {
                    if (auto* w = static_cast<QWidget*>(holder); w->actions().contains(opener))
                        return itemOf(w, opener);
                } else if (auto* button = qobject_cast<QToolButton*>(holder);
                           button && button->menu() == menu()) {
                    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(button);
                    if (b && b->indexOfChild(this) == 0) return b;
                }
            }
        }
        return QAccessibleWidget::parent();
    }

  private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

class MenuBarAccessible : public QAccessibleWidget {
  public:
    explicit MenuBarAccessible(QMenuBar* bar) : QAccessibleWidget(bar, QAccessible::MenuBar) {}

    int childCount() const override { return int(widget()->actions().size()); }
    QAccessibleInterface* child(int index) const override { return actionChild(widget(), index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return actionIndex(widget(), child);
    }
};
} // namespace

QAccessibleInterface* menuAccessible(QMenu* menu) {
    return new MenuAccessible(menu);
}

QAccessibleInterface* menuBarAccessible(QMenuBar* bar) {
    return new MenuBarAccessible(bar);
}
