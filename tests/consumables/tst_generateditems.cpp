// The sample-data generator's consumable items: distinct padded codes, each
// in a category of the tree, the tree's parents before their children.
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QTemporaryDir>

class TestGeneratedItems : public QObject {
    Q_OBJECT
  private slots:
    // Generates a fresh data set of 1200 consumable items and no assets in a temporary directory,
    // opens it through TDM, and checks the item codes, the categories and the spread of stock.
    void itemsAndCategories() {
        QTemporaryDir dir;
        Generator::Options o;
        o.assets = 0;
        o.items = 1200;
        QString error;
        const QString data = dir.path() + QStringLiteral("/d");
        QVERIFY2(Generator::fill(data, o, &error), qPrintable(error));
        TDM dm(data);
        QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
        const QSqlDatabase db = dm.ADOC1();
        // Codes are distinct and padded to four digits: the first row by id is 0001 and the last
        // is 1200.
        QCOMPARE(Sql::count(db, QStringLiteral("select count(distinct wpbh) from dzyhp")), 1200);
        QCOMPARE(columnValues(db, QStringLiteral("select wpbh from dzyhp order by id limit 1")),
                 QStringList{QStringLiteral("0001")});
        QCOMPARE(columnValues(db, QStringLiteral("select wpbh from dzyhp order by id desc limit 1")),
                 QStringList{QStringLiteral("1200")});
        // Category rows with pid below zero are left out of these checks; each item's category
        // name must match one of the remaining categories.
        QCOMPARE(Sql::count(db, QStringLiteral("select count(*) from dzyhp where wpfl not in "
                                               "(select fl_name from dzyhpfl where pid>=0)")),
                 0);
        // Each category must have its parent at a smaller id, so parents are created before their
        // children, and each needs a non-empty pyjm.
        QCOMPARE(Sql::count(db, QStringLiteral("select count(*) from dzyhpfl c where pid>=0 and not exists "
                                               "(select 1 from dzyhpfl p where p.id=c.pid and p.id<c.id)")),
                 0);
        QCOMPARE(Sql::count(db, QStringLiteral("select count(*) from dzyhpfl where pid>=0 and pyjm=''")), 0);
        // Some items on alert, some not; some in stock, some not.
        const qint64 alert =
            Sql::count(db, QStringLiteral("select count(*) from dzyhp where kcsl>=kcsx or kcsl<=kcxx"));
        // Strictly between 0 and 1200, so some items but not all sit on or beyond an alert bound.
        QVERIFY(alert > 0 && alert < 1200);
        QVERIFY(Sql::count(db, QStringLiteral("select count(*) from dzyhp where kcsl=0")) > 0);
        // The data module is closed before the temporary directory goes out of scope.
        dm.DataModuleDestroy();
    }
};

QTEST_GUILESS_MAIN(TestGeneratedItems)
#include "tst_generateditems.moc"
