// Every window of the program on the most common office laptop screen
// (1366×768): it shows whole, its toolbars show every button at the
// window's smallest size, no two of its controls share a mnemonic, every
// toolbar button has its action's icon, every input and toolbar has an
// accessible name, every list reaches screen readers as it is shown, and no
// accessible interface gives a screen reader a child out of range.
#include "accessibletable.h"
#include "admin/databackup.h"
#include "admin/dataclearall.h"
#include "admin/datarestore.h"
#include "admin/likai.h"
#include "admin/login.h"
#include "admin/relogin.h"
#include "admin/rzinfo.h"
#include "admin/setquanxian.h"
#include "admin/setquanxian_add.h"
#include "admin/setquanxian_edit.h"
#include "admin/systemset.h"
#include "allforms.h"
#include "basedata/bmygzl.h"
#include "basedata/bmygzl_add.h"
#include "basedata/bmygzl_addbm.h"
#include "basedata/bmygzl_in_excel.h"
#include "basedata/bmygzl_search.h"
#include "basedata/choicedept.h"
#include "basedata/choicezcfl.h"
#include "basedata/dict_set.h"
#include "basedata/dict_set_add.h"
#include "basedata/gsxx.h"
#include "basedata/zclb.h"
#include "basedata/zclb_add.h"
#include "basedata/zdsz.h"
#include "basedata/zdsz_edit.h"
#include "basedata/zdylbset.h"
#include "consumables/basketpicker.h"
#include "consumables/dzyhp_ckdj.h"
#include "consumables/dzyhp_ckinfo.h"
#include "consumables/dzyhp_kcalert.h"
#include "consumables/dzyhp_kcpd.h"
#include "consumables/dzyhp_kctj.h"
#include "consumables/dzyhp_pdinfo.h"
#include "consumables/dzyhp_rkdj.h"
#include "consumables/dzyhp_rkdj_addwp.h"
#include "consumables/dzyhp_rkinfo.h"
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpfl_add.h"
#include "consumables/dzyhpgl.h"
#include "consumables/dzyhpgl_add.h"
#include "consumables/dzyhpgl_in_excel.h"
#include "consumables/dzyhpgl_search.h"
#include "consumables/ghsyfk_fk.h"
#include "consumables/gys_bill_info.h"
#include "consumables/gysyfk.h"
#include "consumables/gyszl.h"
#include "consumables/gyszl_add.h"
#include "consumables/gyszl_in_excel.h"
#include "consumables/gyszl_search.h"
#include "consumables/lineentry.h"
#include "consumables/notehistory.h"
#include "consumables/notesearch.h"
#include "consumables/partialsettle.h"
#include "consumables/rkinfohistory.h"
#include "core/accessnames.h"
#include "core/fonts.h"
#include "core/mnemonictext.h"
#include "core/share.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "movements/batchforms.h"
#include "movements/loanlists.h"
#include "movements/recordlists.h"
#include "movements/recordsearch.h"
#include "movements/zcgl_zcdb.h"
#include "movements/zcgl_zcgh.h"
#include "movements/zcgl_zcql.h"
#include "movements/zcgl_zcql_info_history.h"
#include "movements/zcgl_zcql_info_history_search.h"
#include "movements/zcgl_zczjgl.h"
#include "movements/zcgl_zczjgl_search.h"
#include "movements/zcpd.h"
#include "movements/zcpd_search.h"
#include "movements/zcpd_select_indata.h"
#include "movements/zcwx.h"
#include "register/assetlist.h"
#include "register/fieldviewset.h"
#include "register/fssb.h"
#include "register/fszc_add.h"
#include "register/gridlayout.h"
#include "register/searchpanel.h"
#include "register/zc_in_excel.h"
#include "register/zcgl_add.h"
#include "register/zcgl_add_picture.h"
#include "register/zcgl_add_picture_add.h"
#include "register/zcgl_batch_editzc.h"
#include "register/zcgl_chaifen.h"
#include "register/zczhsearch.h"
#include "reports/report.h"
#include "reports/reportdesigner.h"
#include "reports/reportpreview.h"
#include "reports/reportrestore.h"
#include "reports/templatedesigner.h"
#include "reports/zcfz_print_select.h"
#include "reports/zcsltjfx.h"
#include "shell/main.h"
#include "utilities/about.h"
#include "utilities/help.h"
#include "utilities/idcardsearch.h"
#include "utilities/wnl.h"
#include "utilities/ybqhinfo.h"
#include "utilities/ybqhinfo_add.h"
#include "widgets/datagrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
constexpr int ScreenWidth = 1366;
constexpr int ScreenHeight = 768;
// What the desktop keeps for itself around a window on such a screen: a task
// bar or panel, the window's title bar and its borders.
constexpr int TaskBar = 40;
constexpr int TitleBar = 32;
constexpr int Border = 8;
const QSize Usable(ScreenWidth - 2 * Border, ScreenHeight - TaskBar - TitleBar - Border);

// Shows a window the way it opens: the main window maximised without its
// start-up steps, any other at its own size.
void showAsOpened(QWidget* w) {
    if (auto* main = qobject_cast<TfrmMain*>(w)) {
        Session().MainUnlocked = true;
        main->showMaximized();
        Session().MainUnlocked = false;
    } else {
        w->show();
    }
    QCoreApplication::processEvents();
}

// The smallest size the window can take: its own minimum or its layout's.
QSize smallestSize(const QWidget* w) {
    return w->minimumSize().expandedTo(w->minimumSizeHint());
}

const FormCase& formNamed(const char* name) {
    const FormCase* f = formNamed(QString::fromLatin1(name));
    if (!f) qFatal("no window %s", name);
    return *f;
}

// Mnemonic keys (Alt+letter) of the visible controls of a window, each with
// the texts that carry it.
QMap<QString, QStringList> mnemonics(QWidget* window) {
    QMap<QString, QStringList> keys;
    const auto note = [&](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) keys[key.toString()] << text;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            note(b->text());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->buddy()) note(l->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            note(g->title());
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                note(t->tabText(i));
        } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : m->actions())
                note(a->text());
        }
    }
    return keys;
}

QString shared(const QMap<QString, QStringList>& keys) {
    QStringList out;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (it.value().size() > 1)
            out << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return out.join(QStringLiteral("; "));
}

// The inputs of a form: text boxes, lists, date and number boxes, memos and
// check boxes (the line edit inside an editable list or a date box is part
// of that control).
QList<QWidget*> inputs(QWidget* form) {
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->window() != form->window()) continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QCheckBox*>(w))
            out << w;
    }
    return out;
}

QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name).trimmed() : QString();
}

// The input's name is its own: a label that is its buddy, a name set on it,
// or a check box's text (never the value it holds, as a list's current item
// would be).
bool namedOnPurpose(QWidget* input, QWidget* form) {
    if (!input->accessibleName().trimmed().isEmpty()) return true;
    if (auto* box = qobject_cast<QCheckBox*>(input)) return !box->text().trimmed().isEmpty();
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->buddy() == input && !l->text().trimmed().isEmpty()) return true;
    return false;
}

// Every control a user can press or set: the inputs, every button (push,
// tool, radio, the pickers inside a field) and the tab pages' arrows left
// aside (Qt's own, never in the tab order).
QList<QWidget*> controls(QWidget* root) {
    QList<QWidget*> out = inputs(root);
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->window() != root->window()) continue;
        QWidget* parent = b->parentWidget();
        if (qobject_cast<QTabBar*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
            qobject_cast<QComboBox*>(parent))
            continue;
        if (b->objectName() == QLatin1String("qt_toolbar_ext_button")) continue;
        if (qobject_cast<QCheckBox*>(b)) continue; // among the inputs
        out << b;
    }
    // The lists: tables and trees (a drop-down list's own lies in a popup).
    for (QAbstractItemView* v : root->findChildren<QAbstractItemView*>())
        if (v->window() == root->window() && !qobject_cast<QHeaderView*>(v)) out << v;
    return out;
}

// A button is named by its caption or a name set on it; an input as above.
bool controlNamed(QWidget* control, QWidget* form) {
    if (accessibleName(control).isEmpty()) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(control); b && !qobject_cast<QCheckBox*>(b)) {
        // A "…" says nothing of the field it picks for.
        const QString caption = b->text().remove(QLatin1Char('&')).trimmed();
        if (caption == QStringLiteral("…") || caption == QStringLiteral("..."))
            return !b->accessibleName().trimmed().isEmpty() && b->accessibleName() != caption;
        return !b->accessibleName().trimmed().isEmpty() || !caption.isEmpty();
    }
    if (qobject_cast<QAbstractItemView*>(control)) return true;
    return namedOnPurpose(control, form);
}

// The unnamed controls of a window and of the calendars its date pickers
// open; a calendar's controls need names of their own (its month button
// shows the month, not what it is for).
QStringList unnamedControls(QWidget* form) {
    QStringList unnamed;
    for (QWidget* c : controls(form))
        if (!controlNamed(c, form))
            unnamed << (c->objectName().isEmpty() ? QLatin1String(c->metaObject()->className()) +
                                                        QLatin1Char('@') + c->parentWidget()->objectName()
                                                  : c->objectName());
    for (QDateTimeEdit* date : form->findChildren<QDateTimeEdit*>()) {
        if (date->window() != form->window() || !date->calendarPopup()) continue;
        QCalendarWidget* calendar = date->calendarWidget();
        calendar->ensurePolished(); // as it is before it first shows
        for (QWidget* c : controls(calendar)) {
            if (c->parentWidget() && c->parentWidget()->inherits("QCalendarPopup")) continue;
            if (c->accessibleName().trimmed().isEmpty())
                unnamed << date->objectName() + QStringLiteral(" calendar ") + c->objectName() +
                               QLatin1Char('/') + QLatin1String(c->metaObject()->className());
        }
    }
    return unnamed;
}

// Normalised caption of a toolbar button: no mnemonic, no blanks.
QString plainCaption(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\s")));
    return text;
}

// Where the interfaces of a window give a screen reader a child out of range:
// each widget's interface, and each child of it that has no widget of its own
// (a menu item, a tab), asked for -1, its count, the count + 1 and, for a
// widget, up to the count it had before (`learned`, which the walk fills
// with the counts now). A child given is one the AT-SPI bridge passes on: a
// valid one (it answers an invalid one, as Qt's table views give past their
// cells, with no object). Tables' cells are not walked: they have no
// children.
QStringList childrenOutOfRange(QWidget* window, QHash<QWidget*, int>& learned) {
    QStringList given;
    const auto ask = [&given](QAccessibleInterface* iface, int before, const QString& where) {
        const int count = iface->childCount();
        for (int i = -1; i <= qMax(count + 1, before); i = i < 0 ? count : i + 1)
            if (QAccessibleInterface* child = iface->child(i); child && child->isValid())
                given << QStringLiteral("%1 (%2 children): %3").arg(where).arg(count).arg(i);
        return count;
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        if (!iface) continue;
        const QString where =
            QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        learned[widget] = ask(iface, learned.value(widget), where);
        if (iface->tableInterface()) continue;
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* child = iface->child(i);
                child && !qobject_cast<QWidget*>(child->object()))
                ask(child, 0, where + QStringLiteral("/%1").arg(i));
    }
    return given;
}
} // namespace

class TestScreens : public QObject {
    Q_OBJECT

    static void addFormRows() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < allForms().size(); ++i)
            QTest::newRow(allForms()[i].name) << i;
    }

  private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(reports);
        Q_INIT_RESOURCE(templates);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(ScreenWidth, ScreenHeight));
    }

    // Shown as it opens, the window and its smallest size fit the screen
    // less the task bar, title bar and borders; shown, it is no smaller than
    // its layout needs, so no control is cut off.
    void windowFitsTheScreen_data() { addFormRows(); }
    void windowFitsTheScreen() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        const QSize smallest = smallestSize(w.get());
        if (smallest.width() > Usable.width() || smallest.height() > Usable.height())
            QFAIL(qPrintable(QStringLiteral("smallest size %1×%2 exceeds %3×%4")
                                 .arg(smallest.width())
                                 .arg(smallest.height())
                                 .arg(Usable.width())
                                 .arg(Usable.height())));
        if (!w->isMaximized() && (w->width() > Usable.width() || w->height() > Usable.height()))
            QFAIL(qPrintable(QStringLiteral("opens at %1×%2, exceeding %3×%4")
                                 .arg(w->width())
                                 .arg(w->height())
                                 .arg(Usable.width())
                                 .arg(Usable.height())));
        QVERIFY(w->width() >= smallest.width() && w->height() >= smallest.height());
    }

    // At the window's smallest size every toolbar still shows all its
    // buttons (none pushed into the overflow menu).
    void toolbarsShowEveryButton_data() { addFormRows(); }
    void toolbarsShowEveryButton() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        if (!w->isMaximized()) {
            w->resize(smallestSize(w.get()));
            QCoreApplication::processEvents();
        }
        QStringList hidden;
        for (QToolBar* bar : w->findChildren<QToolBar*>()) {
            if (!bar->isVisibleTo(w.get())) continue;
            for (QAction* a : bar->actions()) {
                QWidget* button = bar->widgetForAction(a);
                if (a->isVisible() && !a->isSeparator() && button && !button->isVisible())
                    hidden << (a->text().isEmpty() ? button->objectName() : a->text());
            }
        }
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    }

    // The same holds for every input of every other window.
    void everyWindowsInputsNamed_data() { addFormRows(); }
    void everyWindowsInputsNamed() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        w->show();
        QStringList unnamed;
        for (QWidget* input : inputs(w.get()))
            if (accessibleName(input).isEmpty() || !namedOnPurpose(input, w.get()))
                unnamed << input->objectName();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // Every button, tool button, spin box, combo box and other input of
    // every window (the preview, the designer and the date pickers'
    // calendars included) has a name for screen readers.
    void everyWindowsControlsNamed_data() { addFormRows(); }
    void everyWindowsControlsNamed() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        w->show();
        const QStringList unnamed = unnamedControls(w.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The lists of a window and its picker buttons (a "…" beside a field or
    // a button inside one) each have a name of their own: what the list
    // shows, the field a button picks for.
    void listsAndPickersNamedApart_data() { addFormRows(); }
    void listsAndPickersNamedApart() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        QMap<QString, QStringList> byName;
        for (QWidget* c : controls(w.get())) {
            auto* b = qobject_cast<QAbstractButton*>(c);
            const QString caption = b ? b->text().remove(QLatin1Char('&')).trimmed() : QString();
            const bool picker = b && (caption == QStringLiteral("…") || caption == QStringLiteral("...") ||
                                      qobject_cast<QLineEdit*>(b->parentWidget()));
            if (picker || qobject_cast<QAbstractItemView*>(c))
                byName[accessibleName(c)]
                    << (c->objectName().isEmpty() ? QLatin1String(c->metaObject()->className()) +
                                                        QLatin1Char('@') + c->parentWidget()->objectName()
                                                  : c->objectName());
        }
        const QString clash = shared(byName);
        QVERIFY2(clash.isEmpty(), qPrintable(clash));
    }

    // Every toolbar of a window has a name of its own for screen readers
    // (as a window's title names the window).
    void toolbarsNamed_data() { addFormRows(); }
    void toolbarsNamed() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        w->show();
        QMap<QString, QStringList> byName;
        for (QToolBar* bar : w->findChildren<QToolBar*>())
            if (bar->window() == w.get()) byName[accessibleName(bar)] << bar->objectName();
        const QStringList unnamed = byName.value(QString());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        const QString clash = shared(byName);
        QVERIFY2(clash.isEmpty(), qPrintable(clash));
    }

    // The main window's toolbars: the commands' and the attached
    // equipment's.
    void mainToolbarsNamed() {
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(formNamed("TfrmMain").make(*env));
        showAsOpened(w.get());
        QCOMPARE(accessibleName(findWidget<QToolBar>(w.get(), QStringLiteral("ToolBar1"))),
                 QStringLiteral("工具栏"));
        QCOMPARE(accessibleName(findWidget<QToolBar>(w.get(), QStringLiteral("ToolBar3"))),
                 QStringLiteral("附属设备工具栏"));
    }

    // A screen reader asking any interface of a window for a child out of
    // range is given none: as the window opens, at its smallest size (where
    // scroll bars come) and again at its size as opened (where they go),
    // asked then also for the children each interface had at the smallest.
    void noChildOutOfRange_data() { addFormRows(); }
    void noChildOutOfRange() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        const QSize opened = w->size();
        QHash<QWidget*, int> learned;
        QStringList given = childrenOutOfRange(w.get(), learned);
        w->showNormal();
        w->resize(smallestSize(w.get()));
        QCoreApplication::processEvents();
        learned.clear();
        given << childrenOutOfRange(w.get(), learned);
        w->resize(opened);
        QCoreApplication::processEvents();
        given << childrenOutOfRange(w.get(), learned);
        QVERIFY2(given.isEmpty(), qPrintable(given.join(QStringLiteral(", "))));
    }

    // Every tool button of a window that opens a menu (the attached
    // equipment's 打印标签 and 报表设计, the depreciation list's 打印 ...)
    // opens it by a screen reader's ShowMenu, which returns with the menu
    // shown; while it is open the menu is the button's child, with the
    // button as its parent and its items named by their captions, and
    // nothing is given out of range. A button that takes the focus offers
    // SetFocus as its neighbours do; a disabled button offers no ShowMenu.
    void menuButtonsOpenTheirMenusForScreenReaders_data() { addFormRows(); }
    void menuButtonsOpenTheirMenusForScreenReaders() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        const QString showMenu = QAccessibleActionInterface::showMenuAction();
        QStringList wrong;
        for (QToolButton* button : w->findChildren<QToolButton*>()) {
            QMenu* menu = button->menu();
            if (!menu || !button->isVisible() || button->window() != w.get()) continue;
            const QString name = button->objectName();
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            const QStringList actions = iface->actionInterface()->actionNames();
            if (!button->isEnabled()) {
                if (actions.contains(showMenu)) wrong << name + QStringLiteral(": ShowMenu while disabled");
                continue;
            }
            if (button->focusPolicy() != Qt::NoFocus &&
                !actions.contains(QAccessibleActionInterface::setFocusAction()))
                wrong << name + QStringLiteral(": no SetFocus");
            iface->actionInterface()->doAction(showMenu);
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) {
                wrong << name + QStringLiteral(": menu not shown");
                continue;
            }
            QAccessibleInterface* shown = iface->child(0);
            QStringList items, captions;
            if (shown && shown->object() == menu && iface->indexOfChild(shown) == 0 && shown->parent() &&
                shown->parent()->object() == button) {
                for (int i = 0; i < shown->childCount(); ++i)
                    items << shown->child(i)->text(QAccessible::Name);
                for (QAction* a : menu->actions())
                    captions << withoutMnemonic(a->text());
                if (items != captions || captions.join(QString()).isEmpty())
                    wrong << name + QStringLiteral(": items read ") + items.join(QLatin1Char('|'));
            } else {
                wrong << name + QStringLiteral(": menu not the button's child");
            }
            for (int i : {-1, iface->childCount(), iface->childCount() + 1})
                if (iface->child(i)) wrong << name + QStringLiteral(": child %1 given").arg(i);
            if (shown)
                for (int i : {-1, shown->childCount(), shown->childCount() + 1})
                    if (shown->child(i)) wrong << name + QStringLiteral(": menu's child %1 given").arg(i);
            menu->close();
            if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
                wrong << name + QStringLiteral(": stays open");
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }

    // A screen reader is given each list of a window as the window shows
    // it: the shown columns alone, in grid order, titles and a row's cells.
    void listsReadAsShown_data() { addFormRows(); }
    void listsReadAsShown() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        QStringList differing;
        for (DataGrid* g : w->findChildren<DataGrid*>()) {
            g->model()->waitForTotals();
            const ListAsRead read = readByScreenReader(g, 2);
            const ListAsRead shown = shownByGrid(g, 2);
            if (!read.inconsistent.isEmpty() || read.titles != shown.titles || read.rows != shown.rows)
                differing << g->objectName() + QLatin1Char(' ') + read.titles.join(QLatin1Char('|')) +
                                 read.inconsistent.join(QLatin1Char(';'));
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
    }

    // The main list's 资产名称 header, taken from its table by a screen
    // reader, is still that header after a click on it sorted the list:
    // the same object, its name, and a rect over that column's title.
    void mainListHeaderOutlivesSort() {
        ScreenReaderOn reader;
        if (!reader.isOn()) QSKIP("no accessibility on this platform");
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(formNamed("TfrmMain").make(*env));
        showAsOpened(w.get());
        DataGrid* grid = static_cast<TfrmMain*>(w.get())->assetGrid();
        QHeaderView* h = grid->view()->horizontalHeader();
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
        QAccessibleTableInterface* t = table->tableInterface();
        int place = 0;
        while (place < t->columnCount() && t->columnDescription(place) != QStringLiteral("资产名称"))
            ++place;
        QAccessibleInterface* header = table->child(place);
        QVERIFY(header && header->text(QAccessible::Name) == QStringLiteral("资产名称"));
        const QAccessible::Id id = QAccessible::uniqueId(header);
        // Where the header says it is: over its column's title.
        const auto titleUnder = [&] {
            const int column = h->logicalIndexAt(h->viewport()->mapFromGlobal(header->rect().center()));
            return column < 0 ? QString() : grid->model()->headerData(column, Qt::Horizontal).toString();
        };
        QCOMPARE(titleUnder(), QStringLiteral("资产名称"));

        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          h->viewport()->mapFromGlobal(header->rect().center()));
        QCOMPARE(grid->model()->sortField(), QStringLiteral("zcmc"));
        QVERIFY(QAccessible::accessibleInterface(id) == header);
        QCOMPARE(header->text(QAccessible::Name), QStringLiteral("资产名称"));
        QCOMPARE(titleUnder(), QStringLiteral("资产名称"));
        QCOMPARE(table->indexOfChild(header), place);
    }

    // What a list hides is hidden from screen readers too: the
    // depreciation list's helper columns, the receiving department and
    // person of a return note's lines.
    void hiddenColumnsHiddenFromScreenReaders_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("hidden"); // titles that must not be read
        QTest::newRow("depreciation list") << "depreciation" << QStringList();
        QTest::newRow("return note's lines") << "return" << QStringList{"领用部门", "领用人"};
    }
    void hiddenColumnsHiddenFromScreenReaders() {
        QFETCH(QString, list);
        QFETCH(QStringList, hidden);
        FormEnvPtr env = makeFormEnv();
        TestDb& t = formEnvDb(*env);
        std::unique_ptr<QWidget> w;
        DataGrid* grid = nullptr;
        if (list == QLatin1String("depreciation")) {
            Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET zjff='平均年限法', jczl=?, yjsynx=5"),
                      {Money::fromInt(5).toDb()});
            auto* f = new Tfrmzcgl_zczjgl;
            w.reset(f);
            w->show();
            findWidget<QToolButton>(f, QStringLiteral("TBtnJszj"))->click();
            grid = f->grid();
        } else {
            Sql::exec(
                t.db(),
                QStringLiteral("INSERT INTO ckd (ckdh, ckrq, gysbh, gysmc, tkfs, cklx, lyr, lybm, ytje, yt, "
                               "wtje, jsr, czy, bz) VALUES ('CK9', '2024-05-01', 'G1', '乙', '现金', "
                               "'退货', '张三', '财务部', 10000, 0, 10000, '李四', '王五', '')"));
            Sql::exec(t.db(),
                      QStringLiteral("INSERT INTO ckinfo (ckdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, ckid_bak) "
                                     "VALUES ('CK9', '0002', '纸', '', '包', 10000, 1, 10000, '')"));
            auto* f = new Tfrmgystk_tkinfo(QStringLiteral("CK9"), QStringLiteral("现金"));
            w.reset(f);
            w->show();
            grid = f->grid();
        }
        QVERIFY(grid->rowCount() > 0);
        QVERIFY(grid->visibleColumns().size() < grid->model()->columnCount());
        const ListAsRead read = readByScreenReader(grid, 1);
        QVERIFY2(read.inconsistent.isEmpty(), qPrintable(read.inconsistent.join(QStringLiteral("; "))));
        const ListAsRead shown = shownByGrid(grid, 1);
        QCOMPARE(read.titles, shown.titles);
        QCOMPARE(read.titles.size(), grid->visibleColumns().size());
        QCOMPARE(read.rows, shown.rows);
        QCOMPARE(read.rows.size(), 1);
        QVERIFY(!read.titles.contains(QString())); // the unnamed helper columns
        for (const QString& title : hidden) {
            QVERIFY(!read.titles.contains(title));
            bool inModel = false;
            for (const GridColumn& c : grid->columns())
                inModel = inModel || c.caption == title;
            QVERIFY2(inModel, qPrintable(title));
        }
    }

    // Date pickers are as wide as a date, whatever row of a form they stand
    // on.
    void datePickersKeepOneWidth_data() { addFormRows(); }
    void datePickersKeepOneWidth() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        QStringList wide;
        for (QDateTimeEdit* d : w->findChildren<QDateTimeEdit*>())
            if (d->isVisibleTo(w.get()) && d->width() > 2 * d->sizeHint().width())
                wide << QStringLiteral("%1 %2 px").arg(d->objectName()).arg(d->width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide.join(QStringLiteral(", "))));
    }

    // Captions show whole at the window's smallest size: the preview's find
    // box shows its hint, 自定义列表设置 shows its four tabs side by side.
    void captionsShowWhole() {
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> preview(formNamed("ReportPreview").make(*env));
        showAsOpened(preview.get());
        preview->resize(smallestSize(preview.get()));
        QCoreApplication::processEvents();
        auto* find = preview->findChild<QLineEdit*>(QStringLiteral("EdtFind"));
        QVERIFY(find);
        QVERIFY(find->width() > find->fontMetrics().horizontalAdvance(find->placeholderText()));

        std::unique_ptr<QWidget> lists(formNamed("Tfrmzdylbset").make(*env));
        showAsOpened(lists.get());
        lists->resize(smallestSize(lists.get()));
        QCoreApplication::processEvents();
        auto* tabs = lists->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 4);
        QTabBar* bar = tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
            QVERIFY(bar->tabRect(i).width() > bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
        }
    }

    // The three notes' headings are of one size, in points, and each
    // note's item list names its sums "合计：" in its first column.
    void noteHeadingsShareOneSize() {
        FormEnvPtr env = makeFormEnv();
        QList<int> sizes;
        for (const char* name : {"Tfrmdzyhp_rkdj", "Tfrmdzyhp_ckdj", "Tfrmdzyhp_kcpd"}) {
            std::unique_ptr<QWidget> w(formNamed(name).make(*env));
            w->show();
            auto* heading = w->findChild<QLabel*>(QStringLiteral("Label1"));
            QVERIFY2(heading, name);
            QVERIFY(heading->font().bold());
            sizes << QFontInfo(heading->font()).pointSize();
            QVERIFY2(sizes.last() >= QFontInfo(w->font()).pointSize() + 6, name);
            auto* items = w->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
            QVERIFY2(items, name);
            QCOMPARE(items->model()->footerText(items->columnsInGridOrder().first().field),
                     QStringLiteral("合计："));
        }
        QCOMPARE(sizes.count(sizes.first()), 3);
    }

    // Every toolbar button of every window shows an icon, and buttons of the
    // same caption show the same icon in every window.
    void toolbarButtonsHaveIcons() {
        QHash<QString, qint64> iconOf;
        QStringList missing, differing;
        for (const FormCase& form : allForms()) {
            FormEnvPtr env = makeFormEnv();
            std::unique_ptr<QWidget> w(form.make(*env));
            for (QToolBar* bar : w->findChildren<QToolBar*>()) {
                for (QAction* a : bar->actions()) {
                    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                    if (!button || a->isSeparator()) continue;
                    const QString where = QLatin1String(form.name) + QLatin1Char('.') + button->text();
                    if (button->icon().isNull()) {
                        missing << where;
                        continue;
                    }
                    const QString caption = plainCaption(button->text());
                    const qint64 key = button->icon().cacheKey();
                    if (iconOf.contains(caption) && iconOf.value(caption) != key) differing << where;
                    iconOf.insert(caption, key);
                }
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("no icon: ") + missing.join(QStringLiteral(", "))));
        QVERIFY2(differing.isEmpty(),
                 qPrintable(QStringLiteral("another icon: ") + differing.join(QStringLiteral(", "))));
    }

    // No two visible controls of a window answer the same Alt+letter, on
    // every page of its tab controls.
    void noSharedMnemonics_data() { addFormRows(); }
    void noSharedMnemonics() {
        QFETCH(int, index);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w(allForms()[index].make(*env));
        showAsOpened(w.get());
        QString clash = shared(mnemonics(w.get()));
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            for (int i = 0; clash.isEmpty() && i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                clash = shared(mnemonics(w.get()));
            }
        }
        QVERIFY2(clash.isEmpty(), qPrintable(clash));
    }

    // Every input has a name for screen readers: its label's text (the label
    // is its buddy) or a name of its own where no label stands beside it.
    void inputsHaveAccessibleNames_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("custodian dialog, add") << "bmygzl_add add";
        QTest::newRow("custodian dialog, modify") << "bmygzl_add modify";
        QTest::newRow("asset card") << "zcgl_add";
        QTest::newRow("search panel") << "searchpanel";
    }
    void inputsHaveAccessibleNames() {
        QFETCH(QString, form);
        FormEnvPtr env = makeFormEnv();
        std::unique_ptr<QWidget> w;
        if (form == QLatin1String("bmygzl_add add"))
            w.reset(formNamed(QStringLiteral("Tfrmbmygzl_add add"))->make(*env));
        else if (form == QLatin1String("bmygzl_add modify"))
            w.reset(formNamed(QStringLiteral("Tfrmbmygzl_add modify"))->make(*env));
        else if (form == QLatin1String("zcgl_add"))
            w.reset(formNamed(QStringLiteral("Tfrmzcgl_add add"))->make(*env));
        else
            w.reset(new TAssetSearchPanel);
        w->show();
        const QList<QWidget*> all = inputs(w.get());
        QVERIFY(all.size() > 3);
        QStringList unnamed;
        for (QWidget* input : all)
            if (accessibleName(input).isEmpty() || !namedOnPurpose(input, w.get()))
                unnamed << input->objectName();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }
};

// The offscreen platform is given one 1366×768 screen before the
// application starts; the program's own font is used.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the screen configuration");
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, "
                           "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(ScreenWidth)
                .arg(ScreenHeight)
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    installProgramFont();
    installAccessibleNames();
    TestScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens.moc"
