// The backup routine shared by the backup form and the backup on exit.
#include "admin/backupdb.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class TestBackupDb : public QObject {
    Q_OBJECT

    static qint64 assetsIn(const QString& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(file);
        db.open();
        const qint64 n = Sql::count(db, QStringLiteral("SELECT count(*) FROM zcinfo"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return n;
    }

  private slots:
    void twoBackupsOneDayKeepTheLater() {
        TestDb t;
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        const QString folder = t.dir() + QStringLiteral("/bk");
        QString error;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A1')"));
        const QString first = BackupDb::backupTo(folder, &error);
        QVERIFY2(!first.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("kvgdzc20261212.bak"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A2')"));
        QCOMPARE(BackupDb::backupTo(folder, &error), first);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QCOMPARE(assetsIn(first), 2);
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(),
                 folder + QLatin1Char('/'));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QStringLiteral("2026-12-12 09:00:00"));
        QCOMPARE(BackupDb::defaultFolder(), folder + QLatin1Char('/'));
    }

    void unwritableFolderFailsAndStampsNothing() {
        if (geteuid() == 0) QSKIP("root can write into read-only folders");
        TestDb t;
        const QString folder = t.dir() + QStringLiteral("/ro");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        QVERIFY(BackupDb::backupTo(folder, &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QString());
    }

    void readOnlyFolderEvenForRoot() {
        // /proc/self exists and takes no new files, whoever runs the test.
        if (!QFileInfo(QStringLiteral("/proc/self")).isDir()) QSKIP("no /proc on this system");
        TestDb t;
        QString error;
        QVERIFY(BackupDb::backupTo(QStringLiteral("/proc/self"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(), QString());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(), QStringLiteral("***"));
    }

    void impossibleTargetFailsAndStampsNothing() {
        TestDb t;
        // A file stands where the folder should be: the folder cannot be made.
        QFile blocker(t.dir() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(BackupDb::backupTo(t.dir() + QStringLiteral("/file/sub"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QString());
    }

    void defaultFolderBeforeFirstBackup() {
        TestDb t;
        QCOMPARE(BackupDb::defaultFolder(), t.dm().backupDir() + QLatin1Char('/'));
    }
};

QTEST_MAIN(TestBackupDb)
#include "tst_backupdb.moc"
