#include "keyboardentry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>

namespace {

// The property of a toolbar whose buttons stay out of the tab order.
constexpr char MouseOnly[] = "kvMouseOnly";

bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~(Qt::KeypadModifier));
}

// The date box a key typed in `w` belongs to (the box or its inner edit).
QDateTimeEdit* dateBoxOf(QWidget* w) {
    for (int depth = 0; w && depth < 2; ++depth, w = w->parentWidget())
        if (auto* box = qobject_cast<QDateTimeEdit*>(w)) return box;
    return nullptr;
}

// F4 or Alt+Down: the keys that open a field's list or calendar.
bool isOpenKey(const QKeyEvent* key) {
    return (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) ||
           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
}

// Alt+Up, as Alt+Down, closes an open calendar.
bool isCloseKey(const QKeyEvent* key) {
    return isOpenKey(key) || (key->key() == Qt::Key_Up && key->modifiers() == Qt::AltModifier);
}

// The date box whose calendar pop-up is `popup`, if it is one.
QDateTimeEdit* calendarOwner(QWidget* popup) {
    if (!popup || popup->windowType() != Qt::Popup || !popup->inherits("QCalendarPopup")) return nullptr;
    return qobject_cast<QDateTimeEdit*>(popup->parentWidget());
}

// The open calendar that holds `w`: a date box's pop-up, or a calendar shown
// as a pop-up of its own (a date field's).
QWidget* openCalendarOf(QWidget* w) {
    QWidget* popup = w ? w->window() : nullptr;
    if (!popup || popup->windowType() != Qt::Popup) return nullptr;
    return calendarOwner(popup) || qobject_cast<QCalendarWidget*>(popup) ? popup : nullptr;
}

// Qt writes every day the calendar's selection passes into the box at once,
// and keeps it when the calendar is closed. Cut that link: the box takes a
// day only when it is chosen (Enter or a click, the pop-up's "activated"),
// so browsing with the arrow keys and closing leave the box's date alone.
void chooseOnlyOnActivation(QWidget* popup, QDateTimeEdit* box) {
    QObject::disconnect(popup, SIGNAL(newDateSelected(QDate)), box, SLOT(setDate(QDate)));
}

// A date box opens its calendar only on a press of its arrow; the keys press
// it there. The calendar starts on the box's date and Enter in it takes the
// day and closes it.
void openCalendar(QDateTimeEdit* box) {
    if (!box->calendarPopup() || box->isReadOnly()) return;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, box->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, arrow, box->mapToGlobal(arrow), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

// Shift+F10, the keyboard's other key for a pop-up menu.
bool isPopupKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
}

// A menu stands open, or the menu bar is active (Alt pressed alone, or a
// menu of it just closed): the keys for a pop-up menu belong to the menus
// then, and open no other menu over them.
bool menuActive() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) ||
           qobject_cast<QMenuBar*>(QApplication::focusWidget());
}

// Opens the pop-up menu of the focused control `w` from the keyboard: a
// list's at its current row or node (the part of it in view), asked of the
// list's viewport as a right click there is, so the list and the controls
// around it place the menu as they do for the mouse; any other control's at
// its text cursor, as Qt does for the Menu key.
void openPopupMenu(QWidget* w) {
    QWidget* target = w;
    QPoint pos;
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        target = view->viewport();
        const QRect shown = view->visualRect(view->currentIndex()).intersected(target->rect());
        pos = shown.isEmpty() ? QPoint(0, 0) : shown.center();
    } else {
        const QRect cursor = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        pos = cursor.isValid() ? cursor.center() : w->rect().center();
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, target->mapToGlobal(pos), Qt::NoModifier);
    QApplication::sendEvent(target, &menu);
}

// Enter on a focused button presses it: a push button, or a tool button (one
// that only drops down a menu shows the menu).
bool pressButton(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        if (tool->popupMode() == QToolButton::InstantPopup && tool->menu())
            tool->showMenu();
        else
            tool->click();
        return true;
    }
    if (!qobject_cast<QPushButton*>(button)) return false;
    button->click();
    return true;
}

class ApplicationKeys : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            // A push button that takes the focus would otherwise become the
            // dialog's default and catch Enter typed in any field after it.
            if (auto* button = qobject_cast<QPushButton*>(watched); button && !button->isDefault())
                button->setAutoDefault(false);
            // A toolbar's buttons take Tab as every other button does (Qt
            // leaves those it makes for actions out of the tab order), unless
            // the toolbar is left to the mouse.
            if (auto* tool = qobject_cast<QToolButton*>(watched); tool && tool->defaultAction())
                if (auto* bar = qobject_cast<QToolBar*>(tool->parentWidget());
                    bar && !bar->property(MouseOnly).toBool())
                    tool->setFocusPolicy(Qt::TabFocus);
            // Lists are read-only: Tab leaves them, arrow keys move within.
            if (auto* view = qobject_cast<QAbstractItemView*>(watched)) view->setTabKeyNavigation(false);
            break;
        case QEvent::Show:
            if (auto* popup = qobject_cast<QWidget*>(watched); popup && popup->isWindow())
                if (QDateTimeEdit* box = calendarOwner(popup)) chooseOnlyOnActivation(popup, box);
            break;
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            if (!event->spontaneous() || menu->reason() != QContextMenuEvent::Keyboard) break;
            // The Menu key while a menu or the menu bar is active opens nothing.
            if (menuActive()) return true;
            // The window system asks the focused list for its menu at the
            // row's place inside the list, not inside its viewport; asked
            // again as Shift+F10 asks, the menu stands at the current row.
            auto* view = qobject_cast<QAbstractItemView*>(watched);
            if (!view) break;
            openPopupMenu(view);
            return true;
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Shift+F10 while a menu or the menu bar is active opens nothing,
            // wherever the menus pass the key on.
            if (isPopupKey(key) && menuActive()) {
                event->accept();
                return true;
            }
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || w != QApplication::focusWidget()) break;
            // Shift+F10 opens the control's pop-up menu as the Menu key
            // does (a laptop has no Menu key); not inside a pop-up already.
            if (isPopupKey(key) && w->window()->windowType() != Qt::Popup) {
                event->accept();
                if (event->type() == QEvent::KeyPress) openPopupMenu(w);
                return true;
            }
            // In an open calendar the keys that open it close it again,
            // and the box keeps the date it had.
            if (QWidget* calendar = isCloseKey(key) ? openCalendarOf(w) : nullptr) {
                if (event->type() == QEvent::KeyPress) calendar->close();
                event->accept();
                return true;
            }
            // The calendar's keys open it and never step the date.
            if (QDateTimeEdit* box = isOpenKey(key) ? dateBoxOf(w) : nullptr; box && box->calendarPopup()) {
                if (event->type() == QEvent::KeyPress) openCalendar(box);
                event->accept();
                return true;
            }
            if (event->type() != QEvent::KeyPress) break;
            if (isEnter(key)) {
                if (pressButton(w)) return true;
            } else if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Standing on the box's last (or first) section, Tab leaves it.
                if (QDateTimeEdit* box = dateBoxOf(w); box && box->sectionCount() > 0) {
                    const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                    box->setCurrentSectionIndex(back ? 0 : box->sectionCount() - 1);
                }
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

class PickerKey : public QObject {
  public:
    PickerKey(QWidget* field, std::function<void()> open, KeyboardEntry::PickerKeys keys)
        : QObject(field), m_open(std::move(open)), m_space(keys == KeyboardEntry::SpaceOpens) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool open =
            isOpenKey(key) && !(key->key() == Qt::Key_Down && qobject_cast<QComboBox*>(watched));
        const bool space = m_space && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier;
        if (!open && !space) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the field takes the key before any shortcut of the window
            return true;
        }
        m_open();
        return true;
    }

  private:
    std::function<void()> m_open;
    bool m_space;
};

} // namespace

namespace KeyboardEntry {

void install() {
    static QPointer<QObject> installed;
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    installed = new ApplicationKeys(qApp);
    qApp->installEventFilter(installed);
}

void openPickerOnKey(QWidget* field, std::function<void()> open, PickerKeys keys) {
    field->installEventFilter(new PickerKey(field, std::move(open), keys));
}

void attachPickerButton(QWidget* field, QAbstractButton* button, PickerKeys keys, ButtonTab tab) {
    if (tab == ButtonTab::Skipped)
        button->setFocusPolicy(Qt::ClickFocus);
    else
        QWidget::setTabOrder(field, button);
    const QPointer<QAbstractButton> target(button);
    openPickerOnKey(
        field,
        [target] {
            if (target && target->isEnabled()) target->click();
        },
        keys);
}

void leaveToTheMouse(QToolBar* bar) {
    bar->setProperty(MouseOnly, true);
    // Buttons polished already leave the tab order too.
    for (QToolButton* tool : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (tool->defaultAction()) tool->setFocusPolicy(Qt::NoFocus);
}

} // namespace KeyboardEntry

namespace {
void installAtStart() {
    KeyboardEntry::install();
}
} // namespace

// Every window of every program built on this library gets the keys above.
Q_COREAPP_STARTUP_FUNCTION(installAtStart)
