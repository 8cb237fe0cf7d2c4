#include "kvdata.h"

#include "datafolder.h"
#include "schema.h"
#include "sql.h"
#include "sqlext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>
#include <unistd.h>

TDM* DM = nullptr;

namespace {
int g_instance = 0;

QSqlDatabase openSqlite(const QString& name, const QString& path) {
    SqlExt::installFileSystem();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    return db;
}

// Why the database file a connection has just opened cannot be written, or
// nothing when it can. SQLite opens a file it may not write (another owner,
// a read-only file system, an opening for reading only) for reading without
// a word, and only the first write would fail.
QString unwritable(const QSqlDatabase& db, const QString& what) {
    sqlite3* h = SqlExt::handleOf(db);
    if (!h || sqlite3_db_readonly(h, "main") != 1) return {};
    const QString path = db.databaseName();
    const QString reason = ::access(QFile::encodeName(path).constData(), W_OK) != 0
                               ? DataFolder::systemReason(errno)
                               : QStringLiteral("只能以只读方式打开");
    return QStringLiteral("无法写入%1“%2”：%3。").arg(what, QDir::toNativeSeparators(path), reason);
}

// The kind of file a message names.
QString kindOf(bool main) {
    return main ? QStringLiteral("数据库文件") : QStringLiteral("临时数据库文件");
}

// The message for a file at `path` that is not a database of this system:
// too short, not SQLite at all, cut or otherwise damaged, or SQLite without
// the system's tables. One headline names the file, whatever it holds; what
// was found (SQLite's own words, where it gave them) follows as a detail.
QString notOurDatabase(const QString& path, bool main, const QString& found) {
    QString text = QStringLiteral("%1“%2”不是本系统的数据库，或已损坏。")
                       .arg(kindOf(main), QDir::toNativeSeparators(path));
    if (!found.isEmpty()) text += QStringLiteral("\n\n详细信息：") + found;
    return text;
}

// Whether SQLite failed because the file is no database or a damaged one.
bool damaged(const DbError& e) {
    const int code = e.code() & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// The message for a file at path too short to be a database (SQLite's
// smallest page is 512 bytes, and a database holds at least one whole page);
// empty for any other. SQLite takes such a file for a new, empty database:
// it would build a statement's tables in it, and at its first read it
// removes a write-ahead log lying beside it. So it is refused by its size
// before it is opened, as one that is no database is when read, and both
// stay as they are.
QString tooShort(const QString& path, bool main) {
    const QFileInfo file(path);
    if (!file.isFile() || file.size() >= 512) return {};
    return notOurDatabase(path, main,
                          file.size() == 0 ? QStringLiteral("文件是空的（0字节）。")
                                           : QStringLiteral("文件只有%1字节。").arg(file.size()));
}

// Whether the open file holds the tables that make it this system's: the
// main database its settings table `baseset`, the scratch one any of its
// baskets (a file of an earlier version lacks the baskets added since, and
// gets them by the upgrade). Throws DbError when SQLite cannot read the
// file's schema (not a database, damaged).
bool holdsOwnTables(QSqlDatabase db, bool main) {
    QStringList own;
    if (main)
        own << QStringLiteral("baseset");
    else
        for (const Schema::Table& t : Schema::scratchTables())
            own << t.name;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (q.next())
        if (own.contains(q.value(0).toString(), Qt::CaseInsensitive)) return true;
    return false;
}

// Opens one of the two connections and readies its file: a file that cannot
// be read or written, or is no database of this system (or one that lacks a
// table or column the program reads), is refused before
// anything writes to it; then the settings, then the upgrade of a file an
// earlier program wrote. Empty on success, else what went
// wrong, naming the file.
QString openDatabase(QSqlDatabase db, bool main) {
    const QString what = kindOf(main);
    const QString path = db.databaseName();
    // A file the system will not let us read (its permissions, a folder in
    // its place, gone with its folder) is named with that reason; SQLite
    // would only say it cannot open a file, or make an empty one.
    if (const QString why = Sql::unreadable(path, what); !why.isEmpty()) return why;
    if (const QString why = tooShort(path, main); !why.isEmpty()) return why;
    if (!SqlExt::openExisting(db)) return Sql::cannotOpen(db, what).message();
    if (QString why = unwritable(db, what); !why.isEmpty()) return why;
    try {
        // Read before the settings, whose switch to write-ahead logging
        // would write into a file that is not ours.
        if (!holdsOwnTables(db, main))
            return notOurDatabase(path, main, QStringLiteral("文件中没有本系统的数据表。"));
        // One of ours that has lost a table or a column would start, and
        // fail in English at the first form that reads it.
        if (const QString missing = main ? Schema::missingMainPart(db) : Schema::missingScratchPart(db);
            !missing.isEmpty())
            return notOurDatabase(path, main, missing);
        if (main) Sql::scalar(db, QStringLiteral("SELECT count(*) FROM baseset"));
        TDM::configureConnection(db);
    } catch (const DbError& e) {
        return damaged(e) ? notOurDatabase(path, main, e.detail()) : e.message();
    }
    try {
        if (main)
            Schema::upgradeMain(db);
        else
            Schema::upgradeScratch(db);
    } catch (const DbError& e) {
        if (damaged(e)) return notOurDatabase(path, main, e.detail());
        return QStringLiteral("%1“%2”无法升级到本程序的版本：\n%3")
            .arg(what, QDir::toNativeSeparators(path), e.message());
    }
    return {};
}
} // namespace

TDM::TDM(const QString& dataDir, QObject* parent) : QObject(parent), m_dataDir(QDir(dataDir).absolutePath()) {
    const int n = ++g_instance;
    m_mainName = QStringLiteral("ADOC1");
    m_scratchName = QStringLiteral("ADOC2");
    if (n > 1) { // tests may hold more than one data module in a process
        m_mainName += QStringLiteral("_%1").arg(n);
        m_scratchName += QStringLiteral("_%1").arg(n);
    }
    openSqlite(m_mainName, mainPath());
    openSqlite(m_scratchName, scratchPath());
}

TDM::~TDM() {
    DataModuleDestroy();
    QSqlDatabase::removeDatabase(m_mainName);
    QSqlDatabase::removeDatabase(m_scratchName);
    if (DM == this) DM = nullptr;
}

QString TDM::mainPath() const {
    return QDir(m_dataDir).filePath(QString::fromLatin1(MainFile));
}
QString TDM::scratchPath() const {
    return QDir(m_dataDir).filePath(QString::fromLatin1(ScratchFile));
}
QString TDM::reportDir() const {
    return QDir(m_dataDir).filePath(QStringLiteral("report"));
}
QString TDM::backReportDir() const {
    return QDir(reportDir()).filePath(QStringLiteral("BackReport"));
}
QString TDM::backupDir() const {
    return QDir(m_dataDir).filePath(QStringLiteral("backup"));
}

bool TDM::mainInPlace() const {
    return QFileInfo(mainPath()).isFile() && SqlExt::fileInPlace(ADOC1());
}

QSqlDatabase TDM::ADOC1() const {
    return QSqlDatabase::database(m_mainName, false);
}
QSqlDatabase TDM::ADOC2() const {
    return QSqlDatabase::database(m_scratchName, false);
}

void TDM::configureConnection(QSqlDatabase db) {
    Sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    Sql::exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    // The lists' pinyin order and exact totals (see sqlext.h).
    SqlExt::install(db);
}

bool TDM::DataModuleCreate(QString* errorMessage) {
    if (!QFileInfo::exists(scratchPath())) {
        if (errorMessage)
            *errorMessage =
                QStringLiteral("没有找到临时数据库文件“tempgdzc.db”，重新安装软件可能会解决问题。");
        return false;
    }
    if (!QFileInfo::exists(mainPath())) {
        if (errorMessage)
            *errorMessage = QStringLiteral("没有找到数据库文件“kvgdzc.db”，重新安装软件可能会解决问题。");
        return false;
    }
    // A file too short to be a database is refused before either file is
    // opened, so that such a start changes nothing in the folder.
    for (const bool main : {false, true})
        if (const QString why = tooShort(main ? mainPath() : scratchPath(), main); !why.isEmpty()) {
            if (errorMessage) *errorMessage = why;
            return false;
        }
    if (!ReopenMain(errorMessage)) return false;
    // The scratch file is opened once now, so that one that cannot be
    // written or upgraded ends the start rather than the first basket.
    try {
        ConnectTempDb();
    } catch (const DbError& e) {
        CloseMain();
        if (errorMessage) *errorMessage = e.message();
        return false;
    }
    DisconnectTempDb();
    return true;
}

bool TDM::ReopenMain(QString* errorMessage) {
    QSqlDatabase db = ADOC1();
    if (db.isOpen()) db.close();
    if (const QString error = openDatabase(db, true); !error.isEmpty()) {
        db.close();
        if (errorMessage) *errorMessage = error;
        return false;
    }
    emit mainReopened();
    return true;
}

void TDM::CloseMain() {
    QSqlDatabase db = ADOC1();
    if (db.isOpen()) db.close();
}

void TDM::DataModuleDestroy() {
    for (const QString& name : {m_mainName, m_scratchName}) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid() && db.isOpen()) db.close();
    }
}

void TDM::ConnectTempDb() {
    QSqlDatabase db = ADOC2();
    if (db.isOpen()) return;
    db.setDatabaseName(scratchPath());
    if (const QString error = openDatabase(db, false); !error.isEmpty()) {
        db.close();
        throw DbError(error);
    }
}

void TDM::DisconnectTempDb() {
    QSqlDatabase db = ADOC2();
    if (db.isOpen()) db.close();
}

bool TDM::inTransaction() const {
    sqlite3* h = SqlExt::handleOf(ADOC1());
    return h && sqlite3_get_autocommit(h) == 0;
}

bool TDM::transaction(const std::function<void()>& body, QString* errorMessage) {
    QSqlDatabase db = ADOC1();
    if (inTransaction()) db.rollback();
    // Run as statements (which also open a closed connection with the
    // program's additions), so that a failure keeps SQLite's code (a full
    // disk, a file gone) for its message.
    return Sql::transaction(db, QStringLiteral("BEGIN"), body, errorMessage);
}

bool TDM::createBlankDatabase(const QString& path, bool scratch, QString* errorMessage) {
    const QString name = QStringLiteral("kv_create_%1").arg(++g_instance);
    bool ok = true;
    {
        QSqlDatabase db = openSqlite(name, path);
        if (!db.open()) {
            ok = false;
            if (errorMessage) *errorMessage = db.lastError().text();
        } else {
            try {
                configureConnection(db);
                db.transaction();
                if (scratch)
                    Schema::createScratch(db);
                else
                    Schema::createMain(db);
                db.commit();
            } catch (const DbError& e) {
                db.rollback();
                ok = false;
                if (errorMessage) *errorMessage = e.message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (ok) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return ok;
}

bool TDM::createDataFolder(const QString& dir, QString* errorMessage) {
    return DataFolder::createIfMissing(dir, errorMessage) && DataFolder::prepare(dir, errorMessage);
}
