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
        QVERIFY(QDir().mkpath(folder));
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
        QVERIFY(QDir().mkpath(folder));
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
        const QString backup = BackupDb::backupTo(t.dm().backupDir(), &error);
        ::umask(old);
        QCOMPARE(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // A folder the backup may not write into is named with the system's
    // reason; it is not taken for a data folder moved away.
    void unwritableFolderFailsAndStampsNothing() {
        if (geteuid() == 0) QSKIP("root can write into read-only folders");
        TestDb t;
        const QString folder = t.dir() + QStringLiteral("/ro");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        QVERIFY(BackupDb::backupTo(folder, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("无法在文件夹“%1”中写入文件：没有写入权限。").arg(folder));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QString());
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void readOnlyFolderEvenForRoot() {
        // /proc/self exists and takes no new files, whoever runs the test.
        if (!QFileInfo(QStringLiteral("/proc/self")).isDir()) QSKIP("no /proc on this system");
        TestDb t;
        QString error;
        QVERIFY(BackupDb::backupTo(QStringLiteral("/proc/self"), &error).isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("备份失败：无法在文件夹“/proc/self”中创建文件")) ||
                     error.startsWith(QStringLiteral("无法在文件夹“/proc/self”中写入文件：")),
                 qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("数据文件夹")), qPrintable(error));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QString());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(),
                 QStringLiteral("***"));
    }

    // A folder that is not there (an unplugged drive's folder, one renamed)
    // is refused as the backup form refuses it, and not made: nothing is
    // written, nothing stamped.
    void missingFolderIsRefusedNotMade_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("a drive's folder") << "/usb/backup";
        QTest::newRow("a folder beside the data") << "/backup";
        QTest::newRow("under a file") << "/file/sub";
    }
    void missingFolderIsRefusedNotMade() {
        QFETCH(QString, folder);
        TestDb t;
        QFile blocker(t.dir() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QStringList before =
            QDir(t.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString error;
        QVERIFY(BackupDb::backupTo(t.dir() + folder, &error, BackupDb::Folder::Remember).isEmpty());
        QCOMPARE(error, BackupDb::missingFolderText());
        QCOMPARE(error, QStringLiteral("存放备份文件的目标文件夹不存在，请重新选择！"));
        QCOMPARE(QDir(t.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QString());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(),
                 QStringLiteral("***"));
    }

    // The data folder's own backup/ was made with the folder and is made again
    // at each log-in; removed meanwhile, the backup into it makes it again
    // (private, like the folder it belongs to).
    void ownBackupFolderIsMadeAgain() {
        TestDb t;
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        QVERIFY(QDir(t.dm().backupDir()).removeRecursively());
        QString error;
        const QString file = BackupDb::backupTo(BackupDb::defaultFolder(), &error);
        QVERIFY2(!file.isEmpty(), qPrintable(error));
        QCOMPARE(file, t.dm().backupDir() + QStringLiteral("/kvgdzc20261212.bak"));
        QCOMPARE(QFileInfo(t.dm().backupDir()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // The data folder moved away while the program runs: the backup is
    // refused before anything is written; the old path is not made again.
    void movedDataFolderIsRefusedBeforeWriting() {
        TestDb t;
        const QString dir = t.dm().dataDir();
        const QString moved = dir + QStringLiteral("-moved");
        QVERIFY(QDir().rename(dir, moved));
        const QString mainFile = QDir::toNativeSeparators(t.dm().mainPath());
        for (const QString& folder : {BackupDb::defaultFolder(), t.dir() + QStringLiteral("/")}) {
            QString error;
            QVERIFY(BackupDb::backupTo(folder, &error).isEmpty());
            QCOMPARE(error,
                     QStringLiteral("数据库文件“%1”已被移动或删除（数据文件夹可能已被移走），无法备份。")
                         .arg(mainFile));
        }
        QVERIFY(!QFileInfo::exists(dir));
        QCOMPARE(QDir(moved + QStringLiteral("/backup")).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        QCOMPARE(QDir(t.dir()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QDir().rename(moved, dir));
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
