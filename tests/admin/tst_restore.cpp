// The restore form: only a sound backup of this system replaces the live
// data, after a safety copy, and a successful restore ends the program.
#include "admin/backupdb.h"
#include "admin/datarestore.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Each slot makes a backup of the live data with BackupDb::copyDatabaseTo, then changes the live
// data and restores. Asset codes in zcinfo tell which data ended up where. ExitRecorder counts the
// program endings that a successful restore causes.
class TestRestore : public QObject {
    Q_OBJECT

    static QStringList liveAssets(QSqlDatabase db) {
        // Ordering by code makes the list comparisons independent of row order.
        return columnValues(db, QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY zcbh"));
    }
    static QStringList assetsIn(const QString& file) {
        QStringList codes;
        {
            // A separately named connection leaves the main one alone. The inner scope drops the
            // handle before removeDatabase, which Qt needs to remove the connection cleanly.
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
        // A failing QVERIFY returns from this helper only, but QTest still records the failure.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A backup holding A1 in the given file; the live data then also holds A2.
    static void backupThenChange(TestDb& t, const QString& file) {
        // After this, the backup holds A1 and the live data holds A1 and A2, so finding A2 means
        // live data was kept.
        addAsset(t.db(), QStringLiteral("A1"));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QString error;
        QVERIFY2(BackupDb::copyDatabaseTo(file, &error), qPrintable(error));
        addAsset(t.db(), QStringLiteral("A2"));
    }
    // Runs body on a connection of its own to file.
    static void withFile(const QString& file, const std::function<void(QSqlDatabase)>& body) {
        {
            // It uses a different connection name from the probe in assetsIn, so the two cannot
            // clash.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            body(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    }
    static void restoreFrom(Tfrmdatarestore& f, const QString& file) {
        findWidget<QLineEdit>(&f, QStringLiteral("RestorePathEdt"))->setText(file);
        // BackBtnClick is the restore button's handler, called directly with the path already in
        // the edit field.
        f.BackBtnClick();
    }

  private slots:
    // A fixed clock makes the names of safety copies predictable; cleanup puts the real clock back
    // after every slot.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    // How the file to restore is made: "text" (not a database), "foreign:..."
    // (an SQLite file of another program made by the statements), "sql:..." (a
    // copy of ours changed by the statements), "sound" (a good copy); none when
    // it is missing.
    void refusedFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message"); // "*" after a newline: any reason
        // Every refusal starts with this line. A second line gives the reason, with %1 replaced by
        // the full path.
        const QString invalid = QStringLiteral("准备恢复的备份数据文件不合法，不能恢复！");
        QTest::newRow("empty path") << ""
                                    << ""
                                    << "选择要恢复的备份数据文件！";
        // A sound file whose name lacks kvgdzc is refused with no reason line. The text-file row,
        // named in capitals, gets past the name check, so that check ignores case.
        QTest::newRow("name without kvgdzc") << "backup.bak"
                                             << "sound" << invalid;
        // In the system's words, without the program's statements.
        QTest::newRow("text file") << "KVGDZC_x.bak"
                                   << "text"
                                   << invalid + "\n文件不是数据库文件，或已损坏。\n\n详细信息：file is not a database";
        // Empty content writes nothing, so the file does not exist.
        QTest::newRow("missing file") << "kvgdzc_gone.bak"
                                      << "" << invalid + "\n找不到文件“%1”。";
        QTest::newRow("file of mode 000") << "kvgdzc_locked.bak"
                                          << "mode 000" << invalid + "\n无法打开备份文件“%1”：没有读取权限。";
        QTest::newRow("foreign database")
            << "kvgdzc_other.bak"
            << "foreign:CREATE TABLE notes(x)" << invalid + "\n缺少数据表“operator”。";
        // Tables are checked before columns: a foreign file with both tables fails on the missing
        // id column.
        QTest::newRow("foreign file with baseset and operator")
            << "kvgdzc_small.bak"
            << "foreign:CREATE TABLE baseset(softname);INSERT INTO baseset VALUES('x');"
               "CREATE TABLE operator(czy,pass);INSERT INTO operator VALUES('x','y')"
            << invalid + "\n数据表“operator”缺少字段“id”。";
        // Only one missing table is named: rizhi, though zcinfo is dropped too.
        QTest::newRow("a table dropped")
            << "kvgdzc_small.bak"
            << "sql:DROP TABLE zcinfo;DROP TABLE rizhi" << invalid + "\n缺少数据表“rizhi”。";
        QTest::newRow("a column missing") << "kvgdzc_col.bak"
                                          << "sql:ALTER TABLE rizhi DROP COLUMN out_time"
                                          << invalid + "\n数据表“rizhi”缺少字段“out_time”。";
        // Beyond the layout, the data is checked: at least one operator and exactly one baseset
        // row.
        QTest::newRow("no operator") << "kvgdzc_noop.bak"
                                     << "sql:DELETE FROM operator"
                                     << invalid + "\n没有任何操作员，恢复后将无法登陆。";
        QTest::newRow("two setting rows") << "kvgdzc_two.bak"
                                          << "sql:INSERT INTO baseset SELECT * FROM baseset"
                                          << invalid + "\n数据表“baseset”应当正好有一行。";
    }
    // Every refusal shows one message with the 提示 caption, before any question. It leaves the live
    // data at A1, makes no safety copy, leaves no restore copy and does not exit.
    void refusedFiles() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, message);
        // Root reads files of any mode, so the mode 000 row is skipped for root.
        if (content == QLatin1String("mode 000") && ::geteuid() == 0) QSKIP("root reads files of any mode");
        TestDb t;
        ExitRecorder exits;
        addAsset(t.db(), QStringLiteral("A1"));
        // An empty name yields an empty path, not the folder t.dir().
        const QString file = name.isEmpty() ? QString() : t.dir() + QLatin1Char('/') + name;
        auto run = [&](QSqlDatabase db) {
            // section(':', 1) keeps everything after the first colon, split on semicolons, so the
            // statements themselves cannot contain a semicolon.
            for (const QString& sql : content.section(QLatin1Char(':'), 1).split(QLatin1Char(';')))
                Sql::exec(db, sql);
        };
        if (content.startsWith(QLatin1String("foreign:"))) {
            withFile(file, run);
        } else if (content == QLatin1String("text")) {
            writeFile(file, "just some text\n");
        } else if (!content.isEmpty()) {
            QString error;
            // The file starts as a sound copy of the live data with A1. Sql rows then change it,
            // and the mode row removes every permission.
            QVERIFY(BackupDb::copyDatabaseTo(file, &error)); // sound content
            if (content.startsWith(QLatin1String("sql:"))) withFile(file, run);
            if (content == QLatin1String("mode 000")) QFile::setPermissions(file, QFile::Permissions());
        }
        Tfrmdatarestore f;
        f.show();
        restoreFrom(f, file);
        QCOMPARE(t.messages().messages.size(), 1);
        const QString shown = t.messages().lastText();
        // A message ending in a newline and a star accepts any reason. Only the text before the
        // star must match, and the shown text must be longer than the row's message.
        if (message.endsWith(QLatin1String("\n*"))) {
            QVERIFY2(shown.startsWith(message.chopped(1)) && shown.size() > message.size(),
                     qPrintable(shown));
        } else {
            QCOMPARE(shown, message.contains(QLatin1String("%1")) ? message.arg(file) : message);
        }
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
        QVERIFY(QDir(t.dm().backupDir()).entryList(QDir::Files).isEmpty());
        QVERIFY(!QFileInfo::exists(DataRestore::restoreCopyPath()));
        QCOMPARE(exits.count, 0);
    }

    void walCommitsComeAlong() {
        TestDb t;
        ExitRecorder exits;
        const QString file = t.dir() + QStringLiteral("/kvgdzc20261201.bak");
        addAsset(t.db(), QStringLiteral("A1"));
        QString error;
        QVERIFY(BackupDb::copyDatabaseTo(file, &error));
        // Another program still has the backup open: its last commits sit in
        // the -wal, not yet in the file itself.
        const QString writer = QStringLiteral("writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writer);
            db.setDatabaseName(file);
            QVERIFY(db.open());
            SqlExt::install(db); // another copy of this program, with its index functions
            Sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            // With automatic checkpoints off, the two new rows stay in the -wal and never reach
            // the main file while this connection is open.
            Sql::exec(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
            addAsset(db, QStringLiteral("写入1"));
            addAsset(db, QStringLiteral("写入2"));
            QVERIFY(QFileInfo(file + QStringLiteral("-wal")).size() > 0);
            const QByteArray mainBytes = [&] {
                QFile f(file);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            // A code no random bytes of the file spell (the seed rows' password
            // hash is base64 text and can hold any two ASCII letters).
            QVERIFY(!mainBytes.contains(QStringLiteral("写入1").toUtf8()));

            Tfrmdatarestore f;
            f.show();
            restoreFrom(f, file);
            // The restore succeeds even while the writer still has the file open in WAL mode.
            QCOMPARE(exits.count, 1);
            // The chosen file was only read: its -wal is still there.
            QVERIFY(QFileInfo(file + QStringLiteral("-wal")).size() > 0);
            db.close();
        }
        QSqlDatabase::removeDatabase(writer);
        QVERIFY(t.dm().ReopenMain());
        // The restored data holds A1 and both rows that were only in the -wal.
        QCOMPARE(liveAssets(t.db()),
                 QStringList({QStringLiteral("A1"), QStringLiteral("写入1"), QStringLiteral("写入2")}));
    }

    // A sound backup left in WAL mode (a copy of the live file, with or
    // without the -wal holding its last commits) in a folder that takes no
    // new file (a CD, a read-only share) restores: it is copied, never opened
    // in place, so nothing appears beside it (SQLite would make its -shm
    // there). Root writes into any folder, so for root the folder's listing
    // staying as it was is the proof.
    void walCopyInAReadOnlyFolderRestores_data() {
        QTest::addColumn<bool>("withWal");
        QTest::newRow("file alone") << false;
        QTest::newRow("file and its -wal") << true;
    }
    void walCopyInAReadOnlyFolderRestores() {
        QFETCH(bool, withWal);
        TestDb t;
        ExitRecorder exits;
        const QString source = t.dir() + QStringLiteral("/source/kvgdzc.db");
        const QString folder = t.dir() + QStringLiteral("/cd");
        const QString file = folder + QStringLiteral("/kvgdzc20261201.bak");
        QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
        // The folder stands for read-only media: files readable only, folder readable and
        // searchable but not writable.
        QVERIFY(QDir().mkpath(folder));
        addAsset(t.db(), QStringLiteral("A1"));
        QString error;
        QVERIFY2(BackupDb::copyDatabaseTo(source, &error), qPrintable(error));
        // A program has the copy open in WAL mode; its files are copied as
        // they stand, the last commits only in the -wal when that is taken.
        const QString writer = QStringLiteral("writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writer);
            db.setDatabaseName(source);
            QVERIFY(db.open());
            SqlExt::install(db);
            Sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            Sql::exec(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
            if (withWal) addAsset(db, QStringLiteral("写入1"));
            // The copy is taken while the writer is open, so without the -wal the copy lacks 写入1.
            QVERIFY(QFile::copy(source, file));
            if (withWal) QVERIFY(QFile::copy(source + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
            db.close();
        }
        QSqlDatabase::removeDatabase(writer);
        addAsset(t.db(), QStringLiteral("A2"));
        // The listing has name, size and modification time of every entry, hidden ones included.
        // Any new -shm or any change to a file alters it.
        const auto listing = [&] {
            QStringList entries;
            for (const QFileInfo& fi : QDir(folder).entryInfoList(
                     QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
                entries << QStringLiteral("%1 %2 %3")
                               .arg(fi.fileName())
                               .arg(fi.size())
                               .arg(fi.lastModified().toMSecsSinceEpoch());
            return entries;
        };
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::setPermissions(folder + QLatin1Char('/') + f, QFile::ReadOwner | QFile::ReadGroup);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // The guard makes the folder writable again however the slot ends, so the temporary folder
        // can be removed.
        auto writable = qScopeGuard(
            [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        const QStringList before = listing();
        Tfrmdatarestore f;
        f.show();
        restoreFrom(f, file);
        // Two messages: the confirmation question and the success report.
        QCOMPARE(t.messages().texts().size(), 2);
        QVERIFY2(t.messages().lastText().startsWith(QStringLiteral("数据恢复成功！")),
                 qPrintable(t.messages().lastText()));
        QCOMPARE(exits.count, 1);
        QCOMPARE(listing(), before);
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(liveAssets(t.db()), withWal ? QStringList({QStringLiteral("A1"), QStringLiteral("写入1")})
                                             : QStringList{QStringLiteral("A1")});
    }

    void copyIsPrivateAndDiscardedOnNo() {
        TestDb t;
        ExitRecorder exits;
        const QString file = t.dir() + QStringLiteral("/kvgdzc20261201.bak");
        backupThenChange(t, file);
        QString reason;
        // With a usual umask of 022, the restore copy must still get no group or other permission
        // bits. umask(old) returning 022 shows prepareCopy left the process umask as it found it.
        const mode_t old = ::umask(022);
        QVERIFY2(DataRestore::prepareCopy(file, &reason), qPrintable(reason));
        QCOMPARE(::umask(old), mode_t(022));
        QCOMPARE(QFileInfo(DataRestore::restoreCopyPath()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        Tfrmdatarestore f;
        f.show();
        // Answering no removes the prepared copy and keeps both live assets.
        t.messages().answerNo();
        restoreFrom(f, file);
        QVERIFY(!QFileInfo::exists(DataRestore::restoreCopyPath()));
        QCOMPARE(exits.count, 0);
        QCOMPARE(liveAssets(t.db()).size(), 2);
    }

    void restoreBringsBackTheBackupAndKeepsASafetyCopy() {
        TestDb t;
        ExitRecorder exits;
        // A backup in another folder, with its name and extension in capitals, is accepted.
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
        // After a restore the main connection is closed, ready for the program to end.
        QVERIFY(!t.db().isOpen());
        // The safety copy holds the data from before the restore, A1 and A2.
        QCOMPARE(assetsIn(safety), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
        // The next start opens the restored data.
        QString error;
        QVERIFY2(t.dm().ReopenMain(&error), qPrintable(error));
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
        // The reopened data is the backup's, with A1 only, and passes SQLite's integrity check.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    }

    void restoringTheSafetyCopyItselfKeepsIt() {
        TestDb t;
        ExitRecorder exits;
        const QString usual = t.dm().backupDir() + QStringLiteral("/kvgdzc1212_bak.bak");
        // The backup sits at exactly the path today's safety copy would take. safetyCopyPath
        // therefore moves to the _1 name, and the chosen file is read rather than overwritten.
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

    // Each restore of a day keeps its own safety copy: the data from before
    // the first restore survives a second and a third, a link of the user's
    // in the way stays, and the message names the copy made.
    void everySafetyCopyOfADayIsKept() {
        TestDb t;
        ExitRecorder exits;
        // Backups A and B differ from the live data {D0} and from each other.
        addAsset(t.db(), QStringLiteral("D0"));
        QString error;
        // Each backup adds its code, copies the data, then deletes the code again, so the live
        // data stays D0 between backups.
        const auto backupWith = [&](const QString& code) {
            const QString file = t.dir() + QStringLiteral("/kvgdzc_%1.bak").arg(code);
            addAsset(t.db(), code);
            // qFatal is used because QVERIFY cannot return from a lambda that returns a QString.
            if (!BackupDb::copyDatabaseTo(file, &error)) qFatal("backup failed: %s", qPrintable(error));
            Sql::exec(t.db(), QStringLiteral("DELETE FROM zcinfo WHERE zcbh=?"), {code});
            return file;
        };
        const QString a = backupWith(QStringLiteral("FA"));
        const QString b = backupWith(QStringLiteral("FB"));
        const QString backup = t.dm().backupDir();
        const QString link = backup + QStringLiteral("/kvgdzc1212_bak_2.bak");
        // A dangling symbolic link holds the _2 name. The third round skips to _3 and writes
        // nothing through the link, whose target stays absent.
        QVERIFY(QFile::link(t.dir() + QStringLiteral("/nowhere.bak"), link));
        const struct {
            // A reference is enough, since a and b outlive the array.
            const QString& from;
            const char* safety;
            QStringList before;
        } rounds[] = {
            {a, "kvgdzc1212_bak.bak", {QStringLiteral("D0")}},
            {b, "kvgdzc1212_bak_1.bak", {QStringLiteral("D0"), QStringLiteral("FA")}},
            {a, "kvgdzc1212_bak_3.bak", {QStringLiteral("D0"), QStringLiteral("FB")}},
        };
        for (const auto& round : rounds) {
            // Clearing the messages makes lastText this round's success report.
            t.messages().messages.clear();
            {
                Tfrmdatarestore f;
                f.show();
                restoreFrom(f, round.from);
            }
            const QString safety = backup + QLatin1Char('/') + QLatin1String(round.safety);
            QVERIFY2(t.messages().lastText().endsWith(QStringLiteral("已备份了一次数据，存放在：") + safety),
                     qPrintable(t.messages().lastText()));
            // Each safety copy holds the live data from just before its round. Restoring A makes
            // the live data D0 and FA, restoring B makes it D0 and FB, and the third round brings
            // back D0 and FA.
            QCOMPARE(assetsIn(safety), round.before);
            QVERIFY2(t.dm().ReopenMain(&error), qPrintable(error));
        }
        QCOMPARE(exits.count, 3);
        QCOMPARE(assetsIn(backup + QStringLiteral("/kvgdzc1212_bak.bak")), QStringList{QStringLiteral("D0")});
        QCOMPARE(assetsIn(backup + QStringLiteral("/kvgdzc1212_bak_1.bak")),
                 QStringList({QStringLiteral("D0"), QStringLiteral("FA")}));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(t.dir() + QStringLiteral("/nowhere.bak")));
        QCOMPARE(liveAssets(t.db()), QStringList({QStringLiteral("D0"), QStringLiteral("FA")}));
    }

    // A copy that must replace nothing fails on a file that is there, which
    // keeps its bytes; nothing of the copy is left beside it.
    void copyThatKeepsFilesLeavesOneThereAlone() {
        TestDb t;
        const QString file = t.dm().backupDir() + QStringLiteral("/kvgdzc1212_bak.bak");
        writeFile(file, "the user's");
        QString error;
        // Existing::Keep makes the copy fail on a file already there, with a message naming it in
        // native separators.
        QVERIFY(!BackupDb::copyDatabaseTo(file, &error, BackupDb::Existing::Keep));
        QCOMPARE(error, QStringLiteral("备份失败：文件“%1”已经存在。").arg(QDir::toNativeSeparators(file)));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the user's"));
        // The listing includes hidden and system files, so any temporary file left by the copy
        // would show.
        QCOMPARE(QDir(t.dm().backupDir()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("kvgdzc1212_bak.bak")});
    }

    // The program may be started on a symbolic link to its folder, and the
    // file dialog may reach the folder either way: today's safety copy chosen
    // for restoring must not be overwritten by the safety copy itself.
    void safetyCopyChosenThroughASymlinkedFolder_data() {
        QTest::addColumn<bool>("folderThroughLink");
        QTest::newRow("folder opened through the link") << true;
        QTest::newRow("file chosen through the link") << false;
    }
    void safetyCopyChosenThroughASymlinkedFolder() {
        QFETCH(bool, folderThroughLink);
        TestDb t;
        ExitRecorder exits;
        const QString real = t.dm().dataDir();
        const QString link = t.dir() + QStringLiteral("/link");
        QVERIFY(QFile::link(real, link));
        // The main database is closed so that viaLink can open the same file through the link.
        t.dm().CloseMain();
        TDM viaLink(link);
        QString error;
        if (folderThroughLink) {
            QVERIFY2(viaLink.DataModuleCreate(&error), qPrintable(error));
            // DM is the module the dialog uses. It is pointed back at the fixture's module before
            // viaLink goes out of scope.
            DM = &viaLink;
        } else {
            QVERIFY(t.dm().ReopenMain());
        }
        const QString chosen =
            (folderThroughLink ? real : link) + QStringLiteral("/backup/kvgdzc1212_bak.bak");
        addAsset(DM->ADOC1(), QStringLiteral("A1"));
        QVERIFY2(BackupDb::copyDatabaseTo(chosen, &error), qPrintable(error));
        addAsset(DM->ADOC1(), QStringLiteral("A2"));
        {
            Tfrmdatarestore f;
            f.show();
            restoreFrom(f, chosen);
        }
        QCOMPARE(exits.count, 1);
        DM = &t.dm();
        // The live file and the chosen file both hold A1 after the restore, while the _1 copy
        // keeps the data from before, A1 and A2.
        QCOMPARE(assetsIn(real + QStringLiteral("/kvgdzc.db")), QStringList{QStringLiteral("A1")});
        QCOMPARE(assetsIn(chosen), QStringList{QStringLiteral("A1")});
        QCOMPARE(assetsIn(real + QStringLiteral("/backup/kvgdzc1212_bak_1.bak")),
                 QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
        QVERIFY(t.messages().lastText().endsWith(QStringLiteral("kvgdzc1212_bak_1.bak")));
    }

    void answeringNoChangesNothing() {
        TestDb t;
        ExitRecorder exits;
        const QString file = t.dir() + QStringLiteral("/kvgdzc20261201.bak");
        // Answering no means no exit, both live assets stay and no safety copy appears.
        backupThenChange(t, file);
        Tfrmdatarestore f;
        f.show();
        t.messages().answerNo();
        restoreFrom(f, file);
        QCOMPARE(exits.count, 0);
        QCOMPARE(liveAssets(t.db()).size(), 2);
        QVERIFY(QDir(t.dm().backupDir()).entryList(QDir::Files).isEmpty());
    }

    void liveDatabaseIsASoundBackup() {
        TestDb t;
        // An empty string from checkDatabase means no reason to refuse, so the live file itself
        // counts as a sound backup.
        QCOMPARE(DataRestore::checkDatabase(t.dm().mainPath()), QString());
    }

    void failedReplaceKeepsTheLiveFile() {
        TestDb t;
        addAsset(t.db(), QStringLiteral("A1"));
        t.dm().CloseMain();
        QString error;
        // No checked copy: nothing to put in place.
        QVERIFY(!DataRestore::replaceMainDatabase(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
    }

    void replaceRemovesStaleJournals() {
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/kvgdzc20261201.bak");
        backupThenChange(t, file);
        QString error;
        QVERIFY2(DataRestore::prepareCopy(file, &error), qPrintable(error));
        t.dm().CloseMain();
        for (const char* suffix : {"-wal", "-shm"})
            writeFile(t.dm().mainPath() + QLatin1String(suffix), QByteArray(64, 'x'));
        // Replacing removes the junk -wal and the restore copy. The reopened data is the backup's
        // A1, with nothing from the junk applied.
        QVERIFY2(DataRestore::replaceMainDatabase(&error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(t.dm().mainPath() + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(DataRestore::restoreCopyPath()));
        QVERIFY(t.dm().ReopenMain());
        QCOMPARE(liveAssets(t.db()), QStringList{QStringLiteral("A1")});
    }

    void fileDialogStartsInTheBackupFolder() {
        TestDb t;
        const QString file = t.dm().backupDir() + QStringLiteral("/kvgdzc20261201.bak");
        writeFile(file, "x");
        Tfrmdatarestore f;
        f.show();
        // ModalRecorder answers the file dialog: it rejects unless the dialog opened in the backup
        // folder, otherwise it selects the file and accepts. opened lists the object names of the
        // dialogs shown.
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

// The moc include below is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
