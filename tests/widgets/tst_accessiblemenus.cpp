// A screen reader works a window's menus and menu buttons as the mouse does:
// an item pressed through its accessible action does what a click on it
// does (its menus close, the button that opened them comes up, the action
// runs, the menus tell of it, the focus goes back where it was), a button's
// ShowMenu opens the menu where a click on the button opens it, and a button
// that opens its menu at once takes the focus as the buttons beside it do.
#include "core/accessibleinterfaces.h"
#include "fixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// A window as the report designer's: a menu bar with an item of its own
// (说明), a toolbar whose button 添加区域 opens its menu at once (页脚, a
// disabled 页眉, 对齐 with its submenu of 左对齐 and 同宽), a field with the
// focus. Every action counts its runs.
struct DesignerWindow {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QMenuBar* bar = new QMenuBar(&window);
    QToolBar* tools = new QToolBar(&window);
    QToolButton* button = new QToolButton(tools);
    QMenu* menu = new QMenu(button);
    QMenu* align = nullptr;
    QHash<QString, int> runs;

    DesignerWindow() {
        bar->setObjectName(QStringLiteral("Bar"));
        menu->setObjectName(QStringLiteral("BandMenu"));
        add(bar, "Notes", "说明");
        add(menu, "Footer", "页脚");
        add(menu, "Header", "页眉")->setEnabled(false);
        align = menu->addMenu(QStringLiteral("对齐"));
        align->setObjectName(QStringLiteral("AlignMenu"));
        align->menuAction()->setObjectName(QStringLiteral("Align"));
        add(align, "AlignLeft", "左对齐");
        add(align, "SameWidth", "同宽");
        button->setText(QStringLiteral("添加区域"));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        tools->addAction(QStringLiteral("删除区域"));
        tools->addWidget(button);
        auto* layout = new QVBoxLayout(&window);
        layout->setMenuBar(bar);
        layout->addWidget(tools);
        layout->addWidget(field);
    }
    QAction* add(QWidget* holder, const char* name, const char* text) {
        auto* a = new QAction(QString::fromUtf8(text), holder);
        a->setObjectName(QLatin1String(name));
        QObject::connect(a, &QAction::triggered, &window, [this, a] { ++runs[a->objectName()]; });
        holder->addAction(a);
        return a;
    }
    QAction* action(const QString& name) const { return window.findChild<QAction*>(name); }

    // Shown and active, the field focused.
    bool show() {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) return false;
        field->setFocus();
        return QTest::qWaitFor([this] { return QApplication::focusWidget() == field; });
    }
};

// The actions of the item of `action` as a screen reader reaches it: a child
// of the interface of the menu (or menu bar) `holder` that shows it.
QAccessibleActionInterface* itemActions(QWidget* holder, QAction* action) {
    QAccessibleInterface* owner = QAccessible::queryAccessibleInterface(holder);
    QAccessibleInterface* item = owner ? owner->child(int(holder->actions().indexOf(action))) : nullptr;
    return item && item == QAccessible::queryAccessibleInterface(action) ? item->actionInterface() : nullptr;
}

QAccessibleActionInterface* buttonActions(QToolButton* button) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    return iface ? iface->actionInterface() : nullptr;
}

// The menu bar or the menu that holds `action` in `w`.
QWidget* holderOf(const DesignerWindow& w, QAction* action) {
    for (QWidget* holder :
         {static_cast<QWidget*>(w.bar), static_cast<QWidget*>(w.menu), static_cast<QWidget*>(w.align)})
        if (holder->actions().contains(action)) return holder;
    return nullptr;
}

// Where a click on `button` opens its menu, on the screen: the menu is
// closed again as soon as it shows (a click waits in the menu's own event
// loop until then).
QRect openedByClick(QToolButton* button) {
    QMenu* menu = button->menu();
    QRect shown;
    QObject::connect(
        menu, &QMenu::aboutToShow, menu,
        [menu, &shown] {
            QTimer::singleShot(0, menu, [menu, &shown] {
                shown = menu->geometry();
                menu->close();
            });
        },
        Qt::SingleShotConnection);
    QTest::mouseClick(button, Qt::LeftButton);
    return shown;
}

// Whether two places of a menu lie within a pixel of each other.
bool samePlace(const QRect& a, const QRect& b) {
    return a.size() == b.size() && qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1;
}
} // namespace

class TestAccessibleMenus : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { installAccessibleInterfaces(); }

    // An item clicked, or pressed by a screen reader (the menus opened by
    // the button's ShowMenu, a submenu by its item's ShowMenu or a click on
    // it): the action runs once; every menu from the item's up to the one
    // the button opened closes and emits triggered() with it, the button
    // comes up and the field has the focus again. A disabled item does
    // nothing and its menu stays open. An item of the menu bar runs its
    // action and the bar emits triggered().
    void itemPressedAsClicked_data() {
        QTest::addColumn<QStringList>("path"); // the actions to the item, from the bar or the button
        QTest::addColumn<bool>("byReader");
        QTest::addColumn<QStringList>("telling"); // the menus (or bar) that emit triggered()
        const struct {
            const char* name;
            QStringList path;
            QStringList telling;
        } items[] = {
            {"页脚", {QStringLiteral("Footer")}, {QStringLiteral("BandMenu")}},
            {"对齐 → 同宽",
             {QStringLiteral("Align"), QStringLiteral("SameWidth")},
             {QStringLiteral("AlignMenu"), QStringLiteral("BandMenu")}},
            {"页眉 (disabled)", {QStringLiteral("Header")}, {}},
            {"menu bar's 说明", {QStringLiteral("Notes")}, {QStringLiteral("Bar")}},
        };
        for (const auto& item : items)
            for (bool byReader : {false, true})
                QTest::addRow("%s %s", item.name, byReader ? "by a screen reader" : "clicked")
                    << item.path << byReader << item.telling;
    }
    void itemPressedAsClicked() {
        QFETCH(QStringList, path);
        QFETCH(bool, byReader);
        QFETCH(QStringList, telling);
        DesignerWindow w;
        QVERIFY(w.show());
        const QList<QWidget*> tellers{w.bar, w.menu, w.align};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QWidget* teller : tellers)
            spies.push_back(std::make_unique<QSignalSpy>(teller, SIGNAL(triggered(QAction*))));

        QAction* item = w.action(path.last());
        QWidget* holder = holderOf(w, w.action(path.first()));
        if (holder == w.menu) {
            buttonActions(w.button)->doAction(QAccessibleActionInterface::showMenuAction());
            QTRY_VERIFY(w.menu->isVisible());
        }
        for (const QString& step : path) {
            QAction* a = w.action(step);
            holder = holderOf(w, a);
            QVERIFY(holder);
            const QString how = a->menu() ? QAccessibleActionInterface::showMenuAction()
                                          : QAccessibleActionInterface::pressAction();
            if (byReader) {
                QAccessibleActionInterface* actions = itemActions(holder, a);
                QVERIFY(actions);
                QCOMPARE(actions->actionNames(), QStringList{how});
                actions->doAction(how);
            } else {
                const QRect at = qobject_cast<QMenuBar*>(holder)
                                     ? w.bar->actionGeometry(a)
                                     : static_cast<QMenu*>(holder)->actionGeometry(a);
                QTest::mouseClick(holder, Qt::LeftButton, {}, at.center());
            }
            if (a->menu()) QTRY_VERIFY(a->menu()->isVisible());
        }

        if (!item->isEnabled()) {
            QCoreApplication::processEvents();
            QVERIFY(holder->isVisible());
            QVERIFY(w.button->isDown());
            QVERIFY(w.runs.isEmpty());
            for (auto& spy : spies)
                QCOMPARE(spy->count(), 0);
            w.menu->close();
            QTRY_VERIFY(!w.button->isDown());
            return;
        }
        QTRY_VERIFY(!w.menu->isVisible() && !w.align->isVisible());
        QTRY_VERIFY(!w.button->isDown());
        QTRY_COMPARE(QApplication::focusWidget(), w.field);
        QCOMPARE(w.runs, (QHash<QString, int>{{item->objectName(), 1}}));
        for (qsizetype i = 0; i < tellers.size(); ++i) {
            const bool tells = telling.contains(tellers[i]->objectName());
            QCOMPARE(spies[i]->count(), tells ? 1 : 0);
            if (tells) QCOMPARE(spies[i]->at(0).at(0).value<QAction*>(), item);
        }
    }

    // A menu button's ShowMenu opens the menu where a click on the button
    // opens it, within a pixel: below the button, or above it with no room
    // below on the screen; beside it on a vertical toolbar (towards the side
    // its text reads to, else the other); from the right edge for right to
    // left; never over the button and kept within the screen across.
    void showMenuPlacesTheMenuAsAClick_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<Qt::Corner>("corner"); // where on the screen the button stands
        QTest::addColumn<Qt::Edge>("side");     // the side of the button the menu opens at
        QTest::newRow("room below") << false << false << Qt::TopLeftCorner << Qt::BottomEdge;
        QTest::newRow("no room below") << false << false << Qt::BottomLeftCorner << Qt::TopEdge;
        QTest::newRow("no room right of the button's start")
            << false << false << Qt::TopRightCorner << Qt::BottomEdge;
        QTest::newRow("right to left, no room below")
            << false << true << Qt::BottomRightCorner << Qt::TopEdge;
        QTest::newRow("vertical, room right") << true << false << Qt::TopLeftCorner << Qt::RightEdge;
        QTest::newRow("vertical, no room right") << true << false << Qt::TopRightCorner << Qt::LeftEdge;
        QTest::newRow("vertical right to left, room left")
            << true << true << Qt::TopRightCorner << Qt::LeftEdge;
        QTest::newRow("vertical right to left, no room left")
            << true << true << Qt::TopLeftCorner << Qt::RightEdge;
    }
    void showMenuPlacesTheMenuAsAClick() {
        QFETCH(bool, vertical);
        QFETCH(bool, rightToLeft);
        QFETCH(Qt::Corner, corner);
        QFETCH(Qt::Edge, side);
        QToolBar bar;
        bar.setWindowFlag(Qt::FramelessWindowHint);
        bar.setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        bar.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto* button = new QToolButton(&bar);
        button->setText(QStringLiteral("报表设计"));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(new QMenu(button));
        for (const char* item : {"设计标签卡报表(无条码)", "设计条码标签卡报表①", "设计条码标签卡报表②",
                                 "设计条码标签卡报表③", "设计普通报表(一)", "设计普通报表(二)"})
            button->menu()->addAction(QString::fromUtf8(item));
        bar.addWidget(button);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        // The button moved into its corner of the screen's available area.
        const QRect room = bar.screen()->availableGeometry();
        const QSize size = button->size();
        const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
        const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
        const QPoint place(right ? room.x() + room.width() - size.width() : room.x(),
                           bottom ? room.y() + room.height() - size.height() : room.y());
        bar.move(bar.pos() + place - button->mapToGlobal(QPoint(0, 0)));
        QTRY_COMPARE(button->mapToGlobal(QPoint(0, 0)), place);
        const QRect buttonRect(place, size);

        const QRect clicked = openedByClick(button);
        QVERIFY(!clicked.isEmpty());
        QTRY_VERIFY(!button->isDown());
        buttonActions(button)->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(button->menu()->isVisible());
        const QRect shown = button->menu()->geometry();
        button->menu()->close();
        QTRY_VERIFY(!button->isDown());

        QVERIFY2(samePlace(shown, clicked), qPrintable(QStringLiteral("shown at %1,%2, a click's at %3,%4")
                                                           .arg(shown.x())
                                                           .arg(shown.y())
                                                           .arg(clicked.x())
                                                           .arg(clicked.y())));
        QVERIFY(!shown.intersects(buttonRect));
        QVERIFY(shown.left() >= room.left() && shown.right() <= room.right());
        switch (side) {
        case Qt::BottomEdge:
            QCOMPARE(shown.top(), buttonRect.bottom() + 1);
            break;
        case Qt::TopEdge:
            QCOMPARE(shown.bottom(), buttonRect.top() - 1);
            break;
        case Qt::RightEdge:
            QCOMPARE(shown.left(), buttonRect.right() + 1);
            break;
        case Qt::LeftEdge:
            QCOMPARE(shown.right(), buttonRect.left() - 1);
            break;
        }
        if (!vertical && !right) QCOMPARE(shown.left(), buttonRect.left());
        if (!vertical && right) QCOMPARE(shown.right(), rightToLeft ? buttonRect.right() : room.right());
    }

    // A button that opens its menu at once offers SetFocus, as the button
    // beside it on the toolbar (删除区域) does, and no Press; SetFocus gives
    // it the focus and opens no menu.
    void menuButtonTakesTheFocus() {
        DesignerWindow w;
        QVERIFY(w.show());
        auto* neighbour = qobject_cast<QToolButton*>(w.tools->widgetForAction(w.tools->actions().first()));
        QVERIFY(neighbour && neighbour != w.button);
        QVERIFY(
            buttonActions(neighbour)->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
        QAccessibleActionInterface* actions = buttonActions(w.button);
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), (QStringList{QAccessibleActionInterface::showMenuAction(),
                                                      QAccessibleActionInterface::setFocusAction()}));
        actions->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_COMPARE(QApplication::focusWidget(), w.button);
        QVERIFY(!w.menu->isVisible());
        QVERIFY(!w.button->isDown());
    }
};

QTEST_MAIN(TestAccessibleMenus)

#include "tst_accessiblemenus.moc"
