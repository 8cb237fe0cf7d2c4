// Turning the print preview's pages faster than they are painted: PageDown
// and PageUp pressed quicker than the pages' pictures come go through each
// page as when pressed slowly (a page not painted yet holds its place at
// its size), after a zoom key too (the page takes the new zoom's size at
// once); a layout for changed data cancelled for a page turned to goes
// back to the page still shown, page box and page name with it.
#include "db/background.h"
#include "db/sql.h"
#include "fixture.h"
#include "previewfixture.h"
#include "widgets/datagrid.h"
#include "widgets/gridpreview.h"
#include "widgets/listroutines.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSpinBox>

#include <functional>

using namespace PreviewFixture;

namespace {
// Whether the page's scroll bars show as their ranges ask (the scroll area
// shows or hides them a moment after the page's size changed, the view's
// height, and with it a PageDown's step, changing then).
bool barsSettled(PagePreview* p) {
    auto* scroll = findWidget<QScrollArea>(p, QStringLiteral("ScrollPage"));
    for (QScrollBar* bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()})
        if (bar->isVisible() != (bar->maximum() > 0)) return false;
    return true;
}

QLabel* pageView(PagePreview* p) {
    return findWidget<QLabel>(p, QStringLiteral("LblPage"));
}


// The page a preview stands on and where on it.
struct Place {
    int page = -1;
    int at = -1; // the vertical scroll bar's value
    bool operator==(const Place&) const = default;
};

Place placeOf(PagePreview* p) {
    return {p->currentPage(), pageBar(p)->value()};
}

char* toString(const Place& place) {
    return QTest::toString(QStringLiteral("page %1 at %2").arg(place.page + 1).arg(place.at));
}

// The page box, the page count and the name a screen reader hears all tell
// the current page.
void tellsCurrentPage(PagePreview* p) {
    QCOMPARE(findWidget<QSpinBox>(p, QStringLiteral("SpnPage"))->value(), p->currentPage() + 1);
    QCOMPARE(findWidget<QLabel>(p, QStringLiteral("LblPageCount"))->text(),
             QStringLiteral("/ %1").arg(p->pageCount()));
    QCOMPARE(findWidget<QScrollArea>(p, QStringLiteral("ScrollPage"))->accessibleName(),
             QStringLiteral("第%1页 共%2页").arg(p->currentPage() + 1).arg(p->pageCount()));
}

// Cancels the next progress shown over `owner` as it opens: a 取消 queued
// as the progress is made, so it is taken before the work can end.
class CancelProgress : public QObject {
  public:
    explicit CancelProgress(QWidget* owner) : m_owner(owner) { owner->installEventFilter(this); }
    bool armed = false;
    int cancelled = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed && watched == m_owner && event->type() == QEvent::ChildAdded &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    for (auto* progress :
                         m_owner->findChildren<QProgressDialog*>(QStringLiteral("PrintProgress")))
                        if (armed && !progress->wasCanceled()) {
                            armed = false;
                            ++cancelled;
                            progress->cancel();
                        }
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* m_owner;
};

// Pages whose painting waits at a gate the test may hold shut: each page
// is a white sheet of the paper at the zoom with a grey band at a height of
// its own.
class GatedDocument : public PagedDocument {
  public:
    // One pass: a painting takes it and gives it back; the test holds the
    // gate by taking it.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(1);
    int pageCount() const override { return 20; }
    QPageLayout pageLayout() const override {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                           QPageLayout::Millimeter);
    }
    std::function<QImage()> pageImage(int page, double dpi) const override {
        const QSizeF inches = pageLayout().fullRect(QPageLayout::Inch).size();
        return [gate = gate, page, dpi, inches] {
            gate->acquire();
            gate->release();
            QImage image(qRound(inches.width() * dpi), qRound(inches.height() * dpi), QImage::Format_RGB32);
            image.fill(Qt::white);
            const int band = image.height() / 25;
            for (int y = band * page; y < band * (page + 1); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(128, 128, 128));
            return image;
        };
    }
    bool layOut(const QPageLayout&, QWidget*) override { return false; }
    bool paint(QPrinter*, int, int, const PrintBeside::Progress&) override { return true; }
};

// A preview of a gated document, shown as the active window.
struct GatedPreview {
    GatedDocument doc;
    PagePreview preview;
    GatedPreview() {
        preview.setDocument(&doc);
        preview.show();
        QApplication::setActiveWindow(&preview);
    }
};

// Holds a gate shut while alive (or until opened), so no painting passes.
class HeldGate {
  public:
    explicit HeldGate(QSemaphore& gate) : m_gate(gate) { m_gate.acquire(); }
    ~HeldGate() { open(); }
    void open() {
        if (m_held) m_gate.release();
        m_held = false;
    }

  private:
    QSemaphore& m_gate;
    bool m_held = true;
};
} // namespace

class TestPreviewPaging : public QObject {
    Q_OBJECT
  private slots:
    // At 150 %, a page taller than the view: PageDown (from the first
    // page's top) and PageUp (from the last page's bottom) pressed at once,
    // all taken before any page turned to is painted, end on the page and
    // at the place where the same keys pressed one at a time do (each
    // waiting for its page to be shown), and pass each place on the way;
    // each press moves a view's height or one page. The picture then comes
    // where the keys left the view.
    void quickPressesEndWhereSlowOnesDo_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        for (int presses : {4, 7, 12}) {
            QTest::addRow("PageDown x%d", presses) << int(Qt::Key_PageDown) << presses;
            QTest::addRow("PageUp x%d", presses) << int(Qt::Key_PageUp) << presses;
        }
    }
    void quickPressesEndWhereSlowOnesDo() {
        QFETCH(int, key);
        QFETCH(int, presses);
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 600);
        withPreview(g, [&](PagePreview* p) {
            QVERIFY(p->pageCount() > 8);
            p->setZoom(1.5);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown() && barsSettled(p), 60000);
            QScrollBar* bar = pageBar(p);
            QVERIFY(bar->maximum() > bar->pageStep()); // more than two views tall
            const bool down = key == Qt::Key_PageDown;
            const Place start = down ? Place{0, 0} : Place{p->pageCount() - 1, bar->maximum()};
            const auto toStart = [&] {
                press(down ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
                QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
                QCOMPARE(placeOf(p), start);
            };

            // One at a time, each page shown before the next press.
            toStart();
            QList<Place> slow;
            for (int i = 0; i < presses; ++i) {
                press(key);
                QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
                slow << placeOf(p);
                const Place before = i ? slow[i - 1] : start;
                const Place now = slow[i];
                if (now.page == before.page) {
                    QVERIFY(now.at != before.at);
                    QVERIFY(qAbs(now.at - before.at) <= bar->pageStep());
                } else {
                    QCOMPARE(now.page, before.page + (down ? 1 : -1));
                    QCOMPARE(now.at, down ? 0 : bar->maximum());
                }
            }
            QVERIFY(slow.last().page != start.page); // the presses reached another page

            // All at once: the presses queued together, the place noted
            // after each as it is taken.
            toStart();
            QList<Place> quick;
            bool passedUnpainted = false;
            QObject notes;
            for (int i = 0; i < presses; ++i) {
                QWidget* focus = QApplication::focusWidget();
                QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
                QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
                QMetaObject::invokeMethod(
                    &notes,
                    [&] {
                        quick << placeOf(p);
                        passedUnpainted = passedUnpainted || !p->isPageShown();
                    },
                    Qt::QueuedConnection);
            }
            QTRY_COMPARE_WITH_TIMEOUT(quick.size(), presses, 60000);
            QVERIFY(passedUnpainted); // pages were gone through before their pictures came
            QCOMPARE(quick, slow);
            tellsCurrentPage(p);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            QCOMPARE(placeOf(p), slow.last());
            tellsCurrentPage(p);
            auto* document = dynamic_cast<GridPrintDocument*>(p->document());
            const double dpi = p->logicalDpiX() * p->zoom() * p->devicePixelRatio();
            QCOMPARE(shownPicture(p),
                     document->pageImage(p->currentPage(), dpi)().convertToFormat(QImage::Format_RGB32));
        });
    }

    // While a page's painting is held back, the page turned to holds its
    // place: a blank white sheet of the page's size at the zoom, read from
    // its top (its bottom when PageUp or Ctrl+End turned to it), scrolled
    // by the keys like a page shown; the page box and the page's name tell
    // it. Its picture, once painted, comes where the keys left the view.
    // Turned back to before another page came, the page still shown is
    // shown again at once.
    void pageNotPaintedHoldsItsPlace() {
        TestDb t;
        GatedPreview gated;
        GatedDocument& doc = gated.doc;
        PagePreview* p = &gated.preview;
        QVERIFY(QTest::qWaitForWindowActive(p, 60000));
        p->setZoom(1.5);
        QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown() && barsSettled(p), 60000);
        QScrollBar* bar = pageBar(p);
        QVERIFY(bar->maximum() > bar->pageStep());
        const QSize size = pageView(p)->size();
        const int bottom = bar->maximum();
        const QImage first = shownPicture(p);
        const double dpi = p->logicalDpiX() * p->zoom() * p->devicePixelRatio();
        const auto picture = [&](int page) {
            return doc.pageImage(page, dpi)().convertToFormat(QImage::Format_RGB32);
        };
        const auto heldAt = [&](int page, int at) {
            QCOMPARE(p->currentPage(), page);
            tellsCurrentPage(p);
            QVERIFY(!p->isPageShown());
            QVERIFY(pageView(p)->pixmap().isNull());
            QCOMPARE(pageView(p)->size(), size);
            QCOMPARE(bar->maximum(), bottom);
            QCOMPARE(bar->value(), at);
        };
        {
            HeldGate held(*doc.gate);
            int presses = 0;
            while (p->currentPage() == 0 && presses++ < 100)
                press(Qt::Key_PageDown);
            heldAt(1, 0);
            const QImage sheet = pageView(p)->grab().toImage();
            QCOMPARE(sheet.pixelColor(sheet.width() / 2, sheet.height() / 2), QColor(Qt::white));
            press(Qt::Key_PageDown);
            heldAt(1, bar->pageStep());
            press(Qt::Key_End);
            heldAt(1, bottom);
            press(Qt::Key_Home);
            heldAt(1, 0);
            // Back to the page still shown: its picture at once, at its
            // bottom; on again to the page held.
            press(Qt::Key_PageUp);
            QCOMPARE(p->currentPage(), 0);
            QVERIFY(p->isPageShown());
            QCOMPARE(shownPicture(p), first);
            QCOMPARE(bar->value(), bottom);
            press(Qt::Key_PageDown);
            heldAt(1, 0);
            press(Qt::Key_PageDown);
            heldAt(1, bar->pageStep());
            held.open();
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
        }
        QCOMPARE(placeOf(p), (Place{1, bar->pageStep()}));
        QCOMPARE(shownPicture(p), picture(1));
        {
            HeldGate held(*doc.gate);
            press(Qt::Key_End, Qt::ControlModifier);
            heldAt(19, bottom);
            press(Qt::Key_PageUp);
            heldAt(19, bottom - bar->pageStep());
            // PageUp from the top of a page held turns back to the one
            // before, held from its bottom.
            press(Qt::Key_Home);
            press(Qt::Key_PageUp);
            heldAt(18, bottom);
            press(Qt::Key_PageUp);
            heldAt(18, bottom - bar->pageStep());
            held.open();
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
        }
        QCOMPARE(placeOf(p), (Place{18, bottom - bar->pageStep()}));
        QCOMPARE(shownPicture(p), picture(18));
        // The page box turns to a page held at its top.
        {
            HeldGate held(*doc.gate);
            findWidget<QSpinBox>(p, QStringLiteral("SpnPage"))->setValue(5);
            heldAt(4, 0);
            held.open();
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
        }
        QCOMPARE(placeOf(p), (Place{4, 0}));
        QCOMPARE(shownPicture(p), picture(4));
    }

    // A zoom key and page keys after it, all taken before the new zoom's
    // picture is painted (its painting held back), pass each place and end
    // where the same keys pressed one at a time do (each waiting for its
    // page's picture): the page takes its size at the new zoom with the
    // zoom key, its top staying the top and its bottom the bottom, and the
    // keys move over it from there (a zoom that brings the horizontal
    // scroll bar makes the view lower: the keys step by the lower view).
    // The old zoom's picture stays meanwhile, drawn at the new zoom.
    void pageKeysAfterAZoomKeyMoveOnTheNewZoom_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("fromEnd"); // from the last page's bottom, else from the first page's top
        QTest::addColumn<int>("zoomKey");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::newRow("100%, Ctrl+plus, 3 PageDown")
            << 1.0 << false << int(Qt::Key_Plus) << int(Qt::Key_PageDown) << 3;
        QTest::newRow("100%, Ctrl+End, Ctrl+plus, 5 PageUp")
            << 1.0 << true << int(Qt::Key_Plus) << int(Qt::Key_PageUp) << 5;
        QTest::newRow("200%, Ctrl+minus, 3 PageDown")
            << 2.0 << false << int(Qt::Key_Minus) << int(Qt::Key_PageDown) << 3;
        QTest::newRow("200%, Ctrl+End, Ctrl+minus, 5 PageUp")
            << 2.0 << true << int(Qt::Key_Minus) << int(Qt::Key_PageUp) << 5;
    }
    void pageKeysAfterAZoomKeyMoveOnTheNewZoom() {
        QFETCH(double, zoom);
        QFETCH(bool, fromEnd);
        QFETCH(int, zoomKey);
        QFETCH(int, key);
        QFETCH(int, presses);
        TestDb t;
        GatedPreview gated;
        GatedDocument& doc = gated.doc;
        PagePreview* p = &gated.preview;
        QVERIFY(QTest::qWaitForWindowActive(p, 60000));
        QScrollBar* bar = pageBar(p);
        struct Key {
            int key;
            Qt::KeyboardModifiers modifiers;
        };
        QList<Key> keys{{zoomKey, Qt::ControlModifier}};
        for (int i = 0; i < presses; ++i)
            keys << Key{key, Qt::NoModifier};
        const auto toStart = [&] {
            p->setZoom(zoom);
            press(fromEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown() && barsSettled(p), 60000);
            QCOMPARE(placeOf(p), fromEnd ? (Place{p->pageCount() - 1, bar->maximum()}) : (Place{0, 0}));
        };

        // One at a time, each page shown before the next press.
        toStart();
        QList<Place> slow;
        for (const Key& k : keys) {
            press(k.key, k.modifiers);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown() && barsSettled(p), 60000);
            slow << placeOf(p);
        }
        const double zoomed = p->zoom();
        QCOMPARE(zoomed, PagePreview::steppedZoom(zoom, zoomKey == Qt::Key_Plus ? 1 : -1));
        QCOMPARE(slow.first().at, fromEnd ? bar->maximum() : 0); // the zoom keeps the top, or the bottom
        QVERIFY(slow.last().page != slow.first().page);          // the keys reached another page

        // All at once, none of the new zoom's pictures painted meanwhile.
        toStart();
        const QImage before = shownPicture(p);
        QList<Place> quick;
        bool oldPictureKept = false;
        QObject notes;
        {
            HeldGate held(*doc.gate);
            for (const Key& k : keys) {
                QWidget* focus = QApplication::focusWidget();
                QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, k.key, k.modifiers));
                QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, k.key, k.modifiers));
                QMetaObject::invokeMethod(
                    &notes,
                    [&] {
                        if (quick.isEmpty()) {
                            // The old zoom's picture, drawn at the new zoom
                            // on the page's place (its band where the new
                            // picture will have it).
                            QLabel* view = pageView(p);
                            const QImage drawn = view->grab().toImage();
                            const int band = int((p->currentPage() + 0.5) * drawn.height() / 25);
                            oldPictureKept =
                                !p->isPageShown() && shownPicture(p) == before &&
                                view->size() != before.deviceIndependentSize().toSize() &&
                                drawn.pixelColor(drawn.width() / 2, band) == QColor(128, 128, 128);
                        }
                        quick << placeOf(p);
                    },
                    Qt::QueuedConnection);
            }
            QTRY_COMPARE_WITH_TIMEOUT(quick.size(), int(keys.size()), 60000);
            QCOMPARE(p->zoom(), zoomed);
            QVERIFY(oldPictureKept);
            QCOMPARE(quick, slow);
            tellsCurrentPage(p);
        }
        QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
        QCOMPARE(placeOf(p), slow.last());
        const double dpi = p->logicalDpiX() * p->zoom() * p->devicePixelRatio();
        QCOMPARE(shownPicture(p),
                 doc.pageImage(p->currentPage(), dpi)().convertToFormat(QImage::Format_RGB32));
    }

    // The rows changed under the preview by another connection, a page
    // turned to (PageDown, the page box, Ctrl+End) and the layout made
    // again for it cancelled from its progress: the preview goes back to
    // the page whose picture it still shows, where the view was on it, the
    // page box, the page count and the page's name telling that page, and
    // says the layout was not made again. Turning the page again asks
    // again, and the layout then made shows the page turned to.
    void cancelledLayoutGoesBackToThePageShown_data() {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<double>("zoom"); // 0: the whole page
        QTest::newRow("PageDown, the whole page") << "PageDown" << 0.0;
        QTest::newRow("PageDown at the page's bottom, 150%") << "PageDown" << 1.5;
        QTest::newRow("page box") << "SpnPage" << 1.5;
        QTest::newRow("Ctrl+End") << "Ctrl+End" << 1.0;
    }
    void cancelledLayoutGoesBackToThePageShown() {
        QFETCH(QString, turn);
        QFETCH(double, zoom);
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 200);
        withPreview(g, [&](PagePreview* p) {
            QVERIFY(p->pageCount() > 3);
            if (zoom > 0)
                p->setZoom(zoom);
            else
                findWidget<QPushButton>(p, QStringLiteral("BtnFitPage"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown() && barsSettled(p), 60000);
            QScrollBar* bar = pageBar(p);
            press(Qt::Key_End); // the page's bottom, where PageDown turns
            const Place shown = placeOf(p);
            QCOMPARE(shown.at, bar->maximum());
            const QImage picture = shownPicture(p);
            const int pages = p->pageCount();
            {
                Background::Connection other(t.db());
                Sql::exec(other.db(), QStringLiteral("UPDATE zcinfo SET bz = ? WHERE zcbh = 'B3'"),
                          {QStringLiteral("调入部门重新核对后补记的说明文字，").repeated(30)});
            }
            const auto turnPage = [&] {
                if (turn == QLatin1String("PageDown")) {
                    press(Qt::Key_PageDown);
                    QCOMPARE(p->currentPage(), 1);
                } else if (turn == QLatin1String("SpnPage")) {
                    findWidget<QSpinBox>(p, QStringLiteral("SpnPage"))->setValue(3);
                    QCOMPARE(p->currentPage(), 2);
                } else {
                    press(Qt::Key_End, Qt::ControlModifier);
                    QCOMPARE(p->currentPage(), p->pageCount() - 1);
                }
                tellsCurrentPage(p);
            };
            CancelProgress cancel(p);
            cancel.armed = true;
            turnPage();
            QTRY_COMPARE_WITH_TIMEOUT(p->notice(), QStringLiteral("数据已更改，未重新排版"), 60000);
            QCOMPARE(cancel.cancelled, 1);
            QCOMPARE(p->pageCount(), pages);
            QCOMPARE(placeOf(p), shown);
            tellsCurrentPage(p);
            QVERIFY(p->isPageShown());
            QCOMPARE(shownPicture(p), picture);
            // Nothing further asked on the page shown (a layout asked
            // would run now, uncancelled).
            QCoreApplication::processEvents();
            QCOMPARE(p->notice(), QStringLiteral("数据已更改，未重新排版"));
            QCOMPARE(p->pageCount(), pages);
            QCOMPARE(placeOf(p), shown);

            // Turned again: the layout is made again, and the page turned
            // to shown from the new layout.
            turnPage();
            QTRY_VERIFY_WITH_TIMEOUT(
                p->notice().startsWith(QStringLiteral("数据已更改，已重新排版")) && p->isPageShown(), 60000);
            tellsCurrentPage(p);
            if (turn == QLatin1String("PageDown"))
                QCOMPARE(p->currentPage(), 1);
            else if (turn == QLatin1String("SpnPage"))
                QCOMPARE(p->currentPage(), 2);
            QCOMPARE(cancel.cancelled, 1);
        });
        QVERIFY(t.messages().messages.isEmpty());
    }
};

QTEST_MAIN(TestPreviewPaging)
#include "tst_previewpaging.moc"
