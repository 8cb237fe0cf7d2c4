/*
 * Builds and checks record numbers made of a two-letter prefix, the date as yyyyMMdd and a
 * four-digit sequence. NextRecordNo proposes a number from the day's newest row, and BumpRecordNo,
 * run inside the save, moves that proposal past numbers already stored. RunNumberedSave wraps such
 * a save so that a used-up day surfaces as a DbError carrying Exhausted. Both public entry points
 * first pass their prefix, table and column through `member`, which checks them against the fixed
 * kinds list; only those names are put into statement text.
 */
#include "recordno.h"

#include "db/kvdata.h"
#include "db/sql.h"

namespace RecordNo {

bool RunNumberedSave(const std::function<void()>& body, QString* error) {
    return DM->transaction(
        [&] {
            try {
                body();
            } catch (const ExhaustedError&) {
                // Rethrown as a DbError carrying the Exhausted text, so the failed transaction
                // reports that message through `error`.
                throw DbError(Exhausted);
            }
        },
        error);
}

const QList<Kind>& kinds() {
    // A function-local static, built once on the first call; C++ makes that first initialisation
    // thread-safe.
    static const QList<Kind> k = {
        {QStringLiteral("JC"), QStringLiteral("zc_jc"), QStringLiteral("jc_id")},
        {QStringLiteral("DB"), QStringLiteral("zc_db"), QStringLiteral("db_id")},
        {QStringLiteral("GH"), QStringLiteral("zc_gh"), QStringLiteral("gh_id")},
        {QStringLiteral("QL"), QStringLiteral("zc_ql"), QStringLiteral("ql_id")},
        {QStringLiteral("RK"), QStringLiteral("rkd"), QStringLiteral("rkdh")},
        {QStringLiteral("FK"), QStringLiteral("gysyfkinfo"), QStringLiteral("fkdh")},
        {QStringLiteral("CK"), QStringLiteral("ckd"), QStringLiteral("ckdh")},
        {QStringLiteral("TK"), QStringLiteral("gysytkinfo"), QStringLiteral("tkdh")},
        {QStringLiteral("PD"), QStringLiteral("pdd"), QStringLiteral("pddh")},
    };
    return k;
}

const Kind& kind(const QString& prefix) {
    for (const Kind& k : kinds())
        if (k.prefix == prefix) return k;
    // An unknown prefix is an error rather than a default kind.
    throw DbError(QStringLiteral("unknown record number prefix %1").arg(prefix));
}

QString dayKey(const QString& prefix, const QDate& date) {
    // Example: "DB" and 2024-01-15 give "DB20240115", ten characters, which is why NextRecordNo
    // compares substr(…,1,10).
    return prefix + date.toString(QStringLiteral("yyyyMMdd"));
}

QString following(const QString& number) {
    if (number.size() < 12) return {};
    // The last 12 characters are the 8 date digits plus the 4 sequence digits, incremented
    // together as one integer: DB202401159999 gives tail 202401159999, then 202401160000.
    const QString tail = number.right(12);
    for (QChar c : tail)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    // Twelve digits fit a 64-bit integer exactly.
    const qint64 next = tail.toLongLong() + 1;
    return number.left(number.size() - 12) + QString::number(next).rightJustified(12, QLatin1Char('0'));
}

namespace {
// Only the fixed names of a member reach the statement text.
const Kind& member(const QString& prefix, const QString& table, const QString& column) {
    const Kind& k = kind(prefix);
    // Rejects a prefix paired with another table or column, so a caller cannot number one table
    // from another table's sequence.
    if (k.table != table || k.column != column)
        throw DbError(QStringLiteral("record number %1 does not belong to %2.%3").arg(prefix, table, column));
    return k;
}
} // namespace

} // namespace RecordNo

QString NextRecordNo(const QString& prefix, const QString& table, const QString& column, const QDate& date) {
    const RecordNo::Kind& k = RecordNo::member(prefix, table, column);
    const QString key = RecordNo::dayKey(prefix, date);
    const QVariant newest =
        Sql::scalar(DM->ADOC1(),
                    QStringLiteral("SELECT %1 FROM %2 WHERE substr(%1,1,10)=? ORDER BY id DESC LIMIT 1")
                        .arg(Sql::ident(k.column), Sql::ident(k.table)),
                    {key});
    // An invalid value means no row carries the day key yet.
    if (!newest.isValid()) return key + QStringLiteral("0001");
    const QString next = RecordNo::following(newest.toString());
    // A stored number whose sequence is not digits starts the day again; the
    // bump at saving moves on past any number already taken.
    return next.isEmpty() ? key + QStringLiteral("0001") : prefix + next.right(12);
}

QString BumpRecordNo(const QString& prefix, const QString& table, const QString& column,
                     const QString& number, const QDate& date) {
    const RecordNo::Kind& k = RecordNo::member(prefix, table, column);
    const QString key = RecordNo::dayKey(prefix, date);
    const QString taken =
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?").arg(Sql::ident(k.table), Sql::ident(k.column));
    QString n = number;
    while (true) {
        // Length 14 is 2 + 8 + 4. A sequence that rolled over changes the date part, so
        // startsWith(key) fails and the save is refused instead of taking the next day's number.
        if (n.size() != 14 || !n.startsWith(key) || RecordNo::following(n).isEmpty())
            throw RecordNo::ExhaustedError();
        // Each taken number advances by one. The loop ends either at a free number or at the throw
        // once the sequence leaves the day.
        if (Sql::count(DM->ADOC1(), taken, {n}) == 0) return n;
        n = prefix + RecordNo::following(n).right(12);
    }
}
