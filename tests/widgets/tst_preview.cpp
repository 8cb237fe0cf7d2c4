// The print preview as its users work it: a list's pages laid out again
// when its rows change under the preview; the zoom (its name, by steps, to
// the page's width, the whole page); the keys that scroll through a page
// before turning it; the page set-up printed as it shows; the
// preparation's progress, the focus given back as it closes, and a list
// window closed while its printout is prepared.
#include "db/background.h"
#include "db/sql.h"
#include "fixture.h"
#include "previewfixture.h"
#include "widgets/datagrid.h"
#include "widgets/gridpreview.h"
#include "widgets/gridprinter.h"
#include "widgets/listroutines.h"
#include "widgets/printbeside.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <functional>

using namespace PreviewFixture;

namespace {

bool samePages(const GridPrintLayout& a, const GridPrintLayout& b) {
    if (a.pages.size() != b.pages.size() || a.rows != b.rows) return false;
    for (qsizetype i = 0; i < a.pages.size(); ++i)
        if (a.pages[i].firstRow != b.pages[i].firstRow || a.pages[i].rowHeights != b.pages[i].rowHeights ||
            a.pages[i].firstLine != b.pages[i].firstLine || a.pages[i].endLine != b.pages[i].endLine)
            return false;
    return true;
}

// A document whose layout runs under the preparation's progress and goes on
// until released (or cancelled); its data may be marked changed, so that the
// preview lays it out again.
class SlowDocument : public PagedDocument {
  public:
    std::atomic<bool> released{false};
    std::atomic<bool> ended{false};
    int pages = 1;
    bool changed = false;
    int pageCount() const override { return pages; }
    QPageLayout pageLayout() const override { return m_page; }
    bool isCurrent() const override { return !changed; }
    std::function<QImage()> pageImage(int, double) const override {
        return [] {
            QImage image(20, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            return image;
        };
    }
    bool layOut(const QPageLayout& layout, QWidget* owner) override {
        QString error;
        const bool done = PrintBeside::prepare(
            owner, QStringLiteral("慢"),
            [this](const PrintBeside::Progress& progress) {
                while (!released && progress(0, 0))
                    QThread::msleep(5);
                ended = true;
                return true;
            },
            &error);
        if (done) {
            m_page = layout;
            changed = false;
        }
        return done;
    }
    bool paint(QPrinter*, int, int, const PrintBeside::Progress&) override { return true; }

  private:
    QPageLayout m_page = GridPrintDocument::defaultPageLayout();
};
} // namespace

class TestPreview : public QObject {
    Q_OBJECT
  private slots:
    // A row changed under the preview by another connection (a remark
    // made much longer, so its row grows and its column wants more room;
    // rows added): the next page shown is laid out again over the rows as
    // they are now, measured again, so its page count, column widths and
    // pages are those of a preview opened afresh on the same data; its
    // picture is the new layout's page with the rows read now, and the
    // preview says so in its status line and to a screen reader through
    // the page's description.
    void changedRowsAreLaidOutAgain_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("a remark made longer")
            << "UPDATE zcinfo SET bz = ? WHERE zcbh = 'B3'"
            << QVariantList{QStringLiteral("调入部门重新核对后补记的说明文字，").repeated(30)};
        QTest::newRow("rows added")
            << "WITH RECURSIVE n(i) AS (SELECT 201 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO zcinfo (zcbh, zcmc, bz) SELECT 'B' || i, '名称' || i, '备注' || i FROM n"
            << QVariantList{300};
    }
    void changedRowsAreLaidOutAgain() {
        QFETCH(QString, change);
        QFETCH(QVariantList, params);
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 200);
        withPreview(g, [&](PagePreview* p) {
            auto* document = dynamic_cast<GridPrintDocument*>(p->document());
            QVERIFY(document);
            QVERIFY(document->job().source.isSet()); // read beside, a page at a time
            const GridPrintLayout before = document->layout();
            const int pagesBefore = p->pageCount();
            QVERIFY(p->notice().isEmpty());
            findWidget<QPushButton>(p, QStringLiteral("BtnFitPage"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            {
                // Another connection to the same file, as another copy of
                // the program or sqlite3 would write.
                Background::Connection other(t.db());
                Sql::exec(other.db(), change, params);
            }
            // A preview opened afresh on the data as it is now.
            const ListTexts texts = listTexts(TransferList);
            GridPrintDocument fresh(GridPrintJob::forPrinting(&g, texts.printTitle, texts.printFooter));
            QVERIFY(fresh.layOut(p->pageLayout(), p));
            const GridPrintLayout now = fresh.layout();
            QVERIFY(!samePages(now, before));
            press(Qt::Key_PageDown);
            QCOMPARE(p->currentPage(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!p->notice().isEmpty() && p->isPageShown(), 60000);
            QCOMPARE(p->pageCount(), fresh.pageCount());
            QCOMPARE(document->layout().columnW, now.columnW);
            QCOMPARE(document->layout().scale, now.scale);
            QVERIFY(samePages(document->layout(), now));
            if (change.startsWith(QLatin1String("UPDATE"))) QVERIFY(now.columnW != before.columnW);
            if (change.startsWith(QLatin1String("WITH"))) QVERIFY(p->pageCount() > pagesBefore);
            const QString said = QStringLiteral("数据已更改，已重新排版：共%1页").arg(p->pageCount());
            QCOMPARE(p->notice(), said);
            QCOMPARE(findWidget<QLabel>(p, QStringLiteral("LblNotice"))->text(), said);
            QCOMPARE(findWidget<QWidget>(p, QStringLiteral("ScrollPage"))->accessibleDescription(), said);
            QCOMPARE(findWidget<QLabel>(p, QStringLiteral("LblPageCount"))->text(),
                     QStringLiteral("/ %1").arg(p->pageCount()));
            // The picture is page 2 of the new layout with its rows as they
            // are now.
            const double dpi = p->logicalDpiX() * p->zoom() * p->devicePixelRatio();
            const QImage painted = document->pageImage(1, dpi)().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shownPicture(p), painted);
            const QList<QStringList> rows = GridPrinter::pageRows(document->job(), document->layout(), 1);
            QCOMPARE(rows.first().first(), QStringLiteral("B%1").arg(now.pages[1].firstRow + 1));
            // Nothing changed since: the pages turn without a new layout.
            // (A layout slow enough to show its progress gives the page the
            // focus back as the progress closes.)
            const int generationPages = p->pageCount();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                      findWidget<QWidget>(p, QStringLiteral("ScrollPage")), 60000);
            press(Qt::Key_PageUp);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            QCOMPARE(p->currentPage(), 0);
            QCOMPARE(p->pageCount(), generationPages);
            QVERIFY(samePages(document->layout(), now));
        });
        QVERIFY(t.messages().messages.isEmpty());
    }

    // The zoom box is named 缩放 for a screen reader (a combo box would be
    // named by the zoom it shows) and shows the zoom; the window names the
    // printout.
    void zoomBoxAndTitleAreNamed() {
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 20);
        withPreview(g, [&](PagePreview* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("打印预览: 资产调拨情况列表"));
            auto* zoom = findWidget<QSpinBox>(p, QStringLiteral("SpnZoom"));
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(zoom);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), QStringLiteral("缩放"));
            QCOMPARE(a->text(QAccessible::Value), QStringLiteral("100%"));
            QCOMPARE(findWidget<QLabel>(p, QStringLiteral("LblZoom"))->buddy(), zoom);
        });
    }

    // Ctrl+plus, Ctrl+= and Ctrl+minus (from the page, which has the focus)
    // and the buttons step through the listed zooms; the picture follows.
    void zoomStepsByKeysAndButtons_data() {
        QTest::addColumn<int>("key"); // 0: the button instead
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("zoom");
        QTest::newRow("Ctrl+plus") << int(Qt::Key_Plus) << "" << 1.25;
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << "" << 1.25;
        QTest::newRow("Ctrl+minus") << int(Qt::Key_Minus) << "" << 0.75;
        QTest::newRow("放大") << 0 << "BtnZoomIn" << 1.25;
        QTest::newRow("缩小") << 0 << "BtnZoomOut" << 0.75;
    }
    void zoomStepsByKeysAndButtons() {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(double, zoom);
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 20);
        withPreview(g, [&](PagePreview* p) {
            QCOMPARE(p->zoom(), 1.0);
            const QSize at100 = shownPicture(p).size();
            if (key)
                press(key, Qt::ControlModifier);
            else
                findWidget<QPushButton>(p, button)->click();
            QCOMPARE(p->zoom(), zoom);
            QCOMPARE(findWidget<QSpinBox>(p, QStringLiteral("SpnZoom"))->value(), qRound(zoom * 100));
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            QVERIFY(qAbs(shownPicture(p).width() - at100.width() * zoom) <= 1);
        });
        QCOMPARE(PagePreview::steppedZoom(0.87, 1), 1.0);
        QCOMPARE(PagePreview::steppedZoom(0.87, -1), 0.75);
        QCOMPARE(PagePreview::steppedZoom(8.0, 1), 8.0);
        QCOMPARE(PagePreview::steppedZoom(0.1, -2), 0.1);
    }

    // 适合宽度 zooms the page to the view's width (taller than the view, it
    // scrolls down, never across); 整页 shows the whole page; each stays
    // fitted as the window changes size, until a zoom is chosen.
    void fitToWidthAndPage() {
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 20);
        withPreview(g, [&](PagePreview* p) {
            auto* scroll = findWidget<QScrollArea>(p, QStringLiteral("ScrollPage"));
            const auto picture = [&] { return findWidget<QLabel>(p, QStringLiteral("LblPage"))->size(); };
            const auto fitsWidth = [&] {
                const QSize view = scroll->viewport()->size();
                return p->isPageShown() && picture().width() <= view.width() &&
                       picture().width() >= view.width() - 2 && picture().height() > view.height() &&
                       scroll->horizontalScrollBar()->maximum() == 0;
            };
            const auto fitsPage = [&] {
                const QSize view = scroll->viewport()->size();
                return p->isPageShown() && picture().width() <= view.width() &&
                       picture().height() <= view.height() &&
                       (picture().width() >= view.width() - 2 || picture().height() >= view.height() - 2) &&
                       scroll->verticalScrollBar()->maximum() == 0 &&
                       scroll->horizontalScrollBar()->maximum() == 0;
            };
            findWidget<QPushButton>(p, QStringLiteral("BtnFitWidth"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(fitsWidth(), 60000);
            p->resize(p->width() - 100, p->height());
            QTRY_VERIFY_WITH_TIMEOUT(fitsWidth(), 60000);
            findWidget<QPushButton>(p, QStringLiteral("BtnFitPage"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(fitsPage(), 60000);
            QVERIFY(p->zoom() < 1);
            p->resize(p->width(), p->height() - 100);
            QTRY_VERIFY_WITH_TIMEOUT(fitsPage(), 60000);
            // A zoom chosen ends the fitting.
            const double fitted = p->zoom();
            press(Qt::Key_Plus, Qt::ControlModifier);
            QCOMPARE(p->zoom(), PagePreview::steppedZoom(fitted, 1));
            p->resize(p->width() + 100, p->height() + 100);
            QTest::qWait(0);
            QCOMPARE(p->zoom(), PagePreview::steppedZoom(fitted, 1));
        });
    }

    // At a zoom where the page is taller than the view, PageDown scrolls a
    // view's height at a time and at the page's bottom shows the next page
    // from its top; PageUp at the top shows the page before from its
    // bottom; Home and End go to the page's top and bottom, Ctrl+Home and
    // Ctrl+End to the first and last page.
    void pageKeysScrollThenTurn() {
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 200);
        withPreview(g, [&](PagePreview* p) {
            QVERIFY(p->pageCount() > 2);
            p->setZoom(2);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            QScrollBar* bar = pageBar(p);
            QVERIFY(bar->maximum() > bar->pageStep()); // more than two views tall
            QCOMPARE(bar->value(), 0);
            press(Qt::Key_PageDown);
            QCOMPARE(p->currentPage(), 0);
            QCOMPARE(bar->value(), bar->pageStep());
            while (bar->value() < bar->maximum()) {
                const int at = bar->value();
                press(Qt::Key_PageDown);
                QCOMPARE(p->currentPage(), 0);
                QVERIFY(bar->value() > at);
            }
            press(Qt::Key_PageDown);
            QCOMPARE(p->currentPage(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            QCOMPARE(bar->value(), 0);
            press(Qt::Key_PageUp);
            QCOMPARE(p->currentPage(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            QCOMPARE(bar->value(), bar->maximum());
            press(Qt::Key_PageUp);
            QCOMPARE(p->currentPage(), 0);
            QCOMPARE(bar->value(), bar->maximum() - bar->pageStep());
            press(Qt::Key_Home);
            QCOMPARE(bar->value(), 0);
            press(Qt::Key_End);
            QCOMPARE(bar->value(), bar->maximum());
            QCOMPARE(p->currentPage(), 0);
            press(Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(p->currentPage(), p->pageCount() - 1);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            press(Qt::Key_PageDown); // the last page's end: nowhere further
            QCOMPARE(p->currentPage(), p->pageCount() - 1);
            press(Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(p->currentPage(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            QCOMPARE(bar->value(), 0);
            press(Qt::Key_PageUp); // the first page's top: nowhere further
            QCOMPARE(p->currentPage(), 0);
        });
    }

    // 页面设置 prints the orientation ticked and the paper chosen or typed
    // as the dialog shows them: 横向 turns the paper whichever way round its
    // size was typed, 纵向 stands it up. The preview lays the list out on
    // that page, its 纵向 and 横向 and its picture tell the orientation, and
    // the dialog opened again shows the page as it is printed.
    void pageSetupPrintsWhatItShows_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QSizeF>("typed"); // mm, width by height, of 自定义
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("printed"); // mm, width by height
        QTest::newRow("横向, 自定义 80 x 120") << "自定义" << QSizeF(80, 120) << true << QSizeF(120, 80);
        QTest::newRow("横向, 自定义 120 x 80") << "自定义" << QSizeF(120, 80) << true << QSizeF(120, 80);
        QTest::newRow("纵向, 自定义 120 x 80") << "自定义" << QSizeF(120, 80) << false << QSizeF(80, 120);
        QTest::newRow("纵向, 自定义 80 x 120") << "自定义" << QSizeF(80, 120) << false << QSizeF(80, 120);
        QTest::newRow("横向, 自定义 100 x 100") << "自定义" << QSizeF(100, 100) << true << QSizeF(100, 100);
        QTest::newRow("横向, A5") << "A5" << QSizeF() << true << QSizeF(210, 148);
        QTest::newRow("纵向, A5") << "A5" << QSizeF() << false << QSizeF(148, 210);
        QTest::newRow("横向, B5") << "B5" << QSizeF() << true << QSizeF(250, 176);
    }
    void pageSetupPrintsWhatItShows() {
        QFETCH(QString, paper);
        QFETCH(QSizeF, typed);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, printed);
        const auto sameSize = [](const QSizeF& a, const QSizeF& b) {
            return qAbs(a.width() - b.width()) < 0.1 && qAbs(a.height() - b.height()) < 0.1;
        };
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 20);
        withPreview(g, [&](PagePreview* p) {
            {
                bool listed = false;
                ModalRecorder setup([&](QDialog* d) {
                    auto* box = findWidget<QComboBox>(d, QStringLiteral("CmbPaper"));
                    listed = box->findText(paper) >= 0;
                    box->setCurrentIndex(qMax(0, box->findText(paper)));
                    findWidget<QCheckBox>(d, QStringLiteral("ChkLandscape"))->setChecked(landscape);
                    if (!typed.isEmpty()) {
                        findWidget<QDoubleSpinBox>(d, QStringLiteral("SpnWidth"))->setValue(typed.width());
                        findWidget<QDoubleSpinBox>(d, QStringLiteral("SpnHeight"))->setValue(typed.height());
                    }
                    return int(QDialog::Accepted);
                });
                findWidget<QPushButton>(p, QStringLiteral("BtnPageSetup"))->click();
                QCOMPARE(setup.opened, QStringList{QStringLiteral("PageSetupDialog")});
                QVERIFY(listed);
            }
            QVERIFY(t.messages().messages.isEmpty());
            const QPageLayout page = p->pageLayout();
            QCOMPARE(page.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            QVERIFY2(sameSize(page.fullRect(QPageLayout::Millimeter).size(), printed),
                     qPrintable(QStringLiteral("%1 x %2")
                                    .arg(page.fullRect(QPageLayout::Millimeter).width())
                                    .arg(page.fullRect(QPageLayout::Millimeter).height())));
            QCOMPARE(findWidget<QPushButton>(p, QStringLiteral("BtnLandscape"))->isChecked(), landscape);
            QCOMPARE(findWidget<QPushButton>(p, QStringLiteral("BtnPortrait"))->isChecked(), !landscape);
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            const QSize picture = shownPicture(p).size();
            QCOMPARE(picture.width() > picture.height(), printed.width() > printed.height());
            // Opened again: the page as printed.
            PageSetupDialog again(page);
            QCOMPARE(findWidget<QCheckBox>(&again, QStringLiteral("ChkLandscape"))->isChecked(), landscape);
            QCOMPARE(findWidget<QComboBox>(&again, QStringLiteral("CmbPaper"))->currentText(), paper);
            const QSizeF shown(findWidget<QDoubleSpinBox>(&again, QStringLiteral("SpnWidth"))->value(),
                               findWidget<QDoubleSpinBox>(&again, QStringLiteral("SpnHeight"))->value());
            QVERIFY(sameSize(shown, printed));
            QVERIFY(again.pageLayout().isEquivalentTo(page));
        });
    }

    // PageUp and PageDown in the page number turn one page back or on,
    // never past the first or last page.
    void pageBoxTurnsOnePage() {
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 200);
        withPreview(g, [&](PagePreview* p) {
            QVERIFY(p->pageCount() > 2);
            auto* box = findWidget<QSpinBox>(p, QStringLiteral("SpnPage"));
            box->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(box), 60000);
            press(Qt::Key_PageUp);
            QCOMPARE(p->currentPage(), 0);
            QCOMPARE(box->value(), 1);
            press(Qt::Key_PageDown);
            QCOMPARE(p->currentPage(), 1);
            QCOMPARE(box->value(), 2);
            press(Qt::Key_PageUp);
            QCOMPARE(p->currentPage(), 0);
            p->setPage(p->pageCount() - 1);
            press(Qt::Key_PageDown);
            QCOMPARE(p->currentPage(), p->pageCount() - 1);
        });
    }

    // A preparation that reports nothing for long (a list being measured)
    // shows its progress while it runs, not only once it reports.
    void progressShowsWhileWorkRuns() {
        TestDb t;
        SlowDocument slow;
        PagePreview preview;
        preview.setDocument(&slow);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        bool seen = false;
        const QDeadlineTimer bail(120000); // releases a preview that never shows it
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            const auto* progress = preview.findChild<QProgressDialog*>(QStringLiteral("PrintProgress"));
            if (progress && progress->isVisible() && !slow.ended) seen = true;
            if (seen || bail.hasExpired()) slow.released = true;
        });
        look.start(10);
        findWidget<QPushButton>(&preview, QStringLiteral("BtnLandscape"))->click();
        look.stop();
        QVERIFY(seen);
        QCOMPARE(preview.pageLayout().orientation(), QPageLayout::Landscape);
    }

    // A progress that shows over the preview (a layout for changed data,
    // going on until its progress is seen) gives the keyboard focus back to
    // the page, which had it, once it closes, whatever the window manager
    // makes active then (here none): PageDown then turns the page.
    void focusComesBackWhenTheProgressCloses() {
        TestDb t;
        SlowDocument slow;
        slow.pages = 3;
        PagePreview preview;
        preview.setDocument(&slow);
        preview.show();
        QApplication::setActiveWindow(&preview);
        QVERIFY(QTest::qWaitForWindowActive(&preview, 60000));
        QTRY_VERIFY_WITH_TIMEOUT(preview.isPageShown(), 60000);
        QWidget* page = findWidget<QScrollArea>(&preview, QStringLiteral("ScrollPage"));
        QCOMPARE(QApplication::focusWidget(), page);
        bool seen = false;
        const QDeadlineTimer bail(120000); // releases a layout whose progress never shows
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            const auto* progress = preview.findChild<QProgressDialog*>(QStringLiteral("PrintProgress"));
            if (progress && progress->isVisible()) seen = true;
            if (seen || bail.hasExpired()) slow.released = true;
        });
        look.start(10);
        slow.changed = true;
        press(Qt::Key_PageDown); // turns to page 2, laid out again first
        QCOMPARE(preview.currentPage(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!slow.changed && preview.isPageShown(), 60000);
        QVERIFY(seen);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page, 60000);
        press(Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 2);
    }

    // The list preview closed by the window manager (its close box) while
    // it lays its pages out again for changed rows stops that layout at
    // once, also inside a statement's long first step (here a sort whose
    // key for the changed row takes billions of steps): the preview closes
    // and its progress goes, nothing said.
    void closingTheListPreviewStopsItsLayout() {
        TestDb t;
        DataGrid g;
        remarkGrid(g, t.db(), 200);
        QVERIFY(
            g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo ORDER BY (WITH RECURSIVE n(i) AS "
                                              "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                              "CAST(zcinfo.bz AS INTEGER)) SELECT count(*) FROM n), id")));
        withPreview(g, [&](PagePreview* p) {
            {
                Background::Connection other(t.db());
                Sql::exec(other.db(),
                          QStringLiteral("UPDATE zcinfo SET bz = '4000000000' WHERE zcbh = 'B3'"));
            }
            bool closed = false;
            QTimer closer;
            connect(&closer, &QTimer::timeout, [&] {
                if (closed || !p->findChild<QProgressDialog*>(QStringLiteral("PrintProgress"))) return;
                closed = true;
                closeByWindowManager(p->windowHandle());
            });
            closer.start(1);
            press(Qt::Key_End, Qt::ControlModifier); // the last page, laid out again first
            QTRY_VERIFY_WITH_TIMEOUT(closed, 60000);
            QTRY_VERIFY_WITH_TIMEOUT(!p->findChild<QProgressDialog*>(QStringLiteral("PrintProgress")), 60000);
            QVERIFY(!p->isVisible());
        });
        QVERIFY(t.messages().messages.isEmpty());
    }

    // The list's window closed while its printout is prepared (Esc before
    // the progress shows; a window that goes when closed, its grid with it)
    // stops the preparation and opens no preview.
    void closingTheListStopsItsPrintout_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Esc") << false;
        QTest::newRow("closed and deleted") << true;
    }
    void closingTheListStopsItsPrintout() {
        QFETCH(bool, deleted);
        TestDb t;
        QPointer<QWidget> window = deleted ? new QWidget : new QDialog;
        window->setAttribute(Qt::WA_DeleteOnClose, deleted);
        auto* g = new DataGrid(window);
        auto* box = new QVBoxLayout(window);
        box->addWidget(g);
        remarkGrid(*g, t.db(), 60000);
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window, 60000));
        g->view()->setFocus();
        bool closed = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (closed || !window) return;
            closed = true;
            if (deleted)
                window->close();
            else
                press(Qt::Key_Escape);
        });
        closer.start(1);
        ModalRecorder modal;
        QVERIFY(!PrintGridList(g, listTexts(TransferList)));
        closer.stop();
        QVERIFY(closed);
        QVERIFY(modal.opened.isEmpty());
        QVERIFY(t.messages().messages.isEmpty());
        if (deleted) {
            QTRY_VERIFY(!window);
        } else {
            QVERIFY(!window->isVisible());
            delete window;
        }
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
