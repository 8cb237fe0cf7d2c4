// The workbook reader's budget against workbooks built to exhaust memory:
// small files that unpack to huge texts or millions of cells. Each is read
// in a child process so its peak memory can be measured on its own; each
// must be refused with a message naming the file and the limit, and the
// child's resident memory must grow by less than 300 MB.
#include "basedata/importfromexcel.h"
#include "basedata/staffimport.h"
#include "basedata/workbook.h"
#include "db/sql.h"
#include "fixture.h"
#include "generatedpackage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Part = GeneratedPart;

bool writePackage(const QString& path, const QList<Part>& parts) {
    return writeGeneratedPackage(path, parts);
}

const QByteArray& WorkbookXml = GeneratedWorkbookXml;
const QByteArray& WorkbookRels = GeneratedWorkbookRels;

// A sheet with the titles 编号 and 姓名, then rows 2..rows+1 whose 姓名 is
// shared string 0.
QByteArray sheetSharingString(int rows) {
    QByteArray xml = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编号</t></is></c>"
                     "<c r=\"B1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>";
    for (int r = 2; r <= rows + 1; ++r)
        xml +=
            QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"B%1\" t=\"s\"><v>0</v></c></row>")
                .arg(r)
                .toUtf8();
    return xml + "</sheetData></worksheet>";
}

// A workbook whose `rows` rows share one string of `chars` ASCII characters,
// with perhaps a comment of `commentBytes` bytes on the sheet.
bool writeSharedStringBomb(const QString& path, qint64 chars, int rows, qint64 commentBytes = 0) {
    QList<Part> parts{{QStringLiteral("xl/workbook.xml"), WorkbookXml},
                      {QStringLiteral("xl/_rels/workbook.xml.rels"), WorkbookRels},
                      {QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>", "x", chars, "</t></si></sst>"},
                      {QStringLiteral("xl/worksheets/sheet1.xml"), sheetSharingString(rows)}};
    if (commentBytes > 0) {
        parts.append(
            {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
             "<Relationships><Relationship Id=\"rId1\" Target=\"../comments1.xml\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\"/>"
             "</Relationships>"});
        parts.append({QStringLiteral("xl/comments1.xml"),
                      "<comments><commentList><comment ref=\"B2\"><text><t>", "y", commentBytes,
                      "</t></text></comment></commentList></comments>"});
    }
    return writePackage(path, parts);
}

long currentRssKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

struct ChildRead {
    bool finished = false; // the child ended normally (no crash)
    bool ok = false;
    QString error;
    long growthKb = 0; // peak resident memory above the resident memory at the start
};

// Reads the workbook in a child process and reports its outcome and how much
// its resident memory grew at the peak.
// The private writable memory of this process (heap and anonymous
// mappings) in KiB.
long dataKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmData:")) return line.mid(7).trimmed().split(' ').first().toLong();
    return 0;
}

// `spareKb`: when above 0, the child may map only that much more memory.
ChildRead readInChild(const QString& path, long spareKb = 0) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (spareKb > 0) {
            // The data limit, not the address space: the allocator's arenas
            // of threads that ended are reserved address space it may reuse.
            const rlim_t limit = rlim_t(dataKb() + spareKb) * 1024;
            const rlimit r{limit, limit};
            setrlimit(RLIMIT_DATA, &r);
        }
        const long start = currentRssKb();
        WorkbookTable table;
        QString error;
        const bool ok = Workbook::read(path, &table, &error);
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        const QByteArray out = QByteArray::number(ok) + '\n' + QByteArray::number(usage.ru_maxrss - start) +
                               '\n' + error.toUtf8();
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n = write(fds[1], out.constData() + written, size_t(out.size() - written));
            if (n <= 0) break;
            written += n;
        }
        _exit(0);
    }
    close(fds[1]);
    QByteArray in;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        in.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRead result;
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const QList<QByteArray> lines = in.split('\n');
    if (lines.size() < 3) return result;
    result.ok = lines[0] == "1";
    result.growthKb = lines[1].toLong();
    result.error = QString::fromUtf8(in.mid(lines[0].size() + lines[1].size() + 2));
    return result;
}
} // namespace

class TestWorkbookBudget : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

  private slots:
    void bombsAreRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        const QString tooLong = QStringLiteral("第2行B列的单元格文字超过了32767个字符的限度。");

        // 250 million characters in one shared string used by 1,000 rows
        // (a part just within the unpacked size read), beside a 500 MB
        // comment that is never opened.
        QVERIFY(writeSharedStringBomb(path(QStringLiteral("shared.xlsx")), 250'000'000, 1000, 500'000'000));
        // 20 rows sharing a 20 MB name.
        QVERIFY(writeSharedStringBomb(path(QStringLiteral("name.xlsx")), 20'000'000, 20));
        // 2,000 rows sharing a text of 30,000 characters: each cell is within
        // its limit, the 60 million characters are not.
        QVERIFY(writeSharedStringBomb(path(QStringLiteral("text.xlsx")), 30'000, 2000));
        // 15 million cells in rows of 15.
        QByteArray row = "<row>";
        for (int c = 0; c < 15; ++c)
            row += "<c><v>1</v></c>";
        row += "</row>";
        QVERIFY(writePackage(path(QStringLiteral("cells.xlsx")),
                             {{QStringLiteral("xl/workbook.xml"), WorkbookXml},
                              {QStringLiteral("xl/_rels/workbook.xml.rels"), WorkbookRels},
                              {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>", row,
                               1'000'000, "</sheetData></worksheet>"}}));
        // 250 MB of an XML comment inside the sheet itself (within the
        // unpacked size read).
        QVERIFY(writePackage(path(QStringLiteral("comment.xlsx")),
                             {{QStringLiteral("xl/workbook.xml"), WorkbookXml},
                              {QStringLiteral("xl/_rels/workbook.xml.rels"), WorkbookRels},
                              {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><!--", "<z",
                               125'000'000, "--></sheetData></worksheet>"}}));
        // Elements opened and never closed, 4 million deep: in the sheet's
        // data, in a cell's text and in a shared string.
        QVERIFY(writeGeneratedWorkbook(path(QStringLiteral("deep.xlsx")),
                                       {{}, "<worksheet><sheetData>", "<x>", 4'000'000}));
        QVERIFY(
            writeGeneratedWorkbook(path(QStringLiteral("deepcell.xlsx")),
                                   {{},
                                    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>",
                                    "<x>",
                                    4'000'000}));
        QVERIFY(writeGeneratedWorkbook(
            path(QStringLiteral("deepshared.xlsx")), {{}, sheetSharingString(1)},
            {{QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>", "<x>", 4'000'000}}));
        // A sheet that unpacks to 1 GiB of empty elements.
        QVERIFY(writeGeneratedWorkbook(
            path(QStringLiteral("gib.xlsx")),
            {{}, "<worksheet><sheetData>", "<x/>", 256LL * 1024 * 1024, "</sheetData></worksheet>"}));
        // A CSV file beyond the size read at all (sparse: nothing on disk).
        QFile csv(path(QStringLiteral("big.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly) && csv.resize(Workbook::MaxFileBytes + 1));
        csv.close();

        QTest::newRow("250M-character shared string and a 500 MB comment")
            << QStringLiteral("shared.xlsx") << tooLong;
        QTest::newRow("20 MB name shared by 20 rows") << QStringLiteral("name.xlsx") << tooLong;
        QTest::newRow("60 million characters of text")
            << QStringLiteral("text.xlsx")
            << QStringLiteral("文件中单元格文字的总长度超过了32000000个字符的限度。");
        QTest::newRow("15 million cells")
            << QStringLiteral("cells.xlsx") << QStringLiteral("文件中的单元格超过了3000000个的限度。");
        QTest::newRow("250 MB comment in the sheet")
            << QStringLiteral("comment.xlsx") << QStringLiteral("文件中有一段数据大于2048KB的限度。");
        QTest::newRow("64 MB CSV") << QStringLiteral("big.csv") << QStringLiteral("文件大于64MB的限度。");
        const QString deep = QStringLiteral("文件中的数据嵌套超过了64层的限度。");
        QTest::newRow("4 million nested elements in the sheet") << QStringLiteral("deep.xlsx") << deep;
        QTest::newRow("4 million nested elements in a cell") << QStringLiteral("deepcell.xlsx") << deep;
        QTest::newRow("4 million nested elements in a shared string")
            << QStringLiteral("deepshared.xlsx") << deep;
        QTest::newRow("sheet of 1 GiB")
            << QStringLiteral("gib.xlsx") << QStringLiteral("文件中有一部分数据解压后大于256MB的限度。");
    }
    void bombsAreRefused() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QVERIFY2(QFileInfo(path(file)).size() < 4 * 1024 * 1024 || file.endsWith(QLatin1String(".csv")),
                 "the bomb is small on disk");
        QElapsedTimer timer;
        timer.start();
        const ChildRead r = readInChild(path(file));
        const qint64 ms = timer.elapsed();
        QVERIFY2(r.finished, "the reader ended normally");
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("无法读取文件“%1”：%2").arg(path(file), reason));
        qInfo("%s: %lld bytes on disk, refused after %lld ms, peak memory growth %ld MB", qPrintable(file),
              qint64(QFileInfo(path(file)).size()), ms, r.growthKb / 1024);
        if (!Sanitized)
            QVERIFY2(r.growthKb < 300 * 1024, qPrintable(QStringLiteral("%1 MB").arg(r.growthKb / 1024)));
    }

    // A workbook within the budget that does not fit the memory left is
    // refused for that reason, not as one beyond the cell limit.
    void outOfMemoryNamed() {
        if (Sanitized) QSKIP("the sanitizer's allocator ignores the data size limit");
        const QString file = path(QStringLiteral("wide.xlsx"));
        QStringList titles;
        for (int c = 1; c <= 23; ++c)
            titles << QStringLiteral("列%1").arg(c);
        QVERIFY(writeInlineWorkbook(file, titles, 129'000, 23, QStringLiteral("abcdefghij")));
        const ChildRead whole = readInChild(file);
        QVERIFY(whole.finished);
        QVERIFY2(whole.ok, qPrintable(whole.error));
        const ChildRead r = readInChild(file, 32 * 1024);
        QVERIFY2(r.finished, "the reader ended normally");
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("无法读取文件“%1”：内存不足，无法读取文件。").arg(file));
    }

    // The import names the row whose 姓名 is too long, writes nothing, and
    // the text columns themselves keep no fixed length: a name at the limit
    // is stored whole.
    void importNamesTheRow() {
        TestDb t;
        StaffImportRules rules;
        const QString file = t.dir() + QStringLiteral("/names.xlsx");
        QVERIFY(writeSharedStringBomb(file, 20'000'000, 20));
        ImportOutcome o = ImportFromExcel(file, rules);
        QVERIFY(!o.ok);
        QCOMPARE(o.text,
                 QStringLiteral("无法读取文件“%1”：第2行B列的单元格文字超过了32767个字符的限度。").arg(file));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from bgry")), 0);

        QVariantList titles;
        for (const QString& title : rules.titles())
            titles << title;
        QVariantList row{QStringLiteral("1"), QString(Workbook::MaxCellChars, u'长')};
        while (row.size() < titles.size() - 1)
            row << QString();
        row << QStringLiteral("否");
        QVERIFY(writeTestXlsx(file, {titles, row}));
        o = ImportFromExcel(file, rules);
        QVERIFY2(o.ok, qPrintable(o.text));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select length(ygxm) from bgry")).toInt(),
                 Workbook::MaxCellChars);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookBudget)
#include "tst_workbookbudget.moc"
