// Keyboard-only entry: Enter on a focused push or tool button presses that
// button and no other, in every window; Enter in a picker's list or tree
// chooses; Enter walks each entry form's fields in the order the form shows
// them and reaches its save button; the pickers open from the keyboard; a
// date box takes one Tab and opens its calendar with F4 and Alt+Down; Tab
// leaves a list; keys typed in an editable drop-down list reach its handler;
// Shift+F10 and the Menu key open no menu over the menus; a search form's
// picked-only box empties on Delete and BackSpace; the main window starts in
// its asset list and Tab goes round its asset browser.
#include "admin/rzinfo.h"
#include "allforms.h"
#include "basedata/criteriasearch.h"
#include "basedata/zclb.h"
#include "consumables/dzyhp_rkdj.h"
#include "consumables/noteform.h"
#include "consumables/notelines.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "db/clock.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/zcgl_add.h"
#include "shell/main.h"
#include "widgets/datagrid.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>

namespace {

// Shows the window and makes it the active one, so keys go to its focus.
bool showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w, 60000);
}

// The push buttons of a window's own (not of a window it holds), in the
// order they were made.
QList<QPushButton*> ownButtons(QWidget* w) {
    QList<QPushButton*> out;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->window() == w) out << b;
    return out;
}

// The tool buttons of a window's own that the keyboard reaches (Qt's own
// parts of other controls aside), in the order they were made.
QList<QToolButton*> focusableToolButtons(QWidget* w) {
    QList<QToolButton*> out;
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->window() == w && (b->focusPolicy() & Qt::TabFocus) && b->isVisible() && b->isEnabled() &&
            !b->objectName().startsWith(QLatin1String("qt_")))
            out << b;
    return out;
}

// The date boxes of a window's own that a user can change.
QList<QDateEdit*> ownDateBoxes(QWidget* w) {
    QList<QDateEdit*> out;
    for (QDateEdit* d : w->findChildren<QDateEdit*>())
        if (d->window() == w && d->isVisible() && d->isEnabled() && !d->isReadOnly()) out << d;
    return out;
}

// The control that holds the focus, the drop-down list or number or date box
// for the edit inside it.
QWidget* focused() {
    QWidget* w = QApplication::focusWidget();
    if (w &&
        (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The fields a user fills: enabled, visible, taking Tab, not read-only.
QList<QWidget*> fillable(QWidget* form) {
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->window() != form || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->isReadOnly()) out << w;
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (!p->isReadOnly()) out << w;
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            if (!t->isReadOnly()) out << w;
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                   qobject_cast<QCheckBox*>(w)) {
            out << w;
        }
    }
    return out;
}

// Where a control stands for reading order against another: the group box
// that holds it and not the other (a group box is read as a whole), or the
// control itself.
QRect standing(QWidget* w, QWidget* other, QWidget* form) {
    QWidget* at = w;
    for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p) && !p->isAncestorOf(other)) at = p;
    return QRect(at->mapTo(form, QPoint(0, 0)), at->size());
}

// `b` comes after `a` when read from top to bottom, each row from left to
// right: lower down, or on the same row to the right.
bool readsAfter(QWidget* a, QWidget* b, QWidget* form) {
    const QRect ra = standing(a, b, form);
    const QRect rb = standing(b, a, form);
    const bool sameRow = (rb.center().y() >= ra.top() && rb.center().y() <= ra.bottom()) ||
                         (ra.center().y() >= rb.top() && ra.center().y() <= rb.bottom());
    if (sameRow) return rb.left() > ra.left();
    return rb.center().y() > ra.center().y();
}

// The columns form and control, and a row for each control that `controls`
// lists of each window as it opens.
void addRowPerControl(const std::function<QList<QWidget*>(QWidget*)>& controls) {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("control");
    for (const FormCase& form : allForms()) {
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(form.make(*env));
        w->show();
        const QList<QWidget*> found = controls(w.get());
        for (int i = 0; i < found.size(); ++i)
            QTest::addRow("%s %s", form.name, qPrintable(nameOf(found[i])))
                << QString::fromLatin1(form.name) << i;
    }
}

// The push and tool buttons of a window's own that a user presses, shown
// and enabled (Qt's own parts of other controls aside: a tab bar's arrows, a
// toolbar's extension, a number box's or drop-down list's arrows).
QList<QAbstractButton*> pressableButtons(QWidget* w) {
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->window() != w || !b->isVisible() || !b->isEnabled()) continue;
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        if (b->objectName().startsWith(QLatin1String("qt_"))) continue;
        QWidget* parent = b->parentWidget();
        if (qobject_cast<QTabBar*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
            qobject_cast<QComboBox*>(parent))
            continue;
        out << b;
    }
    return out;
}

// The buttons of the main window's toolbar: each repeats a menu command,
// which Alt and the menus reach, so Tab passes them; the mouse clicks them.
QList<QWidget*> mainToolBarButtons(QWidget* w) {
    QList<QWidget*> out;
    if (!qobject_cast<TfrmMain*>(w)) return out;
    auto* bar = w->findChild<QToolBar*>(QStringLiteral("ToolBar1"), Qt::FindDirectChildrenOnly);
    for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b->defaultAction()) out << b;
    return out;
}

// The controls Tab reaches from the window's first focus, pressed where the
// keyboard sends it, once round the chain (a control that keeps the focus
// for a few presses, a label walking its links, is passed in as many).
QList<QWidget*> tabChain(QWidget* w) {
    QList<QWidget*> walk;
    if (!QApplication::focusWidget()) QTest::keyClick(w, Qt::Key_Tab);
    int stay = 0;
    for (QWidget* f = QApplication::focusWidget(); f && f->window() == w && walk.size() < 500;
         f = QApplication::focusWidget()) {
        if (!walk.isEmpty() && f == walk.last()) {
            if (++stay > 10) break;
        } else if (walk.contains(f)) {
            break;
        } else {
            walk << f;
            stay = 0;
        }
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return walk;
}

// The field a picker button stands for: the line edit it sits in, or the
// control laid out just before it.
QWidget* fieldOf(QAbstractButton* button) {
    if (auto* edit = qobject_cast<QLineEdit*>(button->parentWidget())) return edit;
    for (QLayout* layout : button->window()->findChildren<QLayout*>()) {
        const int at = layout->indexOf(button);
        for (int i = at - 1; at > 0 && i >= 0; --i)
            if (QWidget* field = layout->itemAt(i)->widget()) return field;
    }
    return nullptr;
}

// F4 in the field opens a picker: a modal form or a calendar (a drop-down
// list's own list is none).
bool f4OpensAPicker(QWidget* field, const ModalRecorder& modals) {
    field->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([field] { return focused() == field; }, 60000)) return false;
    const qsizetype before = modals.opened.size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QWidget* popup = QApplication::activePopupWidget();
    const bool ownList = popup && qobject_cast<QComboBox*>(popup->parentWidget());
    if (popup) popup->close();
    return modals.opened.size() > before || (popup && !ownList);
}

// A picker the mouse opens beside or inside a field: the icon in a line edit
// (its action), or a "…" button laid out after a line edit (a drop-down
// list keeps F4 for its own list, so its button is reached by Tab instead).
struct MousePicker {
    QWidget* field;
    QString name;
    std::function<void()> click;
};
QList<MousePicker> mousePickers(QWidget* w) {
    QList<MousePicker> out;
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
        QWidget* parent = e->parentWidget();
        if (e->window() != w || !e->isVisible() || !e->isEnabled() || qobject_cast<QComboBox*>(parent) ||
            qobject_cast<QAbstractSpinBox*>(parent))
            continue;
        for (QAction* a : e->actions()) {
            if (!a->isVisible() || !a->isEnabled() || a->objectName().startsWith(QLatin1String("_q_")))
                continue;
            // The icon the field shows for the action, clicked as the mouse does.
            QToolButton* icon = nullptr;
            for (QToolButton* b : e->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                if (b->defaultAction() == a) icon = b;
            if (icon)
                out.append({e, nameOf(e) + QLatin1Char('/') + a->text(),
                            [icon] { QTest::mouseClick(icon, Qt::LeftButton); }});
        }
    }
    for (QAbstractButton* b : pressableButtons(w)) {
        if (b->text() != QStringLiteral("…") && b->text() != QStringLiteral("...")) continue;
        if (auto* e = qobject_cast<QLineEdit*>(fieldOf(b)); e && e->isEnabled())
            out.append({e, nameOf(b), [b] { QTest::mouseClick(b, Qt::LeftButton); }});
    }
    return out;
}

// What an action opened: the modal forms (by name), the messages shown and
// the pop-up that stands open after it (closed again here).
QString effectOf(const std::function<void()>& act, const ModalRecorder& modals, MessageRecorder& messages) {
    const qsizetype forms = modals.opened.size();
    const qsizetype said = messages.messages.size();
    act();
    QStringList seen = modals.opened.mid(forms);
    for (qsizetype i = said; i < messages.messages.size(); ++i)
        seen << messages.messages[i].text;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        seen << QStringLiteral("pop-up ") + QString::fromLatin1(popup->metaObject()->className());
        popup->close();
    }
    return seen.join(QStringLiteral(" | "));
}

// Every pop-up menu that opens while it lives, with where it stands; each is
// closed again at once (a menu run with exec() too).
class MenuWatcher : public QObject {
  public:
    MenuWatcher() { qApp->installEventFilter(this); }
    ~MenuWatcher() override { qApp->removeEventFilter(this); }
    QStringList shown;
    // What `act` opened: the menus' names and places. The window is active
    // again afterwards, as the window manager leaves it once a menu closes.
    QString opened(QWidget* window, const std::function<void()>& act) {
        const qsizetype before = shown.size();
        act();
        if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 60000))
            qWarning("a menu stayed open");
        showActive(window);
        return shown.mid(before).join(QStringLiteral(" | "));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (event->type() != QEvent::Show || !menu || !menu->isWindow()) return false;
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        shown << QStringLiteral("%1 [%2] at %3,%4")
                     .arg(menu->objectName(), entries.join(QLatin1Char('/')))
                     .arg(menu->pos().x())
                     .arg(menu->pos().y());
        QMetaObject::invokeMethod(menu, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
};

// The boxes of a search form that only its pickers fill (read-only, a
// picker's icon in them).
QList<QWidget*> pickedSearchBoxes(QWidget* w) {
    QList<QWidget*> out;
    if (!qobject_cast<TCriteriaSearchForm*>(w)) return out;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->isReadOnly() && !e->actions().isEmpty()) out << e;
    return out;
}

// The Menu key as the window system hands it on: a keyboard request for a
// menu to the window, which Qt passes to the open pop-up, else to the
// focused control.
void pressMenuKey(QWidget* window) {
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QSpontaneKeyEvent::setSpontaneous(&request);
    qApp->notify(window->windowHandle(), &request);
}

// A key typed where the keyboard sends it: to the open pop-up, which holds
// the keyboard, else to the focused control.
void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : QApplication::focusWidget(), key, modifiers);
}

// One line of the consumable item 0001 under the open note's number, as the
// basket picker leaves it, shown in the note's list.
void addPendingLine(QWidget* form) {
    NoteLine line;
    line.wpbh = QStringLiteral("0001");
    line.sl = 1;
    line.dj = Money::fromInt(2);
    if (auto* inbound = qobject_cast<Tfrmdzyhp_rkdj*>(form)) {
        NoteLines::appendToBasket(LineKind::Inbound, line);
        NoteLines::moveBasket(LineKind::Inbound, inbound->key());
        inbound->FormShow();
    } else if (auto* note = qobject_cast<TNoteForm*>(form)) {
        const LineKind kind =
            form->objectName() == QLatin1String("frmdzyhp_kcpd") ? LineKind::Count : LineKind::Outbound;
        NoteLines::appendToBasket(kind, line);
        NoteLines::moveBasket(kind, note->pendingKey());
        note->FormShow();
    }
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

  private slots:
    // Each push button of each dialog, given the focus, is pressed by Enter
    // (Return and the keypad's Enter): its own clicked signal fires, no other
    // button's does. The handlers are taken off, so only the key's effect is
    // seen.
    void enterPressesTheFocusedButtonOnly_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("button");
        for (const FormCase& form : allForms()) {
            FormEnvPtr env = makeFormEnv();
            std::unique_ptr<QWidget> w(form.make(*env));
            if (!qobject_cast<QDialog*>(w.get())) continue;
            w->show();
            const QList<QPushButton*> buttons = ownButtons(w.get());
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons[i]->isVisible() && buttons[i]->isEnabled())
                    QTest::addRow("%s %s", form.name, qPrintable(nameOf(buttons[i])))
                        << QString::fromLatin1(form.name) << i;
        }
    }
    void enterPressesTheFocusedButtonOnly() {
        QFETCH(QString, form);
        QFETCH(int, button);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        const QList<QPushButton*> buttons = ownButtons(w.get());
        QVERIFY(button < buttons.size());
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (QPushButton* b : buttons) {
            b->disconnect(SIGNAL(clicked(bool)));
            spies << std::make_shared<QSignalSpy>(b, &QAbstractButton::clicked);
        }
        QPushButton* target = buttons[button];
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(target), 60000);
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(spies[button]->count(), 2);
        QStringList others;
        for (int i = 0; i < buttons.size(); ++i)
            if (i != button && spies[i]->count() > 0) others << nameOf(buttons[i]);
        QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(", "))));
    }

    // Each tool button of each window that the keyboard reaches (the
    // toolbars of the list windows and pickers), given the focus, is pressed
    // by Enter: its clicked signal fires (its handler taken off), or the menu
    // it drops down opens.
    void enterPressesTheFocusedToolButton_data() {
        addRowPerControl([](QWidget* w) {
            const QList<QToolButton*> buttons = focusableToolButtons(w);
            return QList<QWidget*>(buttons.begin(), buttons.end());
        });
    }
    void enterPressesTheFocusedToolButton() {
        QFETCH(QString, form);
        QFETCH(int, control);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        const QList<QToolButton*> buttons = focusableToolButtons(w.get());
        QVERIFY(control < buttons.size());
        QToolButton* target = buttons[control];
        target->disconnect(SIGNAL(clicked(bool)));
        if (QAction* a = target->defaultAction()) a->disconnect(SIGNAL(triggered(bool)));
        QSignalSpy clicked(target, &QAbstractButton::clicked);
        int menus = 0;
        if (QMenu* menu = target->menu())
            connect(menu, &QMenu::aboutToShow, menu, [menu, &menus] {
                ++menus;
                QTimer::singleShot(0, menu, &QMenu::close);
            });
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(target), 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(clicked.count() + menus, 1);
    }

    // A picker opens with the focus in its list or tree, and Enter there
    // chooses its current row, as the double click does: the picker closes
    // with a choice.
    void enterInAPickerChooses_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("setup");
        QTest::newRow("staff") << "Tfrmbmygzl picker"
                               << "";
        QTest::newRow("places") << "Tfrmcfdd_set picker"
                                << "INSERT INTO cfdd_set(cfdd) VALUES('机房')";
        QTest::newRow("suppliers") << "Tfrmgyszl picker"
                                   << "INSERT INTO gyszl(bh, mc, pyjm) VALUES('G01', '甲公司', 'JGS')";
        QTest::newRow("asset categories")
            << "Tfrmzclb picker"
            << "INSERT INTO zcfl(id, lb_name, pyjm, pid) VALUES(901, '桌椅', 'ZY', 0)";
        QTest::newRow("choose category")
            << "Tfrmchoicezcfl"
            << "INSERT INTO zcfl(id, lb_name, pyjm, pid) VALUES(901, '桌椅', 'ZY', 0)";
        QTest::newRow("choose department")
            << "Tfrmchoicedept"
            << "INSERT INTO bmfl(id, bm_name, pyjm, pid) VALUES(901, '后勤部', 'HQB', 0)";
        QTest::newRow("item categories") << "Tfrmdzyhpfl picker"
                                         << "";
    }
    void enterInAPickerChooses() {
        QFETCH(QString, form);
        QFETCH(QString, setup);
        FormEnvPtr env = makeFormEnv();
        if (!setup.isEmpty()) Sql::exec(formEnvDb(*env).db(), setup);
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        auto* picker = qobject_cast<QDialog*>(w.get());
        QVERIFY(picker);
        QVERIFY(showActive(picker));
        QWidget* list = nullptr;
        if (auto* grid = picker->findChild<DataGrid*>()) {
            QTRY_VERIFY_WITH_TIMEOUT(!grid->isEmpty(), 60000);
            grid->setCurrentRow(0);
            list = grid->view();
        } else if (auto* tree = picker->findChild<QTreeWidget*>()) {
            QTreeWidgetItem* item = tree->topLevelItem(0);
            QVERIFY(item);
            while (item->childCount() > 0)
                item = item->child(0);
            tree->setCurrentItem(item);
            list = tree;
        }
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), list, 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isVisible(), 60000);
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(formEnvDb(*env).messages().texts(), QStringList());
    }

    // A button made the default on purpose still answers Enter typed in a
    // field; no other button becomes the default by having had the focus.
    void noButtonBecomesADefaultByFocus() {
        TestDb db;
        QDialog dialog;
        auto* field = new QLineEdit(&dialog);
        auto* first = new QPushButton(QStringLiteral("甲"), &dialog);
        auto* second = new QPushButton(QStringLiteral("乙"), &dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(first);
        layout->addWidget(second);
        QSignalSpy firstClicked(first, &QAbstractButton::clicked);
        QSignalSpy secondClicked(second, &QAbstractButton::clicked);
        QVERIFY(showActive(&dialog));
        first->setFocus();
        field->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(field), 60000);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(firstClicked.count() + secondClicked.count(), 0);

        second->setDefault(true);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(firstClicked.count(), 0);
        QCOMPARE(secondClicked.count(), 1);
    }

    // From the form's first focus, Enter alone moves through every field a
    // user fills, check boxes included, in the order the form shows them
    // (rows from top to bottom, each from left to right, a group box read as
    // a whole), to the save button, without a message and without visiting
    // a control twice: the buttons met before the save button (the pickers,
    // 部分支付, 添加明细) and the lines of a note are passed.
    void enterWalksTheFormInVisualOrder_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("setup");
        // The save button ends the walk. Where the form's own order differs
        // from the visual one, the walk follows that order: the settlement
        // dialogs start at the handler; the stocktaking window (in its manual
        // entry, 手工盘点 clicked first, an asset's code typed so Enter in the
        // code field scans it) goes from the counter to the code and the
        // count, and from the count back to the code for the next asset. Where the form's own order
        // differs from the visual one, the walk follows that order.
        const struct {
            const char* form;
            const char* save;
            QStringList given;
            const char* setup = "";
        } rows[] = {
            {"Tfrmybqhinfo_add", "SaveBtn", {}},
            {"Tfrmgyszl_add add", "BtnSave", {}},
            {"Tfrmdzyhp_rkdj_select_add", "Btnok", {}},
            {"Tfrmdzyhpgl_add add", "BtnSave", {}},
            {"Tfrmdzyhp_rkdj_addwp", "BtnSave", {}},
            {"Tfrmdzyhp_rkdj", "BtnSure", {}},
            {"Tfrmdzyhp_rkdj with a line", "BtnSure", {}, "line"},
            {"Tfrmdzyhp_ckdj_select_add", "Btnok", {}},
            {"Tfrmdzyhp_ckdj", "BtnSure", {}},
            {"Tfrmdzyhp_ckdj with a line", "BtnSure", {}, "line"},
            {"Tfrmzcgl_zcjc", "BtnSave", {}},
            {"Tfrmzcgl_zcdb new", "BtnSave", {}},
            {"Tfrmzcgl_zcjc_batch", "BtnSave", {}},
            {"Tfrmzcgl_zcdb_batch", "BtnSave", {}},
            {"Tfrmdzyhp_kcpd", "BtnSure", {}},
            {"Tfrmdzyhp_kcpd with a line", "BtnSure", {}, "line"},
            {"Tfrmzcgl_chaifen", "BtnSave", {}},
            {"Tfrmzcgl_zcql", "BtnSave", {}},
            {"Tfrmzcwx new", "BtnSave", {}},
            {"Tfrmgsxx", "SureBtn", {}},
            {"Tfrmghsyfk_fk", "Btnok", {"Cmbjsr", "Edtbcfk", "Edtbz", "Btnok"}},
            {"Tfrmghsytk_tk", "Btnok", {"Cmbjsr", "Edtbctk", "Edtbz", "Btnok"}},
            {"Tfrmdzyhp_kcalert_edit", "Btnok", {}},
            {"Tfrmfszc_add", "BtnSave", {}},
            {"Tfrmzcpd", "", {"Cmbpdr", "Edtid", "Edtpdsl", "Edtid"}, "Opt2"},
            {"Tfrmzcgl_zcql_batch", "BtnSave", {}},
        };
        for (const auto& r : rows)
            QTest::newRow(r.form) << QString::fromLatin1(r.form) << QString::fromLatin1(r.save) << r.given
                                  << QString::fromLatin1(r.setup);
    }
    void enterWalksTheFormInVisualOrder() {
        QFETCH(QString, form);
        QFETCH(QString, save);
        QFETCH(QStringList, given);
        QFETCH(QString, setup);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        const FormCase* made = formNamed(form.section(QLatin1String(" with "), 0, 0));
        QVERIFY2(made, qPrintable(form));
        std::unique_ptr<QWidget> w(made->make(*env));
        if (setup == QLatin1String("line")) addPendingLine(w.get());
        QVERIFY(showActive(w.get()));
        QWidget* end = save.isEmpty() ? nullptr : w->findChild<QPushButton*>(save);
        const int steps = given.isEmpty() ? 200 : int(given.size()) - 1;
        QVERIFY2(save.isEmpty() || end, qPrintable(save));
        if (setup == QLatin1String("Opt2")) {
            w->findChild<QAbstractButton*>(setup)->click();
            w->findChild<QLineEdit*>(QStringLiteral("Edtid"))->setText(QStringLiteral("A1"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(focused() && focused()->window() == w.get(), 60000);

        QList<QWidget*> walk{focused()};
        QVERIFY2(!qobject_cast<QAbstractButton*>(walk.first()) || qobject_cast<QCheckBox*>(walk.first()),
                 qPrintable(QStringLiteral("first focus on %1").arg(nameOf(walk.first()))));
        MessageRecorder& messages = formEnvDb(*env).messages();
        messages.clear();
        for (int step = 0; step < steps && walk.last() != end; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            const bool moved = QTest::qWaitFor([&] { return focused() != walk.last(); }, 60000);
            walk << focused();
            if (!moved || (given.isEmpty() && walk.indexOf(walk.last()) < walk.size() - 1)) break;
        }
        QStringList names;
        for (QWidget* x : walk)
            names << nameOf(x);
        const QString path = names.join(QStringLiteral(" → "));
        QCOMPARE(messages.texts(), QStringList());
        if (!given.isEmpty()) {
            QCOMPARE(names, given);
            return;
        }
        QVERIFY2(walk.last() == end, qPrintable(path));
        QCOMPARE(QSet<QWidget*>(walk.begin(), walk.end()).size(), walk.size());

        QStringList missed;
        for (QWidget* input : fillable(w.get()))
            if (!walk.contains(input)) missed << nameOf(input);
        QVERIFY2(
            missed.isEmpty(),
            qPrintable(
                QStringLiteral("not reached: %1 (walk: %2)").arg(missed.join(QStringLiteral(", ")), path)));
        for (int i = 1; i < walk.size(); ++i)
            QVERIFY2(readsAfter(walk[i - 1], walk[i], w.get()),
                     qPrintable(QStringLiteral("%1 before %2 (walk: %3)")
                                    .arg(nameOf(walk[i - 1]), nameOf(walk[i]), path)));
    }

    // The card's required category is filled from the keyboard alone: F4 in
    // the field opens the category picker, Down moves to a category and
    // Enter picks it.
    void cardCategoryFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void cardCategoryFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FormEnvPtr env = makeFormEnv();
        TestDb& db = formEnvDb(*env);
        Sql::exec(db.db(), QStringLiteral("DELETE FROM zcfl"));
        Sql::exec(
            db.db(),
            QStringLiteral("INSERT INTO zcfl(id, lb_name, pyjm, pid) VALUES(1, '办公''家具', 'BGJJ', 0)"));
        QString picked;
        ModalRecorder modals([&picked](QDialog* d) {
            if (!showActive(d)) return int(QDialog::Rejected);
            auto* tree = d->findChild<QTreeWidget*>();
            if (!tree) return int(QDialog::Rejected);
            tree->setFocus();
            for (int i = 0; i < 5 && (!tree->currentItem() || tree->currentItem()->parent() == nullptr); ++i)
                QTest::keyClick(tree, Qt::Key_Down);
            QTest::keyClick(tree, Qt::Key_Return);
            picked = tree->currentItem() ? tree->currentItem()->text(0) : QString();
            return d->result();
        });
        std::unique_ptr<QWidget> w(formNamed(QStringLiteral("Tfrmzcgl_add add"))->make(*env));
        QVERIFY(showActive(w.get()));
        auto* category = w->findChild<QLineEdit*>(QStringLiteral("Edtssfl"));
        QVERIFY(category);
        category->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(category), 60000);
        QTest::keyClick(category, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(modals.opened.size(), 1);
        QCOMPARE(picked, QStringLiteral("办公'家具"));
        QCOMPARE(category->text(), QStringLiteral("办公'家具"));
    }

    // Every picker of a field opens from the field with F4 (and Alt+Down
    // where the field is no drop-down list); a picker button beside a field
    // is not a stop of its own for Tab and Enter.
    void pickersOpenFromTheField_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::newRow("inbound supplier") << "Tfrmdzyhp_rkdj"
                                          << "Cmbgys"
                                          << "BtnSelectGys";
        QTest::newRow("inbound handler") << "Tfrmdzyhp_rkdj"
                                         << "Cmbjsr"
                                         << "BtnSelectJsr";
        QTest::newRow("outbound supplier") << "Tfrmdzyhp_ckdj"
                                           << "Cmbgys"
                                           << "BtnSelectGys";
        QTest::newRow("outbound receiver") << "Tfrmdzyhp_ckdj"
                                           << "Cmblyr_or_jsr"
                                           << "BtnSelectlyr";
        QTest::newRow("outbound department") << "Tfrmdzyhp_ckdj"
                                             << "Cmblybm"
                                             << "BtnSelectbm";
        QTest::newRow("count counter") << "Tfrmdzyhp_kcpd"
                                       << "Cmbpdr"
                                       << "BtnSelectPdr";
        QTest::newRow("split department") << "Tfrmzcgl_chaifen"
                                          << "Edtnewsybm"
                                          << "";
        QTest::newRow("split place") << "Tfrmzcgl_chaifen"
                                     << "Edtnewcfdd"
                                     << "";
        QTest::newRow("split custodian") << "Tfrmzcgl_chaifen"
                                         << "Edtnewbgry"
                                         << "";
        QTest::newRow("lending department") << "Tfrmzcgl_zcjc"
                                            << "Edtjybm"
                                            << "";
        QTest::newRow("batch lending department") << "Tfrmzcgl_zcjc_batch"
                                                  << "Edtjybm"
                                                  << "";
        QTest::newRow("transfer department") << "Tfrmzcgl_zcdb new"
                                             << "Edtdrbm"
                                             << "";
        QTest::newRow("batch transfer department") << "Tfrmzcgl_zcdb_batch"
                                                   << "Edtdrbm"
                                                   << "";
        QTest::newRow("card category") << "Tfrmzcgl_add add"
                                       << "Edtssfl"
                                       << "";
    }
    void pickersOpenFromTheField() {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, button);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        auto* box = w->findChild<QWidget*>(field);
        QVERIFY2(box, qPrintable(field));
        if (!button.isEmpty()) {
            auto* b = w->findChild<QAbstractButton*>(button);
            QVERIFY2(b, qPrintable(button));
            QVERIFY(!(b->focusPolicy() & Qt::TabFocus));
        }
        box->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(focused(), box, 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(modals.opened.size(), 1);
        if (!qobject_cast<QComboBox*>(box)) {
            box->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(focused(), box, 60000);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
            QCOMPARE(modals.opened.size(), 2);
        }
    }

    // Every enabled push or tool button of every window is reached by Tab
    // (real presses, once round the window's chain), or is a picker button
    // whose field opens the picker with F4, or a button of the main toolbar.
    void everyButtonIsReachedByTab_data() {
        QTest::addColumn<QString>("form");
        for (const FormCase& form : allForms())
            QTest::newRow(form.name) << QString::fromLatin1(form.name);
    }
    void everyButtonIsReachedByTab() {
        QFETCH(QString, form);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        const QList<QWidget*> walk = tabChain(w.get());
        QStringList missed;
        const QList<QWidget*> mouseOnly = mainToolBarButtons(w.get());
        for (QAbstractButton* b : pressableButtons(w.get())) {
            if (walk.contains(b) || mouseOnly.contains(b)) continue;
            QWidget* field = fieldOf(b);
            if (field && f4OpensAPicker(field, modals)) continue;
            missed << nameOf(b) + QLatin1Char('/') + b->accessibleName() + b->text();
        }
        QStringList names;
        for (QWidget* x : walk)
            names << nameOf(x);
        QVERIFY2(missed.isEmpty(),
                 qPrintable(QStringLiteral("not reached: %1 (chain: %2)")
                                .arg(missed.join(QStringLiteral(", ")), names.join(QStringLiteral(" → ")))));
    }

    // Every picker the mouse opens in a window as it opens (an icon in a
    // field, a "…" button after a field) opens just the same from its field
    // with F4 and with Alt+Down, keys sent where the keyboard sends them.
    void everyPickerOpensFromItsField_data() {
        QTest::addColumn<QString>("form");
        for (const FormCase& form : allForms())
            QTest::newRow(form.name) << QString::fromLatin1(form.name);
    }
    void everyPickerOpensFromItsField() {
        QFETCH(QString, form);
        FormEnvPtr env = makeFormEnv();
        MessageRecorder& messages = formEnvDb(*env).messages();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        // The pickers of every page of the window's tab controls.
        QList<std::function<void()>> pages{[] {}};
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                pages << [tabs, i] { tabs->setCurrentIndex(i); };
        QStringList failed, seen;
        for (const std::function<void()>& showPage : pages) {
            showPage();
            for (const MousePicker& picker : mousePickers(w.get())) {
                if (seen.contains(picker.name)) continue;
                seen << picker.name;
                const QString byMouse = effectOf(picker.click, modals, messages);
                if (byMouse.isEmpty()) continue; // fills its field at once (an automatic number): no picker
                for (const auto& [key, modifiers] :
                     {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
                    picker.field->setFocus(Qt::TabFocusReason);
                    if (!QTest::qWaitFor([&picker] { return focused() == picker.field; }, 60000)) {
                        failed << picker.name + QStringLiteral(": no focus");
                        continue;
                    }
                    const QString byKey = effectOf(
                        [key, modifiers] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); },
                        modals, messages);
                    if (byKey != byMouse)
                        failed << QStringLiteral("%1 %2: \"%3\", the mouse: \"%4\"")
                                      .arg(picker.name, QKeySequence(key | modifiers).toString(), byKey,
                                           byMouse);
                }
            }
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("; "))));
    }

    // 批量修改资产: the value box of each field with a picker opens it with
    // F4 and with Alt+Down. The category's picker starts on the box's
    // category, or on the first one for a name the tree no longer has, and
    // Enter takes it without a message; a drop-down list shows its list.
    void batchEditValuePickersOpenByKey_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("chosen"); // empty: a drop-down list
        for (const char* keys : {"F4", "Alt+Down"}) {
            QTest::addRow("资产分类 %s", keys) << QString::fromLatin1(keys) << "资产分类"
                                               << "办公家具乙"
                                               << "办公家具乙";
            QTest::addRow("资产分类 renamed %s", keys) << QString::fromLatin1(keys) << "资产分类"
                                                       << "已改名的分类"
                                                       << "电子设备甲";
            for (const char* list : {"存放地点", "使用部门", "保管人员", "折旧方法"})
                QTest::addRow("%s %s", list, keys)
                    << QString::fromLatin1(keys) << QString::fromUtf8(list) << ""
                    << "";
        }
    }
    void batchEditValuePickersOpenByKey() {
        QFETCH(QString, keys);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, chosen);
        const QKeyCombination key = QKeySequence(keys)[0];
        FormEnvPtr env = makeFormEnv();
        Sql::exec(
            formEnvDb(*env).db(),
            QStringLiteral("INSERT INTO zcfl(id, lb_name, pyjm, pid) VALUES(901, '电子设备甲', 'DZSBJ', 0), "
                           "(902, '办公家具乙', 'BGJJY', 0)"));
        Sql::exec(formEnvDb(*env).db(), QStringLiteral("INSERT INTO cfdd_set(cfdd) VALUES('机房')"));
        Sql::exec(formEnvDb(*env).db(),
                  QStringLiteral("INSERT INTO bmfl(id, bm_name, pyjm, pid) VALUES(901, '财务科', 'CWK', 0)"));
        ModalRecorder modals([](QDialog* d) {
            if (!showActive(d)) return int(QDialog::Rejected);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return d->result();
        });
        std::unique_ptr<QWidget> w(formNamed(QStringLiteral("Tfrmzcgl_batch_editzc"))->make(*env));
        QVERIFY(showActive(w.get()));
        auto* fields = findWidget<QComboBox>(w.get(), QStringLiteral("Cmbfield"));
        fields->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), static_cast<QWidget*>(fields), 60000);
        fields->setCurrentText(field);
        // The value box is the next stop of Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* box = focused();
        QCOMPARE(box->accessibleName(), QStringLiteral("批量修改的值"));
        if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setText(value);
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        if (chosen.isEmpty()) {
            QWidget* popup = QApplication::activePopupWidget();
            QVERIFY2(popup && popup->parentWidget() == box, qPrintable(nameOf(box)));
            popup->close();
            QVERIFY(modals.opened.isEmpty());
        } else {
            QCOMPARE(modals.opened, QStringList{QStringLiteral("frmchoicezcfl")});
            QCOMPARE(qobject_cast<QLineEdit*>(box)->text(), chosen);
        }
        QCOMPARE(formEnvDb(*env).messages().texts(), QStringList());
    }

    // Every list or tree whose pop-up menu the mouse opens (a right click on
    // its current row) opens the same menu at the same place from the
    // keyboard: Shift+F10 and the Menu key (which the window system hands
    // the focused list as a keyboard request for its menu).
    void popupKeysOpenEveryListsMenu_data() {
        QTest::addColumn<QString>("form");
        for (const FormCase& form : allForms())
            QTest::newRow(form.name) << QString::fromLatin1(form.name);
    }
    void popupKeysOpenEveryListsMenu() {
        QFETCH(QString, form);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        MenuWatcher menus;
        QStringList failed;
        int lists = 0;
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            if (view->window() != w.get() || !view->isVisible() || !view->isEnabled() || !view->model() ||
                !(view->focusPolicy() & Qt::TabFocus))
                continue;
            if (!view->currentIndex().isValid() && view->model()->rowCount() > 0)
                view->setCurrentIndex(view->model()->index(0, 0));
            QWidget* viewport = view->viewport();
            const QRect row = view->visualRect(view->currentIndex());
            const QRect shown = row.intersected(viewport->rect());
            const QPoint at = shown.isEmpty() ? QPoint(0, 0) : shown.center();
            const QString byMouse = menus.opened(w.get(), [&] {
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
                QApplication::sendEvent(viewport, &click);
            });
            if (byMouse.isEmpty()) continue;
            ++lists;
            view->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([view] { return QApplication::focusWidget() == view; }, 60000)) {
                failed << nameOf(view) + QStringLiteral(": no focus (%1 has it, %2 active)")
                                             .arg(nameOf(QApplication::focusWidget()),
                                                  nameOf(QApplication::activeWindow()));
                continue;
            }
            const QString byShiftF10 = menus.opened(w.get(), [] {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
            });
            // The Menu key, as the window system delivers it: a keyboard
            // request at the row's place, to the focused list itself.
            const QString byMenuKey = menus.opened(w.get(), [view, row] {
                QContextMenuEvent key(QContextMenuEvent::Keyboard, row.center(),
                                      view->mapToGlobal(row.center()));
                QSpontaneKeyEvent::setSpontaneous(&key);
                qApp->notify(QApplication::focusWidget(), &key);
            });
            if (byShiftF10 != byMouse || byMenuKey != byMouse)
                failed << QStringLiteral("%1: Shift+F10 \"%2\", Menu key \"%3\", the mouse \"%4\"")
                              .arg(nameOf(view), byShiftF10, byMenuKey, byMouse);
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("; "))));
        if (form == QLatin1String("TfrmMain")) QCOMPARE(lists, 3); // tree, asset list, attached equipment
    }

    // The keys for a pop-up menu open the asset list's menu; while a menu of
    // the menu bar stands open (Alt+S) or the menu bar is active (Alt
    // pressed alone) they open none: the menus stay as they were and the
    // toolbar stays shown.
    void popupKeysOpenNothingOverTheMenus_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("opened");
        for (const char* key : {"Shift+F10", "Menu"}) {
            QTest::addRow("asset list, %s", key) << "list" << key << "PopupMenu1";
            QTest::addRow("Alt+S drop-down, %s", key) << "Alt+S" << key << "";
            QTest::addRow("Alt alone, %s", key) << "Alt" << key << "";
        }
    }
    void popupKeysOpenNothingOverTheMenus() {
        QFETCH(QString, state);
        QFETCH(QString, key);
        QFETCH(QString, opened);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> made(formNamed(QStringLiteral("TfrmMain"))->make(*env));
        auto* w = static_cast<TfrmMain*>(made.get());
        QVERIFY(showActive(w));
        QTableView* list = w->assetGrid()->view();
        list->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(list), 60000);
        QMenuBar* bar = w->menuBar();
        QMenu* dropDown = nullptr;
        if (state == QLatin1String("Alt+S")) {
            typeKey(Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 60000);
            dropDown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QCOMPARE(dropDown->objectName(), QStringLiteral("Menu_system"));
        } else if (state == QLatin1String("Alt")) {
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(bar), 60000);
        }
        MenuWatcher menus;
        if (key == QLatin1String("Menu"))
            pressMenuKey(w);
        else
            typeKey(Qt::Key_F10, Qt::ShiftModifier);
        QStringList shown; // the menus' names (Qt's menu of the toolbar has none)
        for (const QString& menu : menus.shown)
            shown << menu.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(shown, opened.isEmpty() ? QStringList() : QStringList{opened});
        if (dropDown) {
            QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(dropDown));
            typeKey(Qt::Key_Escape);
        } else if (state == QLatin1String("Alt")) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 60000);
        QVERIFY(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isVisible());
    }

    // A right click on the main window's toolbar or menu bar opens no menu
    // (Qt's own would offer to hide the toolbar).
    void mainWindowOffersNoToolBarMenu_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("toolbar") << "ToolBar1";
        QTest::newRow("menu bar") << "menu bar";
    }
    void mainWindowOffersNoToolBarMenu() {
        QFETCH(QString, where);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> made(formNamed(QStringLiteral("TfrmMain"))->make(*env));
        auto* w = static_cast<TfrmMain*>(made.get());
        QVERIFY(showActive(w));
        QWidget* target = where == QLatin1String("menu bar")
                              ? static_cast<QWidget*>(w->menuBar())
                              : w->findChild<QToolBar*>(where, Qt::FindDirectChildrenOnly);
        QVERIFY(target && target->isVisible());
        MenuWatcher menus;
        // The request of a right click near the right end: past the menu
        // bar's titles, on the toolbar's last button.
        const QPoint at(target->width() - 8, target->height() / 2);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QCOMPARE(menus.opened(w, [&] { QApplication::sendEvent(target, &request); }), QString());
        QVERIFY(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isVisible());
    }

    // A search form's box filled only by its picker (the asset category)
    // is emptied by Delete and by BackSpace, each after a pick from the
    // keyboard (F4, Enter in the picker).
    void pickedSearchBoxEmptiesOnDeleteKeys_data() { addRowPerControl(pickedSearchBoxes); }
    void pickedSearchBoxEmptiesOnDeleteKeys() {
        QFETCH(QString, form);
        QFETCH(int, control);
        FormEnvPtr env = makeFormEnv();
        Sql::exec(
            formEnvDb(*env).db(),
            QStringLiteral("INSERT INTO zcfl(id, lb_name, pyjm, pid) VALUES(901, '电子设备甲', 'DZSBJ', 0)"));
        ModalRecorder modals([](QDialog* d) {
            if (showActive(d)) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return d->result();
        });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        const QList<QWidget*> boxes = pickedSearchBoxes(w.get());
        QVERIFY(control < boxes.size());
        auto* field = static_cast<QLineEdit*>(boxes[control]);
        field->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(field), 60000);
        for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            QVERIFY(showActive(w.get()));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
            QVERIFY2(!field->text().isEmpty(), qPrintable(modals.opened.join(QLatin1Char(','))));
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(field->text(), QString());
        }
        QCOMPARE(formEnvDb(*env).messages().texts(), QStringList());
    }

    // The item category, read-only, is set from the keyboard alone: F4,
    // Alt+Down or Space in it opens the category picker with the focus in
    // its tree; Down moves to a category and Enter sets the field.
    void itemCategoryFromTheKeyboard_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const char* form : {"Tfrmdzyhpgl_add add", "Tfrmdzyhpgl_add modify", "Tfrmdzyhp_rkdj_addwp"}) {
            QTest::addRow("%s F4", form)
                << QString::fromLatin1(form) << int(Qt::Key_F4) << int(Qt::NoModifier);
            QTest::addRow("%s Alt+Down", form)
                << QString::fromLatin1(form) << int(Qt::Key_Down) << int(Qt::AltModifier);
            QTest::addRow("%s Space", form)
                << QString::fromLatin1(form) << int(Qt::Key_Space) << int(Qt::NoModifier);
        }
    }
    void itemCategoryFromTheKeyboard() {
        QFETCH(QString, form);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FormEnvPtr env = makeFormEnv();
        QString startedIn;
        ModalRecorder modals([&startedIn](QDialog* d) {
            if (!showActive(d)) return int(QDialog::Rejected);
            startedIn = nameOf(QApplication::focusWidget());
            auto* tree = qobject_cast<QTreeWidget*>(QApplication::focusWidget());
            if (!tree) return int(QDialog::Rejected);
            for (int i = 0; i < 5 && (!tree->currentItem() || !tree->currentItem()->parent()); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return d->result();
        });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        auto* category = findWidget<QLineEdit>(w.get(), "Edtwpfl");
        category->clear();
        category->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(category), 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(modals.opened.size(), 1);
        QCOMPARE(startedIn, QStringLiteral("TreeView1"));
        QCOMPARE(category->text(), QStringLiteral("文具"));
        QCOMPARE(formEnvDb(*env).messages().texts(), QStringList());
    }

    // A picker opened from its field with F4 starts in its list, on the row
    // of the field's value when there is one: Enter chooses that row (the
    // first one that can be chosen for an empty field, or one holding a
    // tree's root), without a message, and the picker closes.
    void pickerFromAFieldStartsInItsList_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("inbound supplier, empty") << "Tfrmdzyhp_rkdj"
                                                 << "Cmbgys"
                                                 << ""
                                                 << "甲公司";
        QTest::newRow("inbound supplier, typed") << "Tfrmdzyhp_rkdj"
                                                 << "Cmbgys"
                                                 << "乙公司"
                                                 << "乙公司";
        QTest::newRow("split place, empty") << "Tfrmzcgl_chaifen"
                                            << "Edtnewcfdd"
                                            << ""
                                            << "机房";
        QTest::newRow("split place, typed") << "Tfrmzcgl_chaifen"
                                            << "Edtnewcfdd"
                                            << "仓库"
                                            << "仓库";
        QTest::newRow("split custodian, typed") << "Tfrmzcgl_chaifen"
                                                << "Edtnewbgry"
                                                << "李四"
                                                << "李四";
        QTest::newRow("split department, typed") << "Tfrmzcgl_chaifen"
                                                 << "Edtnewsybm"
                                                 << "后勤部"
                                                 << "后勤部";
        QTest::newRow("stocktaking search category, typed") << "Tfrmzcpd_search"
                                                            << "Edtzcfl"
                                                            << "电子设备甲"
                                                            << "电子设备甲";
        QTest::newRow("depreciation search category, typed") << "Tfrmzcgl_zczjgl_search"
                                                             << "Edtzcfl"
                                                             << "电子设备甲"
                                                             << "电子设备甲";
        const struct {
            const char* name;
            const char* form;
            const char* field;
            const char* value;
            const char* chosen;
        } trees[] = {
            {"stocktaking search category, empty", "Tfrmzcpd_search", "Edtzcfl", "", "电子设备甲"},
            {"split department, empty", "Tfrmzcgl_chaifen", "Edtnewsybm", "", "财务科"},
            {"card category, modify", "Tfrmzcgl_add modify", "Edtssfl", "通用设备-26", "通用设备-26"},
            {"card category, empty", "Tfrmzcgl_add add", "Edtssfl", "", "电子设备甲"},
            {"item category, modify", "Tfrmdzyhpgl_add modify", "Edtwpfl", "耗材", "耗材"},
            // A name the tree no longer has (the category or department was
            // renamed since) starts as an empty field does.
            {"card category, renamed", "Tfrmzcgl_add modify", "Edtssfl", "已改名的分类", "电子设备甲"},
            {"item category, renamed", "Tfrmdzyhpgl_add modify", "Edtwpfl", "已改名的分类", "文具"},
            {"staff department, renamed", "Tfrmbmygzl_add modify", "Edtbmdw", "已撤销的部门", "财务科"},
            {"item category, the root", "Tfrmdzyhpgl_add add", "Edtwpfl", "所有分类", "文具"},
            {"new item category", "Tfrmdzyhp_rkdj_addwp", "Edtwpfl", "耗材", "耗材"},
            {"new item category, empty", "Tfrmdzyhp_rkdj_addwp", "Edtwpfl", "", "文具"},
        };
        for (const auto& r : trees)
            QTest::newRow(r.name) << QString::fromLatin1(r.form) << QString::fromLatin1(r.field)
                                  << QString::fromUtf8(r.value) << QString::fromUtf8(r.chosen);
    }
    void pickerFromAFieldStartsInItsList() {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, chosen);
        FormEnvPtr env = makeFormEnv();
        QSqlDatabase db = formEnvDb(*env).db();
        Sql::exec(db, QStringLiteral("DELETE FROM gyszl"));
        Sql::exec(db, QStringLiteral("INSERT INTO gyszl(bh, mc, pyjm) VALUES('G01', '甲公司', 'JGS'), "
                                     "('G02', '乙公司', 'YGS')"));
        Sql::exec(db, QStringLiteral("DELETE FROM cfdd_set"));
        Sql::exec(db, QStringLiteral("INSERT INTO cfdd_set(cfdd) VALUES('机房'), ('仓库')"));
        Sql::exec(db, QStringLiteral("INSERT INTO bgry(ygbh, ygxm, bmmc) VALUES('002', '李四', '财务部')"));
        Sql::exec(db,
                  QStringLiteral("INSERT INTO bmfl(id, bm_name, pyjm, pid) VALUES(901, '财务科', 'CWK', 0), "
                                 "(902, '后勤部', 'HQB', 0)"));
        Sql::exec(db, QStringLiteral(
                          "INSERT INTO zcfl(id, lb_name, pyjm, pid) VALUES(901, '电子设备甲', 'DZSBJ', 0), "
                          "(902, '办公家具乙', 'BGJJY', 0), (903, '通用设备-26', 'TYSB26', 902)"));
        Sql::exec(db,
                  QStringLiteral("INSERT INTO dzyhpfl(id, fl_name, pyjm, pid) VALUES(2, '耗材', 'HC', 0)"));
        QString startedIn;
        int result = -1;
        bool closed = false;
        ModalRecorder modals([&startedIn, &result, &closed](QDialog* d) {
            if (!showActive(d)) return int(QDialog::Rejected);
            QWidget* f = QApplication::focusWidget();
            startedIn = qobject_cast<QAbstractItemView*>(f) ? QStringLiteral("list") : nameOf(f);
            QTest::keyClick(f, Qt::Key_Return);
            result = d->result();
            closed = !d->isVisible();
            return result;
        });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        auto* box = findWidget<QWidget>(w.get(), field);
        const auto text = [box] {
            auto* combo = qobject_cast<QComboBox*>(box);
            return combo ? combo->currentText() : qobject_cast<QLineEdit*>(box)->text();
        };
        if (auto* combo = qobject_cast<QComboBox*>(box))
            combo->setEditText(value);
        else
            qobject_cast<QLineEdit*>(box)->setText(value);
        box->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), box, 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(modals.opened.size(), 1);
        QCOMPARE(startedIn, QStringLiteral("list"));
        QCOMPARE(formEnvDb(*env).messages().texts(), QStringList());
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(closed);
        QCOMPARE(text(), chosen);
    }

    // Tab goes from a field to the "…" button beside it, then on to the
    // next field: the card's drop-down lists, the staff dialog's boxes.
    void pickerButtonFollowsItsField_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("next");
        QTest::newRow("staff 工作部门") << "Tfrmbmygzl_add modify"
                                        << "Edtbmdw"
                                        << "EdtbmdwButton"
                                        << "Edtlxdh";
        QTest::newRow("staff 编号") << "Tfrmbmygzl_add add"
                                    << "Edtygbh"
                                    << "BitBtn1"
                                    << "Edtygxm";
        QTest::newRow("card 资产名称") << "Tfrmzcgl_add add"
                                       << "Cmbzcmc"
                                       << "BtnSetZcmc"
                                       << "Edtggxh";
        QTest::newRow("card 存放地点") << "Tfrmzcgl_add add"
                                       << "Cmbcfdd"
                                       << "BtnSetCfdd"
                                       << "Cmbsybm";
        QTest::newRow("card 使用部门") << "Tfrmzcgl_add add"
                                       << "Cmbsybm"
                                       << "BtnSetSybm"
                                       << "Cmbbgry";
        QTest::newRow("card 保管人员") << "Tfrmzcgl_add add"
                                       << "Cmbbgry"
                                       << "BtnSetBgry"
                                       << "Cmbsyqk";
        QTest::newRow("card 使用情况") << "Tfrmzcgl_add add"
                                       << "Cmbsyqk"
                                       << "BtnSetSyqk"
                                       << "Edtsccj";
        QTest::newRow("card 增加方式") << "Tfrmzcgl_add add"
                                       << "Cmbzjfs"
                                       << "BtnSetZjfs"
                                       << "DTgzrq";
    }
    void pickerButtonFollowsItsField() {
        QFETCH(QString, form);
        QFETCH(QString, list);
        QFETCH(QString, button);
        QFETCH(QString, next);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        auto* box = findWidget<QWidget>(w.get(), list);
        box->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), box, 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(nameOf(focused()), button);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(nameOf(focused()), next);
        QCOMPARE(formEnvDb(*env).messages().texts(), QStringList());
    }

    // After a log-in typed at the keyboard (Enter from 操作员 to 密码, the
    // password, Enter) the focus is in the asset list on its current row:
    // Enter there opens the card, as the list's Enter does, Space selects the
    // row, and neither opens the lock screen. After unlocking, and after a
    // change of operator, the focus is in the list again, wherever it was.
    void mainWindowStartsInTheAssetList() {
        TestDb t(false);
        ExitRecorder exits;
        for (const char* code : {"ZC00001", "ZC00002", "ZC00003"})
            Sql::exec(
                t.db(),
                QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcfl) VALUES(?, '台式电脑', '电子设备')"),
                {QString::fromLatin1(code)});
        ModalRecorder modals([](QDialog* d) {
            const QString name = d->objectName();
            const bool logsIn = name == QLatin1String("frmlogin") || name == QLatin1String("frmrelogin");
            if (!logsIn && name != QLatin1String("frmlikai")) return int(QDialog::Rejected);
            if (!showActive(d)) return int(QDialog::Rejected);
            if (logsIn) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("888"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return d->result();
        });
        TfrmMain w;
        w.resize(1000, 700);
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(modals.opened, QStringList{QStringLiteral("frmlogin")}, 60000);
        QTableView* list = w.assetGrid()->view();
        // The desktop hands the activation back to the window when the
        // dialog in front of it goes.
        const auto inTheList = [&w, list] {
            return showActive(&w) &&
                   QTest::qWaitFor([list] { return QApplication::focusWidget() == list; }, 60000);
        };
        QVERIFY2(inTheList(), qPrintable(nameOf(QApplication::focusWidget())));
        QCOMPARE(w.assetGrid()->currentRow(), 0);
        QCOMPARE(w.assetGrid()->selectedRows(), QList<int>{0});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(modals.opened, (QStringList{QStringLiteral("frmlogin"), QStringLiteral("Tfrmzcgl_add")}));

        w.treeView()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.treeView()), 60000);
        w.entry(QStringLiteral("Menu_system_likai"))->trigger();
        QCOMPARE(modals.opened.last(), QStringLiteral("frmlikai"));
        QVERIFY(w.isVisible());
        QVERIFY2(inTheList(), qPrintable(nameOf(QApplication::focusWidget())));

        w.treeView()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.treeView()), 60000);
        w.entry(QStringLiteral("Menu_system_relogin"))->trigger();
        QCOMPARE(modals.opened.last(), QStringLiteral("frmrelogin"));
        QVERIFY2(inTheList(), qPrintable(nameOf(QApplication::focusWidget())));
        QCOMPARE(exits.count, 0);
    }

    // Tab runs round the main window through the asset browser: the tree,
    // the search panel, the asset list, then the attached equipment with
    // every one of its buttons (its drop-downs 打印标签 and 报表设计 have no
    // other way in). The main toolbar's buttons are not in the round; a
    // click on one still runs its command.
    void mainWindowTabChain() {
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> made(formNamed(QStringLiteral("TfrmMain"))->make(*env));
        auto* w = static_cast<TfrmMain*>(made.get());
        QVERIFY(showActive(w));
        QTRY_VERIFY_WITH_TIMEOUT(focused() && focused()->window() == w, 60000);
        const QList<QWidget*> parts = {
            w->frame(QStringLiteral("TreeView1")), w->frame(QStringLiteral("Panel1")),
            w->frame(QStringLiteral("DBGridEh1")), w->frame(QStringLiteral("PageControl1"))};
        const QList<QWidget*> walk = tabChain(w);
        QList<int> partOf;
        QStringList names;
        for (QWidget* x : walk) {
            names << nameOf(x);
            int part = -1;
            for (int i = 0; i < parts.size(); ++i)
                if (parts[i] == x || parts[i]->isAncestorOf(x)) part = i;
            partOf << part;
        }
        const QString path = names.join(QStringLiteral(" → "));
        // Once round from the tree: each part in turn, nothing else.
        const qsizetype tree = partOf.indexOf(0);
        QVERIFY2(tree >= 0, qPrintable(path));
        QList<int> round;
        for (int part : partOf.mid(tree) + partOf.mid(0, tree))
            if (round.isEmpty() || round.last() != part) round << part;
        QVERIFY2((round == QList<int>{0, 1, 2, 3}), qPrintable(path));
        QVERIFY2(walk.contains(w->assetGrid()->view()), qPrintable(path));
        for (QAbstractButton* b : pressableButtons(w))
            if (parts[3]->isAncestorOf(b))
                QVERIFY2(walk.contains(b), qPrintable(nameOf(b) + QStringLiteral(" not in ") + path));
        const QList<QWidget*> toolbar = mainToolBarButtons(w);
        QVERIFY(!toolbar.isEmpty());
        for (QWidget* b : toolbar)
            QVERIFY2(!walk.contains(b), qPrintable(nameOf(b) + QStringLiteral(" in ") + path));

        auto* staff =
            qobject_cast<QToolButton*>(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))
                                           ->widgetForAction(w->entry(QStringLiteral("TBtn_bmygzl"))));
        QTest::mouseClick(staff, Qt::LeftButton);
        QCOMPARE(modals.opened.last(), QStringLiteral("frmbmygzl"));
    }

    // A date box takes one Tab forwards and one Shift+Tab back, whichever
    // part of the date the cursor stood in.
    void dateBoxTakesOneTab_data() {
        QTest::addColumn<int>("section");
        QTest::newRow("year") << 0;
        QTest::newRow("month") << 1;
        QTest::newRow("day") << 2;
    }
    void dateBoxTakesOneTab() {
        QFETCH(int, section);
        QDialog dialog;
        auto* before = new QLineEdit(&dialog);
        auto* date = new QDateEdit(&dialog);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        auto* after = new QLineEdit(&dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        QVERIFY(showActive(&dialog));
        date->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(date->hasFocus(), 60000);
        date->setCurrentSectionIndex(section);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(after->hasFocus(), 60000);
        date->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(date->hasFocus(), 60000);
        date->setCurrentSectionIndex(section);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(before->hasFocus(), 60000);
    }

    // Every date box of every window opens its calendar with F4 and with
    // Alt+Down, whichever part of the date the cursor stands in, and the keys
    // leave the date as it was. The calendar is browsed, then chosen: Down
    // moves its selection a week and the box keeps its date; Escape, F4,
    // Alt+Down and Alt+Up close the calendar and leave the date as it was;
    // Enter takes the day chosen there and gives the focus back to the box.
    void dateBoxesOpenTheirCalendar_data() {
        addRowPerControl([](QWidget* w) {
            const QList<QDateEdit*> boxes = ownDateBoxes(w);
            return QList<QWidget*>(boxes.begin(), boxes.end());
        });
    }
    void dateBoxesOpenTheirCalendar() {
        QFETCH(QString, form);
        QFETCH(int, control);
        FormEnvPtr env = makeFormEnv();
        ModalRecorder modals([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> w(formNamed(form)->make(*env));
        QVERIFY(showActive(w.get()));
        const QList<QDateEdit*> boxes = ownDateBoxes(w.get());
        QVERIFY(control < boxes.size());
        QDateEdit* date = boxes[control];
        const QDate before = date->date();
        const auto calendar = [] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup ? popup->findChild<QCalendarWidget*>() : nullptr;
        };
        const auto open = [&](QKeyCombination key, int section) {
            date->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([&] { return focused() == date; }, 60000)) return false;
            date->setCurrentSectionIndex(section);
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            return QTest::qWaitFor([&] { return calendar() != nullptr; }, 60000);
        };
        const QKeyCombination opening[] = {QKeyCombination(Qt::Key_F4),
                                           QKeyCombination(Qt::AltModifier, Qt::Key_Down)};
        const QKeyCombination closing[] = {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::Key_F4),
                                           QKeyCombination(Qt::AltModifier, Qt::Key_Down),
                                           QKeyCombination(Qt::AltModifier, Qt::Key_Up)};
        for (const QKeyCombination key : opening) {
            for (int section : {0, 2}) {
                QVERIFY2(open(key, section), "no calendar");
                QCOMPARE(date->date(), before);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QCOMPARE(calendar()->selectedDate(), before.addDays(7));
                QCOMPARE(date->date(), before);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 60000);
                QCOMPARE(date->date(), before);
            }
        }
        for (const QKeyCombination key : closing) {
            QVERIFY2(open(QKeyCombination(Qt::Key_F4), 2), "no calendar");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            QTRY_VERIFY2_WITH_TIMEOUT(
                !QApplication::activePopupWidget(),
                qPrintable(QKeySequence(key).toString() + QStringLiteral(" left it open")), 60000);
            QVERIFY2(date->date() == before, qPrintable(QKeySequence(key).toString()));
        }
        QVERIFY2(open(QKeyCombination(Qt::Key_F4), 2), "no calendar");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 60000);
        QCOMPARE(date->date(), before.addDays(7));
        QTRY_COMPARE_WITH_TIMEOUT(focused(), static_cast<QWidget*>(date), 60000);
    }

    // The card's dates that may stay empty open their calendar with F4 and
    // Alt+Down as a date box does: Down browses and the field keeps its
    // text; F4, Alt+Down, Alt+Up and Escape close the calendar; Enter takes
    // the day chosen.
    void cardDateFieldsOpenTheirCalendar_data() {
        QTest::addColumn<QString>("field");
        for (const char* field : {"DTccrq", "DTgzrq", "DTzdyrq1", "DTzdyrq2", "DTzdyrq3"})
            QTest::newRow(field) << QString::fromLatin1(field);
    }
    void cardDateFieldsOpenTheirCalendar() {
        QFETCH(QString, field);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(formNamed(QStringLiteral("Tfrmzcgl_add add"))->make(*env));
        QVERIFY(showActive(w.get()));
        auto* date = findWidget<QLineEdit>(w.get(), field);
        date->setText(QStringLiteral("2026-12-13"));
        const auto calendar = [] {
            return qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
        };
        const auto open = [&](QKeyCombination key) {
            date->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == date; }, 60000)) return false;
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            return QTest::qWaitFor([&] { return calendar() != nullptr; }, 60000);
        };
        for (const QKeyCombination key :
             {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::Key_F4),
              QKeyCombination(Qt::AltModifier, Qt::Key_Down), QKeyCombination(Qt::AltModifier, Qt::Key_Up)}) {
            QVERIFY2(open(key.key() == Qt::Key_F4 ? QKeyCombination(Qt::AltModifier, Qt::Key_Down)
                                                  : QKeyCombination(Qt::Key_F4)),
                     "no calendar");
            QCOMPARE(calendar()->selectedDate(), QDate(2026, 12, 13));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(date->text(), QStringLiteral("2026-12-13"));
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            QTRY_VERIFY2_WITH_TIMEOUT(
                !QApplication::activePopupWidget(),
                qPrintable(QKeySequence(key).toString() + QStringLiteral(" left it open")), 60000);
            QCOMPARE(date->text(), QStringLiteral("2026-12-13"));
        }
        QVERIFY2(open(QKeyCombination(Qt::Key_F4)), "no calendar");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 60000);
        QCOMPARE(date->text(), QStringLiteral("2026-12-20"));
    }

    // Tab and Shift+Tab leave a list with rows for the next and previous
    // control, pressed where the keyboard's keys arrive.
    void tabLeavesAList() {
        TestDb db;
        Sql::exec(db.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl) VALUES('A1', '台', 1), "
                                          "('A2', '椅', 1)"));
        QDialog dialog;
        auto* before = new QLineEdit(&dialog);
        auto* grid = new DataGrid(&dialog);
        AssetList::setup(grid);
        auto* after = new QLineEdit(&dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        QVERIFY(AssetList::showAll(grid));
        QVERIFY(showActive(&dialog));
        grid->view()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(grid->view()), 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(after), 60000);
        grid->view()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(grid->view()), 60000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(before), 60000);
        // The arrow keys still move within it.
        grid->view()->setFocus(Qt::TabFocusReason);
        grid->setCurrentRow(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
    }

    // 系统日志: a name typed in 登陆用户 and Enter pressed where the keyboard
    // sends it (the drop-down list holding the focus) lists that user's rows.
    void enterInTheLogUserQueries() {
        TestDb db;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        Sql::exec(db.db(), QStringLiteral("INSERT INTO rizhi(login_name, in_time, out_time) "
                                          "VALUES('admin', '2026-12-13 09:00:00', '')"));
        Tfrmrzinfo form;
        QVERIFY(showActive(&form));
        auto* grid = findWidget<DataGrid>(&form, "DBGridEh1");
        QTRY_VERIFY_WITH_TIMEOUT(grid->rowCount() > 0, 60000);
        auto* user = findWidget<QComboBox>(&form, "Cmbczy");
        user->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(user), 60000);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
        QCOMPARE(user->currentText(), QStringLiteral("zz"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 0, 60000);
        Clock::reset();
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
