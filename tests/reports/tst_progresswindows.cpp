// The progress windows of work done beside the window (a report laid out
// again in its preview, a list printout prepared, a PDF written) while a
// screen reader's bridge answers what it heard from the event loop: no
// window is destroyed while events naming it wait to be answered.
#include "accessibletable.h"
#include "db/sql.h"
#include "fixture.h"
#include "reports/report.h"
#include "reports/reportdata.h"
#include "reports/reportpreview.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"
#include "widgets/printbeside.h"

#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// Holds the work beside the window until its progress is shown (half a
// second after it began), as long work does, or until it is cancelled.
class HeldUntilShown {
  public:
    HeldUntilShown(QWidget* owner, const QString& progress) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, owner, progress] {
            const auto* p = owner->findChild<QProgressDialog*>(progress);
            if (p && p->isVisible()) m_go = true;
        });
        m_poll.start(10);
    }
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
    std::atomic<bool> m_go{false};
};

class HeldRows : public ListDataSource {
  public:
    HeldRows(const QVector<QVector<QVariant>>& rows, HeldUntilShown* held)
        : ListDataSource({QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("sybm"),
                          QStringLiteral("yz")},
                         rows),
          m_held(held) {}
    bool read(const std::function<bool()>& keepGoing) override { return m_held->wait(keepGoing); }

  private:
    HeldUntilShown* m_held;
};

Report exampleReport(HeldUntilShown* held) {
    QFile f(QStringLiteral(":/examples/example_group.rmf"));
    Report r;
    QString error;
    if (!f.open(QIODevice::ReadOnly) || !r.loadData(f.readAll(), &error))
        qWarning("template refused: %s", qPrintable(error));
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 200; ++i)
        rows << QVector<QVariant>{QStringLiteral("ZC%1").arg(i, 5, 10, QLatin1Char('0')),
                                  QStringLiteral("资产%1").arg(i), QStringLiteral("财务部"),
                                  QStringLiteral("%1.25").arg(i)};
    r.setDataSource(QStringLiteral("rmdbdataset1"), std::make_shared<HeldRows>(rows, held));
    return r;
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
        HeldUntilShown held(&owner, name);
        Report report = exampleReport(&held);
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
                    [&](const PrintBeside::Progress& progress) { return held.wait([&] { return progress(0, 0); }); },
                    &error));
            } else {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(dir.filePath(QStringLiteral("out%1.pdf").arg(i)));
                const PrintBeside::Result done = PrintBeside::run(
                    &printer, &owner, QStringLiteral("资产列表"),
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
