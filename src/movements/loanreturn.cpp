/*
 * Keeps the return basket in the scratch database and turns it into return records. The form finds
 * open loans with openLoansSql, or with searchSql plus searchParams. It fills and trims the basket
 * with add, basketIds and remove, and checks the entry with validate. Then it calls save, which
 * reads the basket over the scratch connection and writes and deletes over the main one inside
 * RunMovementSave. The basket is emptied only when nothing was refused.
 */
#include "loanreturn.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "recordno.h"

#include <QSqlQuery>

namespace LoanReturn {

namespace {
// Every basket call goes through here, so the scratch database is connected before its connection
// handle is taken.
QSqlDatabase scratch() {
    DM->ConnectTempDb();
    return DM->ADOC2();
}

// These are the loan and card columns a basket row copies by the same name. The values come from
// ReadRow, whose keys are lower case, so these names must stay lower case.
const char* const BasketColumns[] = {"zcbh", "zcmc", "ggxh", "jcr",  "jcrq", "jybm",
                                     "jyr",  "jysl", "pzr",  "nhrq", "bz"};
} // namespace

QString openLoansSql() {
    return QStringLiteral("SELECT zc_jc.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm FROM zc_jc, zcinfo "
                          "WHERE zc_jc.zcbh=zcinfo.zcbh");
}

QString searchSql() {
    // The pattern escapes LIKE's wildcards so that the text matches as typed.
    return QStringLiteral("SELECT zc_jc.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm FROM zc_jc, zcinfo "
                          "WHERE ((zc_jc.zcbh=?) OR (zcinfo.zcmc LIKE ? ESCAPE '\\') OR (zcinfo.ggxh=?)) "
                          "AND zc_jc.zcbh=zcinfo.zcbh");
}

// Code and model match the trimmed text exactly; only the name matches in part. Example: 50%_a
// gives the pattern %50\%\_a%, so % and _ match themselves.
QVariantList searchParams(const QString& text) {
    const QString t = Text::trim(text);
    QString escaped = t;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("%"), QLatin1String("\\%"))
        .replace(QLatin1String("_"), QLatin1String("\\_"));
    return {t, QLatin1Char('%') + escaped + QLatin1Char('%'), t};
}

bool add(qint64 loanId, const QString& number) {
    QSqlDatabase db = scratch();
    // The duplicate test runs before the loan is read, so a second add of the same loan makes no
    // read of the main database and leaves the first row as it was.
    if (Sql::scalar(db, QStringLiteral("SELECT count(*) FROM tempzcgh WHERE ID=?"), {loanId}).toLongLong() >
        0)
        return false;
    const RowValues loan =
        ReadRow(QStringLiteral("SELECT zc_jc.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm FROM zc_jc, zcinfo "
                               "WHERE zc_jc.id=? AND zc_jc.zcbh=zcinfo.zcbh"),
                {loanId});
    // No row means the loan is gone or its card no longer joins, and nothing is inserted.
    if (loan.isEmpty()) return false;
    QVariantList values{loanId, loan.value(QStringLiteral("sybm")), number};
    QStringList columns{QStringLiteral("ID"), QStringLiteral("jcbm"), QStringLiteral("gh_id")};
    for (const char* c : BasketColumns) {
        columns << QLatin1String(c);
        const QString v = loan.value(QLatin1String(c));
        // jysl is stored as an integer and every other copied column as text. With 3 fixed and 11
        // copied columns, the statement gets 14 placeholders.
        values << (qstrcmp(c, "jysl") == 0 ? QVariant(v.toLongLong()) : QVariant(v));
    }
    Sql::exec(
        db,
        QStringLiteral("INSERT INTO tempzcgh (%1) VALUES (%2)")
            .arg(columns.join(QLatin1Char(',')), QStringLiteral("?,").repeated(columns.size()).chopped(1)),
        values);
    return true;
}

QList<qint64> basketIds() {
    QSqlQuery q = Sql::exec(scratch(), QStringLiteral("SELECT ID FROM tempzcgh ORDER BY rowid"));
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void clear() {
    Sql::exec(scratch(), QStringLiteral("DELETE FROM tempzcgh"));
}

void remove(const QList<qint64>& loanIds) {
    QSqlDatabase db = scratch();
    for (qint64 id : loanIds)
        Sql::exec(db, QStringLiteral("DELETE FROM tempzcgh WHERE ID=?"), {id});
}

std::optional<EntryProblem> validate(const Entry& e, int basketRows) {
    if (basketRows == 0)
        return EntryProblem{QStringLiteral("表格内还没有选择有要归还的资产！"), QStringLiteral("Edtzcbh")};
    if (Text::trim(e.zxr).isEmpty())
        return EntryProblem{QStringLiteral("请填写注销人！"), QStringLiteral("Edtzxr")};
    return std::nullopt;
}

SaveOutcome save(const Entry& e, const QString& number) {
    SaveOutcome out;
    // The basket as it stands now, read before the main transaction.
    QList<RowValues> rows;
    {
        // The basket is read over the scratch connection, outside the main transaction, and only
        // the columns the return record needs are kept.
        QSqlQuery q = Sql::exec(scratch(), QStringLiteral("SELECT * FROM tempzcgh ORDER BY rowid"));
        while (q.next()) {
            RowValues r;
            for (const char* c : {"ID", "zcbh", "jcrq", "jcr", "jybm", "jyr", "jysl", "pzr", "nhrq"})
                r.insert(QLatin1String(c), q.value(QLatin1String(c)).toString());
            rows << r;
        }
    }
    // An empty basket refuses before any number is taken.
    if (rows.isEmpty()) {
        out.refusal = QStringLiteral("表格内还没有选择有要归还的资产！");
        return out;
    }
    out.refusal = RunMovementSave([&] {
        // The number actually used comes back from BumpRecordNo, and every row of this return gets
        // it.
        out.number = BumpRecordNo(RecordNo::kind(QStringLiteral("GH")), number, e.date);
        for (const RowValues& r : rows) {
            // The loan's own pzr goes to jcpzr, while the entry's 批准人 goes to zxpzr.
            Sql::exec(
                DM->ADOC1(),
                QStringLiteral("INSERT INTO zc_gh (gh_id, zcbh, jcrq, jcr, jybm, jyr, jysl, jcpzr, nhrq, "
                               "ghrq, zxr, zxpzr, bz) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {out.number, r.value(QStringLiteral("zcbh")), r.value(QStringLiteral("jcrq")),
                 r.value(QStringLiteral("jcr")), r.value(QStringLiteral("jybm")),
                 r.value(QStringLiteral("jyr")), r.value(QStringLiteral("jysl")).toLongLong(),
                 r.value(QStringLiteral("pzr")), r.value(QStringLiteral("nhrq")), Clock::dateText(e.date),
                 Text::trim(e.zxr), Text::trim(e.pzr), Text::trim(e.bz)});
            const QSqlQuery del = Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zc_jc WHERE id=?"),
                                            {r.value(QStringLiteral("ID")).toLongLong()});
            // Anything but one deleted loan throws inside the transaction, so the rows already
            // inserted and the number taken are all rolled back.
            if (Sql::affected(del) != 1) throw MovementRefused(LoanGone);
        }
    });
    // On a refusal the basket is kept, so the user can change it and save again.
    if (!out.refusal) clear();
    return out;
}

} // namespace LoanReturn
