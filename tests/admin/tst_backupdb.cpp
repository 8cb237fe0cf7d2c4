// The backup routine shared by the backup form and the backup on exit.
#include "admin/backupdb.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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
        const QString first = BackupDb::backupTo(folder, &error, BackupDb::Folder::Remember);
        QVERIFY2(!first.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("kvgdzc20261212.bak"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A2')"));
        QCOMPARE(BackupDb::backupTo(folder, &error, BackupDb::Folder::Remember), first);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QCOMPARE(assetsIn(first), 2);
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(),
                 folder + QLatin1Char('/'));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QStringLiteral("2026-12-12 09:00:00"));
        QCOMPARE(BackupDb::defaultFolder(), folder + QLatin1Char('/'));
    }

    // The backup on exit stamps only the time: `backpath` keeps the default
    // marker (or the operator's own choice), so a moved or copied data folder
    // goes on backing up into its own backup folder.
    void onlyTheOperatorsChoiceIsRemembered() {
        TestDb t;
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        const QString folder = t.dir() + QStringLiteral("/bk");
        QString error;
        QVERIFY2(!BackupDb::backupTo(folder, &error).isEmpty(), qPrintable(error));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(),
                 QStringLiteral("***"));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QStringLiteral("2026-12-12 09:00:00"));
        QCOMPARE(BackupDb::defaultFolder(), t.dm().backupDir() + QLatin1Char('/'));
        QVERIFY(!BackupDb::backupTo(folder, &error, BackupDb::Folder::Remember).isEmpty());
        QCOMPARE(BackupDb::defaultFolder(), folder + QLatin1Char('/'));
    }

    // A copy is private to the user from its creation on: nothing changes its
    // mode afterwards, so one cut short is never readable by others either.
    void copyIsPrivateFromTheStart() {
        TestDb t;
        const mode_t old = ::umask(022);
        const QString file = t.dir() + QStringLiteral("/copy.db");
        BackupDb::vacuumInto(t.db(), file);
        QCOMPARE(::umask(old), mode_t(022));
        QCOMPARE(QFileInfo(file).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QString error;
        ::umask(022);
        const QString backup = BackupDb::backupTo(t.dir() + QStringLiteral("/bk"), &error);
        ::umask(old);
        QCOMPARE(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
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
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QString());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(),
                 QStringLiteral("***"));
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
