// The progress windows of work done beside the window (a report laid out
// again in its preview, a list printout prepared, a PDF written) while a
// screen reader's bridge answers what it heard from the event loop: no
// window is destroyed while events naming it wait to be answered, and a
// finished one leaves the windows listed once they are, whatever event loop
// runs then. A report's preview closed while it lays the report out again
// stops that layout.
#include "accessibletable.h"
#include "db/sql.h"
#include "fixture.h"
#include "reports/printtemplate.h"
#include "reports/report.h"
#include "reports/reportdata.h"
#include "reports/reportpreview.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"
#include "widgets/printbeside.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>

namespace {

// Holds the work beside the window until its progress (a window of the
// application of that name) is shown, half a second after the work began,
// as long work does, or until it is cancelled.
class HeldUntilShown {
  public:
    explicit HeldUntilShown(const QString& progress) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, progress] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(w) && w->objectName() == progress && w->isVisible() &&
                    !m_seen.contains(w)) {
                    m_seen << w;
                    ++shown;
                    m_go = true;
                }
        });
        m_poll.start(10);
    }
    int shown = 0; // the progresses seen shown
    // Called on the work's thread.
    bool wait(const std::function<bool()>& keepGoing) {
        while (!m_go.load()) {
            if (!keepGoing()) return false;
            QThread::msleep(5);
        }
        m_go = false; // the next piece of work waits for its own progress
        return true;
    }

  private:
    QTimer m_poll;
    QList<QPointer<QWidget>> m_seen;
    std::atomic<bool> m_go{false};
};

// A reading that goes on, once `hold` is set, until the layout tells it to
// stop (or a minute passed, for a layout that never does). The first
// `passing` readings end once `shown` tells that their progress showed.
struct UntilStopped {
    std::atomic<bool> hold{false};
    std::atomic<bool> reading{false};
    std::atomic<bool> toldToStop{false};
    std::atomic<int> passing{0};
    std::atomic<bool> shown{false};
    // Called on the layout's thread.
    bool read(const std::function<bool()>& keepGoing) {
        if (!hold) return true;
        reading = true;
        const QDeadlineTimer bail(60000);
        if (passing > 0) {
            while (!shown && keepGoing() && !bail.hasExpired())
                QThread::msleep(5);
            shown = false;
            --passing;
            return true;
        }
        while (keepGoing()) {
            if (bail.hasExpired()) return true;
            QThread::msleep(5);
        }
        toldToStop = true;
        return false;
    }
};

// Calls `seen` with every event of the application while alive.
class EventWatch : public QObject {
  public:
    EventWatch(QObject* app, std::function<void(QObject*, QEvent*)> seen) : m_seen(std::move(seen)) {
        app->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        m_seen(watched, event);
        return false;
    }

  private:
    std::function<void(QObject*, QEvent*)> m_seen;
};

const QString ExampleTemplate = QStringLiteral(":/examples/example_group.rmf");

// The example template's rows, left to be read as the layout begins, read
// by `read` (given the layout's keepGoing).
class ExampleRows : public ListDataSource {
  public:
    using Read = std::function<bool(const std::function<bool()>& keepGoing)>;
    explicit ExampleRows(Read read)
        : ListDataSource(
              {QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("sybm"), QStringLiteral("yz")},
              rows()),
          m_read(std::move(read)) {}
    bool read(const std::function<bool()>& keepGoing) override { return m_read(keepGoing); }

  private:
    static QVector<QVector<QVariant>> rows() {
        QVector<QVector<QVariant>> rows;
        for (int i = 0; i < 200; ++i)
            rows << QVector<QVariant>{QStringLiteral("ZC%1").arg(i, 5, 10, QLatin1Char('0')),
                                      QStringLiteral("资产%1").arg(i), QStringLiteral("财务部"),
                                      QStringLiteral("%1.25").arg(i)};
        return rows;
    }
    Read m_read;
};

// Rows held until their layout's progress is shown.
std::shared_ptr<ExampleRows> heldRows(HeldUntilShown* held) {
    return std::make_shared<ExampleRows>(
        [held](const std::function<bool()>& keepGoing) { return held->wait(keepGoing); });
}

Report exampleReport(std::shared_ptr<ReportDataSource> rows) {
    QFile f(ExampleTemplate);
    Report r;
    QString error;
    if (!f.open(QIODevice::ReadOnly) || !r.loadData(f.readAll(), &error))
        qWarning("template refused: %s", qPrintable(error));
    r.setDataSource(QStringLiteral("rmdbdataset1"), std::move(rows));
    return r;
}

// The progress windows the application lists: among its top-level widgets
// and windows, and the children a screen reader is given.
QStringList progressesListed() {
    QStringList out;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<const QProgressDialog*>(w)) out << QStringLiteral("widget ") + w->windowTitle();
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (QAccessibleInterface* root = w->accessibleRoot();
            root && qobject_cast<const QProgressDialog*>(root->object()))
            out << QStringLiteral("window ") + w->title();
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; app && i < app->childCount(); ++i)
        if (QAccessibleInterface* c = app->child(i); c && qobject_cast<const QProgressDialog*>(c->object()))
            out << QStringLiteral("accessible ") + c->text(QAccessible::Name);
    return out;
}

} // namespace

class TestProgressWindows : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { Q_INIT_RESOURCE(reports); }

    // Each piece of work runs until its progress is shown, then ends; what
    // the reader heard is answered from the event loop afterwards (as the
    // preview's own loop answers it), never about a window already gone.
    // Several times in a row, as 纵向 and 横向 pressed in turn do.
    void progressOutlivesWhatAReaderHeard_data() {
        QTest::addColumn<QString>("work");
        QTest::newRow("report laid out again") << QStringLiteral("report");
        QTest::newRow("printout prepared") << QStringLiteral("prepare");
        QTest::newRow("printout to PDF") << QStringLiteral("pdf");
    }
    void progressOutlivesWhatAReaderHeard() {
        QFETCH(QString, work);
        TestDb t;
        QueuedScreenReader reader;
        if (!reader.isOn()) QSKIP("accessibility cannot be turned on here");
        QTemporaryDir dir;
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QString name = work == QLatin1String("report") ? QStringLiteral("PrepareProgress")
                                                             : QStringLiteral("PrintProgress");
        HeldUntilShown held(name);
        Report report = exampleReport(heldRows(&held));
        for (int i = 0; i < 4; ++i) {
            if (work == QLatin1String("report")) {
                report.setPageSetup([&] {
                    PageSetup page = report.pageSetup();
                    page.landscape = !page.landscape;
                    std::swap(page.width, page.height);
                    return page;
                }());
                PreparedReport pages;
                QVERIFY(ReportPreview::prepare(report, &owner, &pages));
                QVERIFY(pages.pageCount() > 0);
            } else if (work == QLatin1String("prepare")) {
                QString error;
                QVERIFY(PrintBeside::prepare(
                    &owner, QStringLiteral("资产列表"),
                    [&](const PrintBeside::Progress& progress) {
                        return held.wait([&] { return progress(0, 0); });
                    },
                    &error));
            } else {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(dir.filePath(QStringLiteral("out%1.pdf").arg(i)));
                const PrintBeside::Result done =
                    PrintBeside::run(&printer, &owner, QStringLiteral("资产列表"),
                                     [&](QPrinter* device, const PrintBeside::Progress& progress) {
                                         if (!held.wait([&] { return progress(0, 1); })) return false;
                                         QPainter painter(device);
                                         painter.drawText(100, 100, QStringLiteral("第1页"));
                                         return painter.end();
                                     });
                QCOMPARE(done, PrintBeside::Result::Printed);
            }
            QTRY_COMPARE(reader.answered, reader.heard);
            QVERIFY2(reader.askedAfterGone.isEmpty(), qPrintable(reader.askedAfterGone.join(u',')));
            // The finished progress is hidden at once and goes soon after.
            const auto* left = owner.findChild<QProgressDialog*>(name);
            QVERIFY(!left);
            QTRY_VERIFY(owner.findChildren<QProgressDialog*>().isEmpty());
        }
        QVERIFY(reader.heard > 0);
    }

    // A finished progress leaves the windows the application lists (and a
    // screen reader reads) once the events queued before its end are
    // answered, while the preview it opened stays open: the progress of the
    // layout that opened the preview, whose end came before the preview's
    // own event loop began, and that of a layout again for 横向 in the
    // preview. The command runs from the event loop, as a window's do.
    void finishedProgressLeavesTheWindows() {
        TestDb t;
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        QApplication::setActiveWindow(&owner);
        QVERIFY(QTest::qWaitForWindowActive(&owner, 60000));
        const QString target = PrintFromTemplate::templatePath(QStringLiteral("held"));
        QVERIFY(QFile::copy(ExampleTemplate, target));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        HeldUntilShown held(QStringLiteral("PrepareProgress"));
        bool checked = false;
        ModalRecorder modal([&](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            if (!preview) return int(QDialog::Rejected);
            QTimer::singleShot(0, preview, [&, preview] {
                [&] {
                    QCOMPARE(held.shown, 1);
                    QTRY_COMPARE_WITH_TIMEOUT(progressesListed(), QStringList(), 60000);
                    QVERIFY(preview->isVisible());
                    findWidget<QPushButton>(preview, QStringLiteral("BtnLandscape"))->click();
                    QCOMPARE(preview->pageLayout().orientation(), QPageLayout::Landscape);
                    QCOMPARE(held.shown, 2);
                    QTRY_COMPARE_WITH_TIMEOUT(progressesListed(), QStringList(), 60000);
                    QVERIFY(preview->isVisible());
                    checked = true;
                }();
                preview->reject();
            });
            return preview->exec(); // the preview's own event loop, as Modal::exec runs it
        });
        bool ran = false;
        bool shown = false;
        QMetaObject::invokeMethod(
            &owner,
            [&] {
                shown = PrintFromTemplate(QStringLiteral("held"))
                            .source(QStringLiteral("rmdbdataset1"), [&] { return heldRows(&held); })
                            .run();
                ran = true;
            },
            Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 120000);
        QVERIFY(shown);
        QCOMPARE(modal.opened, QStringList{QStringLiteral("ReportPreview")});
        QVERIFY(checked);
        QVERIFY(t.messages().messages.isEmpty());
    }

    // 退出 pressed on a report's preview while its layout again (for 横向)
    // reads its rows stops the layout at once, as 取消 does: the reading is
    // told to stop, and the preview closes with the pages and the
    // orientation it showed.
    void closingThePreviewStopsItsLayout() {
        TestDb t;
        QWidget owner;
        owner.show();
        UntilStopped rows;
        Report report = exampleReport(std::make_shared<ExampleRows>(
            [&](const std::function<bool()>& keepGoing) { return rows.read(keepGoing); }));
        PreparedReport pages;
        QVERIFY(ReportPreview::prepare(report, &owner, &pages));
        const int pageCount = pages.pageCount();
        ReportPreview preview(&report, std::move(pages), &owner);
        preview.show();
        QApplication::setActiveWindow(&preview);
        QVERIFY(QTest::qWaitForWindowActive(&preview, 60000));
        QTRY_VERIFY_WITH_TIMEOUT(preview.isPageShown(), 60000);
        rows.hold = true;
        bool pressed = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (!rows.reading || pressed) return;
            pressed = true;
            QTest::mouseClick(findWidget<QPushButton>(&preview, QStringLiteral("BtnClose")), Qt::LeftButton);
        });
        closer.start(5);
        findWidget<QPushButton>(&preview, QStringLiteral("BtnLandscape"))->click();
        closer.stop();
        QVERIFY(pressed);
        QVERIFY(rows.toldToStop);
        QVERIFY(!preview.isVisible());
        QCOMPARE(preview.result(), int(QDialog::Rejected));
        QCOMPARE(preview.pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(preview.pageCount(), pageCount);
        QCOMPARE(report.pageSetup().landscape, false);
        QVERIFY(t.messages().messages.isEmpty());
    }

    // Esc or Alt+F4 typed while a report's layout again (for 横向) shows its
    // progress reach the progress, at any moment: as it shows, once the
    // window system made it active, after the window system made the
    // preview active again (as the focus given back by an earlier progress
    // is, when the window manager carries that out late), and as a second
    // layout's progress shows right after an earlier one closed. The
    // progress is the active window holding the focus; the key cancels the
    // layout and keeps the preview with its pages and orientation, and the
    // focus goes back to the page once the progress closes.
    void keysOnTheProgressCancelOnlyIt_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("moment");
        for (const char* key : {"Esc", "Alt+F4"})
            for (const char* moment : {"shown", "active", "preview activated", "after an earlier progress"})
                QTest::addRow("%s, %s", key, moment) << key << moment;
    }
    void keysOnTheProgressCancelOnlyIt() {
        QFETCH(QString, key);
        QFETCH(QString, moment);
        TestDb t;
        UntilStopped rows;
        Report report = exampleReport(std::make_shared<ExampleRows>(
            [&](const std::function<bool()>& keepGoing) { return rows.read(keepGoing); }));
        PreparedReport pages;
        QVERIFY(ReportPreview::prepare(report, nullptr, &pages));
        const int pageCount = pages.pageCount();
        ReportPreview preview(&report, std::move(pages));
        preview.show();
        QApplication::setActiveWindow(&preview);
        QVERIFY(QTest::qWaitForWindowActive(&preview, 60000));
        QTRY_VERIFY_WITH_TIMEOUT(preview.isPageShown(), 60000);
        QWidget* page = findWidget<QWidget>(&preview, QStringLiteral("ScrollPage"));
        QCOMPARE(QApplication::focusWidget(), page);
        rows.hold = true;
        const bool earlier = moment == QLatin1String("after an earlier progress");
        rows.passing = earlier ? 1 : 0;

        // The key, typed where the keyboard sends it: Esc to the widget with
        // the focus, Alt+F4 (the window manager's) to the active window.
        bool typed = false;
        bool heldFocus = false;
        const auto type = [&] {
            if (typed) return;
            typed = true;
            auto* progress = preview.findChild<QProgressDialog*>(QStringLiteral("PrepareProgress"));
            QWidget* focus = QApplication::focusWidget();
            heldFocus =
                progress && QApplication::activeWindow() == progress && focus && focus->window() == progress;
            if (key == QLatin1String("Esc"))
                QTest::keyClick(focus, Qt::Key_Escape);
            else if (QWidget* active = QApplication::activeWindow())
                closeByWindowManager(active->windowHandle());
        };
        // Each progress as it shows: the first of two let go, the one typed
        // on reached from the event loop at the moment the row names.
        int shown = 0;
        QObject watch;
        EventWatch showing(qApp, [&](QObject* o, QEvent* e) {
            auto* progress = qobject_cast<QProgressDialog*>(o);
            if (e->type() != QEvent::Show || !progress) return;
            ++shown;
            rows.shown = true;
            if (earlier && shown == 1) return;
            if (moment == QLatin1String("active")) {
                connect(qApp, &QGuiApplication::focusWindowChanged, &watch,
                        [&, progress = QPointer<QProgressDialog>(progress)](QWindow* w) {
                            if (progress && w && w == progress->windowHandle())
                                QTimer::singleShot(0, &watch, type);
                        });
            } else if (moment == QLatin1String("preview activated")) {
                connect(qApp, &QGuiApplication::focusWindowChanged, &watch, [&](QWindow* w) {
                    if (w && w == preview.windowHandle()) QTimer::singleShot(0, &watch, type);
                });
                QTimer::singleShot(0, &watch, [&] { preview.activateWindow(); });
            } else {
                QTimer::singleShot(0, &watch, type);
            }
        });
        findWidget<QPushButton>(&preview, QStringLiteral("BtnLandscape"))->click();
        if (earlier) {
            QCOMPARE(preview.pageLayout().orientation(), QPageLayout::Landscape);
            findWidget<QPushButton>(&preview, QStringLiteral("BtnPortrait"))->click();
        }
        QVERIFY(typed);
        QVERIFY(heldFocus);
        QVERIFY(rows.toldToStop);
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.pageLayout().orientation(),
                 earlier ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (!earlier) QCOMPARE(preview.pageCount(), pageCount);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page, 60000);
        QVERIFY(t.messages().messages.isEmpty());
    }

    // A list's preview closed: what the reader heard of it (its page
    // count, its page's name) is answered after PrintGridList returned,
    // while the preview is still there; it goes afterwards.
    void closedPreviewOutlivesWhatAReaderHeard() {
        TestDb t;
        QueuedScreenReader reader;
        if (!reader.isOn()) QSKIP("accessibility cannot be turned on here");
        for (int i = 1; i <= 200; ++i)
            Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc) VALUES (?,?)"),
                      {QStringLiteral("B%1").arg(i), QStringLiteral("名称%1").arg(i)});
        QWidget window;
        auto* g = new DataGrid(&window);
        g->model()->setSchemaTable(QStringLiteral("zcinfo"));
        g->setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 100, true},
                       {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 200, true}});
        QVERIFY(g->setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QDialog> shown;
        ModalRecorder modal([&](QDialog* d) {
            shown = d;
            return int(QDialog::Rejected);
        });
        QVERIFY(PrintGridList(g, listTexts(QStringLiteral("Tfrmzcgl_zcjc_hirehistory.DBGridEh1"))));
        QTRY_COMPARE(reader.answered, reader.heard);
        QVERIFY2(reader.askedAfterGone.isEmpty(), qPrintable(reader.askedAfterGone.join(u',')));
        QTRY_VERIFY(!shown);
    }
};

QTEST_MAIN(TestProgressWindows)
#include "tst_progresswindows.moc"
