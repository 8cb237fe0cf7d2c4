// The restore form: only a sound backup of this system replaces the live
// data, after a safety copy, and a successful restore ends the program.
#include "admin/backupdb.h"
#include "admin/datarestore.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

class TestRestore : public QObject {
    Q_OBJECT

    static QStringList liveAssets(QSqlDatabase db) {
        return columnValues(db, QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY zcbh"));
    }
    static QStringList assetsIn(const QString& file) {
        QStringList codes;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            db.setDatabaseName(file);
            db.open();
            codes = liveAssets(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return codes;
    }
    static void addAsset(QSqlDatabase db, const QString& code) {
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES(?)"), {code});
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A backup holding A1 in the given file; the live data then also holds A2.
    static void backupThenChange(TestDb& t, const QString& file) {
        addAsset(t.db(), QStringLiteral("A1"));
        QString error;
        QVERIFY2(BackupDb::copyDatabaseTo(file, &error), qPrintable(error));
        addAsset(t.db(), QStringLiteral("A2"));
    }
    static void restoreFrom(Tfrmdatarestore& f, const QString& file) {
        findWidget<QLineEdit>(&f, QStringLiteral("RestorePathEdt"))->setText(file);
        f.BackBtnClick();
    }

  private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    void refusedFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty path") << "" << QByteArray() << "选择要恢复的备份数据文件！";
        QTest::newRow("name without kvgdzc")
            << "backup.bak" << QByteArray() << "准备恢复的备份数据文件不合法，不能恢复！";
        QTest::newRow("text file") << "KVGDZC_x.bak" << QByteArray("just some text\n")
                                   << "准备恢复的备份数据文件不合法，不能恢复！";
        QTest::newRow("missing file")
            << "kvgdzc_gone.bak" << QByteArray() << "准备恢复的备份数据文件不合法，不能恢复！";
        QTest::newRow("foreign database")
            << "kvgdzc_other.bak" << QByteArray("other") << "准备恢复的备份数据文件不合法，不能恢复！";
    }
    void refusedFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestDb t;
        ExitRecorder exits;
        addAsset(t.db(), QStringLiteral("A1"));
        QString file = name.isEmpty() ? QString() : t.dir() + QLatin1Char('/') + name;
        if (content == "other") { // an SQLite database that is not one of ours
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(file);
            db.open();
            Sql::exec(db, QStringLiteral("CREATE TABLE notes(x)"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else if (!content.isEmpty()) {
            writeFile(file, content);
        } else if (!name.contains(QStringLiteral("gone")) && !name.isEmpty()) {
            QString error;
            QVERIFY(BackupDb::copyDatabaseTo(file, &error)); // sound content, wrong name
        }
        Tfrmdatarestore f;
        f.show();
        restoreFrom(f, file);
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
        QVERIFY(QDir(t.dm().backupDir()).entryList(QDir::Files).isEmpty());
        QCOMPARE(exits.count, 0);
    }

    void restoreBringsBackTheBackupAndKeepsASafetyCopy() {
        TestDb t;
        ExitRecorder exits;
        const QString file = t.dir() + QStringLiteral("/elsewhere/KVGDZC20261201.BAK");
        backupThenChange(t, file);
        Tfrmdatarestore f;
        f.show();
        restoreFrom(f, file);
        const QString safety = t.dm().backupDir() + QStringLiteral("/kvgdzc1212_bak.bak");
        QCOMPARE(t.messages().texts(),
                 QStringList({QStringLiteral("恢复数据将导致现在的数据文件被覆盖，确认吗？"),
                              QStringLiteral(
                                  "数据恢复成功！请重新登陆软件。。。为保证您的数据安全，软件在恢复数据前\n\n"
                                  "已备份了一次数据，存放在：") +
                                  safety}));
        QCOMPARE(exits.count, 1);
        QVERIFY(!t.db().isOpen());
        QCOMPARE(assetsIn(safety), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
        // The next start opens the restored data.
        QString error;
        QVERIFY2(t.dm().ReopenMain(&error), qPrintable(error));
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    }

    void restoringTheSafetyCopyItselfKeepsIt() {
        TestDb t;
        ExitRecorder exits;
        const QString usual = t.dm().backupDir() + QStringLiteral("/kvgdzc1212_bak.bak");
        backupThenChange(t, usual);
        QCOMPARE(DataRestore::safetyCopyPath(usual, Clock::today()),
                 t.dm().backupDir() + QStringLiteral("/kvgdzc1212_bak_1.bak"));
        Tfrmdatarestore f;
        f.show();
        restoreFrom(f, usual);
        QCOMPARE(exits.count, 1);
        QCOMPARE(assetsIn(usual), QStringList{QStringLiteral("A1")});
        QCOMPARE(assetsIn(t.dm().backupDir() + QStringLiteral("/kvgdzc1212_bak_1.bak")),
                 QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
        t.dm().ReopenMain();
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
    }

    void answeringNoChangesNothing() {
        TestDb t;
        ExitRecorder exits;
        const QString file = t.dir() + QStringLiteral("/kvgdzc20261201.bak");
        backupThenChange(t, file);
        Tfrmdatarestore f;
        f.show();
        t.messages().answerNo();
        restoreFrom(f, file);
        QCOMPARE(exits.count, 0);
        QCOMPARE(liveAssets(t.db()).size(), 2);
        QVERIFY(QDir(t.dm().backupDir()).entryList(QDir::Files).isEmpty());
    }

    void liveDatabaseCopyIsAValidBackup() {
        TestDb t;
        QVERIFY(DataRestore::isValidBackup(t.dm().mainPath()));
    }

    void failedReplaceKeepsTheLiveFile() {
        TestDb t;
        addAsset(t.db(), QStringLiteral("A1"));
        t.dm().CloseMain();
        QString error;
        QVERIFY(!DataRestore::replaceMainDatabase(t.dir() + QStringLiteral("/kvgdzc_gone.bak"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
    }

    void replaceRemovesStaleJournals() {
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/kvgdzc20261201.bak");
        backupThenChange(t, file);
        t.dm().CloseMain();
        for (const char* suffix : {"-wal", "-shm"})
            writeFile(t.dm().mainPath() + QLatin1String(suffix), QByteArray(64, 'x'));
        QString error;
        QVERIFY2(DataRestore::replaceMainDatabase(file, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(t.dm().mainPath() + QStringLiteral("-wal")));
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
    }

    void fileDialogStartsInTheBackupFolder() {
        TestDb t;
        const QString file = t.dm().backupDir() + QStringLiteral("/kvgdzc20261201.bak");
        writeFile(file, "x");
        Tfrmdatarestore f;
        f.show();
        ModalRecorder modal([&](QDialog* d) {
            auto* fd = static_cast<QFileDialog*>(d);
            if (fd->directory().absolutePath() != QDir(t.dm().backupDir()).absolutePath())
                return int(QDialog::Rejected);
            fd->selectFile(file);
            return int(QDialog::Accepted);
        });
        f.PathSearchBtnClick();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("OpenDialog1")});
        QCOMPARE(findWidget<QLineEdit>(&f, QStringLiteral("RestorePathEdt"))->text(), file);
    }
};

QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
