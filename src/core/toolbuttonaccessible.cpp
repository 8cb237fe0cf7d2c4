#include "toolbuttonaccessible.h"

#include "mnemonictext.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {
class ToolButtonAccessible : public QAccessibleWidget {
  public:
    explicit ToolButtonAccessible(QToolButton* button) : QAccessibleWidget(button) {
        // What the button sets off, for the relations a screen reader reads.
        addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)")
                                                   : QStringLiteral("clicked()"));
    }

    int childCount() const override { return childMenu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        QMenu* menu = childMenu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && childMenu() && child->object() == childMenu() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        QString text;
        if (t == QAccessible::Accelerator) {
            text = mnemonicKey(button()->text());
        } else if (t == QAccessible::Name) {
            text = button()->accessibleName();
            if (text.isEmpty()) text = withoutMnemonic(button()->text());
        }
        return text.isEmpty() ? QAccessibleWidget::text(t) : text;
    }
    QAccessible::Role role() const override {
        if (!button()->menu())
            return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
        return button()->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown
                                                                  : QAccessible::ButtonMenu;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->isCheckable()) s.checkable = true;
        if (button()->isChecked()) s.checked = true;
        if (button()->isDown()) s.pressed = true;
        if (button()->autoRaise()) s.hotTracked = true;
        if (button()->menu()) s.hasPopup = true;
        return s;
    }

    // Its menu shown; pressed (or toggled when checkable, or its menu shown
    // again for a menu button), except a button that opens its menu at once,
    // whose press is the opening of its menu; and focused, as every other
    // button of its toolbar, when it takes the focus.
    QStringList actionNames() const override {
        QStringList names;
        if (!button()->isEnabled()) return names;
        if (button()->menu()) names << showMenuAction();
        if (button()->popupMode() != QToolButton::InstantPopup) {
            if (role() == QAccessible::ButtonMenu)
                names << showMenuAction();
            else
                names << (button()->isCheckable() ? toggleAction() : pressAction());
        }
        return names << QAccessibleWidget::actionNames();
    }
    // Only the actions offered: a press of a button that opens its menu at
    // once would wait in the menu's own event loop (see showMenu()).
    void doAction(const QString& name) override {
        if (!actionNames().contains(name)) return;
        if (name == pressAction()) {
            button()->click();
        } else if (name == showMenuAction()) {
            showMenu();
        } else if (name == toggleAction()) {
            button()->toggle();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        return name == pressAction() ? QStringList{button()->shortcut().toString()} : QStringList();
    }

  private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }

    // The menu as the button's child: a split button's always (its arrow
    // opens it); any other's while it is open from the button, that is
    // shown while the button is held down (as the button holds itself
    // down until its menu hides, opened by the mouse, a key or showMenu()).
    QMenu* childMenu() const {
        QMenu* menu = button()->menu();
        if (!menu || button()->popupMode() == QToolButton::MenuButtonPopup) return menu;
        return menu->isVisible() && button()->isDown() ? menu : nullptr;
    }

    // Opens the menu where a click on the button opens it (menuPosition())
    // and returns at once: QToolButton::showMenu() would hold the screen
    // reader's call in the menu's own event loop until the menu closes (and
    // Qt's interface opens none for a button that opens its menu at once).
    // The button is held down, without repeating, until the menu hides, as
    // the button itself does.
    void showMenu() {
        QToolButton* b = button();
        QMenu* menu = b->menu();
        if (!menu || menu->isVisible()) return;
        const bool repeat = b->autoRepeat();
        const auto release = [b, repeat] {
            b->setDown(false);
            b->setAutoRepeat(repeat);
        };
        b->setAutoRepeat(false);
        b->setDown(true);
        const QMetaObject::Connection hidden =
            QObject::connect(menu, &QMenu::aboutToHide, b, release, Qt::SingleShotConnection);
        menu->popup(menuPosition(b, menu->sizeHint()));
        // A menu without a visible item does not show, nor hide.
        if (!menu->isVisible()) {
            QObject::disconnect(hidden);
            release();
        }
    }

    // Where a click on the button opens its menu of `size`, in global
    // coordinates, within the available area of the button's screen: below
    // the button, or above it when there is no room below; on a vertical
    // toolbar beside it, on the side its text reads towards (right, or left
    // for right to left), or on the other side when there is no room there.
    // Below or above, the menu starts at the button's start (its left edge,
    // or right edge for right to left). It is kept within the screen across.
    static QPoint menuPosition(const QToolButton* b, const QSize& size) {
        const QRect button(b->mapToGlobal(QPoint(0, 0)), b->size());
        const QScreen* screen = QGuiApplication::screenAt(button.center());
        const QRect room = (screen ? screen : b->screen())->availableGeometry();
        const int buttonRight = button.x() + button.width(), buttonBottom = button.y() + button.height();
        const int roomRight = room.x() + room.width(), roomBottom = room.y() + room.height();
        const auto* bar = qobject_cast<const QToolBar*>(b->parentWidget());
        QPoint at;
        if (bar && bar->orientation() == Qt::Vertical) {
            const int right = buttonRight, left = button.x() - size.width();
            if (b->isRightToLeft())
                at.setX(left >= room.x() ? left : right);
            else
                at.setX(right + size.width() <= roomRight ? right : left);
            at.setY(button.y());
        } else {
            at.setX(b->isRightToLeft() ? buttonRight - size.width() : button.x());
            at.setY(buttonBottom + size.height() <= roomBottom ? buttonBottom : button.y() - size.height());
        }
        at.setX(qMax(room.x(), qMin(at.x(), roomRight - size.width())));
        return at;
    }
};
} // namespace

QAccessibleInterface* toolButtonAccessible(QToolButton* button) {
    return new ToolButtonAccessible(button);
}
