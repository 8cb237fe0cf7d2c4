// A long list's count and footer sums read on another thread: the figures
// that arrive are those of one aggregate over the list, a newer query's
// figures win over an older one's, a kept row deep in the list is found once
// the count or the key order is in, and a saved row is read again by its key
// with the footer moved by the difference.
#include "db/money.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"
#include "widgets/datagrid.h"

#include <QSignalSpy>
#include <QThread>

namespace {
// Amounts near the 64-bit limit (their total only fits in 128 bits), zero,
// NULL next to '' and ordinary ones; ids that differ from every sort order.
void addAssets(QSqlDatabase db, int n) {
    db.transaction();
    const qint64 big = std::numeric_limits<qint64>::max() / 3;
    for (int i = 1; i <= n; ++i) {
        const QVariant cost = i % 97 == 0   ? QVariant(big)
                              : i % 11 == 0 ? QVariant() // NULL, as older rows hold it
                              : i % 13 == 0 ? QVariant(QStringLiteral(""))
                                            : QVariant(qint64(i) * 7919 % 100000 * 100);
        Sql::exec(db,
                  QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, sybm, zcsl, yz, jz) VALUES(?,?,?,?,?,?)"),
                  {QStringLiteral("Z%1").arg((i * 37) % (n + 1), 5, 10, QLatin1Char('0')),
                   QStringLiteral("资产'%1\"").arg(i % 50),
                   i % 3 == 0 ? QStringLiteral("财务部") : QStringLiteral("技术部"), i % 5, cost,
                   qint64(i) * 10000});
    }
    db.commit();
}

void configure(DataGrid& g) {
    SqlGridModel* m = g.model();
    m->setSchemaTable(QStringLiteral("zcinfo"));
    m->setKeyField(QStringLiteral("id"));
    g.setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 80},
                  {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 80},
                  {QStringLiteral("zcsl"), QStringLiteral("资产数量"), 60},
                  {QStringLiteral("yz"), QStringLiteral("原值"), 90},
                  {QStringLiteral("jz"), QStringLiteral("净值"), 90}});
    m->setFooter(QStringLiteral("zcmc"), {FooterKind::Count, {}});
    for (const char* f : {"zcsl", "yz", "jz"})
        m->setFooter(QString::fromLatin1(f), {FooterKind::Sum, {}});
}

// The figures one aggregate gives, as the footer shows them: read by a grid
// that counts on the window's thread.
QStringList figuresOf(QSqlDatabase db, const QString& sql, const QVariantList& params = {}) {
    const int budget = SqlGridModel::foregroundBudget();
    SqlGridModel::setForegroundBudget(std::numeric_limits<int>::max());
    DataGrid g;
    configure(g);
    g.setQuery(db, sql, params);
    SqlGridModel::setForegroundBudget(budget);
    if (g.model()->totalsPending()) return {};
    QStringList out{QString::number(g.rowCount())};
    for (const char* f : {"zcmc", "zcsl", "yz", "jz"})
        out << g.footerText(QString::fromLatin1(f));
    return out;
}

QStringList figures(const DataGrid& g) {
    QStringList out{QString::number(g.rowCount())};
    for (const char* f : {"zcmc", "zcsl", "yz", "jz"})
        out << g.footerText(QString::fromLatin1(f));
    return out;
}

// Lets the other thread finish without delivering its result.
void letFinish(const SqlGridModel* m) {
    for (int i = 0; i < 2000 && m->backgroundBusy(); ++i)
        QThread::msleep(5);
}

const QString All = QStringLiteral("SELECT * FROM zcinfo");
const QString Department = QStringLiteral("SELECT * FROM zcinfo WHERE sybm=?");
} // namespace

class TestGridBackground : public QObject {
    Q_OBJECT
  private slots:
    // Every list counts on another thread in these tests.
    void initTestCase() { m_budget = SqlGridModel::foregroundBudget(); }
    void init() { SqlGridModel::setForegroundBudget(0); }
    void cleanup() { SqlGridModel::setForegroundBudget(m_budget); }

    // The first rows show at once with a busy mark in the footer; the
    // figures that arrive equal one aggregate's, also past 64 bits.
    void backgroundFooterEqualsAggregate() {
        TestDb t;
        addAssets(t.db(), 1500);
        const QStringList expected = figuresOf(t.db(), All);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(expected[0], QStringLiteral("1500"));
        DataGrid g;
        configure(g);
        QSignalSpy ready(g.model(), &SqlGridModel::totalsReady);
        QVERIFY(g.setQuery(t.db(), All));
        QVERIFY(g.model()->totalsPending());
        QCOMPARE(g.rowCount(), SqlGridModel::BlockRows);
        QCOMPARE(g.footerText(QStringLiteral("yz")), SqlGridModel::busyText());
        QCOMPARE(g.footerText(QStringLiteral("zcmc")), SqlGridModel::busyText());
        QTRY_VERIFY(!g.model()->totalsPending());
        QCOMPARE(ready.count(), 1);
        QCOMPARE(figures(g), expected);
        QCOMPARE(g.value(1499, QStringLiteral("id")).toLongLong(), 1500);
        QVERIFY(t.messages().messages.isEmpty());
    }

    // A newer query's figures win: the older count, finished but not yet
    // delivered, or still running, is dropped; the same after the register
    // changed and the list was read again while it counted.
    void newerQueryWins_data() {
        QTest::addColumn<bool>("olderFinished");
        QTest::newRow("older finished, undelivered") << true;
        QTest::newRow("older still counting") << false;
    }
    void newerQueryWins() {
        QFETCH(bool, olderFinished);
        TestDb t;
        addAssets(t.db(), 1200);
        DataGrid g;
        configure(g);
        QVERIFY(g.setQuery(t.db(), All));
        if (olderFinished) letFinish(g.model());
        QVERIFY(g.setQuery(t.db(), Department, {QStringLiteral("财务部")}));
        QTRY_VERIFY(!g.model()->totalsPending());
        QTest::qWait(20); // anything still queued is delivered now
        QCOMPARE(figures(g), figuresOf(t.db(), Department, {QStringLiteral("财务部")}));
        QCOMPARE(g.rowCount(), 400);

        // The register changes; the list is read again while its older count
        // is in: the newer figures include the change.
        QVERIFY(g.setQuery(t.db(), All));
        if (olderFinished) letFinish(g.model());
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET yz=yz+1, zcsl=zcsl+1 WHERE id<=300"));
        QVERIFY(g.refresh());
        QTRY_VERIFY(!g.model()->totalsPending());
        QTest::qWait(20);
        QCOMPARE(figures(g), figuresOf(t.db(), All));
    }

    // Rows only the window's connection sees (a temporary table, an open
    // transaction) are counted on it, however long the list.
    void ownConnectionsRowsCountedHere() {
        TestDb t;
        addAssets(t.db(), 600);
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE picked AS SELECT * FROM zcinfo WHERE id<=500"));
        DataGrid g;
        configure(g);
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM temp.picked")));
        QVERIFY(!g.model()->totalsPending());
        QCOMPARE(g.rowCount(), 500);
        Sql::exec(t.db(), QStringLiteral("DROP TABLE temp.picked"));
        QVERIFY(t.db().transaction());
        Sql::exec(t.db(), QStringLiteral("DELETE FROM zcinfo WHERE id>300"));
        QVERIFY(g.setQuery(t.db(), All));
        QVERIFY(!g.model()->totalsPending());
        QCOMPARE(g.rowCount(), 300);
        QVERIFY(t.db().rollback());
    }

    // Code that needs every row waits for the count instead.
    void waitForTotalsGivesEveryRow() {
        TestDb t;
        addAssets(t.db(), 700);
        DataGrid g;
        configure(g);
        QVERIFY(g.setQuery(t.db(), All));
        g.model()->waitForTotals();
        QVERIFY(!g.model()->totalsPending());
        QCOMPARE(figures(g), figuresOf(t.db(), All));
        QTest::qWait(20); // the result already taken is not applied again
        QCOMPARE(g.rowCount(), 700);
    }

    // The current row is kept through a refresh and a title sort, however
    // deep in the list: it is found once the count or the key order is in.
    void keptRowFoundDeepInLongList_data() {
        QTest::addColumn<QString>("sortField");
        QTest::newRow("key order") << QString();
        QTest::newRow("money") << QStringLiteral("yz");
        QTest::newRow("pinyin") << QStringLiteral("zcmc");
        QTest::newRow("code") << QStringLiteral("zcbh");
    }
    void keptRowFoundDeepInLongList() {
        QFETCH(QString, sortField);
        TestDb t;
        addAssets(t.db(), 1000);
        DataGrid g;
        configure(g);
        QVERIFY(g.setQuery(t.db(), All));
        g.model()->waitForTotals();
        g.setCurrentRow(900);
        const QVariant key = g.currentKey();
        if (!sortField.isEmpty()) {
            g.sortByTitle(g.model()->columnOf(sortField));
            QTRY_COMPARE(g.currentKey(), key);
            g.setCurrentRow(800);
        }
        const QVariant kept = g.currentKey();
        QVERIFY(g.refresh());
        QTRY_VERIFY(!g.model()->backgroundBusy() && !g.model()->totalsPending());
        QTRY_COMPARE(g.currentKey(), kept);
        // The row found is the row the key has in the list's order.
        QCOMPARE(g.currentRow(), g.model()->rowOfKey(kept));
    }

    // A saved change is read back by key: the row stays current and the
    // footer equals a fresh aggregate, without the list being read again;
    // a change of the field the list is sorted by, or one that takes the row
    // out of the list, reads the list again.
    void modifiedRowReadBackByKey_data() {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("staysInList");
        const QString amounts =
            QStringLiteral("UPDATE zcinfo SET yz=?, zcsl=zcsl+3, zcmc='改过的' WHERE id=?");
        QTest::newRow("amounts, key order") << QString() << amounts << true << true;
        QTest::newRow("amounts, sorted by code") << QStringLiteral("zcbh") << amounts << true << true;
        QTest::newRow("sort field changed") << QStringLiteral("zcmc") << amounts << false << true;
        QTest::newRow("left the list")
            << QString() << QStringLiteral("UPDATE zcinfo SET yz=?, sybm='后勤部' WHERE id=?") << false
            << false;
    }
    void modifiedRowReadBackByKey() {
        QFETCH(QString, sortField);
        QFETCH(QString, change);
        QFETCH(bool, inPlace);
        QFETCH(bool, staysInList);
        TestDb t;
        addAssets(t.db(), 1300);
        const QString sql = QStringLiteral("SELECT * FROM zcinfo WHERE sybm<>?");
        const QVariantList params{QStringLiteral("后勤部")};
        DataGrid g;
        configure(g);
        QVERIFY(g.setQuery(t.db(), sql, params));
        g.model()->waitForTotals();
        if (!sortField.isEmpty()) {
            g.sortByTitle(g.model()->columnOf(sortField));
            g.model()->waitForTotals();
        }
        g.setCurrentRow(1000);
        const QVariant key = g.currentKey();
        QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
        // Past 64 bits in the footer: the difference is exact.
        Sql::exec(t.db(), change, {std::numeric_limits<qint64>::max() / 2, key});
        QVERIFY(g.updateRow(key));
        QCOMPARE(resets.isEmpty(), inPlace);
        QTRY_VERIFY(!g.model()->totalsPending() && !g.model()->backgroundBusy());
        if (staysInList) {
            QTRY_COMPARE(g.currentKey(), key);
            QCOMPARE(g.currentValue(QStringLiteral("yz")).toLongLong(),
                     std::numeric_limits<qint64>::max() / 2);
        }
        QCOMPARE(figures(g), figuresOf(t.db(), sql, params));
    }

  private:
    int m_budget = 0;
};

QTEST_MAIN(TestGridBackground)
#include "tst_gridbackground.moc"
