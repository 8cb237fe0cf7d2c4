// A screen reader asks a widget's accessible interface for a child by an
// index it learned earlier (AT-SPI's GetChildAtIndex), whenever it likes: an
// index out of range (negative, at or past the count) is answered with no
// child, also once a scroll area's scroll bar has gone (a page turned from
// landscape to portrait in the print preview); and the program's own
// interfaces for scroll areas, menus, the menu bar, tab bars and tool buttons
// have the children, names, roles, states and actions of Qt's.
#include "core/accessibleinterfaces.h"
#include "core/screenfit.h"
#include "fixture.h"
#include "widgets/gridpreview.h"
#include "widgets/pagepreview.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// A one-page document whose page is painted at once at its paper's size.
class SheetDocument : public PagedDocument {
  public:
    int pageCount() const override { return 1; }
    QPageLayout pageLayout() const override { return m_page; }
    std::function<QImage()> pageImage(int, double dpi) const override {
        const QSize size = (m_page.fullRect(QPageLayout::Inch).size() * dpi).toSize();
        return [size] {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            return image;
        };
    }
    bool layOut(const QPageLayout& layout, QWidget*) override {
        m_page = layout;
        return true;
    }
    bool paint(QPrinter*, int, int, const PrintBeside::Progress&) override { return true; }

  private:
    QPageLayout m_page = GridPrintDocument::defaultPageLayout();
};

// A widget of the program's kind, shown in its window: `subject` is the
// object whose interface is asked; `widen`, for a scroll area, makes what it
// scrolls wider than its view (true: the horizontal bar shows) or narrower
// (false: the bar goes) and waits for the bar.
struct Shown {
    std::unique_ptr<SheetDocument> document; // outlives the preview showing it
    std::unique_ptr<QWidget> window;
    QObject* subject = nullptr;
    QAbstractScrollArea* area = nullptr;
    std::function<void(bool)> widen;
};

// Waits until the horizontal bar of `area` shows as `shown`.
bool horizontalBarShows(QAbstractScrollArea* area, bool shown) {
    return QTest::qWaitFor([&] { return area->horizontalScrollBar()->isVisible() == shown; }, 10000);
}

// The scroll area `area` of `window`, shown small: what it scrolls is taller
// than its view (its vertical bar always shows) and, to begin with, wider.
Shown scrolling(QWidget* window, QAbstractScrollArea* area, std::function<void(bool)> widen) {
    Shown s;
    s.window.reset(window);
    s.subject = s.area = area;
    s.widen = [area, widen](bool wide) {
        widen(wide);
        QVERIFY(horizontalBarShows(area, wide));
    };
    window->resize(300, 200);
    window->show();
    s.widen(true);
    return s;
}

Shown make(const QString& kind) {
    if (kind == QLatin1String("scroll area") || kind == QLatin1String("fitted form")) {
        auto* window = new QWidget;
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        for (int i = 0; i < 12; ++i)
            layout->addWidget(new QLineEdit(page));
        auto* area =
            kind == QLatin1String("fitted form") ? new FitScrollArea(page, window) : new QScrollArea(window);
        if (area->widget() != page) {
            area->setWidget(page);
            area->setWidgetResizable(true);
        }
        (new QVBoxLayout(window))->addWidget(area);
        return scrolling(window, area, [page](bool wide) { page->setMinimumWidth(wide ? 900 : 50); });
    }
    if (kind == QLatin1String("graphics view")) { // the template designer's sheet
        auto* window = new QWidget;
        auto* view = new QGraphicsView(new QGraphicsScene(window), window);
        (new QVBoxLayout(window))->addWidget(view);
        return scrolling(window, view,
                         [view](bool wide) { view->scene()->setSceneRect(0, 0, wide ? 900 : 50, 900); });
    }
    if (kind == QLatin1String("print preview")) {
        // A page at a zoom between the widths of the view's two orientations:
        // portrait fits, landscape does not; both are taller than the view.
        Shown s;
        s.document = std::make_unique<SheetDocument>();
        auto* preview = new PagePreview;
        s.window.reset(preview);
        preview->setDocument(s.document.get());
        preview->resize(preview->minimumSizeHint().width(), 400);
        preview->show();
        auto* area = findWidget<QScrollArea>(preview, QStringLiteral("ScrollPage"));
        s.subject = s.area = area;
        const QSizeF page =
            s.document->pageLayout().fullRect(QPageLayout::Inch).size() * preview->logicalDpiX();
        const int room = area->maximumViewportSize().width() - area->verticalScrollBar()->sizeHint().width();
        preview->setZoom(2 * room / (page.width() + page.height()));
        s.widen = [preview, area](bool landscape) {
            findWidget<QPushButton>(preview, landscape ? QStringLiteral("BtnLandscape")
                                                       : QStringLiteral("BtnPortrait"))
                ->click();
            QVERIFY(QTest::qWaitFor([&] { return preview->isPageShown(); }, 60000));
            QVERIFY(horizontalBarShows(area, landscape));
            QVERIFY(area->verticalScrollBar()->isVisible());
        };
        s.widen(true);
        return s;
    }
    if (kind == QLatin1String("menu") || kind == QLatin1String("menu bar")) {
        auto* window = new QWidget;
        auto* menu = new QMenu(QStringLiteral("文件(&F)"), window);
        QAction* open = menu->addAction(QStringLiteral("打开(&O)"));
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        menu->addSeparator();
        QAction* check = menu->addAction(QStringLiteral("显示合计行"));
        check->setCheckable(true);
        check->setChecked(true);
        menu->addAction(QStringLiteral("保存 && 关闭"))->setEnabled(false);
        QMenu* sub = menu->addMenu(QStringLiteral("导出(&E)"));
        sub->addAction(QStringLiteral("Excel"));
        auto* bar = new QMenuBar(window);
        bar->addMenu(menu);
        bar->addMenu(QStringLiteral("帮助(&H)"))->addAction(QStringLiteral("关于"));
        (new QVBoxLayout(window))->setMenuBar(bar);
        window->show();
        Shown s;
        s.window.reset(window);
        s.subject = kind == QLatin1String("menu") ? static_cast<QObject*>(menu) : bar;
        return s;
    }
    if (kind == QLatin1String("tab bar")) {
        auto* tabs = new QTabWidget;
        tabs->addTab(new QWidget, QStringLiteral("常规(&G)"));
        tabs->addTab(new QWidget, QStringLiteral("其他"));
        tabs->setTabToolTip(1, QStringLiteral("其他设置"));
        tabs->show();
        Shown s;
        s.window.reset(tabs);
        s.subject = tabs->tabBar();
        return s;
    }
    if (kind == QLatin1String("toolbar") || kind == QLatin1String("split tool button")) {
        // Buttons of actions (one checkable, one disabled) and buttons with
        // a menu, opened at once (the lists' 打印 menus), by holding the
        // button or by its arrow.
        auto* bar = new QToolBar;
        bar->addAction(QStringLiteral("增加(&A)"));
        QAction* total = bar->addAction(QStringLiteral("合计"));
        total->setCheckable(true);
        bar->addAction(QStringLiteral("删除"))->setEnabled(false);
        auto* menu = new QMenu(bar);
        menu->addAction(QStringLiteral("打印列表"));
        menu->addAction(QStringLiteral("打印设计"));
        const QToolButton::ToolButtonPopupMode modes[] = {
            kind == QLatin1String("toolbar") ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup,
            QToolButton::DelayedPopup};
        QToolButton* first = nullptr;
        for (QToolButton::ToolButtonPopupMode mode : modes) {
            auto* button = new QToolButton(bar);
            button->setText(QStringLiteral("打印(&P)"));
            button->setMenu(menu);
            button->setPopupMode(mode);
            bar->addWidget(button);
            if (!first) first = button;
        }
        bar->show();
        Shown s;
        s.window.reset(bar);
        s.subject = kind == QLatin1String("toolbar") ? static_cast<QObject*>(bar) : first;
        return s;
    }
    // A combo box's list, which keeps Qt's own interface.
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    combo->show();
    Shown s;
    s.window.reset(combo);
    s.subject = combo->view();
    return s;
}

QString stateBits(const QAccessible::State& state) {
    static_assert(sizeof(QAccessible::State) == sizeof(quint64));
    quint64 bits = 0;
    std::memcpy(&bits, &state, sizeof bits);
    return QString::number(bits, 16);
}

// What a screen reader reads of an interface and of its children to `depth`
// (children asked only in range), each child noting whether its parent
// gives it back its index.
QString described(QAccessibleInterface* iface, int depth, const QString& indent = {}) {
    if (!iface) return indent + QStringLiteral("(none)\n");
    QString out = indent + QStringLiteral("%1 '%2' key '%3' about '%4' state %5 size %6x%7")
                               .arg(int(iface->role()))
                               .arg(iface->text(QAccessible::Name), iface->text(QAccessible::Accelerator),
                                    iface->text(QAccessible::Description), stateBits(iface->state()))
                               .arg(iface->rect().width())
                               .arg(iface->rect().height());
    if (QAccessibleActionInterface* a = iface->actionInterface())
        out += QStringLiteral(" actions ") + a->actionNames().join(QLatin1Char(','));
    if (iface->object()) out += QStringLiteral(" object ") + iface->object()->objectName();
    const int count = iface->childCount();
    out += QStringLiteral(" children %1\n").arg(count);
    if (depth == 0) return out;
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = iface->child(i);
        out += described(child, depth - 1, indent + QStringLiteral("  "));
        if (child && iface->indexOfChild(child) != i)
            out += indent + QStringLiteral("  index is not %1\n").arg(i);
    }
    return out;
}

// Where `iface`, or a child of it to `depth`, gives a child at an index out
// of range ("where: index given"; `learned` are asked of `iface` too) or a
// child in range is not at its index ("where/index misplaced").
QStringList misread(QAccessibleInterface* iface, int depth, const QList<int>& learned = {},
                    const QString& where = QStringLiteral("top")) {
    QStringList found;
    const int count = iface->childCount();
    QList<int> asked{-1, count, count + 1};
    for (int i : learned)
        if (i >= count) asked << i;
    for (int i : asked)
        if (iface->child(i)) found << QStringLiteral("%1: %2 given").arg(where).arg(i);
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = iface->child(i);
        const QString at = where + QStringLiteral("/%1").arg(i);
        if (!child || iface->indexOfChild(child) != i) found << at + QStringLiteral(" misplaced");
        if (child && depth > 0) found << misread(child, depth - 1, {}, at);
    }
    return found;
}

// The children a scroll area shows now: its viewport, the horizontal and
// vertical bars' containers while the bars show, its corner widget.
QList<QObject*> scrollAreaParts(QAbstractScrollArea* area) {
    QList<QObject*> parts{area->viewport()};
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        if (bar->isVisible()) parts << bar->parentWidget();
    if (area->cornerWidget() && area->cornerWidget()->isVisible()) parts << area->cornerWidget();
    return parts;
}

// Whether the interface's children are the scroll area's parts, in order,
// each knowing its place.
QString partsMismatch(QAccessibleInterface* iface, QAbstractScrollArea* area) {
    const QList<QObject*> parts = scrollAreaParts(area);
    if (iface->childCount() != parts.size())
        return QStringLiteral("%1 children for %2 parts").arg(iface->childCount()).arg(parts.size());
    for (int i = 0; i < parts.size(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || child->object() != parts[i]) return QStringLiteral("child %1 is not its part").arg(i);
        if (iface->indexOfChild(child) != i) return QStringLiteral("child %1 is not at its index").arg(i);
    }
    return {};
}

constexpr int Depth = 3; // a menu bar, its items, their menus, their items
} // namespace

class TestAccessibleIndexes : public QObject {
    Q_OBJECT

    static void addKinds() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"scroll area", "fitted form", "graphics view", "print preview", "menu",
                                 "menu bar", "tab bar", "toolbar", "combo box list"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // What a screen reader reads of the widget, with a scroll area's bars
    // shown, gone and shown again.
    static QString readThrough(const QString& kind) {
        Shown s = make(kind);
        QString out = described(QAccessible::queryAccessibleInterface(s.subject), Depth);
        if (s.widen) {
            s.widen(false);
            out += described(QAccessible::queryAccessibleInterface(s.subject), Depth);
            s.widen(true);
            out += described(QAccessible::queryAccessibleInterface(s.subject), Depth);
        }
        return out;
    }

  private slots:
    void initTestCase() { installAccessibleInterfaces(); }

    // Every index out of range is answered with no child, by the widget's
    // interface and by its children's (menu items, submenus, tabs). A
    // scroll area asked, after its horizontal bar went, for the children it
    // had while the bar showed gets none past its count, and its children
    // are its viewport and the bars' containers as they show now, each at
    // its index; so again once the bar is back.
    void noChildOutOfRange_data() {
        addKinds();
        // Its menu is its child (Qt's own interface does not give the
        // menu's index, so it is not compared with Qt's).
        QTest::newRow("split tool button") << QStringLiteral("split tool button");
    }
    void noChildOutOfRange() {
        QFETCH(QString, kind);
        Shown s = make(kind);
        if (QTest::currentTestFailed()) return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(s.subject);
        QVERIFY(iface);
        QStringList wrong = misread(iface, Depth);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        if (!s.widen) return;

        QCOMPARE(partsMismatch(iface, s.area), QString());
        QList<int> learned;
        for (int i = 0; i < iface->childCount(); ++i)
            learned << i;
        s.widen(false);
        if (QTest::currentTestFailed()) return;
        QVERIFY(iface->childCount() < learned.size());
        wrong = misread(iface, 1, learned);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        QCOMPARE(partsMismatch(iface, s.area), QString());
        s.widen(true);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(partsMismatch(iface, s.area), QString());
        QCOMPARE(iface->childCount(), learned.size());
    }

    // A tool button's menu opened by a screen reader's ShowMenu, whichever
    // way the button opens it itself: the action returns with the menu
    // shown and the button held down; while it is open the menu is the
    // button's child (and names the button as its parent), its items named
    // and in range, nothing given out of range. Closed, the button is
    // released and has its child as before (a split button's menu, else
    // none).
    void showMenuOpensTheMenuInTheTree_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("opened at once") << int(QToolButton::InstantPopup);
        QTest::newRow("opened by holding") << int(QToolButton::DelayedPopup);
        QTest::newRow("split") << int(QToolButton::MenuButtonPopup);
    }
    void showMenuOpensTheMenuInTheTree() {
        QFETCH(int, mode);
        QToolBar bar;
        auto* menu = new QMenu(&bar);
        menu->addAction(QStringLiteral("打印列表(&L)"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("打印设计"));
        auto* button = new QToolButton(&bar);
        button->setText(QStringLiteral("打印(&P)"));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::ToolButtonPopupMode(mode));
        bar.addWidget(button);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const bool split = mode == QToolButton::MenuButtonPopup;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface && iface->actionInterface());
        QCOMPARE(iface->childCount(), split ? 1 : 0);

        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(button->isDown());
        QCOMPARE(iface->childCount(), 1);
        QAccessibleInterface* shown = iface->child(0);
        QVERIFY(shown);
        QCOMPARE(shown->object(), menu);
        QCOMPARE(shown->role(), QAccessible::PopupMenu);
        QCOMPARE(iface->indexOfChild(shown), 0);
        QVERIFY(shown->parent());
        QCOMPARE(shown->parent()->object(), button);
        QStringList items;
        for (int i = 0; i < shown->childCount(); ++i)
            items << shown->child(i)->text(QAccessible::Name);
        QCOMPARE(items, (QStringList{QStringLiteral("打印列表(L)"), QString(), QStringLiteral("打印设计")}));
        const QStringList wrong = misread(iface, 2);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));

        menu->close();
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(!button->isDown());
        QCOMPARE(iface->childCount(), split ? 1 : 0);
        QCOMPARE(iface->child(0) != nullptr, split);
        QCOMPARE(iface->indexOfChild(shown), split ? 0 : -1);
    }

    // The program's interfaces read as Qt's own: the same children with
    // the same roles, names, keys, states, sizes and actions, but that a
    // button that opens its menu at once offers SetFocus too, as the other
    // buttons of its toolbar do (Qt's offers it ShowMenu alone).
    void readAsQtsOwn_data() { addKinds(); }
    void readAsQtsOwn() {
        QFETCH(QString, kind);
        QAccessible::removeFactory(programAccessibleInterface);
        QString qts = readThrough(kind);
        installAccessibleInterfaces();
        const QRegularExpression menuButton(QStringLiteral("^( *%1 .* actions %2)( object )")
                                                .arg(int(QAccessible::ButtonMenu))
                                                .arg(QAccessibleActionInterface::showMenuAction()),
                                            QRegularExpression::MultilineOption);
        qts.replace(menuButton,
                    QStringLiteral("\\1,%1\\2").arg(QAccessibleActionInterface::setFocusAction()));
        QCOMPARE(readThrough(kind), qts);
    }
};

QTEST_MAIN(TestAccessibleIndexes)

#include "tst_accessibleindexes.moc"
