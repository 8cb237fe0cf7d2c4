#pragma once
// Reading and writing off the window's thread. Qt's SQL connections belong
// to the thread that opened them, so work on another thread opens its own
// connection to the same database file. With the file in WAL mode a reader
// there sees the last committed state beside the window's connection without
// blocking it.
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct sqlite3;
class QThread;

namespace Background {

// Whether a thread of its own can read what `db` reads: a database file in
// WAL mode with no transaction open on `db` (a reader elsewhere would not see
// its uncommitted rows) and no temporary table (nor would it see those).
bool canReadBeside(const QSqlDatabase& db);
// Whether a thread of its own can work on the file of `db` beside it: a
// database file in WAL mode with no transaction open on `db`. Its temporary
// tables do not matter to work that reads and writes only the file's tables.
bool canWorkBeside(const QSqlDatabase& db);

// A database file of this process's own, in WAL mode, attached to `db` under
// the name `schema` (nothing happens when it is attached already), and from
// then on to every connection opened beside to the same file as `db`. Lists
// that would otherwise need a temporary table keep their rows there: a
// thread beside can read and write them, and a second copy of the program
// has files of its own. The files go when the program ends (they are in an
// OwnFolder; the next start removes them after a kill). Throws DbError
// (also when `db` is inside a transaction, where SQLite refuses ATTACH).
void attachOwnFile(QSqlDatabase db, const QString& schema);

// The temporary folder the program's own files go to: the folder TMPDIR
// names when that is an absolute path to an existing folder other than the
// root, otherwise the system's (/tmp). Never the working folder.
QString temporaryFolder();

// The folder of this process's own files in the temporary folder
// (kvgdzc-XXXXXX, private to the user), locked (flock) while the object
// lives and removed when it goes. Under its lock it gets a mark (a file only
// the program writes, naming the folder), so a later start tells it from a
// folder of the user's of a like name. The system drops the lock when the
// process ends, however it ends, so a marked folder nobody holds was left by
// a program that was killed.
class OwnFolder {
  public:
    // Throws DbError when no folder can be made there.
    OwnFolder();
    ~OwnFolder();
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    QString path() const { return m_path; }

  private:
    QString m_path;
    int m_lock = -1;
};

// The OwnFolder of this process's files, empty while none was made.
QString ownFilesFolder();

// Removes what killed programs of this user left in the temporary folder (a
// start does it): in each folder of that kind (its name matched with case)
// that no running process holds and that carries the mark, the files the
// program writes there (its list databases "kvlist-<n>.db" with their
// journal, WAL and shared-memory files, named exactly), then the mark and the
// folder once nothing else is in it. A folder without a valid mark is left as
// it is, whatever its name and content: older versions' folders too, which
// the system's cleaning of the temporary folder takes.
void removeAbandonedOwnFolders();

// Runs `body` in a "BEGIN IMMEDIATE" transaction on `db` (a connection of
// a thread of its own: the write lock is taken at once, not at the first
// write): committed when it returns, rolled back when it throws. False with
// the message in `error` then (Sql::transaction).
bool immediateTransaction(QSqlDatabase db, const std::function<void()>& body, QString* error);

// Runs `body` (statements on `db`, on the calling thread) but stops any of
// its statements once they have taken more than `steps` SQLite
// virtual-machine steps in all: false then, the body's DbError swallowed.
// Other errors pass through. A way to try work that is usually quick before
// handing it to another thread.
bool withinBudget(const QSqlDatabase& db, int steps, const std::function<void()>& body);

// While alive, a statement running on `db` (a connection of the calling
// thread) is interrupted once `goOn` returns false, asked every hundred
// thousand SQLite steps: work told to stop ends at once, also within one
// step of a statement (a long sort before its first row). The statement
// then fails (a DbError where Sql runs it); stopped() tells that this was
// why. Nothing is asked when `goOn` is empty or `db` is not SQLite's.
class StopWhenTold {
  public:
    StopWhenTold(const QSqlDatabase& db, std::function<bool()> goOn);
    ~StopWhenTold();
    StopWhenTold(const StopWhenTold&) = delete;
    StopWhenTold& operator=(const StopWhenTold&) = delete;
    bool stopped() const { return m_stopped; }

  private:
    static int check(void* self);
    sqlite3* m_handle = nullptr;
    std::function<bool()> m_goOn;
    bool m_stopped = false;
};

// Runs `work` on a thread of its own while this thread runs its event loop
// (the windows keep painting) and calls `tick` every `intervalMs` on this
// thread, e.g. to show progress or pass on a cancel. Returns once `work`
// ended. `work` must not touch widgets or this thread's connections.
void runBeside(const std::function<void()>& work, const std::function<void()>& tick = {},
               int intervalMs = 50);

// A connection of the calling thread to the file of `like` (the program's
// SQL additions installed, the same busy timeout), closed and removed when
// the object goes. Throws DbError when the file cannot be opened.
class Connection {
  public:
    explicit Connection(const QSqlDatabase& like);
    Connection(const QString& path, const QString& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    QSqlDatabase db() const;
    sqlite3* handle() const;

  private:
    QString m_name;
};

// One piece of work on a thread of its own with its own connection. The
// owner cancels it (the running statement is interrupted, the result is
// dropped) or waits for it; `done` runs on the thread of `context` once the
// work ended without being cancelled, and never after `context` is gone.
// Dropping the last reference cancels the job and waits for its thread.
class Job {
  public:
    // The work: reads or writes through `db`; it may throw DbError, which
    // `done` receives as its message. It checks `cancelled()` between steps.
    using Work = std::function<void(QSqlDatabase db, Job& job)>;
    using Done = std::function<void(const QString& error)>;

    static std::shared_ptr<Job> start(const QSqlDatabase& like, Work work, QObject* context, Done done);
    ~Job();

    bool cancelled() const { return m_cancelled.load(); }
    // Marks the job cancelled and interrupts the statement it runs.
    void cancel();
    bool finished() const { return m_finished.load(); }
    // Blocks until the work ended (it delivers nothing by itself after this:
    // the caller takes over the result; see takeError).
    void wait();
    // The error of a finished job; its `done` will not run after this.
    QString takeError();

  private:
    Job() = default;
    void run(const QString& path, const QString& options);
    void deliver();
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_taken{false};
    std::mutex m_handleLock; // the handle is interrupted only while open
    sqlite3* m_handle = nullptr;
    Work m_work;
    Done m_done;
    QString m_error;
    std::unique_ptr<QThread> m_thread;
};

} // namespace Background
