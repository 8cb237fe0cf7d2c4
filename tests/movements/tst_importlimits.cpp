// The asset, staff and stocktaking imports against small workbooks built to
// cost time or memory: elements nested four million deep (12 KB), a sheet
// that unpacks to 1 GiB (1 MB), and a sheet of 129,000 rows of 23 inline
// cells just inside the reader's budget (about half a megabyte). Each is
// refused with the reason named, nothing is written, and the resident
// memory of the process rises by less than 300 MB while it is imported.
#include "basedata/importfromexcel.h"
#include "basedata/staffimport.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "generatedpackage.h"
#include "movements/zcpdrules.h"
#include "register/assetimport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
enum class Import { Assets, Staff, Stocktaking };

// The titles of an import, filled up to 23 columns.
QStringList wideTitles(Import import) {
    QStringList titles;
    switch (import) {
    case Import::Assets:
        titles = AssetImportRules().titles();
        break;
    case Import::Staff:
        titles = StaffImportRules().titles();
        break;
    case Import::Stocktaking:
        titles = QStringList{QStringLiteral("资产编号"), QStringLiteral("盘点数量")};
        break;
    }
    for (int c = int(titles.size()); c < 23; ++c)
        titles << QStringLiteral("列%1").arg(c + 1);
    return titles;
}

// The import's titles, then 129,000 rows of 23 cells of ten letters: 2.97
// million cells and 29.7 million characters, within the reader's budget.
bool writeWideWorkbook(const QString& path, Import import) {
    return writeInlineWorkbook(path, wideTitles(import), 129'000, 23, QStringLiteral("abcdefghij"));
}

// Asset A001 in the register and counted before: what must stay.
void prepare(QSqlDatabase db) {
    Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl) VALUES('A001', '台式电脑', 2)"));
    Sql::exec(db, QStringLiteral("INSERT INTO bgry(ygbh, ygxm) VALUES('0001', '张三')"));
    Stocktaking::initialise({db, QStringLiteral("SELECT zcbh, zcsl FROM zcinfo"), {}});
    QVERIFY(Stocktaking::enterCount(QStringLiteral("A001"), 1, QDate(2020, 1, 1), QStringLiteral("旧")));
}

QStringList state(QSqlDatabase db) {
    return columnValues(db,
                        QStringLiteral("SELECT 'zcinfo|'||zcbh||'|'||zcsl FROM zcinfo "
                                       "UNION ALL SELECT 'bgry|'||ygbh||'|'||ygxm FROM bgry "
                                       "UNION ALL SELECT 'zc_pd|'||zcbh||'|'||pdsl||'|'||pdr FROM zc_pd"));
}

struct Result {
    bool ok = false;
    QString text;
};

Result runImport(Import import, const QString& path, QSqlDatabase db) {
    switch (import) {
    case Import::Assets: {
        AssetImportRules rules;
        const ImportOutcome o = ImportFromExcel(path, rules);
        return {o.ok, o.text};
    }
    case Import::Staff: {
        StaffImportRules rules;
        const ImportOutcome o = ImportFromExcel(path, rules);
        return {o.ok, o.text};
    }
    case Import::Stocktaking:
        break;
    }
    const StocktakingImport::Outcome o =
        StocktakingImport::run(StocktakingImport::Source::ExcelSimple, path,
                               {db, QStringLiteral("SELECT zcbh, zcsl FROM zcinfo"), {}});
    return {o.ok, o.text};
}
} // namespace

class TestImportLimits : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(writeGeneratedWorkbook(path(QStringLiteral("deep.xlsx")),
                                       {{}, "<worksheet><sheetData>", "<x>", 4'000'000}));
        QVERIFY(writeGeneratedWorkbook(
            path(QStringLiteral("gib.xlsx")),
            {{}, "<worksheet><sheetData>", "<x/>", 256LL * 1024 * 1024, "</sheetData></worksheet>"}));
        QVERIFY(writeWideWorkbook(path(QStringLiteral("wide-assets.xlsx")), Import::Assets));
        QVERIFY(writeWideWorkbook(path(QStringLiteral("wide-staff.xlsx")), Import::Staff));
        QVERIFY(writeWideWorkbook(path(QStringLiteral("wide-stocktaking.xlsx")), Import::Stocktaking));
        for (const char* name : {"deep.xlsx", "gib.xlsx", "wide-assets.xlsx"})
            qInfo("%s: %lld bytes", name, qint64(QFileInfo(path(QLatin1String(name))).size()));
    }

    void refused_data() {
        QTest::addColumn<int>("import");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason"); // what the message says after the file's name or as a whole
        const QString deep = QStringLiteral("文件中的数据嵌套超过了64层的限度。");
        const QString gib = QStringLiteral("文件中有一部分数据解压后大于256MB的限度。");
        const QList<QPair<Import, const char*>> imports{
            {Import::Assets, "assets"}, {Import::Staff, "staff"}, {Import::Stocktaking, "stocktaking"}};
        for (const auto& [import, name] : imports) {
            QTest::addRow("%s: 4 million nested elements", name) << int(import) << "deep.xlsx" << deep;
            QTest::addRow("%s: 1 GiB sheet", name) << int(import) << "gib.xlsx" << gib;
        }
        QTest::addRow("assets: 129,000 rows of 23 cells")
            << int(Import::Assets) << "wide-assets.xlsx" << QStringLiteral("要导入的EXCEL数据中，第2行");
        QTest::addRow("staff: 129,000 rows of 23 cells")
            << int(Import::Staff) << "wide-staff.xlsx"
            << QStringLiteral("要导入的EXCEL数据中，第2行的是否离职栏只能填写“是”或“否”！");
        QTest::addRow("stocktaking: 129,000 rows of 23 cells")
            << int(Import::Stocktaking) << "wide-stocktaking.xlsx"
            << QStringLiteral("要导入的EXCEL数据中，第2行的盘点数量数据格式不是整数型，不能导入！");
    }
    void refused() {
        QFETCH(int, import);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TestDb t;
        prepare(t.db());
        const QStringList before = state(t.db());
        QElapsedTimer timer;
        timer.start();
        const PeakMemory peak;
        QVERIFY2(peak.valid(), "the high-water mark of resident memory can be reset");
        const Result r = runImport(Import(import), path(file), t.db());
        const long growthKb = peak.growthKb();
        qInfo("refused after %lld ms, peak memory growth %ld MB", timer.elapsed(), growthKb / 1024);
        QVERIFY(!r.ok);
        if (reason.startsWith(QStringLiteral("要导入的")))
            QVERIFY2(r.text.startsWith(reason), qPrintable(r.text));
        else
            QCOMPARE(r.text, QStringLiteral("无法读取文件“%1”：%2").arg(path(file), reason));
        if (!Sanitized)
            QVERIFY2(growthKb < 300 * 1024, qPrintable(QStringLiteral("%1 MB").arg(growthKb / 1024)));
        QCOMPARE(state(t.db()), before);
        QVERIFY(!DM->inTransaction());
    }
};

QTEST_MAIN(TestImportLimits)
#include "tst_importlimits.moc"
