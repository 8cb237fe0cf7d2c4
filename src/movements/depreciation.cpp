#include "depreciation.h"

#include "db/background.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace Depreciation {

const QString NotDepreciated = QStringLiteral("不计提折旧");

namespace {

// The table of the result list: the unrounded amounts of the last run, keyed
// by the card's id, on the main connection and for its lifetime only.
const QString ResultTable = QStringLiteral("temp.zczj_result");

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
    Sql::exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS zczj_result(id INTEGER PRIMARY KEY, "
                                 "yf INTEGER, nf INTEGER, byzj REAL, ljzj REAL, jz REAL, cz REAL)"));
}

QSqlQuery prepared(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    return q;
}

void execPrepared(QSqlQuery& q) {
    if (!q.exec()) throw DbError(q.lastError().text());
}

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

Computation computeAll(QSqlDatabase db, int year, int month, const std::function<bool()>& stop) {
    Computation c;
    RunOutcome& out = c.outcome;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT id, zcbh, zjff, yz, jczl, yjsynx, gzrq FROM zcinfo "
                                  "WHERE zjff<>? ORDER BY id")))
        throw DbError(q.lastError().text());
    q.addBindValue(NotDepreciated);
    execPrepared(q);
    constexpr int StopEvery = 4096;
    int sinceStop = 0;
    while (q.next()) {
        if (stop && ++sinceStop == StopEvery) {
            sinceStop = 0;
            if (stop()) {
                c.cancelled = true;
                c.rows.clear();
                return c;
            }
        }
        Card card{q.value(1).toString(),     q.value(2).toString(),   Money::fromDb(q.value(3)),
                  Money::fromDb(q.value(4)), q.value(5).toLongLong(), q.value(6).toString()};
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
        c.rows.append({q.value(0).toLongLong(), card.zcbh, r, *byzj, *ljzj, *jz, *cz});
    }
    if (!out.refused.isEmpty() || !out.outOfRange.isEmpty()) c.rows.clear();
    // A refusal wins over amounts out of range: those were not looked for.
    if (!out.refused.isEmpty()) out.outOfRange.clear();
    return c;
}

void writeStored(QSqlDatabase db, const QList<Computed>& rows) {
    Sql::exec(db, QStringLiteral("delete from zc_zj"));
    QSqlQuery stored =
        prepared(db, QStringLiteral("INSERT INTO zc_zj(zcbh, byzj, ljzj, jz, cz) VALUES(?,?,?,?,?)"));
    for (const Computed& r : rows) {
        stored.bindValue(0, r.zcbh);
        stored.bindValue(1, r.byzj.toDb());
        stored.bindValue(2, r.ljzj.toDb());
        stored.bindValue(3, r.jz.toDb());
        stored.bindValue(4, r.cz.toDb());
        execPrepared(stored);
    }
}

namespace {
const QString NextTable = QStringLiteral("temp.zczj_next");
// The list last replaced, emptied in blocks.
const QString OldTable = QStringLiteral("temp.zczj_old");

// Rows [from, to) into the list's table `table`, in blocks of one statement
// each.
void addResults(QSqlDatabase db, const QString& table, const QList<Computed>& rows, qsizetype from,
                qsizetype to) {
    constexpr int Block = 64;
    const auto blockInsert = [&](int n) {
        return prepared(db, QStringLiteral("INSERT INTO ") + table +
                                QStringLiteral("(id, yf, nf, byzj, ljzj, jz, cz) VALUES ") +
                                QStringLiteral("(?,?,?,?,?,?,?),").repeated(n).chopped(1));
    };
    QSqlQuery listed = blockInsert(Block);
    for (qsizetype first = from; first < to; first += Block) {
        const int n = int(qMin<qsizetype>(Block, to - first));
        QSqlQuery last;
        QSqlQuery& q = n == Block ? listed : (last = blockInsert(n));
        for (int i = 0; i < n; ++i) {
            const Computed& r = rows[first + i];
            const int at = i * 7;
            q.bindValue(at, r.id);
            q.bindValue(at + 1, r.result.yf);
            q.bindValue(at + 2, r.result.nf);
            q.bindValue(at + 3, r.result.byzj);
            q.bindValue(at + 4, r.result.ljzj);
            q.bindValue(at + 5, r.result.jz);
            q.bindValue(at + 6, r.result.cz);
        }
        execPrepared(q);
    }
}
} // namespace

void beginNextResults() {
    QSqlDatabase db = DM->ADOC1();
    Sql::exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + NextTable);
    Sql::exec(db, QStringLiteral("CREATE TEMP TABLE zczj_next(id INTEGER PRIMARY KEY, "
                                 "yf INTEGER, nf INTEGER, byzj REAL, ljzj REAL, jz REAL, cz REAL)"));
}

void addNextResults(const QList<Computed>& rows, qsizetype from, qsizetype to) {
    QString error;
    if (!DM->transaction([&] { addResults(DM->ADOC1(), NextTable, rows, from, to); }, &error))
        throw DbError(error);
}

void replaceResults() {
    QSqlDatabase db = DM->ADOC1();
    QString error;
    const bool ok = DM->transaction(
        [&] {
            // The list replaced is only renamed: dropping hundreds of
            // thousands of rows at once would hold the window's thread; the
            // next run empties it in blocks while its cards are computed.
            Sql::exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + OldTable);
            ensureResultTable(db);
            Sql::exec(db,
                      QStringLiteral("ALTER TABLE ") + ResultTable + QStringLiteral(" RENAME TO zczj_old"));
            Sql::exec(db,
                      QStringLiteral("ALTER TABLE ") + NextTable + QStringLiteral(" RENAME TO zczj_result"));
        },
        &error);
    if (!ok) throw DbError(error);
}

bool trimOldResults(int rows) {
    QSqlDatabase db = DM->ADOC1();
    if (Sql::count(db, QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE name='zczj_old'")) == 0)
        return true;
    Sql::exec(db,
              QStringLiteral("DELETE FROM ") + OldTable + QStringLiteral(" WHERE id IN (SELECT id FROM ") +
                  OldTable + QStringLiteral(" ORDER BY id LIMIT ?)"),
              {rows});
    if (Sql::count(db, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + OldTable +
                           QStringLiteral(" LIMIT 1)")) > 0)
        return false;
    Sql::exec(db, QStringLiteral("DROP TABLE ") + OldTable);
    return true;
}

void dropNextResults() {
    Sql::exec(DM->ADOC1(), QStringLiteral("DROP TABLE IF EXISTS ") + NextTable);
}

namespace {
Computation runHere(int year, int month) {
    QSqlDatabase db = DM->ADOC1();
    Computation c = computeAll(db, year, month);
    RunOutcome& out = c.outcome;
    if (!out.refused.isEmpty() || !out.outOfRange.isEmpty()) return c;
    if (c.rows.isEmpty()) {
        ensureResultTable(db);
        Sql::exec(db, QStringLiteral("DELETE FROM ") + ResultTable);
        return c;
    }
    QString error;
    const bool ok = DM->transaction(
        [&] {
            ensureResultTable(db);
            writeStored(db, c.rows);
            Sql::exec(db, QStringLiteral("DELETE FROM ") + ResultTable);
            addResults(db, ResultTable, c.rows, 0, c.rows.size());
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
    bool listed = false; // the window has the whole list: commit
    bool stop = false;   // cancelled (or the list failed): roll back
};

// In the worker, inside the transaction: waits for the window's answer and
// throws (rolling back) on a cancel.
void awaitCommit(Handshake& h) {
    std::unique_lock<std::mutex> hold(h.lock);
    h.answered.wait(hold, [&] { return h.listed || h.stop; });
    if (h.stop) throw DbError(QStringLiteral("cancelled"));
}

// The worker of a run beside: a connection of its own to the file of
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
} // namespace

RunOutcome run(int year, int month) {
    return runHere(year, month).outcome;
}

Computation runBeside(int year, int month, const std::function<bool()>& goOn) {
    const QSqlDatabase main = DM->ADOC1();
    if (!Background::canWorkBeside(main)) return runHere(year, month);
    Handshake h;
    std::atomic<bool> stop{false};
    Computation c;
    QString workError, listError;
    bool committed = false;
    qsizetype listed = 0;
    bool begun = false;
    bool trimOld = true;
    // The list is filled in blocks for at most a few hundredths of a second
    // of the window's thread per look at the progress.
    constexpr qsizetype ListStep = 4096;
    constexpr qint64 ListMs = 40;
    Background::runBeside(
        [&] {
            committed = workBeside(
                main, h,
                [&](QSqlDatabase db) {
                    c = computeAll(db, year, month, [&] { return stop.load(); });
                    const std::lock_guard<std::mutex> hold(h.lock);
                    h.ready = true;
                    return !c.cancelled && !c.rows.isEmpty();
                },
                [&](QSqlDatabase db) { writeStored(db, c.rows); }, &workError);
        },
        [&] {
            const bool cancel = goOn && !goOn();
            {
                const std::lock_guard<std::mutex> hold(h.lock);
                if (h.listed || h.stop) return;
                if (cancel) {
                    h.stop = true;
                    stop = true;
                    h.answered.notify_all();
                    return;
                }
                if (!h.ready || c.cancelled || c.rows.isEmpty()) {
                    trimOld = !h.ready && trimOld;
                    if (!trimOld) return;
                }
            }
            try {
                if (trimOld) {
                    // While the cards are computed: the list replaced last.
                    trimOld = !trimOldResults(int(ListStep));
                    return;
                }
                if (!begun) {
                    beginNextResults();
                    begun = true;
                }
                QElapsedTimer spent;
                spent.start();
                while (listed < c.rows.size() && spent.elapsed() < ListMs) {
                    const qsizetype to = qMin(listed + ListStep, c.rows.size());
                    addNextResults(c.rows, listed, to);
                    listed = to;
                }
            } catch (const DbError& e) {
                listError = e.message();
            }
            const std::lock_guard<std::mutex> hold(h.lock);
            if (!listError.isEmpty())
                h.stop = true;
            else if (listed == c.rows.size())
                h.listed = true;
            h.answered.notify_all();
        },
        10);
    const auto dropNext = [&] {
        if (begun) dropNextResults();
    };
    if (!listError.isEmpty() || !workError.isEmpty()) {
        dropNext();
        throw DbError(listError.isEmpty() ? workError : listError);
    }
    if (stop && !committed) {
        dropNext();
        c.rows.clear();
        c.cancelled = true;
        return c;
    }
    RunOutcome& out = c.outcome;
    if (!out.refused.isEmpty() || !out.outOfRange.isEmpty()) return c;
    if (c.rows.isEmpty()) {
        // No card to depreciate: `zc_zj` stays, the list is emptied.
        beginNextResults();
        replaceResults();
        return c;
    }
    replaceResults();
    out.rows = int(c.rows.size());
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
    QSqlQuery update = prepared(db, QStringLiteral("update zcinfo set ljzj=?, jz=? where zcbh=?"));
    for (const Saved& s : rows) {
        update.bindValue(0, s.ljzj.toDb());
        update.bindValue(1, s.jz.toDb());
        update.bindValue(2, s.zcbh);
        execPrepared(update);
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
