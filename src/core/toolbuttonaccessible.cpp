#include "toolbuttonaccessible.h"

#include "mnemonictext.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <QToolButton>

namespace {
class ToolButtonAccessible : public QAccessibleWidget {
  public:
    explicit ToolButtonAccessible(QToolButton* button) : QAccessibleWidget(button) {
        // What the button sets off, for the relations a screen reader reads.
        addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)")
                                                   : QStringLiteral("clicked()"));
    }

    // The menu of a split button.
    int childCount() const override { return isSplit() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && isSplit() ? QAccessible::queryAccessibleInterface(button()->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && isSplit() && child->object() == button()->menu() ? 0 : -1;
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

    // Its menu shown (from the menu itself for a button that opens it at
    // once); a button that is pressed too: pressed (or toggled when
    // checkable, or its menu shown again for a menu button) and focused.
    QStringList actionNames() const override {
        QStringList names;
        if (!button()->isEnabled()) return names;
        if (button()->menu()) names << showMenuAction();
        if (button()->popupMode() == QToolButton::InstantPopup) return names;
        if (role() == QAccessible::ButtonMenu)
            names << showMenuAction();
        else
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (!button()->isEnabled()) return;
        if (name == pressAction()) {
            button()->click();
        } else if (name == showMenuAction()) {
            if (button()->popupMode() != QToolButton::InstantPopup) {
                button()->setDown(true);
                button()->showMenu();
            }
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
    bool isSplit() const { return button()->menu() && button()->popupMode() == QToolButton::MenuButtonPopup; }
};
} // namespace

QAccessibleInterface* toolButtonAccessible(QToolButton* button) {
    return new ToolButtonAccessible(button);
}
