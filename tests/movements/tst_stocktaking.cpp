// Stocktaking rules: a count started from a list in the list's order, the
// count's list, scanning and count entry, and the import of counted
// quantities from workbooks and text files (fixtures made by
// data/make_stocktaking_fixtures.py).
#include "basedata/excelimportdialog.h"
#include "basedata/workbook.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "movements/zcpd_select_indata.h"
#include "movements/zcpdrules.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

using StocktakingImport::Source;

namespace {
// The register: A006 is never in the lists the counts are started from.
void registerAssets(QSqlDatabase db) {
    // Six register rows with their book quantities (zcsl): A001 holds 10, A003 holds 1 and A006
    // holds 4, which are the figures the expected count rows below repeat as their second field.
    const QList<QPair<const char*, int>> assets = {{"A001", 10}, {"A002", 3}, {"A003", 1},
                                                   {"A004", 2},  {"A005", 5}, {"A006", 4}};
    for (const auto& [code, quantity] : assets)
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl) VALUES(?, '台式电脑', ?)"),
                  {QLatin1String(code), quantity});
}

// The main list: every asset but one, in `order`.
AssetListQuery listWithout(const QString& code, const QString& order = QStringLiteral("id")) {
    // The order text is spliced into the SQL with arg() and is never bound, while the excluded
    // code is passed as a bound parameter, so only trusted column names belong in order.
    return {DM->ADOC1(), QStringLiteral("SELECT * FROM zcinfo WHERE zcbh<>? ORDER BY %1").arg(order), {code}};
}

// The count's rows in the order they were written.
QStringList countRows(QSqlDatabase db) {
    // Each row is flattened to code|book|counted|difference|date|person, for example
    // "A001|10|7|-3|2024-01-05|张三". Ordering by rowid shows the insertion order, which is how the
    // tests prove that a count follows its list and not the register.
    return columnValues(db,
                        QStringLiteral("SELECT zcbh||'|'||zcsl||'|'||pdsl||'|'||yksl||'|'||pdrq||'|'||pdr "
                                       "FROM zc_pd ORDER BY rowid"));
}

// The count every import starts from: A002 counted earlier.
const QStringList PreviousCount = {"A001|10|0|0||", "A002|3|9|6|2020-01-01|旧", "A003|1|0|0||",
                                   "A004|2|0|0||", "A005|5|0|0||"};

// Gives each failing import a known state to fall back on. A002 is counted as 9 against a book of
// 3, a difference of 6, dated 2020-01-01. An import that succeeds must drop this row's counted
// value, and one that fails must leave it exactly as PreviousCount.
void startPreviousCount() {
    Stocktaking::initialise(listWithout(QStringLiteral("A006")));
    QVERIFY(Stocktaking::enterCount(QStringLiteral("A002"), 9, QDate(2020, 1, 1), QStringLiteral("旧")));
}

// The success text an Excel import must produce, with n being the number of rows it imported.
QString excelDone(int n) {
    return QStringLiteral("外部Excel盘点数据导入成功！本次共导入符合条件的盘点数据 %1 条。").arg(n);
}
// The same success text for a text-file import.
QString textDone(int n) {
    return QStringLiteral("外部Txt盘点数据导入成功！本次共导入符合条件的盘点数据 %1 条。").arg(n);
}
// The note appended to a success message when one row names A006, which is registered but outside
// the counted list.
const QString OutsideA006 = QStringLiteral("\n另有1条数据的资产不在本次盘点范围内，未导入。\nA006");

// Result of simple.xlsx or simple.xls against PreviousCount. Only code and quantity are filled and
// the difference is counted minus book (7-10=-3). A002 is reset to 3|3|0, which replaces the
// earlier 9. Date and person stay empty.
const QStringList SimpleCount = {"A001|10|7|-3||", "A002|3|3|0||", "A003|1|0|0||", "A004|2|0|0||",
                                 "A005|5|5|0||"};
// Result of the full forms. A004 counted 0 against a book of 2 gives -2 and keeps its date and
// person. A002 and A005 are untouched, so their 0|0 and empty fields show the count was started
// afresh.
const QStringList FullCount = {"A001|10|7|-3|2024-01-05|张三", "A002|3|0|0||", "A003|1|2|1|2024-01-05|李四",
                               "A004|2|0|-2|2024-02-03|王五", "A005|5|0|0||"};
} // namespace

// Each slot opens its own TestDb, and most of them register the same six assets, so no slot
// depends on another's rows.
class TestStocktaking : public QObject {
    Q_OBJECT

  private slots:
    // The count covers exactly the list's assets, in the list's order (not
    // the register's), uncounted; a new count replaces the old one.
    void initialiseFollowsTheList() {
        // A stale A006 row is planted in zc_pd before initialise, so the test can show it is wiped
        // and not merged.
        TestDb t;
        registerAssets(t.db());
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zc_pd VALUES('A006', 4, 3, -1, '2020-01-01', '旧')"));
        // Descending code order with two bound codes. The count must come out A004 then A002,
        // which is the reverse of the register's insertion order.
        const AssetListQuery narrowed{
            t.db(),
            QStringLiteral("SELECT * FROM zcinfo WHERE zcbh IN (?, ?) ORDER BY zcbh DESC"),
            {QStringLiteral("A002"), QStringLiteral("A004")}};
        // initialise returns the number of rows it wrote, which here is the two listed assets.
        QCOMPARE(Stocktaking::initialise(narrowed), 2);
        QCOMPARE(countRows(t.db()), (QStringList{"A004|2|0|0||", "A002|3|0|0||"}));
        // The list shows the count in its order, with the asset's columns.
        QCOMPARE(
            columnValues(t.db(), QStringLiteral("SELECT zcbh||zcmc FROM (%1)").arg(Stocktaking::listSql())),
            (QStringList{"A004台式电脑", "A002台式电脑"}));
        // A list that selects nothing still clears the count: 0 rows written and zc_pd left empty.
        const AssetListQuery none{t.db(), QStringLiteral("SELECT * FROM zcinfo WHERE 0"), {}};
        QCOMPARE(Stocktaking::initialise(none), 0);
        QVERIFY(countRows(t.db()).isEmpty());
    }

    // A count row whose asset left the register does not show in the list.
    void listShowsRegisteredAssetsOnly() {
        TestDb t;
        registerAssets(t.db());
        // Five assets are counted, then A003 is deleted from the register while its count row
        // stays behind.
        Stocktaking::initialise(listWithout(QStringLiteral("A006")));
        Sql::exec(t.db(), QStringLiteral("DELETE FROM zcinfo WHERE zcbh='A003'"));
        // listSql joins the count to the register, so the orphaned A003 row drops out and four
        // names remain.
        QCOMPARE(columnValues(t.db(), Stocktaking::listSql()),
                 (QStringList{"台式电脑", "台式电脑", "台式电脑", "台式电脑"}));
        // countRows reads zc_pd itself, so it still reports 5 rows, the orphan included.
        QCOMPARE(Stocktaking::countRows(), 5);
        // listSql takes an extra condition whose placeholder is bound afterwards. Every uncounted
        // row has yksl 0, and 0<1 holds, so all four registered codes pass.
        QCOMPARE(
            columnValues(
                t.db(),
                QStringLiteral("SELECT zcbh FROM (%1)").arg(Stocktaking::listSql(QStringLiteral("yksl<?"))),
                {1}),
            (QStringList{"A001", "A002", "A004", "A005"}));
    }

    // Each row gives the typed text, the expected ScanResult as an int, the normalised code
    // reported back, and the count afterwards.
    void scan_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("rows"); // the count afterwards
        // The count is built from codes below A003, so it is just A001 and A002, both uncounted.
        const QStringList initial = {"A001|10|0|0||", "A002|3|0|0||"};
        // The typed text is trimmed and upper-cased to A001. A code already in the count adds no
        // row and changes nothing.
        QTest::newRow("in the count, lower case and blanks")
            << " a001 " << int(Stocktaking::ScanResult::InCount) << "A001" << initial;
        // A registered asset missing from the count is appended. Its counted quantity is the
        // register's 4, so its difference is 0, and it is stamped with the scan date and the
        // trimmed person.
        QTest::newRow("registered, outside the count")
            << "A006" << int(Stocktaking::ScanResult::Added) << "A006"
            << (initial + QStringList{"A006|4|4|0|2024-03-05|张三"});
        // Blank input gives NoCode and an empty code.
        QTest::newRow("nothing typed") << "  " << int(Stocktaking::ScanResult::NoCode) << "" << initial;
        QTest::newRow("not registered")
            << "ZZZ" << int(Stocktaking::ScanResult::NotRegistered) << "" << initial;
        // The text goes in as one whole code and matches no asset, so the count is unchanged.
        QTest::newRow("a quote is a code like any other")
            << "A001' OR '1'='1" << int(Stocktaking::ScanResult::NotRegistered) << "" << initial;
    }
    void scan() {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, code);
        QFETCH(QStringList, rows);
        TestDb t;
        registerAssets(t.db());
        // The list is passed as a braced AssetListQuery with no parameters.
        Stocktaking::initialise({t.db(), QStringLiteral("SELECT * FROM zcinfo WHERE zcbh<'A003'"), {}});
        const Stocktaking::ScanOutcome o =
            Stocktaking::scan(typed, QDate(2024, 3, 5), QStringLiteral(" 张三 "));
        QCOMPARE(int(o.result), result);
        QCOMPARE(o.code, code);
        QCOMPARE(countRows(t.db()), rows);
    }

    void enterCount_data() {
        QTest::addColumn<int>("counted");
        QTest::addColumn<QString>("row");
        // The difference is counted minus book against A001's 10: 7 gives -3 and 12 gives 2.
        QTest::newRow("fewer than the book") << 7 << "A001|10|7|-3|2024-03-05|张三";
        QTest::newRow("more than the book") << 12 << "A001|10|12|2|2024-03-05|张三";
        QTest::newRow("none found") << 0 << "A001|10|0|-10|2024-03-05|张三";
        // The largest int: 2147483647-10=2147483637, which shows the difference fits without
        // overflow when the count is at the top of the range.
        QTest::newRow("the largest count") << 2147483647 << "A001|10|2147483647|2147483637|2024-03-05|张三";
    }
    void enterCount() {
        QFETCH(int, counted);
        QFETCH(QString, row);
        TestDb t;
        registerAssets(t.db());
        Stocktaking::initialise(listWithout(QStringLiteral("A006")));
        // The code is given in lower case and the person with a leading blank. A true return means
        // a count row was found and updated.
        QVERIFY(Stocktaking::enterCount(QStringLiteral("a001"), counted, QDate(2024, 3, 5),
                                        QStringLiteral(" 张三")));
        QCOMPARE(countRows(t.db()).first(), row);
        // Only the named row changes; its neighbour A002 stays uncounted.
        QCOMPARE(countRows(t.db())[1], QStringLiteral("A002|3|0|0||"));
        // A006 is not in this count, so enterCount returns false instead of adding it.
        QVERIFY(!Stocktaking::enterCount(QStringLiteral("A006"), 1, QDate(2024, 3, 5), QString()));
    }

    void parseQuantity_data() {
        QTest::addColumn<QString>("text");
        // Refused text yields an empty optional; -1 marks that case, since no accepted quantity is
        // negative.
        QTest::addColumn<int>("value"); // -1: refused
        QTest::newRow("digits") << "7" << 7;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("zero") << "0" << 0;
        // The upper bound is the 32-bit int maximum. One more, or eleven digits, is refused
        // instead of wrapping.
        QTest::newRow("32-bit limit") << "2147483647" << 2147483647;
        QTest::newRow("over the limit") << "2147483648" << -1;
        QTest::newRow("eleven digits") << "99999999999" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("decimal") << "2.5" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        // Only ASCII digits count; the full-width digit is refused.
        QTest::newRow("full-width digits") << "５" << -1;
        // Scientific notation, as a spreadsheet may render a large number, is refused.
        QTest::newRow("exponent") << "1E+20" << -1;
    }
    void parseQuantity() {
        QFETCH(QString, text);
        QFETCH(int, value);
        const std::optional<int> n = StocktakingImport::parseQuantity(text);
        QCOMPARE(n.has_value(), value >= 0);
        if (n) QCOMPARE(*n, value);
    }

    void parseDate_data() {
        QTest::addColumn<QString>("text");
        // Accepted dates come back normalised to yyyy-MM-dd; "-" stands for a refusal.
        QTest::addColumn<QString>("date"); // "-": refused
        QTest::newRow("stored form") << "2024-01-05"
                                     << "2024-01-05";
        QTest::newRow("without leading zeros") << "2024-1-5"
                                               << "2024-01-05";
        QTest::newRow("blanks around") << " 2024-12-31 "
                                       << "2024-12-31";
        // A date-time cell keeps only its date part.
        QTest::newRow("date-time cell") << "2024-02-03 10:30:00"
                                        << "2024-02-03";
        // Only hyphens are accepted as separators.
        QTest::newRow("slashes") << "2010/12/01"
                                 << "-";
        QTest::newRow("dots") << "2010.12.01"
                              << "-";
        // Dates are checked against the calendar: 2023 has no February 29, but 2024 does.
        QTest::newRow("no such day") << "2023-02-29"
                                     << "-";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "2024-02-29";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("two-digit year") << "24-01-05"
                                        << "-";
        // Trailing text after the date is refused, not ignored.
        QTest::newRow("text after it") << "2024-01-05x"
                                       << "-";
    }
    void parseDate() {
        QFETCH(QString, text);
        QFETCH(QString, date);
        const std::optional<QString> d = StocktakingImport::parseDate(text);
        QCOMPARE(d.value_or(QStringLiteral("-")), date);
    }

    void readTextLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // The UTF-8 byte-order mark is dropped, so the first field reads A001 with nothing in
        // front of it.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                      "A001,张三\n")
                                        << QStringList{"A001,张三"};
        QTest::newRow("UTF-8") << QStringLiteral("A001,张三").toUtf8() << QStringList{"A001,张三"};
        // Bytes that are not UTF-8 are read as GBK; the expected line is the same text as the
        // UTF-8 row, with the CRLF end removed.
        QTest::newRow("GBK") << QByteArray("A001,\xD5\xC5\xC8\xFD\r\n") << QStringList{"A001,张三"};
        // CRLF, a lone CR and LF each end a line. An empty line in the middle is kept as an empty
        // string.
        QTest::newRow("line ends") << QByteArray("a\r\nb\rc\n\nd") << QStringList{"a", "b", "c", "", "d"};
        // A single final break adds no empty line; a second one adds exactly one.
        QTest::newRow("one break at the end") << QByteArray("a\n") << QStringList{"a"};
        QTest::newRow("blank line at the end") << QByteArray("a\n\n") << QStringList{"a", ""};
        // An empty file reads as success with no lines.
        QTest::newRow("empty") << QByteArray() << QStringList();
    }
    void readTextLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // Each row writes its bytes to a fresh temporary file, which is removed when dir goes out
        // of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("count.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QStringList read;
        QString error;
        // The error text is printed when reading fails, so a failing row shows its reason.
        QVERIFY2(StocktakingImport::readTextLines(path, &read, &error), qPrintable(error));
        QCOMPARE(read, lines);
    }

    void unreadableText() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These bytes are valid as neither UTF-8 nor GBK, so the read must fail with the encoding
        // message that names the path.
        f.write("A001,\xD5"); // a GBK lead byte without its trail byte, and no UTF-8
        f.close();
        QStringList lines;
        QString error;
        QVERIFY(!StocktakingImport::readTextLines(path, &lines, &error));
        QCOMPARE(error, QStringLiteral("无法读取文件“%1”：文件的编码既不是UTF-8也不是GBK。").arg(path));
        // A missing path fails with a different message, checked only by its ending.
        QVERIFY(!StocktakingImport::readTextLines(dir.filePath(QStringLiteral("none.txt")), &lines, &error));
        QVERIFY(error.endsWith(QStringLiteral("文件不存在或无法打开。")));
        // There, but not readable as a file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
        // A directory named like a text file exists but cannot be read as one, so a third message
        // is given.
        QVERIFY(
            !StocktakingImport::readTextLines(dir.filePath(QStringLiteral("folder.txt")), &lines, &error));
        QCOMPARE(error, QStringLiteral("无法读取文件“%1”：文件无法读取（没有读取权限或已损坏）。")
                            .arg(dir.filePath(QStringLiteral("folder.txt"))));
    }

    // As many lines as a sheet has rows are read; one more refuses the file
    // (each line is kept as a text of its own).
    void lineLimit_data() {
        // qsizetype matches the type of MaxTextLines, so the limit and the limit plus one go in
        // without conversion.
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << StocktakingImport::MaxTextLines << true;
        QTest::newRow("one line more") << StocktakingImport::MaxTextLines + 1 << false;
    }
    void lineLimit() {
        QFETCH(qsizetype, lines);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray data;
        // Each line is "A,1" with CRLF, so the file holds exactly the given number of lines.
        for (qsizetype i = 0; i < lines; ++i)
            data += "A,1\r\n";
        // The full write is verified, so a short write cannot pass for the limit.
        QCOMPARE(f.write(data), data.size());
        f.close();
        QStringList read;
        QString error;
        QCOMPARE(StocktakingImport::readTextLines(path, &read, &error), accepted);
        if (accepted) {
            QCOMPARE(read.size(), lines);
        } else {
            // On refusal the message names 1048576 lines and the output list stays empty, with no
            // partial result.
            QCOMPARE(error, QStringLiteral("无法读取文件“%1”：文件的行数超过了1048576行的限度。").arg(path));
            QVERIFY(read.isEmpty());
        }
    }

    // Every kind of file against the count it leaves (or the previous count
    // and the refusal naming its row or line).
    void import_data() {
        // The Source enum is stored as an int so it fits a test column; import() casts it back.
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rows");
        const int excel1 = int(Source::ExcelSimple), excel2 = int(Source::ExcelFull);
        const int text1 = int(Source::TextSimple), text2 = int(Source::TextFull);
        // Workbook errors name the sheet row. The title row counts, so the fifth data row is row
        // 6.
        const auto excelRow = [](int row, const char* reason) {
            return QStringLiteral("要导入的EXCEL数据中，第%1行的%2").arg(row).arg(QString::fromUtf8(reason));
        };
        // Text errors name the file line, with no title line.
        const auto textLine = [](int line, const char* reason) {
            return QStringLiteral("要导入的Txt数据中，第%1行的%2").arg(line).arg(QString::fromUtf8(reason));
        };
        const char* quantity = "盘点数量数据格式不是整数型，不能导入！";
        const char* date = "盘点日期格式不是日期型，日期格式为“yyyy-mm-dd”！";

        QTest::newRow("simple .xlsx") << excel1 << "simple.xlsx" << excelDone(3) + OutsideA006 << SimpleCount;
        QTest::newRow("simple .xls") << excel1 << "simple.xls" << excelDone(3) + OutsideA006 << SimpleCount;
        QTest::newRow("full .xlsx") << excel2 << "full.xlsx" << excelDone(3) << FullCount;
        QTest::newRow("full .xls") << excel2 << "full.xls" << excelDone(3) << FullCount;
        // A full workbook read in the simple form takes only code and quantity, so the dates and
        // persons are dropped.
        QTest::newRow("full workbook, simple form")
            << excel1 << "full.xlsx" << excelDone(3)
            << QStringList{"A001|10|7|-3||", "A002|3|0|0||", "A003|1|2|1||", "A004|2|0|-2||", "A005|5|0|0||"};
        QTest::newRow("quantity abc in the fifth data row .xlsx")
            << excel1 << "quantity_abc.xlsx" << excelRow(6, quantity) << PreviousCount;
        QTest::newRow("quantity abc in the fifth data row .xls")
            << excel1 << "quantity_abc.xls" << excelRow(6, quantity) << PreviousCount;
        QTest::newRow("blank code") << excel1 << "empty_code.xlsx" << excelRow(3, "资产编号为空，不能导入！")
                                    << PreviousCount;
        // A bad quantity is refused even on a row whose asset would be looked up later, so
        // checking the rows comes first for workbooks.
        QTest::newRow("workbook rows are checked before the look-up")
            << excel1 << "unregistered_bad.xlsx" << excelRow(2, quantity) << PreviousCount;
        QTest::newRow("date with slashes")
            << excel2 << "slash_date.xlsx" << excelRow(2, date) << PreviousCount;
        QTest::newRow("decimal quantity")
            << excel1 << "decimal.xlsx" << excelRow(3, quantity) << PreviousCount;
        QTest::newRow("quantity over 32 bits .xls")
            << excel1 << "too_big.xls" << excelRow(2, quantity) << PreviousCount;
        // A sheet with titles alone imports 0 rows and reports success, yet the count is left as
        // it was.
        QTest::newRow("titles only") << excel1 << "titles_only.xlsx" << excelDone(0) << PreviousCount;
        // The full form needs a 盘点日期 column; the simple workbook lacks it, so the file is refused
        // by column before any row is read.
        QTest::newRow("simple workbook, full form")
            << excel2 << "simple.xlsx" << QStringLiteral("要导入的EXCEL数据中缺少“盘点日期”栏，不能导入！")
            << PreviousCount;

        QTest::newRow("full GBK .txt") << text2 << "full_gbk.txt" << textDone(3) << FullCount;
        QTest::newRow("full UTF-8 .txt") << text2 << "full_utf8.txt" << textDone(3) << FullCount;
        // For text files the look-up comes first, so a line outside the list is counted in the
        // note and skipped instead of refusing the file.
        QTest::newRow("text lines are looked up first")
            << text1 << "simple_mixed.txt" << textDone(3) + OutsideA006 << SimpleCount;
        QTest::newRow("negative quantity")
            << text1 << "negative.txt" << textLine(1, quantity) << PreviousCount;
        QTest::newRow("quantity over 32 bits")
            << text1 << "too_big.txt" << textLine(2, quantity) << PreviousCount;
        QTest::newRow("too few fields")
            << text2 << "few_fields.txt" << textLine(2, "数据项不全，不能导入！") << PreviousCount;
        QTest::newRow("date with slashes in a line")
            << text2 << "slash.txt" << textLine(1, date) << PreviousCount;
        // An empty text file succeeds with 0 rows and, like the titles-only sheet, keeps
        // PreviousCount.
        QTest::newRow("empty text file") << text1 << "empty.txt" << textDone(0) << PreviousCount;
    }
    void import() {
        QFETCH(int, source);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);
        TestDb t;
        registerAssets(t.db());
        // Every row starts from PreviousCount, so a refusal can be seen as an unchanged count.
        startPreviousCount();
        // QFINDTESTDATA returns an empty path when the fixture is not found; the next check makes
        // that a clear failure.
        const QString path = QFINDTESTDATA(QStringLiteral("data/") + file);
        QVERIFY(!path.isEmpty());
        const StocktakingImport::Outcome o =
            StocktakingImport::run(Source(source), path, listWithout(QStringLiteral("A006")));
        QCOMPARE(o.text, message);
        // Success is reported as 提醒 with an information icon, and a refusal as 提示 with a warning
        // icon.
        QCOMPARE(o.caption, o.ok ? QStringLiteral("提醒") : QStringLiteral("提示"));
        QCOMPARE(o.icon, o.ok ? MsgIcon::Information : MsgIcon::Warning);
        // A refused row is a plain failure, not an exception; the exception flag is for unreadable
        // files and database errors.
        QVERIFY(!o.exception);
        QCOMPARE(countRows(t.db()), rows);
        // Whether the import succeeded or failed, no transaction may be left open.
        QVERIFY(!DM->inTransaction());
    }

    // The same counts as a GBK text file, a UTF-8 one and a workbook in both
    // formats leave the same rows; the line with a full-width comma is one
    // field, a code no asset has, and is skipped.
    void sameCountsFromEveryFile() {
        // The rows left by each of the four sources are collected, then each is compared with
        // FullCount.
        QList<QStringList> counts;
        for (const auto& [source, file] : {QPair<Source, const char*>{Source::TextFull, "full_gbk.txt"},
                                           {Source::TextFull, "full_utf8.txt"},
                                           {Source::ExcelFull, "full.xlsx"},
                                           {Source::ExcelFull, "full.xls"}}) {
            // A fresh database each time, so one source's rows cannot show up in another's result.
            TestDb t;
            registerAssets(t.db());
            const StocktakingImport::Outcome o =
                StocktakingImport::run(source, QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(file)),
                                       listWithout(QStringLiteral("A006")));
            QVERIFY2(o.ok, qPrintable(o.text));
            // imported is the number of rows written: three of the file's rows fall in the list.
            QCOMPARE(o.imported, 3);
            counts << countRows(t.db());
        }
        for (const QStringList& c : counts)
            QCOMPARE(c, FullCount);
        QFile gbk(QFINDTESTDATA("data/full_gbk.txt"));
        QVERIFY(gbk.open(QIODevice::ReadOnly));
        QVERIFY(gbk.readAll().contains(QByteArray("A001\xA3\xAC"
                                                  "5"))); // the full-width comma in GBK
    }

    // Each import starts the count afresh: only the second file's counts stay.
    void importTwiceKeepsTheSecond() {
        // No PreviousCount here; the first import itself is the earlier count that the second must
        // replace.
        TestDb t;
        registerAssets(t.db());
        const AssetListQuery list = listWithout(QStringLiteral("A006"));
        QVERIFY(StocktakingImport::run(Source::ExcelSimple, QFINDTESTDATA("data/simple.xlsx"), list).ok);
        QVERIFY(StocktakingImport::run(Source::ExcelFull, QFINDTESTDATA("data/full.xlsx"), list).ok);
        // Only FullCount remains, so nothing of SimpleCount (for example A002 counted as 3)
        // survives.
        QCOMPARE(countRows(t.db()), FullCount);
    }

    // Assets outside the count are numbered and named, the first five only.
    void outsideCodesNamed() {
        TestDb t;
        registerAssets(t.db());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outside.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Seven lines. Only A002 is in the list, so the other six, the lower-case a001 included,
        // are outside.
        f.write("A001,1\nA002,1\nA003,1\nA004,1\nA005,1\nA006,1\na001,2\n");
        f.close();
        // The count is started from A002 alone.
        const AssetListQuery onlyA002{
            t.db(), QStringLiteral("SELECT * FROM zcinfo WHERE zcbh=?"), {QStringLiteral("A002")}};
        const StocktakingImport::Outcome o = StocktakingImport::run(Source::TextSimple, path, onlyA002);
        QCOMPARE(o.imported, 1);
        QCOMPARE(o.outside, 6);
        // Six are counted, but the note names only five codes and ends with an ellipsis.
        QCOMPARE(o.text, textDone(1) + QStringLiteral("\n另有6条数据的资产不在本次盘点范围内，未导入。\n"
                                                      "A001、A003、A004、A005、A006……"));
        // The count holds just A002: 1 counted against 3 booked gives -2.
        QCOMPARE(countRows(t.db()), QStringList{"A002|3|1|-2||"});
    }

    void unreadableWorkbookKeepsTheCount() {
        TestDb t;
        registerAssets(t.db());
        startPreviousCount();
        // The workbook path does not exist, so the read fails before any check.
        const QString path = t.dir() + QStringLiteral("/none.xlsx");
        const StocktakingImport::Outcome o =
            StocktakingImport::run(Source::ExcelSimple, path, listWithout(QStringLiteral("A006")));
        QVERIFY(!o.ok);
        // An unreadable workbook is reported through the exception flag and a message starting
        // with the file-reading prefix.
        QVERIFY(o.exception);
        QVERIFY2(o.text.startsWith(QStringLiteral("无法读取文件“")), qPrintable(o.text));
        QCOMPARE(countRows(t.db()), PreviousCount);
    }

    // 取消 in any phase (the file is read on a thread of its own, then
    // checked, then written) writes nothing, shows nothing and leaves the
    // previous count; the next import runs as usual.
    void cancelWritesNothing_data() {
        // Each row cancels in one phase, and gives the count a later import must leave so the
        // rerun can be checked.
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QStringList>("imported");
        const int excel = int(Source::ExcelSimple), text = int(Source::TextFull);
        // Each of the three phases is paired with a workbook and a text source, which makes six
        // rows.
        for (const auto& [phase, name] :
             {QPair<StocktakingImport::Phase, const char*>{StocktakingImport::Phase::Reading, "reading"},
              {StocktakingImport::Phase::Checking, "checking"},
              {StocktakingImport::Phase::Writing, "writing"}}) {
            QTest::addRow("workbook, %s", name) << excel << "simple.xlsx" << int(phase) << SimpleCount;
            QTest::addRow("text file, %s", name) << text << "full_utf8.txt" << int(phase) << FullCount;
        }
    }
    void cancelWritesNothing() {
        QFETCH(int, source);
        QFETCH(QString, file);
        QFETCH(int, phase);
        QFETCH(QStringList, imported);
        TestDb t;
        registerAssets(t.db());
        startPreviousCount();
        const QString path = QFINDTESTDATA(QStringLiteral("data/") + file);
        QVERIFY(!path.isEmpty());
        bool asked = false;
        // The fourth argument is a callback given the phase and two 64-bit numbers. Returning
        // false asks the import to stop.
        const StocktakingImport::Outcome o =
            StocktakingImport::run(Source(source), path, listWithout(QStringLiteral("A006")),
                                   [&](StocktakingImport::Phase p, qint64, qint64) {
                                       // Every other phase carries on, so the cancel lands in
                                       // exactly the phase under test.
                                       if (int(p) != phase) return true;
                                       asked = true;
                                       return false;
                                   });
        // asked proves the callback reached the chosen phase, so the cancel was not skipped.
        QVERIFY(asked);
        QVERIFY(o.cancelled);
        QVERIFY(!o.ok);
        // Showing a cancelled outcome must add no message box.
        o.show();
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(countRows(t.db()), PreviousCount);
        QVERIFY(!DM->inTransaction());
        // A second run that never cancels must succeed, so a cancel leaves no state behind.
        const StocktakingImport::Outcome again =
            StocktakingImport::run(Source(source), path, listWithout(QStringLiteral("A006")),
                                   [](StocktakingImport::Phase, qint64, qint64) { return true; });
        QVERIFY2(again.ok, qPrintable(again.text));
        QCOMPARE(countRows(t.db()), imported);
    }

    // The window's 取消 while the file is read: nothing written, no
    // message, the path kept for another try.
    void dialogCancel() {
        TestDb t;
        registerAssets(t.db());
        startPreviousCount();
        // Zero delay makes the progress window appear at once, so the timer below can find it.
        ExcelImportDialog::setProgressDialogDelay(0);
        Tfrmzcpd_select_indata dialog(listWithout(QStringLiteral("A006")));
        auto* path = dialog.findChild<QLineEdit*>(QStringLiteral("EdtFilePath"));
        QVERIFY(path);
        const QString file = QFINDTESTDATA("data/simple.xlsx");
        path->setText(file);
        QString label;
        // The zero-time timer fires inside the event loop that BtnokClick runs. There it reads the
        // label and presses the window's 取消.
        QTimer::singleShot(0, &dialog, [&] {
            auto* progress = dialog.findChild<QProgressDialog*>(QStringLiteral("ImportProgress"));
            QVERIFY(progress);
            label = progress->labelText();
            progress->cancel();
        });
        // BtnokClick returns whether the import went through; cancelled here, it returns false.
        const bool imported = dialog.BtnokClick();
        // The delay is set back to 500 before the checks, so later dialogs keep it.
        ExcelImportDialog::setProgressDialogDelay(500);
        QVERIFY(!imported);
        // A non-empty label shows the progress window was really shown before the cancel.
        QVERIFY(!label.isEmpty());
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(countRows(t.db()), PreviousCount);
        // The path field keeps the file, so a second click imports it and leaves SimpleCount.
        QCOMPARE(path->text(), file);
        QVERIFY(dialog.BtnokClick());
        QCOMPARE(countRows(t.db()), SimpleCount);
    }

    // A workbook of 0 bytes is named as empty, not as missing.
    void emptyWorkbookNamed() {
        TestDb t;
        registerAssets(t.db());
        startPreviousCount();
        // A 0-byte file is created by opening it for writing and closing it at once.
        const QString path = t.dir() + QStringLiteral("/empty.xlsx");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const StocktakingImport::Outcome o =
            StocktakingImport::run(Source::ExcelSimple, path, listWithout(QStringLiteral("A006")));
        QVERIFY(!o.ok);
        QVERIFY(o.exception);
        // The message names the path and says the file is empty (0 bytes), unlike the missing-file
        // message.
        QCOMPARE(o.text,
                 QStringLiteral("无法读取文件“%1”：文件是空的（0字节），不是有效的工作簿。").arg(path));
        QCOMPARE(countRows(t.db()), PreviousCount);
    }

    // A failure while writing rolls the whole import back.
    void databaseErrorRollsBack() {
        TestDb t;
        registerAssets(t.db());
        startPreviousCount();
        // The query names a column that does not exist, so running it fails with a database error
        // during the import.
        const AssetListQuery broken{
            t.db(), QStringLiteral("SELECT zcbh, no_such_column AS zcsl FROM zcinfo"), {}};
        const StocktakingImport::Outcome o =
            StocktakingImport::run(Source::ExcelSimple, QFINDTESTDATA("data/simple.xlsx"), broken);
        QVERIFY(!o.ok);
        QVERIFY(o.exception);
        // The error rolls the whole import back, so PreviousCount stays.
        QCOMPARE(countRows(t.db()), PreviousCount);
        // Called directly, initialise throws DbError; the count is checked again afterwards to
        // show it was not cleared first.
        QVERIFY_THROWS_EXCEPTION(DbError, Stocktaking::initialise(broken));
        QCOMPARE(countRows(t.db()), PreviousCount);
    }

    // The templates are laid down in the data folder once and read back as
    // their kind's source.
    void templates() {
        TestDb t;
        registerAssets(t.db());
        // Each source writes its template under the data folder of t.dir(). The file must be
        // writable, and importing it against the whole register must succeed.
        for (Source s : {Source::ExcelSimple, Source::ExcelFull, Source::TextSimple, Source::TextFull}) {
            QString error;
            const QString path = StocktakingImport::templatePath(s, &error);
            QVERIFY2(!path.isEmpty(), qPrintable(error));
            QCOMPARE(path, t.dir() + QStringLiteral("/data/") + StocktakingImport::templateFile(s));
            QVERIFY(QFileInfo(path).isWritable());
            const StocktakingImport::Outcome o =
                StocktakingImport::run(s, path, {t.db(), QStringLiteral("SELECT * FROM zcinfo"), {}});
            QVERIFY2(o.ok, qPrintable(o.text));
        }
        QCOMPARE(StocktakingImport::templateFile(Source::ExcelFull),
                 QStringLiteral("Excel盘点数据模板完全版.xlsx"));
        QCOMPARE(StocktakingImport::templateFile(Source::TextSimple),
                 QStringLiteral("Txt盘点数据模板简化版.txt"));
        WorkbookTable table;
        QString error;
        // The full Excel template's title row must be exactly these four columns, in this order.
        QVERIFY(Workbook::read(StocktakingImport::templatePath(Source::ExcelFull, &error), &table, &error));
        QCOMPARE(table.titles, (QStringList{"资产编号", "盘点数量", "盘点日期", "盘点人"}));
    }
};

// QTEST_MAIN runs every private slot in declaration order, and each _data slot feeds the slot of
// the same name.
QTEST_MAIN(TestStocktaking)
#include "tst_stocktaking.moc"
