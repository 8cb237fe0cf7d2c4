// Files written where the user chose them: a list's workbook, a PDF file and
// a chart's picture follow one rule. A file that may not be written is
// refused with one message naming it and left as it was; a file that
// appears under the chosen name while the file is being written is never
// replaced unasked: the user chooses another name for the finished file. A
// file whose writing fails is named in its writer's words, with the cause
// when the disk is full, never as a printer's failure.
#include "core/savefile.h"
#include "db/datafolder.h"
#include "reports/zcsltjfx.h"
#include "reporttests.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/listroutines.h"
#include "widgets/printbeside.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>

#include <zip.h>

namespace {
// Every entry of a folder, hidden ones too.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A grid of `rows` assets.
void assetList(DataGrid& g, int rows) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                             "INSERT INTO zcinfo (zcbh, zcmc) SELECT printf('A%05d', i), '电脑' FROM n"),
              {rows});
    g.model()->setSchemaTable(QStringLiteral("zcinfo"));
    g.setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 100, true},
                  {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 100, true}});
    QVERIFY(g.setQuery(DM->ADOC1(), QStringLiteral("SELECT * FROM zcinfo")));
}

const char* const CardTemplate = R"(<report><page paper="A4"/>
  <band type="data" source="RMDBDataSet1" height="6">
    <memo name="Meo_Row" x="0" y="0" w="100" h="6">[zcbh] [zcmc]</memo>
  </band>
</report>)";

// A PDF printer writing to `path`.
void pdfPrinter(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

// Two pages; `between` runs after the first.
bool twoPages(QPrinter* printer, const std::function<void()>& between) {
    QPainter p;
    if (!p.begin(printer)) return false;
    p.drawText(200, 200, QStringLiteral("第一页"));
    printer->newPage();
    between();
    p.drawText(200, 200, QStringLiteral("第二页"));
    return p.end();
}
} // namespace

class TestWrittenFiles : public QObject {
    Q_OBJECT
  private slots:
    // A read-only file chosen as the name, after 是: refused with the
    // message naming it, its bytes and permissions as they were, nothing
    // left beside it.
    void readOnlyFileIsRefused_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("workbook") << "xlsx";
        QTest::newRow("PDF file") << "pdf";
        QTest::newRow("picture") << "bmp";
    }
    void readOnlyFileIsRefused() {
        QFETCH(QString, suffix);
        TestDb t;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("report.") + suffix);
        QVERIFY(putFile(target, "the user's"));
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(target, readOnly));
        ModalRecorder modal([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd) return int(QDialog::Rejected);
            fd->selectFile(target);
            return int(QDialog::Accepted);
        });
        if (suffix == QLatin1String("xlsx")) {
            DataGrid g;
            assetList(g, 3);
            QCOMPARE(ExportToExcel(&g, listTexts(QStringLiteral("Tfrmdzyhpgl.DBGridEh1"))), 0);
        } else if (suffix == QLatin1String("pdf")) {
            QPrinter printer(QPrinter::HighResolution);
            pdfPrinter(printer, target);
            QCOMPARE(PrintBeside::run(&printer, nullptr, QStringLiteral("打印"),
                                      [](QPrinter* device, const PrintBeside::Progress&) {
                                          return twoPages(device, [] {});
                                      }),
                     PrintBeside::Result::Refused);
        } else {
            addAsset({QStringLiteral("ZC1"), QStringLiteral("甲")});
            Tfrmzcsltjfx f;
            findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(1);
            QVERIFY(!f.CmdExportClick());
        }
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)\n“%1”").arg(target));
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QCOMPARE(t.messages().messages.size(), suffix == QLatin1String("pdf") ? 1 : 2); // after the question
        QCOMPARE(fileBytes(target), QByteArray("the user's"));
        QCOMPARE(QFileInfo(target).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 readOnly);
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(target).fileName()});
    }

    // The words of a file not written: the writer's own, led by the cause
    // when the system said the disk (or the user's share of it) is full;
    // any other cause keeps the words alone.
    void fileNotWrittenWords_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("cause");
        QTest::newRow("disk full") << ENOSPC << "磁盘空间不足，文件未能保存。\n";
        QTest::newRow("quota used up") << EDQUOT << "磁盘空间不足（已用完磁盘配额），文件未能保存。\n";
        QTest::newRow("file too large") << EFBIG << "";
        QTest::newRow("disk error") << EIO << "";
        QTest::newRow("no permission") << EACCES << "";
        QTest::newRow("no cause known") << 0 << "";
    }
    void fileNotWrittenWords() {
        QFETCH(int, error);
        QFETCH(QString, cause);
        for (const QString& words : {SaveFile::cannotWrite(QStringLiteral("/home/甲/清单.xlsx")),
                                     QStringLiteral("无法写入文件“/home/甲/报表.pdf”"),
                                     QStringLiteral("图片无法保存到“/home/甲/图.bmp”。")})
            QCOMPARE(SaveFile::writeFailed(words, error), cause + words);
    }

    // Why a file could not be written comes from the system: the error of
    // its making, or that of a block written at its end while it is there
    // (past the size allowed: EFBIG, as a full disk gives ENOSPC); nothing
    // while it takes more.
    void causeOfAFileNotWritten() {
        TestDb t;
        QTemporaryDir dir;
        PartialFile missingFolder(dir.filePath(QStringLiteral("nowhere/report.pdf")));
        QVERIFY(!missingFolder.isValid());
        QCOMPARE(missingFolder.whyNotWritten(), ENOENT);
        PartialFile file(dir.filePath(QStringLiteral("report.pdf")));
        QVERIFY(file.isValid());
        QCOMPARE(file.whyNotWritten(), 0);
        {
            const FileSizeCut cut;
            QCOMPARE(file.whyNotWritten(), EFBIG);
        }
        file.discard();
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // A write cut short (no file may grow past 4 KiB, as when the disk
    // fills): one message names the file in its writer's words (a printout
    // to a file too, never blaming the printer); the user's file there stays
    // as it was and nothing is left beside it.
    void writeCutShortNamesTheFile_data() {
        QTest::addColumn<QString>("writer");
        QTest::newRow("workbook") << "xlsx";
        QTest::newRow("PDF file of a preview") << "pdf";
        QTest::newRow("chart's picture") << "bmp";
        QTest::newRow("preview printed to a file") << "print";
        QTest::newRow("any printout to a file") << "beside";
    }
    void writeCutShortNamesTheFile() {
        QFETCH(QString, writer);
        TestDb t;
        QTemporaryDir dir;
        const QString suffix = writer == QLatin1String("xlsx") || writer == QLatin1String("bmp")
                                   ? writer
                                   : QStringLiteral("pdf");
        const QString target = dir.filePath(QStringLiteral("report.") + suffix);
        QVERIFY(putFile(target, "the user's"));
        std::function<void(ReportPreview*)> inPreview;
        ModalRecorder modal([&](QDialog* d) {
            if (auto* p = qobject_cast<ReportPreview*>(d); p && inPreview) inPreview(p);
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd) return int(QDialog::Rejected);
            fd->selectFile(target);
            return int(QDialog::Accepted);
        });
        QString expected = QStringLiteral("无法写入文件“%1”").arg(target);
        MsgIcon icon = MsgIcon::Error;
        if (writer == QLatin1String("xlsx")) {
            DataGrid g;
            assetList(g, 3);
            const FileSizeCut cut;
            QCOMPARE(ExportToExcel(&g, listTexts(QStringLiteral("Tfrmdzyhpgl.DBGridEh1"))), 0);
            expected = SaveFile::cannotWrite(target);
        } else if (writer == QLatin1String("bmp")) {
            addAsset({QStringLiteral("ZC1"), QStringLiteral("甲")});
            Tfrmzcsltjfx f;
            findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(1);
            const FileSizeCut cut;
            QVERIFY(!f.CmdExportClick());
            expected = QStringLiteral("图片无法保存到“%1”。").arg(target);
            icon = MsgIcon::Warning;
        } else if (writer == QLatin1String("beside")) {
            QPrinter printer(QPrinter::HighResolution);
            pdfPrinter(printer, target);
            QString error;
            const FileSizeCut cut;
            QCOMPARE(
                PrintBeside::run(
                    &printer, nullptr, QStringLiteral("打印"),
                    [](QPrinter* device, const PrintBeside::Progress&) { return twoPages(device, [] {}); },
                    &error),
                PrintBeside::Result::Failed);
            QCOMPARE(error, expected); // what the list printout shows
        } else {
            addAsset({QStringLiteral("ZC1"), QStringLiteral("甲")});
            QDir().mkpath(DM->reportDir());
            QVERIFY(putFile(PrintFromTemplate::templatePath(QStringLiteral("zcdak1")), CardTemplate));
            bool done = true;
            inPreview = [&](ReportPreview* p) {
                const FileSizeCut cut;
                if (writer == QLatin1String("pdf")) {
                    done = p->savePdf(target);
                } else {
                    QPrinter printer(QPrinter::HighResolution);
                    pdfPrinter(printer, target);
                    done = p->print(&printer);
                }
            };
            QVERIFY(PrintFromTemplate(QStringLiteral("zcdak1"))
                        .source(QStringLiteral("RMDBDataSet1"),
                                [] {
                                    return std::make_shared<QueryDataSource>(
                                        DM->ADOC1(), QStringLiteral("select zcbh, zcmc from zcinfo"));
                                })
                        .run());
            QVERIFY(!done);
            if (writer == QLatin1String("pdf")) icon = MsgIcon::Warning;
        }
        if (writer != QLatin1String("beside")) {
            // After the question whether to replace the user's file, where one was asked.
            QCOMPARE(t.messages().texts().size(), suffix == QLatin1String("pdf") ? 1 : 2);
            QCOMPARE(t.messages().lastText(), expected);
            QCOMPARE(t.messages().last().icon, icon);
        }
        for (const QString& text : t.messages().texts())
            QVERIFY2(!text.contains(QStringLiteral("打印失败")), qPrintable(text));
        QCOMPARE(fileBytes(target), QByteArray("the user's"));
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(target).fileName()});
        QVERIFY(!QFileInfo::exists(t.dir() + QLatin1Char('/') + QLatin1String(DataFolder::PartialCopies)));
    }

    // The temporary folder where libxlsxwriter keeps a workbook's sheets
    // (TMPDIR) takes no file larger than a limit, as when its disk fills:
    // while the rows are written (the limit 32 KiB, the rows far more), or
    // only when closing copies a sheet whose rows fitted (the limit just
    // below that copy's size), while the workbook itself (packed, far
    // smaller) would be written whole beside the user's file.
    // 资产数据导出到Excel of 统计报表 and 资产计提折旧's 导出 (one routine) place
    // nothing: the user's file keeps its bytes, nothing is left beside it or
    // in the temporary folder, and the message names the temporary folder,
    // led by the full-disk words where the folder says its disk is full
    // (asked through the probe a test answers: a full disk cannot be made
    // without privileges). A copy cut while closing with no cause to be found
    // gets the export's own refusal.
    void tempFolderCutShortKeepsTheFile_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("closing"); // cut when closing, not while the rows are written
        QTest::addColumn<int>("refusal");  // the folder's answer; 0: the system's (EFBIG)
        for (const char* list : {"TfrmMain.DBGridEh1", "Tfrmzcgl_zczjgl.DBGridEh1"}) {
            QTest::addRow("%s, rows, disk of the temporary folder full", list) << list << false << ENOSPC;
            QTest::addRow("%s, closing, disk of the temporary folder full", list) << list << true << ENOSPC;
        }
        const char* list = "TfrmMain.DBGridEh1";
        QTest::addRow("%s, rows, quota used up there", list) << list << false << EDQUOT;
        QTest::addRow("%s, rows, writes there cut", list) << list << false << 0;
        QTest::addRow("%s, closing, writes there cut", list) << list << true << 0;
    }
    void tempFolderCutShortKeepsTheFile() {
        QFETCH(QString, list);
        QFETCH(bool, closing);
        QFETCH(int, refusal);
        TestDb t;
        QTemporaryDir dir;
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        QStringList asked; // the folders the probe was asked about
        if (refusal != 0)
            setFolderProbe([&](const QString& folder) {
                asked << folder;
                return refusal;
            });
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", savedTemp);
            setFolderProbe({});
        });
        DataGrid g;
        assetList(g, closing ? 300 : 3000);
        qint64 limit = 32 * 1024;
        if (closing) {
            // The size of the sheet closing writes, from the same export
            // written whole elsewhere: the limit cuts its last bytes.
            QTemporaryDir scratch;
            TDBGridToExcel whole;
            whole.FileName = scratch.filePath(QStringLiteral("whole.xlsx"));
            QCOMPARE(whole.ExportGrid(&g), 300);
            int err = 0;
            zip_t* z = zip_open(QFile::encodeName(whole.FileName).constData(), ZIP_RDONLY, &err);
            QVERIFY(z);
            zip_stat_t st;
            QCOMPARE(zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st), 0);
            zip_discard(z);
            limit = qint64(st.size) - 20;
            QVERIFY(limit > 32 * 1024); // the workbook beside the target stays below it
        }
        const QString target = dir.filePath(QStringLiteral("doc.xlsx"));
        QVERIFY(putFile(target, "the user's workbook"));
        ModalRecorder modal([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd) return int(QDialog::Rejected);
            fd->selectFile(target);
            return int(QDialog::Accepted);
        });
        {
            const FileSizeCut cut(limit);
            QCOMPARE(ExportToExcel(&g, listTexts(list)), 0);
        }
        QString expected =
            QStringLiteral("临时文件夹“%1”无法写入，导出的数据无法在那里暂存。\n“%2”").arg(temp, target);
        if (refusal == ENOSPC)
            expected = QStringLiteral("磁盘空间不足，文件未能保存。\n"
                                      "临时文件夹“%1”所在的磁盘已满，导出的数据无法在那里暂存。\n“%2”")
                           .arg(temp, target);
        else if (refusal == EDQUOT)
            expected = QStringLiteral("磁盘空间不足（已用完磁盘配额），文件未能保存。\n"
                                      "临时文件夹“%1”所在磁盘的配额已用完，导出的数据无法在那里暂存。\n“%2”")
                           .arg(temp, target);
        else if (closing)
            expected = SaveFile::cannotWrite(target);
        QCOMPARE(t.messages().lastText(), expected);
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        for (const QString& text : t.messages().texts())
            QVERIFY2(!text.startsWith(QStringLiteral("数据已经导出到文件")), qPrintable(text));
        if (refusal != 0) QCOMPARE(asked, QStringList{temp});
        QCOMPARE(fileBytes(target), QByteArray("the user's workbook"));
        QCOMPARE(entries(dir.path()), (QStringList{QFileInfo(target).fileName(), QStringLiteral("tmp")}));
        QCOMPARE(entries(temp), QStringList());
        QVERIFY(!QFileInfo::exists(t.dir() + QLatin1Char('/') + QLatin1String(DataFolder::PartialCopies)));
    }

    // The look at a folder for why nothing can be written there: what the
    // system says of a block written into an unnamed file of the folder;
    // nothing is left there.
    void causeOfAFolderRefusingFiles() {
        QTemporaryDir dir;
        QCOMPARE(whyFolderRefuses(dir.filePath(QStringLiteral("nowhere"))), ENOENT);
        QCOMPARE(whyFolderRefuses(dir.path()), 0);
        {
            const FileSizeCut cut;
            QCOMPARE(whyFolderRefuses(dir.path()), EFBIG);
        }
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // Another program saves a file under the chosen name while the workbook
    // or the PDF file is written. That file stays; the user is told and
    // picks another name (a free one proposed beside it): the finished file
    // takes it, in that folder or another. Picking the same name again asks
    // about the file now there, and 是 replaces it; a cancel writes nothing.
    void fileAppearingMeanwhileIsNotReplaced_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("answer"); // "other", "elsewhere/other", "same" or "" (cancel)
        for (const char* suffix : {"xlsx", "pdf"}) {
            QTest::addRow("%s, another name", suffix) << suffix << "other";
            QTest::addRow("%s, another name in another folder", suffix) << suffix << "elsewhere/other";
            QTest::addRow("%s, the same name, 是", suffix) << suffix << "same";
            QTest::addRow("%s, cancelled", suffix) << suffix << "";
        }
    }
    void fileAppearingMeanwhileIsNotReplaced() {
        QFETCH(QString, suffix);
        QFETCH(QString, answer);
        TestDb t;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("report.") + suffix);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
        const QString other = dir.filePath(answer + QLatin1Char('.') + suffix);
        const bool renamed = answer.endsWith(QLatin1String("other"));
        const QByteArray others = "another program's file";
        std::atomic<bool> appeared{false};
        const auto appear = [&] { appeared = putFile(target, others); }; // on the writing thread
        const bool workbook = suffix == QLatin1String("xlsx");
        QStringList proposed; // the name each file dialog opened with
        ModalRecorder modal([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd) return int(QDialog::Rejected);
            proposed << fd->selectedFiles().value(0);
            const bool first = workbook && proposed.size() == 1;
            if (!first && answer.isEmpty()) return int(QDialog::Rejected);
            fd->selectFile(first || answer == QLatin1String("same") ? target : other);
            return int(QDialog::Accepted);
        });
        QString written;
        bool done = false;
        if (workbook) {
            DataGrid g;
            assetList(g, 2500);
            TDBGridToExcel x;
            connect(
                &x, &TDBGridToExcel::work, &x,
                [&](int rows) {
                    if (rows == TDBGridToExcel::ProgressStep) appear();
                },
                Qt::DirectConnection);
            QVERIFY(x.chooseFile());
            done = x.ExportGrid(&g) == 2500;
            written = x.FileName;
        } else {
            QPrinter printer(QPrinter::HighResolution);
            pdfPrinter(printer, target);
            const PrintBeside::Result result = PrintBeside::run(
                &printer, nullptr, QStringLiteral("打印"),
                [&](QPrinter* device, const PrintBeside::Progress&) { return twoPages(device, appear); });
            QCOMPARE(result,
                     answer.isEmpty() ? PrintBeside::Result::Cancelled : PrintBeside::Result::Printed);
            done = result == PrintBeside::Result::Printed;
            written = printer.outputFileName();
        }
        QVERIFY(appeared);
        QCOMPARE(done, !answer.isEmpty());
        QCOMPARE(proposed.value(proposed.size() - 1), dir.filePath(QStringLiteral("report(2).") + suffix));
        QStringList said{QStringLiteral("保存期间，文件“%1”已被其它程序建立或更换，没有替换它。\n"
                                        "请另选一个文件名保存；取消则不保存。")
                             .arg(target)};
        if (answer == QLatin1String("same"))
            said << QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(target);
        QCOMPARE(t.messages().texts(), said);
        const QString finished = renamed ? other : target;
        QStringList files{QStringLiteral("elsewhere"), QFileInfo(target).fileName()};
        if (answer == QLatin1String("other")) files.insert(1, QFileInfo(other).fileName());
        QCOMPARE(entries(dir.path()), files);
        QCOMPARE(entries(dir.filePath(QStringLiteral("elsewhere"))),
                 answer == QLatin1String("elsewhere/other") ? QStringList{QFileInfo(other).fileName()}
                                                            : QStringList());
        QCOMPARE(fileBytes(target) == others, answer != QLatin1String("same"));
        if (done) {
            QCOMPARE(written, finished);
            QVERIFY(fileBytes(finished).startsWith(workbook ? "PK" : "%PDF-"));
        }
        QVERIFY(!QFileInfo::exists(t.dir() + QLatin1Char('/') + QLatin1String(DataFolder::PartialCopies)));
    }
};

QTEST_MAIN(TestWrittenFiles)
#include "tst_writtenfiles.moc"
