#include "depreciation.h"

#include "db/background.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sqlite3.h>

namespace Depreciation {

const QString NotDepreciated = QStringLiteral("不计提折旧");

namespace {

// The table of the result list: the unrounded amounts of the last run, keyed
// by the card's id, in a file of the program's own (Background::attachOwnFile)
// rather than a temporary table, so that the run beside writes it in the
// transaction that writes `zc_zj`, and the list's count and sums are read
// beside the window's thread like any other list's.
const QString ListSchema = QStringLiteral("kvlist");
const QString ResultTable = QStringLiteral("kvlist.zczj_result");

// The columns the result list and the search both give, in the list's design
// order, then the card's key.
QString listColumns(const QString& card, const QString& amounts, const QString& code, const QString& yfnf) {
    return QStringLiteral("%1.zcfl, %3.zcbh, %1.zcmc, %1.ggxh, %1.zjff, %1.yz, %1.jczl, %1.yjsynx, "
                          "%1.sybm, %1.gzrq, %1.zjfs, %2.cz, %1.zcsl, %1.jldw, %4, %2.byzj, %2.ljzj, "
                          "%2.jz, %1.id")
        .arg(card, amounts, code, yfnf);
}

// The year of use: the smallest integer not below yf / 12 (division in C++
// truncates toward zero, which is the ceiling for a negative quotient).
int yearOfUse(int yf) {
    return yf / 12 + (yf > 0 && yf % 12 != 0 ? 1 : 0);
}

struct Arms {
    double byzj;
    double ljzj;
};

// The arms of the three methods for the month yf months after the purchase
// month; the first arm whose condition holds gives the value, the last one
// (after the useful life, and for any other method text) gives 0 and B.
Arms armsAt(Method method, double yz, double cz, double n, int yf) {
    const int nf = yearOfUse(yf);
    const double b = yz - cz;
    const auto s = [&](double k) { return b * (n + 1 - k) / (n * (n + 1) / 2); };
    switch (method) {
    case Method::StraightLine:
        if (nf > 0 && nf <= n) return {b / (n * 12), b / n / 12 * yf};
        if (nf <= 0) return {0, 0};
        break;
    case Method::SumOfYears:
        if (nf <= 0) return {0, 0};
        if (nf == 1 && nf <= n) return {s(1) / 12, s(1) / 12 * yf};
        if (nf == 2 && nf <= n) return {s(2) / 12, s(1) + s(2) / 12 * (yf - 12)};
        if (nf >= 3 && nf <= n)
            return {s(nf) / 12, (s(1) + s(nf - 1)) * (nf - 1) / 2 + s(nf) / 12 * (yf - 12 * (nf - 1))};
        break;
    case Method::DoubleDeclining: {
        if (nf <= 0) return {0, 0};
        if (nf > n) break;
        if (n <= 2) return {b / (n * 12), b / n / 12 * yf};
        const double r = 1 - 2 / n;
        const double a1 = yz * 2 / n;
        if (nf <= n - 2) {
            const double month = yz * std::pow(r, nf - 1) * 2 / n / 12;
            if (n == 3) return {month, yz * std::pow(r, nf - 1) * 2 / n / 12 * yf};
            return {month, a1 * (1 - std::pow(r, nf - 1)) / (1 - r) + month * (yf - (nf - 1) * 12)};
        }
        const double month = (yz * std::pow(r, n - 2) - cz) / 2 / 12;
        return {month, a1 * (1 - std::pow(r, n - 2)) / (1 - r) + month * (yf - (n - 2) * 12)};
    }
    case Method::Other:
        break;
    }
    return {0, b};
}

struct Terms {
    Method method;
    double yz;
    double cz;
    double n;
    int yf;
};

// The purchase date as stored, "yyyy-MM-dd" exactly (as Clock::parseDate
// reads it, without its general parser, which would cost more than the
// whole computation of a card).
QDate purchaseDate(const QString& text) {
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) return {};
    int parts[3] = {0, 0, 0};
    for (int i = 0, part = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return {};
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    return QDate(parts[0], parts[1], parts[2]);
}

Terms termsOf(const Card& card, int year, int month) {
    const QDate bought = purchaseDate(card.gzrq);
    const double yz = double(card.yz.units()) / Money::Scale;
    const double jczl = double(card.jczl.units()) / Money::Scale;
    return {methodOf(card.zjff), yz, yz * jczl / 100, double(card.yjsynx),
            (year - bought.year()) * 12 + (month - bought.month())};
}

Result resultOf(const Terms& t, const Arms& a) {
    Result r;
    r.yf = t.yf;
    r.nf = yearOfUse(t.yf);
    r.byzj = a.byzj;
    r.ljzj = a.ljzj;
    r.jz = t.yz - a.ljzj;
    r.cz = t.cz;
    return r;
}

void ensureResultTable(QSqlDatabase db) {
    Background::attachOwnFile(db, ListSchema);
    Sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + ResultTable +
                      QStringLiteral("(id INTEGER PRIMARY KEY, yf INTEGER, nf INTEGER, byzj REAL, "
                                     "ljzj REAL, jz REAL, cz REAL)"));
}

// A statement stepped through SQLite's own interface: a run reads a million
// cards and writes as many rows twice, where QSqlQuery's values cost more
// than the formulas.
class Statement {
  public:
    Statement(QSqlDatabase db, const QString& sql) : m_db(SqlExt::handleOf(db)) {
        if (!m_db) throw DbError(QStringLiteral("no SQLite connection"));
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(code(), error() + QStringLiteral("\n") + sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The next row: false at the end.
    bool next() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw DbError(code(), error());
    }
    // Runs a statement that returns no rows, then makes it ready for the next values.
    void run() {
        while (next()) {
        }
        sqlite3_reset(m_stmt);
    }
    void bind(int i, qint64 v) { check(sqlite3_bind_int64(m_stmt, i, v)); }
    void bind(int i, double v) { check(sqlite3_bind_double(m_stmt, i, v)); }
    void bind(int i, const QString& v) {
        const QByteArray text = v.toUtf8();
        check(sqlite3_bind_text(m_stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT));
    }
    void bind(int i, const Money& m) { bind(i, m.units()); }

    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    QString text(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, i)) : QString();
    }
    // An amount as Money::fromDb() reads it; whole units without a QVariant.
    Money money(int i) const {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return Money::fromUnits(integer(i));
        case SQLITE_NULL:
            return Money();
        case SQLITE_FLOAT:
            return Money::fromDb(QVariant(sqlite3_column_double(m_stmt, i)));
        default:
            return Money::fromDb(QVariant(text(i)));
        }
    }

  private:
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    int code() const { return sqlite3_extended_errcode(m_db); }
    void check(int rc) const {
        if (rc != SQLITE_OK) throw DbError(code(), error());
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Asked every few thousand rows of a long read or write.
constexpr int StopEvery = 4096;

} // namespace

Method methodOf(const QString& zjff) {
    if (zjff == QStringLiteral("平均年限法")) return Method::StraightLine;
    if (zjff == QStringLiteral("年数总和法")) return Method::SumOfYears;
    if (zjff == QStringLiteral("双倍余额递减法")) return Method::DoubleDeclining;
    return Method::Other;
}

bool computable(const Card& card) {
    if (!purchaseDate(card.gzrq).isValid()) return false;
    return methodOf(card.zjff) == Method::Other || card.yjsynx > 0;
}

Result formulas(const Card& card, int year, int month) {
    const Terms t = termsOf(card, year, month);
    return resultOf(t, armsAt(t.method, t.yz, t.cz, t.n, t.yf));
}

Result compute(const Card& card, int year, int month) {
    const Terms t = termsOf(card, year, month);
    Arms a = armsAt(t.method, t.yz, t.cz, t.n, t.yf);
    const int nf = yearOfUse(t.yf);
    if (t.method == Method::DoubleDeclining && nf >= 1 && nf <= t.n) {
        // With a high residual rate the declining years take the book value
        // below the residual value and the last two years turn negative.
        const double b = t.yz - t.cz;
        a.ljzj = std::min(a.ljzj, b);
        const double before = std::min(armsAt(t.method, t.yz, t.cz, t.n, t.yf - 1).ljzj, b);
        const double left = std::max(0.0, b - before);
        // The formulas' own rounding error never counts as going past B.
        const double slack = 64 * DBL_EPSILON * std::max(1.0, std::fabs(t.yz));
        if (a.byzj < 0) a.byzj = 0;
        if (a.byzj > left + slack) a.byzj = left;
    }
    return resultOf(t, a);
}

std::optional<Money> toMoney(double amount) {
    if (!std::isfinite(amount)) return std::nullopt;
    const double scaled = amount * Money::Scale;
    // Ties to even, whatever rounding mode the floating unit is in; a value
    // from 2^52 up is a whole number already.
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
    const double limit = std::ldexp(1.0, 63);
    if (whole < -limit || whole >= limit) return std::nullopt;
    return Money::fromUnits(static_cast<qint64>(whole));
}

QString normalYear(const QString& text, const QDate& today) {
    const QString t = text.trimmed();
    bool ok = false;
    const int year = t.toInt(&ok);
    if (!ok || year < 1900 || year > 2070) return QString::number(today.year());
    return t;
}

QString normalMonth(const QString& text, const QDate& today) {
    const QString t = text.trimmed();
    bool ok = false;
    const int month = t.toInt(&ok);
    if (!ok || month < 1 || month > 12) return QString::number(today.month());
    return t;
}

qint64 registerCount() {
    return Sql::count(DM->ADOC1(), QStringLiteral("select count(*) as zc_sum from zcinfo"));
}

namespace {
// Rows handed over in chunks of this many, in register order.
constexpr int Chunk = 4096;

// Reads the cards through `db` (only the columns the formulas need) and
// computes them, handing the rows to `take` a chunk at a time; none after a
// card that cannot be computed or whose amounts do not fit (the caller
// drops what it took then). `stop` is asked every chunk; a true answer ends
// the reading with `cancelled` set. Throws DbError.
RunOutcome computeInChunks(QSqlDatabase db, int year, int month, const std::function<bool()>& stop,
                           const std::function<void(QList<Computed>&&)>& take, bool* cancelled) {
    RunOutcome out;
    Statement q(db, QStringLiteral("SELECT id, zcbh, zjff, yz, jczl, yjsynx, gzrq FROM zcinfo "
                                   "WHERE zjff<>? ORDER BY id"));
    q.bind(1, NotDepreciated);
    QList<Computed> chunk;
    chunk.reserve(Chunk);
    int read = 0;
    while (q.next()) {
        if (stop && ++read % Chunk == 0 && stop()) {
            *cancelled = true;
            return out;
        }
        Card card{q.text(1), q.text(2), q.money(3), q.money(4), q.integer(5), q.text(6)};
        if (!computable(card)) {
            out.refused << card.zcbh;
            continue;
        }
        if (!out.refused.isEmpty()) continue;
        const Result r = compute(card, year, month);
        const auto byzj = toMoney(r.byzj), ljzj = toMoney(r.ljzj), jz = toMoney(r.jz), cz = toMoney(r.cz);
        if (!byzj || !ljzj || !jz || !cz) {
            out.outOfRange << card.zcbh;
            continue;
        }
        if (!out.outOfRange.isEmpty()) continue;
        chunk.append({q.integer(0), card.zcbh, r, *byzj, *ljzj, *jz, *cz});
        if (chunk.size() == Chunk) {
            take(std::move(chunk));
            chunk = QList<Computed>();
            chunk.reserve(Chunk);
        }
    }
    if (!chunk.isEmpty() && out.refused.isEmpty() && out.outOfRange.isEmpty()) take(std::move(chunk));
    // A refusal wins over amounts out of range: those were not looked for.
    if (!out.refused.isEmpty()) out.outOfRange.clear();
    return out;
}

// Throws (the caller's transaction rolls back) when `stop` says so.
void stopPoint(const std::function<bool()>& stop) {
    if (stop && stop()) throw DbError(QStringLiteral("cancelled"));
}

// The writes of a run, inside the caller's transaction: the result list's
// table emptied at once, `zc_zj` emptied before its first row (a run without
// a card to depreciate leaves it as it was), then each chunk stored and
// listed through two prepared inserts.
class RunWriter {
  public:
    explicit RunWriter(QSqlDatabase db)
        : m_db(db),
          m_stored(db, QStringLiteral("INSERT INTO zc_zj(zcbh, byzj, ljzj, jz, cz) VALUES(?,?,?,?,?)")),
          m_listed(db, QStringLiteral("INSERT INTO ") + ResultTable +
                           QStringLiteral("(id, yf, nf, byzj, ljzj, jz, cz) VALUES(?,?,?,?,?,?,?)")) {
        Sql::exec(db, QStringLiteral("DELETE FROM ") + ResultTable);
    }
    void add(const QList<Computed>& rows) {
        if (rows.isEmpty()) return;
        if (!m_storedEmptied) {
            Sql::exec(m_db, QStringLiteral("delete from zc_zj"));
            m_storedEmptied = true;
        }
        for (const Computed& r : rows) {
            m_stored.bind(1, r.zcbh);
            m_stored.bind(2, r.byzj);
            m_stored.bind(3, r.ljzj);
            m_stored.bind(4, r.jz);
            m_stored.bind(5, r.cz);
            m_stored.run();
            m_listed.bind(1, r.id);
            m_listed.bind(2, qint64(r.result.yf));
            m_listed.bind(3, qint64(r.result.nf));
            m_listed.bind(4, r.result.byzj);
            m_listed.bind(5, r.result.ljzj);
            m_listed.bind(6, r.result.jz);
            m_listed.bind(7, r.result.cz);
            m_listed.run();
        }
    }

  private:
    QSqlDatabase m_db;
    Statement m_stored;
    Statement m_listed;
    bool m_storedEmptied = false;
};
} // namespace

Computation computeAll(QSqlDatabase db, int year, int month, const std::function<bool()>& stop) {
    Computation c;
    c.outcome = computeInChunks(
        db, year, month, stop, [&](QList<Computed>&& rows) { c.rows.append(std::move(rows)); }, &c.cancelled);
    if (c.cancelled || !c.outcome.refused.isEmpty() || !c.outcome.outOfRange.isEmpty()) c.rows.clear();
    return c;
}

namespace {
Computation runHere(int year, int month) {
    QSqlDatabase db = DM->ADOC1();
    ensureResultTable(db);
    Computation c = computeAll(db, year, month);
    RunOutcome& out = c.outcome;
    if (!out.refused.isEmpty() || !out.outOfRange.isEmpty()) return c;
    QString error;
    const bool ok = DM->transaction(
        [&] {
            RunWriter writer(db);
            writer.add(c.rows);
        },
        &error);
    if (!ok) throw DbError(error);
    out.rows = int(c.rows.size());
    return c;
}

// The answers between the worker and the window's thread of a run beside.
struct Handshake {
    std::mutex lock;
    std::condition_variable answered;
    bool ready = false;  // the worker's rows are final
    bool listed = false; // the window has seen them: commit
    bool stop = false;   // cancelled (or failed): roll back
};

// In the worker, inside the transaction: waits for the window's answer and
// throws (rolling back) on a cancel.
void awaitCommit(Handshake& h) {
    std::unique_lock<std::mutex> hold(h.lock);
    h.answered.wait(hold, [&] { return h.listed || h.stop; });
    if (h.stop) throw DbError(QStringLiteral("cancelled"));
}

// The worker of a work beside: a connection of its own to the file of
// `main`; `prepare` reads (false: nothing to write), then `write` runs in one
// transaction whose commit waits for the window's answer. Whether it
// committed; a failure other than a cancel goes to `error`. However it ends,
// the window's side stops waiting.
bool workBeside(const QSqlDatabase& main, Handshake& h, const std::function<bool(QSqlDatabase)>& prepare,
                const std::function<void(QSqlDatabase)>& write, QString* error) {
    bool committed = false;
    try {
        Background::Connection connection(main);
        QSqlDatabase db = connection.db();
        if (prepare(db)) {
            QString why;
            committed = Background::immediateTransaction(
                db,
                [&] {
                    write(db);
                    awaitCommit(h);
                },
                &why);
            const std::lock_guard<std::mutex> hold(h.lock);
            if (!committed && !h.stop) *error = why;
        }
    } catch (const DbError& e) {
        *error = e.message();
    }
    const std::lock_guard<std::mutex> hold(h.lock);
    if (!committed) h.stop = true;
    return committed;
}

// The window's side of a work beside, asked every few hundredths of a
// second: a cancel before the work is ready rolls it back; once it is ready
// the answer lets it commit.
void answerWork(Handshake& h, bool cancel, std::atomic<bool>& stop) {
    const std::lock_guard<std::mutex> hold(h.lock);
    if (h.listed || h.stop) return;
    if (cancel) {
        h.stop = true;
        stop = true;
    } else if (h.ready) {
        h.listed = true;
    }
    h.answered.notify_all();
}

// A worker's connection writes up to a row a card in one transaction: a page
// cache that holds what it writes, rather than spilling it to the log before
// the commit, saves about a third of its time. The connection goes with the
// work.
void roomForTheWrites(QSqlDatabase db) {
    Sql::exec(db, QStringLiteral("PRAGMA main.cache_size=-131072"));
    Sql::exec(db, QStringLiteral("PRAGMA %1.cache_size=-131072").arg(ListSchema));
}

// The chunks of computed rows between the reading thread and the writing one.
struct Pipe {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<QList<Computed>> chunks;
    bool finished = false; // no chunk will follow
    RunOutcome outcome;
    bool cancelled = false;
    QString error;
};

// The reading thread of a run beside: its own connection, begun once the
// writer holds the file's write lock, so the cards it reads are those of the
// moment of the commit.
void readIntoPipe(const QSqlDatabase& main, int year, int month, const std::function<bool()>& stop,
                  Pipe& pipe) {
    RunOutcome out;
    bool cancelled = false;
    QString error;
    try {
        Background::Connection connection(main);
        out = computeInChunks(
            connection.db(), year, month, stop,
            [&](QList<Computed>&& rows) {
                const std::lock_guard<std::mutex> hold(pipe.lock);
                pipe.chunks.push_back(std::move(rows));
                pipe.changed.notify_all();
            },
            &cancelled);
    } catch (const DbError& e) {
        error = e.message();
    }
    const std::lock_guard<std::mutex> hold(pipe.lock);
    pipe.outcome = out;
    pipe.cancelled = cancelled;
    pipe.error = error;
    pipe.finished = true;
    pipe.changed.notify_all();
}
} // namespace

RunOutcome run(int year, int month) {
    return runHere(year, month).outcome;
}

Computation runBeside(int year, int month, const std::function<bool()>& goOn) {
    const QSqlDatabase main = DM->ADOC1();
    if (!Background::canWorkBeside(main)) return runHere(year, month);
    // Attached here first, so that the worker's connections attach it too.
    ensureResultTable(main);
    Handshake h;
    std::atomic<bool> stop{false};
    const std::function<bool()> stopped = [&] { return stop.load(); };
    // The reader also ends when the writer fails.
    std::atomic<bool> abandon{false};
    const std::function<bool()> readerStops = [&] { return stop.load() || abandon.load(); };
    Computation c;
    QString workError;
    bool committed = false;
    bool refused = false;
    Background::runBeside(
        [&] {
            committed = workBeside(
                main, h,
                [&](QSqlDatabase db) {
                    roomForTheWrites(db);
                    return true;
                },
                [&](QSqlDatabase db) {
                    // The cards are read and computed on a thread of their
                    // own while this one writes the rows computed so far.
                    RunWriter writer(db);
                    Pipe pipe;
                    std::thread reader([&] { readIntoPipe(main, year, month, readerStops, pipe); });
                    const auto joinReader = qScopeGuard([&] {
                        abandon = true;
                        reader.join();
                    });
                    for (std::size_t next = 0;; ++next) {
                        std::unique_lock<std::mutex> hold(pipe.lock);
                        pipe.changed.wait(hold, [&] { return next < pipe.chunks.size() || pipe.finished; });
                        if (next == pipe.chunks.size()) break;
                        // A deque's elements stay in place as others are added.
                        QList<Computed>& rows = pipe.chunks[next];
                        hold.unlock();
                        stopPoint(stopped);
                        writer.add(rows);
                        c.rows.append(std::move(rows));
                    }
                    c.outcome = pipe.outcome;
                    c.cancelled = pipe.cancelled;
                    if (!pipe.error.isEmpty()) throw DbError(pipe.error);
                    if (c.cancelled) throw DbError(QStringLiteral("cancelled"));
                    if (!c.outcome.refused.isEmpty() || !c.outcome.outOfRange.isEmpty()) {
                        // Nothing computed is written.
                        refused = true;
                        throw DbError(QStringLiteral("refused"));
                    }
                    const std::lock_guard<std::mutex> hold(h.lock);
                    h.ready = true;
                },
                &workError);
        },
        [&] { answerWork(h, goOn && !goOn(), stop); }, 10);
    if (stop && !committed) {
        c.rows.clear();
        c.cancelled = true;
        return c;
    }
    if (refused) {
        c.rows.clear();
        return c;
    }
    if (!workError.isEmpty()) throw DbError(workError);
    c.outcome.rows = int(c.rows.size());
    return c;
}

bool saveBeside(const QList<Computed>& computed, const QString& sql, const QVariantList& params,
                const std::function<bool()>& goOn) {
    const QSqlDatabase main = DM->ADOC1();
    if (!Background::canWorkBeside(main)) {
        save(computed.isEmpty() ? listedRows(main, sql, params, false) : savedRows(computed));
        return true;
    }
    Handshake h;
    bool committed = false;
    QString error;
    Background::runBeside(
        [&] {
            QList<Saved> read;
            committed = workBeside(
                main, h,
                [&](QSqlDatabase db) {
                    roomForTheWrites(db);
                    read = computed.isEmpty() ? listedRows(db, sql, params, false) : savedRows(computed);
                    return true;
                },
                [&](QSqlDatabase db) {
                    writeSaved(db, read);
                    // The window's next look at the progress decides.
                    const std::lock_guard<std::mutex> hold(h.lock);
                    h.ready = true;
                },
                &error);
        },
        [&] {
            const bool cancel = goOn && !goOn();
            const std::lock_guard<std::mutex> hold(h.lock);
            if (h.listed || h.stop) return;
            if (cancel)
                h.stop = true;
            else if (h.ready)
                h.listed = true;
            h.answered.notify_all();
        },
        20);
    if (!error.isEmpty()) throw DbError(error);
    return committed;
}

void clearResults() {
    QSqlDatabase db = DM->ADOC1();
    if (Sql::count(db, QStringLiteral("select count(*) as zj_sum from zc_zj")) > 0)
        Sql::exec(db, QStringLiteral("delete from zc_zj"));
    clearList();
}

void clearList() {
    QSqlDatabase db = DM->ADOC1();
    ensureResultTable(db);
    Sql::exec(db, QStringLiteral("DELETE FROM ") + ResultTable);
}

QString resultSql() {
    return QStringLiteral("SELECT ") +
           listColumns(QStringLiteral("z"), QStringLiteral("r"), QStringLiteral("z"),
                       QStringLiteral("r.yf, r.nf")) +
           QStringLiteral(" FROM ") + ResultTable +
           QStringLiteral(" r JOIN zcinfo z ON z.id=r.id ORDER BY r.id");
}

QString searchSql(const QString& where) {
    QString sql = QStringLiteral("SELECT ") +
                  listColumns(QStringLiteral("zcinfo"), QStringLiteral("zc_zj"), QStringLiteral("zc_zj"),
                              QStringLiteral("NULL AS yf, NULL AS nf")) +
                  QStringLiteral(" FROM zcinfo, zc_zj WHERE zcinfo.zjff<>'不计提折旧' AND ");
    if (!where.isEmpty()) sql += QLatin1Char('(') + where + QStringLiteral(") AND ");
    return sql + QStringLiteral("zcinfo.zcbh=zc_zj.zcbh ORDER BY zcinfo.id");
}

QList<Saved> savedRows(const QList<Computed>& rows) {
    QList<Saved> saved;
    saved.reserve(rows.size());
    for (const Computed& r : rows)
        saved.append({r.zcbh, r.ljzj, r.jz});
    return saved;
}

QList<Saved> listedRows(QSqlDatabase db, const QString& sql, const QVariantList& params, bool computed) {
    QList<Saved> rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT zcbh, ljzj, jz FROM (%1)").arg(sql), params);
    while (q.next()) {
        Saved s{q.value(0).toString(), Money::fromDb(q.value(1)), Money::fromDb(q.value(2))};
        if (computed) {
            const auto ljzj = toMoney(q.value(1).toDouble());
            const auto jz = toMoney(q.value(2).toDouble());
            if (!ljzj || !jz) throw DbError(QStringLiteral("资产“%1”的折旧数据超出金额的范围。").arg(s.zcbh));
            s.ljzj = *ljzj;
            s.jz = *jz;
        }
        rows.append(s);
    }
    return rows;
}

QList<Saved> listedRows(const QString& sql, const QVariantList& params, bool computed) {
    return listedRows(DM->ADOC1(), sql, params, computed);
}

void writeSaved(QSqlDatabase db, const QList<Saved>& rows) {
    Statement update(db, QStringLiteral("update zcinfo set ljzj=?, jz=? where zcbh=?"));
    for (const Saved& s : rows) {
        update.bind(1, s.ljzj);
        update.bind(2, s.jz);
        update.bind(3, s.zcbh);
        update.run();
    }
}

void save(const QList<Saved>& rows) {
    QString error;
    if (!DM->transaction([&] { writeSaved(DM->ADOC1(), rows); }, &error)) throw DbError(error);
}

PrintoutInfo printoutInfo(Printout p) {
    switch (p) {
    case Printout::Plain2:
        return {QStringLiteral("zczj_ptdy2"), QStringLiteral("zcgl_zczj_designer_ptbb2")};
    case Printout::ByCategory:
        return {QStringLiteral("zczj_zcfl"), QStringLiteral("zcgl_zczj_designer_zcfl")};
    case Printout::ByDepartment:
        return {QStringLiteral("zczj_sybm"), QStringLiteral("zcgl_zczj_designer_sybm")};
    case Printout::CategoryTotals:
        return {QStringLiteral("zczj_zcfl_hz"), QStringLiteral("zcgl_zczj_designer_zcfl_hz")};
    case Printout::DepartmentTotals:
        break;
    }
    return {QStringLiteral("zczj_sybm_hz"), QStringLiteral("zcgl_zczj_designer_sybm_hz")};
}

QString printoutSql(Printout p) {
    const QString join = QStringLiteral(" from zcinfo,zc_zj where zcinfo.zjff<>'不计提折旧' and "
                                        "zc_zj.zcbh=zcinfo.zcbh");
    const auto list = [&](const char* order) {
        return QStringLiteral("select zcinfo.zcfl,zcinfo.zcmc,zcinfo.zjff,zcinfo.yz,zcinfo.jczl,"
                              "zcinfo.yjsynx,zcinfo.sybm,zcinfo.gzrq,zcinfo.zcsl,zc_zj.zcbh,zc_zj.cz,"
                              "zc_zj.byzj,zc_zj.ljzj,zc_zj.jz") +
               join + QStringLiteral(" order by zcinfo.%1,zcinfo.id").arg(QLatin1String(order));
    };
    const auto totals = [&](const char* group) {
        const QString g = QStringLiteral("zcinfo.") + QLatin1String(group);
        return QStringLiteral("select %1,sum(zcinfo.zcsl) as zcsl,sum(zcinfo.yz) as yz,"
                              "sum(zc_zj.byzj) as byzj,sum(zc_zj.ljzj) as ljzj,sum(zc_zj.jz) as jz,"
                              "sum(zc_zj.cz) as cz")
                   .arg(g) +
               join + QStringLiteral(" group by ") + g + QStringLiteral(" order by ") + g;
    };
    switch (p) {
    case Printout::Plain2:
        return QStringLiteral("select zcinfo.zcmc,zcinfo.zcfl,zcinfo.ggxh,zcinfo.sybm,zcinfo.yjsynx,"
                              "zcinfo.gzrq,zcinfo.zjfs,zcinfo.dj,zcinfo.zcsl,zcinfo.zjff,zcinfo.yz,"
                              "zcinfo.jczl,zcinfo.jldw,zc_zj.byzj,zc_zj.ljzj,zc_zj.jz,zc_zj.cz,zc_zj.zcbh") +
               join + QStringLiteral(" order by zcinfo.id");
    case Printout::ByCategory:
        return list("zcfl");
    case Printout::ByDepartment:
        return list("sybm");
    case Printout::CategoryTotals:
        return totals("zcfl");
    case Printout::DepartmentTotals:
        break;
    }
    return totals("sybm");
}

} // namespace Depreciation
