#include "background.h"

#include "datafolder.h"
#include "kvdata.h"
#include "ownmark.h"
#include "partialfile.h"
#include "sql.h"
#include "sqlext.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Background {

namespace {
bool besideFile(const QSqlDatabase& db, bool withoutTempTables) {
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE")) return false;
    const QString name = db.databaseName();
    if (name.isEmpty() || name == QLatin1String(":memory:") || name.contains(QLatin1String("mode=memory")))
        return false;
    sqlite3* h = SqlExt::handleOf(db);
    if (!h || sqlite3_get_autocommit(h) == 0) return false;
    try {
        // Temporary tables belong to their connection: a list may read them.
        if (withoutTempTables &&
            Sql::count(db, QStringLiteral("SELECT count(*) FROM temp.sqlite_master")) > 0)
            return false;
        return Sql::scalar(db, QStringLiteral("PRAGMA journal_mode"))
                   .toString()
                   .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    } catch (const DbError&) {
        return false;
    }
}
} // namespace

bool canReadBeside(const QSqlDatabase& db) {
    return besideFile(db, true);
}

bool canWorkBeside(const QSqlDatabase& db) {
    return besideFile(db, false);
}

namespace {
// The own files attached by attachOwnFile() are "kvlist-<n>.db", whatever
// their schema: the only names a start removes from a folder of its own.
constexpr char OwnFilePrefix[] = "kvlist-";

// The files attached by attachOwnFile(): for each database file, schema
// name → the own file's path. Guarded: connections beside open on any thread.
struct OwnFiles {
    std::mutex lock;
    std::unique_ptr<OwnFolder> dir;
    QHash<QString, QHash<QString, QString>> byDatabase;
};
OwnFiles& ownFiles() {
    static OwnFiles files;
    return files;
}

// The path of OwnFiles' folder, under a lock of its own: the message of a
// failure is worded while OwnFiles' lock may be held.
struct OwnPath {
    std::mutex lock;
    QString path;
};
OwnPath& ownPath() {
    static OwnPath p;
    return p;
}

// A new own file, put in WAL mode (which the file keeps) by a connection of
// its own: a connection with a statement still reading cannot change the
// journal mode of a file it attaches.
void createOwnFile(const QString& path) {
    sqlite3* h = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    const QString error = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
    sqlite3_close(h);
    if (rc != SQLITE_OK) throw DbError(error);
}

void attachFile(QSqlDatabase db, const QString& schema, const QString& path) {
    Sql::exec(db, QStringLiteral("ATTACH DATABASE ? AS ") + Sql::ident(schema), {path});
    // Scratch rows: a crash may lose them.
    Sql::exec(db, QStringLiteral("PRAGMA %1.synchronous=OFF").arg(Sql::ident(schema)));
}

void attachOwnFiles(QSqlDatabase db) {
    QHash<QString, QString> files;
    {
        OwnFiles& own = ownFiles();
        const std::lock_guard hold(own.lock);
        files = own.byDatabase.value(db.databaseName());
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        attachFile(db, it.key(), it.value());
}
} // namespace

void attachOwnFile(QSqlDatabase db, const QString& schema) {
    QSqlQuery list = Sql::exec(db, QStringLiteral("PRAGMA database_list"));
    while (list.next())
        if (list.value(1).toString() == schema) return;
    QString path;
    {
        OwnFiles& own = ownFiles();
        const std::lock_guard hold(own.lock);
        QHash<QString, QString>& files = own.byDatabase[db.databaseName()];
        path = files.value(schema);
        if (path.isEmpty()) {
            if (!own.dir) {
                own.dir = std::make_unique<OwnFolder>();
                const std::lock_guard holdPath(ownPath().lock);
                ownPath().path = own.dir->path();
            }
            int n = 0;
            for (const auto& other : std::as_const(own.byDatabase))
                n += int(other.size());
            path = QDir(own.dir->path()).filePath(QLatin1String(OwnFilePrefix) + QString::number(n) +
                                                  QStringLiteral(".db"));
            createOwnFile(path);
            files.insert(schema, path);
        }
    }
    attachFile(db, schema, path);
}

namespace {
// Names of the folders OwnFolder makes: the prefix and six characters.
constexpr char OwnFolderPrefix[] = "kvgdzc-";
// The mark inside such a folder. The program writes it while it holds the
// folder's lock, and only there; its content names the folder by device and
// inode, so a copy of the folder (which the user made) carries no valid mark.
constexpr char OwnMarkName[] = ".kvgdzc-own";
constexpr char OwnMarkHeader[] = "kvgdzc: files of a running program, removed when it ends";

// Whether the folder held open is still the one at `path`.
bool stillAt(int fd, const QString& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The names of the files the program writes into its folder, matched
// exactly (OwnFilePrefix): the list databases and SQLite's journal, WAL and
// shared-memory files of them.
bool isOwnFileName(const QString& name) {
    static const QRegularExpression own(QStringLiteral("^kvlist-[0-9]+\\.db(-journal|-wal|-shm)?$"));
    return own.match(name).hasMatch();
}

// The entries of the folder held open, without "." and "..".
QStringList entriesOf(int folder) {
    QStringList names;
    const int fd = ::dup(folder);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) names << name;
    }
    ::closedir(dir);
    return names;
}

// Whether `name` in the folder held open is a plain file of this user's
// (not a link, folder or device).
bool isOwnPlainFile(int folder, const QString& name) {
    struct stat st {};
    return ::fstatat(folder, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Removes from the folder held open (and locked) at `path`, which carries
// the mark, the files the program wrote there, then the mark and the folder
// itself if nothing else is left. Anything else in it (a file the user put
// there) keeps the folder.
void removeOwnFiles(int folder, const QString& path) {
    QStringList left;
    for (const QString& name : entriesOf(folder)) {
        if (isOwnFileName(name) && isOwnPlainFile(folder, name) &&
            ::unlinkat(folder, QFile::encodeName(name).constData(), 0) == 0)
            continue;
        left << name;
    }
    if (left == QStringList{QLatin1String(OwnMarkName)} &&
        ::unlinkat(folder, OwnMarkName, 0) == 0)
        left.clear();
    if (left.isEmpty() && stillAt(folder, path)) ::rmdir(QFile::encodeName(path).constData());
}

} // namespace

QString temporaryFolder() {
    // The folder TMPDIR names, when it is an absolute path to a folder;
    // otherwise the system's. Never a relative path (the working folder)
    // and never the root folder.
    auto usable = [](const QString& path) -> QString {
        if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
        const QFileInfo info(path);
        if (!info.isDir()) return {};
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || canonical == QLatin1String("/")) return {};
        return canonical;
    };
    const QString fromEnvironment = usable(qEnvironmentVariable("TMPDIR"));
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    const QString system = usable(QStringLiteral(P_tmpdir));
    return system.isEmpty() ? QStringLiteral("/tmp") : system;
}

OwnFolder::OwnFolder() {
    const QString temp = temporaryFolder();
    for (int attempt = 0; attempt < 5; ++attempt) {
        QByteArray name =
            QFile::encodeName(temp + QLatin1Char('/') + QLatin1String(OwnFolderPrefix) + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(name.data()))
            throw DbError(QStringLiteral("无法在临时文件夹“%1”中创建文件夹：%2。")
                              .arg(QDir::toNativeSeparators(temp), DataFolder::systemReason(errno)));
        const QString path = QFile::decodeName(name);
        const int fd = openFolder(path);
        // The mark goes in under the lock: until then a start that cleans up
        // takes the folder for somebody else's and leaves it alone.
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && stillAt(fd, path) &&
            OwnMark::write(fd, OwnMarkName, OwnMarkHeader)) {
            m_path = path;
            m_lock = fd;
            return;
        }
        if (fd >= 0) {
            removeOwnFiles(fd, path);
            ::close(fd);
        }
    }
    // The folder was made but its mark could not be written (a disk full
    // before the program started takes a folder, not a file): the system
    // is asked why a file cannot be written there, so a full disk is named.
    if (const int why = whyFolderRefuses(temp))
        throw DbError(QStringLiteral("无法在临时文件夹“%1”中创建文件夹：%2。")
                          .arg(QDir::toNativeSeparators(temp), DataFolder::systemReason(why)));
    throw DbError(QStringLiteral("无法在临时文件夹“%1”中创建文件夹。").arg(QDir::toNativeSeparators(temp)));
}

OwnFolder::~OwnFolder() {
    removeOwnFiles(m_lock, m_path);
    ::close(m_lock);
}

void removeAbandonedOwnFolders() {
    const QDir temp(temporaryFolder());
    const QFileInfoList folders =
        temp.entryInfoList({QLatin1String(OwnFolderPrefix) + QStringLiteral("??????")},
                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden |
                               QDir::CaseSensitive);
    for (const QFileInfo& folder : folders) {
        // Another user's folders are theirs, even to root.
        if (folder.ownerId() != ::geteuid()) continue;
        const int fd = openFolder(folder.filePath());
        if (fd < 0) continue;
        // A running process holds the lock of its folder.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAt(fd, folder.filePath()) &&
            OwnMark::present(fd, OwnMarkName, OwnMarkHeader))
            removeOwnFiles(fd, folder.filePath());
        ::close(fd);
    }
}

QString ownFilesFolder() {
    const std::lock_guard hold(ownPath().lock);
    return ownPath().path;
}

bool immediateTransaction(QSqlDatabase db, const std::function<void()>& body, QString* error) {
    return Sql::transaction(db, QStringLiteral("BEGIN IMMEDIATE"), body, error);
}

bool withinBudget(const QSqlDatabase& db, int steps, const std::function<void()>& body) {
    constexpr int Granularity = 1000; // steps between two looks at the budget
    sqlite3* h = SqlExt::handleOf(db);
    if (!h) {
        body();
        return true;
    }
    struct Budget {
        qint64 left;
        bool exceeded = false;
    } budget{steps / Granularity};
    if (budget.left <= 0) return false;
    sqlite3_progress_handler(
        h, Granularity,
        [](void* p) -> int {
            auto* b = static_cast<Budget*>(p);
            if (--b->left >= 0) return 0;
            b->exceeded = true;
            return 1; // interrupts the statement
        },
        &budget);
    const auto clear = qScopeGuard([h] { sqlite3_progress_handler(h, 0, nullptr, nullptr); });
    try {
        body();
    } catch (const DbError&) {
        if (budget.exceeded) return false;
        throw;
    }
    return !budget.exceeded;
}

StopWhenTold::StopWhenTold(const QSqlDatabase& db, std::function<bool()> goOn) : m_goOn(std::move(goOn)) {
    if (!m_goOn) return;
    m_handle = SqlExt::handleOf(db);
    if (m_handle) sqlite3_progress_handler(m_handle, 100000, &StopWhenTold::check, this);
}

StopWhenTold::~StopWhenTold() {
    if (m_handle) sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int StopWhenTold::check(void* self) {
    auto* s = static_cast<StopWhenTold*>(self);
    if (!s->m_stopped && !s->m_goOn()) s->m_stopped = true;
    return s->m_stopped ? 1 : 0; // non-zero interrupts the statement
}

void runBeside(const std::function<void()>& work, const std::function<void()>& tick, int intervalMs) {
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create(work));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer timer;
    if (tick) QObject::connect(&timer, &QTimer::timeout, &loop, tick);
    thread->start();
    timer.start(intervalMs);
    loop.exec();
    thread->wait();
}

namespace {
QString newConnectionName() {
    static std::atomic<int> n{0};
    return QStringLiteral("kv_thread_%1").arg(++n);
}
} // namespace

Connection::Connection(const QSqlDatabase& like) : Connection(like.databaseName(), like.connectOptions()) {}

Connection::Connection(const QString& path, const QString& options) : m_name(newConnectionName()) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!SqlExt::openExisting(db)) {
        const DbError error = Sql::cannotOpen(db);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw error;
    }
    try {
        TDM::configureConnection(db);
        attachOwnFiles(db);
    } catch (const DbError&) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

Connection::~Connection() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::db() const {
    return QSqlDatabase::database(m_name, false);
}

sqlite3* Connection::handle() const {
    return SqlExt::handleOf(db());
}

std::shared_ptr<Job> Job::start(const QSqlDatabase& like, Work work, QObject* context, Done done) {
    std::shared_ptr<Job> job(new Job);
    job->m_work = std::move(work);
    job->m_done = std::move(done);
    const QString path = like.databaseName();
    const QString options = like.connectOptions();
    Job* raw = job.get();
    job->m_thread.reset(QThread::create([raw, path, options] { raw->run(path, options); }));
    // The result goes to the context's thread; a job dropped meanwhile
    // delivers nothing, nor does one whose context is gone.
    const std::weak_ptr<Job> weak = job;
    QObject::connect(
        job->m_thread.get(), &QThread::finished, context,
        [weak] {
            if (const std::shared_ptr<Job> j = weak.lock()) j->deliver();
        },
        Qt::QueuedConnection);
    job->m_thread->start();
    return job;
}

Job::~Job() {
    if (m_thread) {
        cancel();
        m_thread->wait();
    }
}

void Job::run(const QString& path, const QString& options) {
    try {
        if (!cancelled()) {
            Connection c(path, options);
            {
                const std::lock_guard lock(m_handleLock);
                m_handle = c.handle();
            }
            try {
                if (!cancelled()) m_work(c.db(), *this);
            } catch (...) {
                const std::lock_guard lock(m_handleLock);
                m_handle = nullptr;
                throw;
            }
            const std::lock_guard lock(m_handleLock);
            m_handle = nullptr;
        }
    } catch (const DbError& e) {
        m_error = e.message();
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
    }
    m_finished = true;
}

void Job::cancel() {
    m_cancelled = true;
    const std::lock_guard lock(m_handleLock);
    if (m_handle) sqlite3_interrupt(m_handle);
}

void Job::wait() {
    if (m_thread) m_thread->wait();
}

QString Job::takeError() {
    wait();
    m_taken = true;
    return m_error;
}

void Job::deliver() {
    if (m_taken.exchange(true) || cancelled()) return;
    if (m_done) m_done(m_error);
}

} // namespace Background
