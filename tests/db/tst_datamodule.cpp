// The data module: first start, missing files, connections, transactions.
#include "core/checkright.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>

#include <sqlite3.h>
#include <unistd.h>

namespace {
// Every connection opened while it is installed keeps its main database to
// the pages it has (PRAGMA max_page_count cannot go below the file's size):
// a write that needs one more page fails as on a full disk (SQLITE_FULL).
int keepToItsSize(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_exec(db, "PRAGMA max_page_count=1", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}
using Entry = void (*)();
Entry keepToItsSizeEntry() {
    return reinterpret_cast<Entry>(keepToItsSize);
}

void setOpenOptions(QSqlDatabase db, bool readOnly) {
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
}

// Every file under dir (its path inside, without the folder) with its bytes.
QMap<QString, QByteArray> folderFiles(const QString& dir) {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), fileBytes(path));
    }
    return files;
}

qint64 logRows(QSqlDatabase db) {
    return Sql::count(db, QStringLiteral("SELECT count(*) FROM rizhi"));
}
} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
  private slots:
    void newFolderIsPrivate() {
        QTemporaryDir tmp;
        const QString dir = tmp.path() + QStringLiteral("/data");
        QString error;
        QVERIFY2(TDM::createDataFolder(dir, &error), qPrintable(error));
        QCOMPARE(QFileInfo(dir).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        for (const char* f : {TDM::MainFile, TDM::ScratchFile}) {
            const QFileInfo fi(dir + QLatin1Char('/') + QString::fromLatin1(f));
            QVERIFY(fi.exists());
            QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        QVERIFY(QFileInfo(dir + QStringLiteral("/report/BackReport")).isDir());
        QVERIFY(QFileInfo(dir + QStringLiteral("/backup")).isDir());
    }

    void missingFilesNameTheirFile_data() {
        QTest::addColumn<bool>("removeMain");
        QTest::addColumn<bool>("removeScratch");
        QTest::addColumn<QString>("message");
        const QString scratch =
            QStringLiteral("没有找到临时数据库文件“tempgdzc.db”，重新安装软件可能会解决问题。");
        QTest::newRow("both missing: scratch first") << true << true << scratch;
        QTest::newRow("scratch missing") << false << true << scratch;
        QTest::newRow("main missing")
            << true << false << QStringLiteral("没有找到数据库文件“kvgdzc.db”，重新安装软件可能会解决问题。");
    }
    void missingFilesNameTheirFile() {
        QFETCH(bool, removeMain);
        QFETCH(bool, removeScratch);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        QString error;
        QVERIFY(TDM::createDataFolder(tmp.path(), &error));
        if (removeMain) QFile::remove(tmp.path() + QStringLiteral("/kvgdzc.db"));
        if (removeScratch) QFile::remove(tmp.path() + QStringLiteral("/tempgdzc.db"));
        TDM dm(tmp.path());
        QVERIFY(!dm.DataModuleCreate(&error));
        QCOMPARE(error, message);
        // Nothing was recreated over the missing data.
        QCOMPARE(QFileInfo::exists(tmp.path() + QStringLiteral("/kvgdzc.db")), !removeMain);
    }

    // Whatever a database file holds that is not this system's database
    // (too short to be one, not SQLite, cut, SQLite without the system's
    // tables or with only some of them, as a full disk, a failed copy or
    // another program leaves it)
    // is refused with one message in the system's words that names the file
    // by its path, SQLite's words at most as a detail line; both connections
    // are closed, and the start changes nothing in the folder: the file keeps
    // its bytes (none gets tables), and a write-ahead log lying beside a
    // short file stays (SQLite would remove it at its first read).
    void damagedFileIsRefused_data() {
        QTest::addColumn<bool>("scratch");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("detail"); // "*": SQLite's words, whatever they are
        for (bool scratch : {false, true}) {
            const char* file = scratch ? "scratch" : "main";
            QTest::addRow("%s: empty", file) << scratch << "empty" << QStringLiteral("文件是空的（0字节）。");
            QTest::addRow("%s: empty, a log beside it", file)
                << scratch << "empty with log" << QStringLiteral("文件是空的（0字节）。");
            QTest::addRow("%s: 1 byte", file) << scratch << "1 byte" << QStringLiteral("文件只有1字节。");
            QTest::addRow("%s: header alone", file)
                << scratch << "header" << QStringLiteral("文件只有100字节。");
            QTest::addRow("%s: 100 zero bytes", file)
                << scratch << "zeros" << QStringLiteral("文件只有100字节。");
            QTest::addRow("%s: a page of zero bytes", file) << scratch << "zero page" << QStringLiteral("*");
            QTest::addRow("%s: text", file) << scratch << "text" << QStringLiteral("*");
            QTest::addRow("%s: first page alone", file) << scratch << "first page" << QStringLiteral("*");
            QTest::addRow("%s: cut in half", file) << scratch << "cut" << QStringLiteral("*");
            QTest::addRow("%s: SQLite without tables", file)
                << scratch << "no tables" << QStringLiteral("文件中没有本系统的数据表。");
            QTest::addRow("%s: another program's SQLite", file)
                << scratch << "other tables" << QStringLiteral("文件中没有本系统的数据表。");
        }
        // One of ours that has lost a table or a column the program reads
        // (before the upgrade reads it, or where only a form would).
        QTest::newRow("main: asset table gone")
            << false << "sql:DROP TABLE zcinfo" << QStringLiteral("缺少数据表“zcinfo”。");
        QTest::newRow("main: consumables table gone")
            << false << "sql:DROP TABLE dzyhp" << QStringLiteral("缺少数据表“dzyhp”。");
        QTest::newRow("main: a column gone") << false << "sql:ALTER TABLE gyszl DROP COLUMN lxdh"
                                             << QStringLiteral("数据表“gyszl”缺少字段“lxdh”。");
        QTest::newRow("scratch: a basket's column gone")
            << true << "sql:ALTER TABLE tempzcgh DROP COLUMN jysl"
            << QStringLiteral("数据表“tempzcgh”缺少字段“jysl”。");
        // As for missing files, the scratch one is named first.
        QTest::newRow("both empty") << true << "both empty" << QStringLiteral("文件是空的（0字节）。");
    }
    void damagedFileIsRefused() {
        QFETCH(bool, scratch);
        QFETCH(QString, content);
        QFETCH(QString, detail);
        QTemporaryDir tmp;
        QString error;
        QVERIFY(TDM::createDataFolder(tmp.path(), &error));
        TDM dm(tmp.path());
        const QString file = scratch ? dm.scratchPath() : dm.mainPath();
        const QByteArray bytes = fileBytes(file);
        QVERIFY(bytes.size() > 3 * 4096);
        if (content == QLatin1String("1 byte")) {
            QVERIFY(putFile(file, "S"));
        } else if (content == QLatin1String("header")) {
            QVERIFY(putFile(file, bytes.left(100)));
        } else if (content == QLatin1String("zeros")) {
            QVERIFY(putFile(file, QByteArray(100, '\0')));
        } else if (content == QLatin1String("zero page")) {
            QVERIFY(putFile(file, QByteArray(4096, '\0')));
        } else if (content == QLatin1String("text")) {
            QVERIFY(
                putFile(file, QByteArray("this is not a database at all, just some text. ").repeated(20)));
        } else if (content == QLatin1String("first page")) {
            QVERIFY(putFile(file, bytes.left(4096)));
        } else if (content == QLatin1String("cut")) {
            QVERIFY(putFile(file, bytes.left(bytes.size() / 2)));
        } else if (content == QLatin1String("no tables") || content == QLatin1String("other tables")) {
            QVERIFY(QFile::remove(file));
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
            const char* sql = content == QLatin1String("no tables")
                                  ? "PRAGMA user_version=7"
                                  : "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                                    "INSERT INTO notes(text) VALUES('somebody else''s');";
            QCOMPARE(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_close(h), SQLITE_OK);
        } else if (content.startsWith(QLatin1String("sql:"))) {
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
            const QByteArray sql = content.mid(4).toUtf8();
            QCOMPARE(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_close(h), SQLITE_OK);
        } else {
            QVERIFY(putFile(file, {}));
            if (content == QLatin1String("both empty")) QVERIFY(putFile(dm.mainPath(), {}));
            if (content == QLatin1String("empty with log"))
                QVERIFY(putFile(file + QStringLiteral("-wal"), "what a killed program wrote last"));
        }
        const QMap<QString, QByteArray> before = folderFiles(tmp.path());
        QVERIFY(!dm.DataModuleCreate(&error));
        const QString headline =
            QStringLiteral("%1“%2”不是本系统的数据库，或已损坏。")
                .arg(scratch ? QStringLiteral("临时数据库文件") : QStringLiteral("数据库文件"),
                     QDir::toNativeSeparators(file));
        const QString lead = headline + QStringLiteral("\n\n详细信息：");
        QVERIFY2(error.startsWith(lead), qPrintable(error));
        if (detail == QLatin1String("*")) {
            // SQLite's own words, on one line after the headline.
            const QString words = error.mid(lead.size());
            QVERIFY2(!words.isEmpty() && !words.contains(QLatin1Char('\n')), qPrintable(error));
        } else {
            QCOMPARE(error, lead + detail);
        }
        QVERIFY(!dm.ADOC1().isOpen());
        QVERIFY(!dm.ADOC2().isOpen());
        QCOMPARE(folderFiles(tmp.path()), before);
    }

    // A file SQLite can open only for reading (opened read-only here, since
    // root writes any file; the file's own mode where the user is not root),
    // or one the system will not let the program read at all (mode 000, a
    // folder in its place), is refused at once with the file named and the
    // reason (not taken for a data folder moved away), both connections
    // closed: nothing is set up on data that cannot be saved. A file's mode
    // does not stop root, so those rows run for other users.
    void unusableFileIsRefusedAtOpening_data() {
        QTest::addColumn<bool>("scratch");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message"); // %1 the file's kind, %2 the file
        const QString unwritable = QStringLiteral("无法写入%1“%2”：");
        const QString unreadable = QStringLiteral("无法打开%1“%2”：");
        for (bool scratch : {false, true}) {
            const char* file = scratch ? "scratch" : "main";
            QTest::addRow("%s opened read-only", file)
                << scratch << "opened read-only" << unwritable + QStringLiteral("只能以只读方式打开。");
            QTest::addRow("%s file read-only", file)
                << scratch << "mode 0400" << unwritable + QStringLiteral("没有写入权限。");
            QTest::addRow("%s file of mode 000", file)
                << scratch << "mode 000" << unreadable + QStringLiteral("没有读取权限。");
            QTest::addRow("a folder in the %s file's place", file)
                << scratch << "folder" << unreadable + QStringLiteral("不是文件。");
        }
    }
    void unusableFileIsRefusedAtOpening() {
        QFETCH(bool, scratch);
        QFETCH(QString, cause);
        QFETCH(QString, message);
        if (cause.startsWith(QLatin1String("mode")) && ::geteuid() == 0)
            QSKIP("root reads and writes files of any mode");
        QTemporaryDir tmp;
        QString error;
        QVERIFY(TDM::createDataFolder(tmp.path(), &error));
        TDM dm(tmp.path());
        const QString file = scratch ? dm.scratchPath() : dm.mainPath();
        const QString kept = file + QStringLiteral(".kept");
        if (cause == QLatin1String("opened read-only")) {
            setOpenOptions(scratch ? dm.ADOC2() : dm.ADOC1(), true);
        } else if (cause == QLatin1String("folder")) {
            QVERIFY(QFile::rename(file, kept));
            QVERIFY(QDir().mkdir(file));
        } else {
            QFile::setPermissions(file, cause == QLatin1String("mode 000") ? QFile::Permissions()
                                                                           : QFile::ReadOwner);
        }
        QVERIFY(!dm.DataModuleCreate(&error));
        QCOMPARE(error, message.arg(scratch ? QStringLiteral("临时数据库文件") : QStringLiteral("数据库文件"),
                                    QDir::toNativeSeparators(file)));
        QVERIFY(!dm.ADOC1().isOpen());
        QVERIFY(!dm.ADOC2().isOpen());
        // Nothing was made in the file's place; given back, the same file opens.
        QCOMPARE(QFileInfo(file).isDir(), cause == QLatin1String("folder"));
        if (cause == QLatin1String("folder")) {
            QVERIFY(QDir().rmdir(file));
            QVERIFY(QFile::rename(kept, file));
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        setOpenOptions(dm.ADOC1(), false);
        setOpenOptions(dm.ADOC2(), false);
        QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
    }

    // The data folder given as a symbolic link: while the link leads to the
    // folder opened, saves go there; re-pointed to another folder (a copy)
    // while the program runs, the next save is refused as for a folder moved
    // away, and neither folder receives it. Pointed back, saving goes on.
    void relinkedDataFolderRefusesTheNextSave() {
        QTemporaryDir tmp;
        const QString real = tmp.path() + QStringLiteral("/real");
        const QString copy = tmp.path() + QStringLiteral("/copy");
        const QString link = tmp.path() + QStringLiteral("/link");
        QString error;
        QVERIFY(TDM::createDataFolder(real, &error));
        QVERIFY(QDir().mkdir(copy));
        for (const char* f : {TDM::MainFile, TDM::ScratchFile})
            QVERIFY(QFile::copy(real + QLatin1Char('/') + QLatin1String(f),
                                copy + QLatin1Char('/') + QLatin1String(f)));
        QVERIFY(QFile::link(real, link));
        auto aim = [&](const QString& target) { return QFile::remove(link) && QFile::link(target, link); };
        auto codesIn = [](const QString& folder) {
            const QString name = QStringLiteral("probe");
            QStringList codes;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(folder + QStringLiteral("/kvgdzc.db"));
                if (db.open())
                    codes = columnValues(db, QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY zcbh"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            return codes;
        };
        const QString moved =
            QStringLiteral("数据库文件已被移动或删除（数据文件夹可能已被移走），数据未能保存。");
        {
            TDM dm(link);
            QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
            auto save = [&](const char* code) {
                return dm.transaction(
                    [&] {
                        Sql::exec(dm.ADOC1(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES(?)"),
                                  {QLatin1String(code)});
                    },
                    &error);
            };
            QVERIFY2(save("A1"), qPrintable(error));
            QVERIFY(aim(copy));
            QVERIFY(!save("A2"));
            QVERIFY2(error.startsWith(moved), qPrintable(error));
            QVERIFY(!dm.inTransaction());
            // A statement of its own (no transaction around it) likewise.
            QVERIFY_THROWS_EXCEPTION(
                DbError, Sql::exec(dm.ADOC1(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A3')")));
            QVERIFY(aim(real));
            QVERIFY2(save("A4"), qPrintable(error));
        }
        QCOMPARE(codesIn(real), QStringList({QStringLiteral("A1"), QStringLiteral("A4")}));
        QCOMPARE(codesIn(copy), QStringList());
    }

    // Failures carry SQLite's reason, not the driver's generic words after it
    // ("Unable to fetch row", in Chinese "无法获取行").
    void failureCarriesOnlySQLitesText() {
        TestDb t;
        QTranslator qtbase;
        if (qtbase.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtbase);
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('T1')"));
        Sql::exec(t.db(), QStringLiteral("CREATE TEMP TRIGGER stop BEFORE INSERT ON zcinfo BEGIN "
                                         "SELECT RAISE(ABORT, 'stopped here'); END"));
        QString error;
        QVERIFY(!t.dm().transaction(
            [&] { Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('T2')")); }, &error));
        QCOMPARE(error, QStringLiteral("stopped here"));
        try {
            Sql::exec(t.db(), QStringLiteral("SELECT no_such_column FROM zcinfo"));
            QFAIL("the statement ran");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("no such column: no_such_column")),
                     qPrintable(e.message()));
            QVERIFY(!e.message().contains(QStringLiteral("无法")));
            QVERIFY(!e.message().contains(QStringLiteral("Unable")));
        }
        QCoreApplication::removeTranslator(&qtbase);
    }

    // A write that fails during work says why in the system's words, with
    // SQLite's text only as a detail, and writes nothing: a full disk (the
    // file kept to its size), a file that can only be read when the
    // connection opens it again, a data folder moved away meanwhile (the
    // program's own check: no detail, never SQLite's "constraint failed").
    void failedWriteSaysWhyAndWritesNothing_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "full"
                                   << QStringLiteral("磁盘空间不足，数据未能保存，原有数据未受影响。");
        QTest::newRow("file read-only")
            << "read-only" << QStringLiteral("数据库文件只能读取、不能写入，数据未能保存。");
        QTest::newRow("folder moved")
            << "moved"
            << QStringLiteral("数据库文件已被移动或删除（数据文件夹可能已被移走），数据未能保存。");
    }
    void failedWriteSaysWhyAndWritesNothing() {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        TestDb t;
        const qint64 before = logRows(t.db());
        const QString dir = t.dm().dataDir();
        const QString moved = dir + QStringLiteral("-moved");
        if (cause == QLatin1String("full")) {
            sqlite3_auto_extension(keepToItsSizeEntry());
            QVERIFY(t.dm().ReopenMain());
        } else if (cause == QLatin1String("read-only")) {
            setOpenOptions(t.db(), true);
            t.dm().CloseMain();
        } else {
            QVERIFY(QDir().rename(dir, moved));
        }
        const auto giveBack = [&] {
            sqlite3_cancel_auto_extension(keepToItsSizeEntry());
            setOpenOptions(t.db(), false);
            if (QFileInfo::exists(moved)) QDir().rename(moved, dir);
            return t.dm().ReopenMain();
        };
        auto undo = qScopeGuard(giveBack);
        // Enough rows to need more room than the file has.
        QVERIFY(!RunTransaction([&] {
            for (int i = 0; i < 2000; ++i)
                Sql::exec(t.db(),
                          QStringLiteral("INSERT INTO rizhi(login_name, in_time, bz) VALUES(?, ?, ?)"),
                          {QStringLiteral("系统管理员"), QStringLiteral("2026-12-13 08:30:00"),
                           QString(40, QLatin1Char('k'))});
        }));
        const QString text = t.messages().lastText();
        if (cause == QLatin1String("moved")) {
            QCOMPARE(text, reason);
        } else {
            QVERIFY2(text.startsWith(reason + QStringLiteral("\n\n详细信息：")), qPrintable(text));
            QVERIFY2(text.size() > reason.size() + 8, qPrintable(text));
        }
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY(!t.dm().inTransaction());
        undo.dismiss();
        QVERIFY(giveBack());
        QCOMPARE(logRows(t.db()), before);
    }

    // A write refused for want of room (made to fail as on a full disk: a
    // full disk cannot be made without privileges) names the folder whose
    // disk is full, as the file refused tells: the data folder, or the
    // temporary folder where SQLite keeps the pages of a temporary table
    // that its cache (kept small) cannot hold. The
    // transaction rolled back with nothing of it committed, the message
    // says the data are as they were, once; with room the same work is
    // saved.
    void fullDiskNamesItsFolder_data() {
        QTest::addColumn<bool>("temporary");
        QTest::newRow("data folder") << false;
        QTest::newRow("SQLite's temporary folder") << true;
    }
    void fullDiskNamesItsFolder() {
        QFETCH(bool, temporary);
        TestDb t;
        const qint64 before = logRows(t.db());
        const QString data = QFileInfo(t.dm().dataDir()).canonicalFilePath();
        QStringList refused; // the folders of the files refused
        SqlExt::setWritesRefused([&](const SqlExt::RefusedWrite& w) {
            const QString folder = QFileInfo(w.file).absolutePath();
            const bool refuse = temporary ? w.nameless : folder == data;
            if (refuse) refused << folder;
            return refuse;
        });
        auto lift = qScopeGuard([] { SqlExt::setWritesRefused({}); });
        Sql::exec(t.db(), QStringLiteral("PRAGMA temp.cache_size=10"));
        const auto work = [&] {
            Sql::exec(t.db(), QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS scratch(x)"));
            for (int i = 0; i < 200; ++i) {
                Sql::exec(t.db(),
                          QStringLiteral("INSERT INTO rizhi(login_name, in_time, bz) VALUES(?, ?, ?)"),
                          {QStringLiteral("系统管理员"), QStringLiteral("2026-12-13 08:30:00"),
                           QString(40, QLatin1Char('k'))});
                Sql::exec(t.db(), QStringLiteral("INSERT INTO temp.scratch VALUES(?)"), {QString(400, 'x')});
            }
        };
        QVERIFY(!RunTransaction(work));
        QVERIFY(!refused.isEmpty());
        const QString folder = temporary ? refused.first() : t.dm().dataDir();
        QCOMPARE(t.messages().texts(),
                 QStringList{(temporary ? QStringLiteral("临时文件夹“%1”") : QStringLiteral("数据文件夹“%1”"))
                                 .arg(folder) +
                             QStringLiteral("所在的磁盘空间不足，数据未能保存，原有数据未受影响。")});
        if (temporary) {
            // One of the folders SQLite takes for its temporary files.
            QStringList candidates;
            for (const QString& dir :
                 {qEnvironmentVariable("SQLITE_TMPDIR"), qEnvironmentVariable("TMPDIR"),
                  QStringLiteral("/var/tmp"), QStringLiteral("/usr/tmp"), QStringLiteral("/tmp")})
                if (!dir.isEmpty()) candidates << QFileInfo(dir).canonicalFilePath();
            QVERIFY2(candidates.contains(QFileInfo(folder).canonicalFilePath()), qPrintable(folder));
        }
        QVERIFY(!t.dm().inTransaction());
        QCOMPARE(logRows(t.db()), before);
        lift.dismiss();
        SqlExt::setWritesRefused({});
        QVERIFY(RunTransaction(work));
        QCOMPARE(logRows(t.db()), before + 200);
    }

    // A file written by an earlier program is upgraded when it opens; an
    // upgrade that cannot be written names the file and the reason.
    void failedUpgradeNamesTheFile() {
        QTemporaryDir tmp;
        QString error;
        QVERIFY(TDM::createDataFolder(tmp.path(), &error));
        {
            TDM old(tmp.path());
            QVERIFY(old.DataModuleCreate(&error));
            // An index a later program added, and the room it took.
            Sql::exec(old.ADOC1(), QStringLiteral("DROP INDEX ix_zcinfo_sort_zcmc"));
            Sql::exec(old.ADOC1(), QStringLiteral("VACUUM"));
        }
        TDM dm(tmp.path());
        sqlite3_auto_extension(keepToItsSizeEntry());
        const bool opened = dm.DataModuleCreate(&error);
        sqlite3_cancel_auto_extension(keepToItsSizeEntry());
        QVERIFY(!opened);
        const QString start =
            QStringLiteral("数据库文件“%1”无法升级到本程序的版本：\n磁盘空间不足，数据未能保存。")
                .arg(QDir::toNativeSeparators(dm.mainPath()));
        QVERIFY2(error.startsWith(start), qPrintable(error));
        QVERIFY(!dm.ADOC1().isOpen());
        // With room, the next start upgrades it.
        QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
        QVERIFY(Sql::exists(dm.ADOC1(),
                            QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='ix_zcinfo_sort_zcmc'")));
    }

    void failedWriterLeavesNothing() {
        TestDb t;
        QString error;
        const bool ok = t.dm().transaction(
            [&] {
                Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('T1')"));
                Sql::exec(t.db(), QStringLiteral("INSERT INTO no_such_table VALUES(1)"));
            },
            &error);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QVERIFY(!t.dm().inTransaction());
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo")), 0);
        // The next writer works.
        QVERIFY(t.dm().transaction(
            [&] { Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('T2')")); }, &error));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo")), 1);
    }

    void runTransactionShowsTheError() {
        TestDb t;
        {
            BusyCursor busy;
            QVERIFY(!RunTransaction(
                [&] { Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(nope) VALUES(1)")); }));
        }
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void openTransactionIsRolledBackNotCommitted() {
        TestDb t;
        QVERIFY(t.db().transaction());
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('LEFT')"));
        QVERIFY(t.dm().inTransaction());
        QString error;
        QVERIFY(t.dm().transaction(
            [&] { Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('NEXT')")); }, &error));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE zcbh='LEFT'")), 0);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE zcbh='NEXT'")), 1);
    }

    void closedMainConnectionReopensOnDemand() {
        TestDb t;
        t.dm().CloseMain();
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM operator")), 1);
    }

    void scratchConnectsOnDemand() {
        TestDb t;
        QVERIFY(!t.dm().ADOC2().isOpen());
        t.dm().ConnectTempDb();
        QVERIFY(t.dm().ADOC2().isOpen());
        Sql::exec(t.dm().ADOC2(), QStringLiteral("INSERT INTO tempzcjc(zcbh) VALUES('X')"));
        t.dm().DisconnectTempDb();
        t.dm().ConnectTempDb();
        QCOMPARE(Sql::count(t.dm().ADOC2(), QStringLiteral("SELECT count(*) FROM tempzcjc")), 1);
    }

    void walAndFullSync() {
        TestDb t;
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    }

    void checkRightReadsTheDatabaseEachTime() {
        TestDb t;
        QVERIFY(CheckRight(QStringLiteral("zcgl_addzc")));
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET zcgl_addzc=0"));
        QVERIFY(!CheckRight(QStringLiteral("zcgl_addzc")));
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提示"));
        // An unknown column or an operator without a row is refused.
        QVERIFY(!HasRight(QStringLiteral("no_such_right")));
        Session().CurrentCzy = QStringLiteral("nobody");
        QVERIFY(!HasRight(QStringLiteral("xtgl_xtcs")));
    }

    void generatorFillsDeterministically() {
        QTemporaryDir a, b;
        QString error;
        Generator::Options o;
        o.assets = 300;
        o.staff = 50;
        QVERIFY2(Generator::fill(a.path() + QStringLiteral("/d"), o, &error), qPrintable(error));
        QVERIFY2(Generator::fill(b.path() + QStringLiteral("/d"), o, &error), qPrintable(error));
        auto digest = [](const QString& dir) {
            TDM dm(dir);
            QString e;
            dm.DataModuleCreate(&e);
            QStringList rows;
            QSqlQuery q = Sql::exec(
                dm.ADOC1(), QStringLiteral("SELECT zcbh, zcmc, sybm, yz, jz FROM zcinfo ORDER BY id"));
            while (q.next())
                rows << q.value(0).toString() + q.value(1).toString() + q.value(2).toString() +
                            q.value(3).toString();
            return rows;
        };
        const QStringList ra = digest(a.path() + QStringLiteral("/d"));
        QCOMPARE(ra.size(), 300);
        QCOMPARE(ra, digest(b.path() + QStringLiteral("/d")));
    }
};

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
