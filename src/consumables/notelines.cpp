/*
 * Implements NoteLines over two connections. The basket statements run on the scratch connection
 * that scratch() opens, and the pending-line statements run on the main connection DM->ADOC1().
 * Table and column names come from tables(kind) and are quoted with Sql::ident, while every value
 * is bound. lineOf reads a result row into a NoteLine for its kind, and changedColumns with
 * changedValues give an update its SET clause and values. moveBasket is the one step that reads
 * from the scratch connection and writes to the main one.
 */
#include "notelines.h"

#include "db/kvdata.h"
#include "db/sql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace NoteLines {
namespace {

// Called before every basket statement, so the scratch database is connected before its connection
// is handed out.
QSqlDatabase scratch() {
    DM->ConnectTempDb();
    return DM->ADOC2();
}

QString basketTable(LineKind kind) {
    return Sql::ident(tables(kind).basket);
}
QString linesTable(LineKind kind) {
    return Sql::ident(tables(kind).lines);
}

// The columns a basket row carries into a pending line (the bar code of an
// inbound or outbound row stays behind), in statement order.
QStringList movedColumns(LineKind kind) {
    // moveBasket selects and inserts these columns by position, so this order fixes how values are
    // bound. A count carries 11 columns, including txm and wpfl; the other kinds carry 7.
    if (kind == LineKind::Count)
        return {QStringLiteral("wpbh"), QStringLiteral("wpmc"), QStringLiteral("ggxh"),
                QStringLiteral("txm"),  QStringLiteral("wpfl"), QStringLiteral("dw"),
                QStringLiteral("cbj"),  QStringLiteral("kcsl"), QStringLiteral("pdsl"),
                QStringLiteral("yksl"), QStringLiteral("ykje")};
    return {QStringLiteral("wpbh"), QStringLiteral("wpmc"), QStringLiteral("ggxh"), QStringLiteral("dw"),
            QStringLiteral("dj"),   QStringLiteral("sl"),   QStringLiteral("zje")};
}

QString text(const QSqlQuery& q, const char* field) {
    return q.value(QLatin1String(field)).toString();
}

// Reads each column by name. For inbound and outbound rows it leaves txm, wpfl, cbj, the count
// fields and stock at their defaults, so callers that need txm read it themselves, as basket()
// does.
NoteLine lineOf(LineKind kind, const QSqlQuery& q) {
    NoteLine l;
    l.wpbh = text(q, "wpbh");
    l.wpmc = text(q, "wpmc");
    l.ggxh = text(q, "ggxh");
    l.dw = text(q, "dw");
    if (kind == LineKind::Count) {
        l.txm = text(q, "txm");
        l.wpfl = text(q, "wpfl");
        l.cbj = Money::fromDb(q.value(QStringLiteral("cbj")));
        l.kcsl = q.value(QStringLiteral("kcsl")).toLongLong();
        // A count line's stock is the book stock stored with the line when it was picked, not a
        // fresh read of the item.
        l.stock = l.kcsl;
        l.pdsl = q.value(QStringLiteral("pdsl")).toLongLong();
        l.yksl = q.value(QStringLiteral("yksl")).toLongLong();
        l.ykje = Money::fromDb(q.value(QStringLiteral("ykje")));
    } else {
        l.dj = Money::fromDb(q.value(QStringLiteral("dj")));
        l.sl = q.value(QStringLiteral("sl")).toLongLong();
        l.zje = Money::fromDb(q.value(QStringLiteral("zje")));
    }
    return l;
}

// The line's amount from its price and quantity; refused beyond the range.
Money checkedAmount(const NoteLine& l) {
    // Runs while the value list of an insert or update is built, so a product out of range throws
    // before any statement runs.
    const std::optional<Money> zje = amount(l.sl, l.dj);
    if (!zje) throw DbError(AmountTooLarge);
    return *zje;
}

// The values written for a changed line: dj, sl, zje or pdsl, yksl, ykje.
QString changedColumns(LineKind kind) {
    // The placeholders match changedValues item for item; callers append the rowid, and for
    // pending lines the key, for the WHERE clause.
    return kind == LineKind::Count ? QStringLiteral("pdsl=?, yksl=?, ykje=?")
                                   : QStringLiteral("dj=?, sl=?, zje=?");
}
QVariantList changedValues(LineKind kind, const NoteLine& l) {
    if (kind == LineKind::Count) return {l.pdsl, l.yksl, l.ykje.toDb()};
    // For inbound and outbound lines zje is recomputed from sl and dj and l.zje is ignored; a
    // count's yksl and ykje are written as given.
    return {l.dj.toDb(), l.sl, checkedAmount(l).toDb()};
}

// Callers wrap the sum in coalesce(...,0), so an item with no rows gives 0, not null.
qint64 sumOf(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    return Sql::scalar(db, sql, params).toLongLong();
}

} // namespace

// The three sets are built once and shared. Count ends the switch by break, so only Inbound and
// Outbound get their own tables and Count gets the count tables.
const Tables& tables(LineKind kind) {
    static const Tables inbound{QStringLiteral("temprkwp"), QStringLiteral("rkinfo"), QStringLiteral("rkdh"),
                                QStringLiteral("rkid_bak")};
    static const Tables outbound{QStringLiteral("tempckwp"), QStringLiteral("ckinfo"), QStringLiteral("ckdh"),
                                 QStringLiteral("ckid_bak")};
    static const Tables count{QStringLiteral("tempkcpd"), QStringLiteral("pdinfo"), QStringLiteral("pddh"),
                              QStringLiteral("pdid_bak")};
    switch (kind) {
    case LineKind::Inbound:
        return inbound;
    case LineKind::Outbound:
        return outbound;
    case LineKind::Count:
        break;
    }
    return count;
}

std::optional<Money> amount(qint64 sl, Money dj) {
    return dj.times(sl);
}

std::optional<std::pair<qint64, Money>> difference(qint64 counted, qint64 book, Money cbj) {
    qint64 d = 0;
    // A difference that does not fit in qint64 gives nothing instead of wrapping. Example: counted
    // 8, book 10 and cbj 2.50 give d = -2 and value -5.00.
    if (__builtin_sub_overflow(counted, book, &d)) return std::nullopt;
    const std::optional<Money> value = cbj.rounded(2).times(d);
    if (!value) return std::nullopt;
    return std::pair{d, value->rounded(2)};
}

// The rowid is selected as lineid so that later updates and removals can address the row. txm is
// read here because lineOf reads it only for counts.
QList<BasketRow> basket(LineKind kind) {
    QList<BasketRow> rows;
    QSqlQuery q = Sql::exec(
        scratch(), QStringLiteral("select rowid as lineid, * from %1 order by rowid").arg(basketTable(kind)));
    while (q.next()) {
        BasketRow r{q.value(QStringLiteral("lineid")).toLongLong(), lineOf(kind, q)};
        r.line.txm = text(q, "txm");
        rows.append(r);
    }
    return rows;
}

qint64 basketCount(LineKind kind) {
    return Sql::count(scratch(), QStringLiteral("select count(*) from %1").arg(basketTable(kind)));
}

// For inbound and outbound, checkedAmount computes zje and may throw before the insert. A count
// row is inserted with its difference exactly as given. The returned id serves as the row's
// lineid.
qint64 appendToBasket(LineKind kind, const NoteLine& l) {
    QSqlQuery q;
    if (kind == LineKind::Count) {
        q = Sql::exec(
            scratch(),
            QStringLiteral("insert into tempkcpd (wpbh, wpmc, txm, ggxh, dw, wpfl, cbj, kcsl, pdsl, yksl, "
                           "ykje) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {l.wpbh, l.wpmc, l.txm, l.ggxh, l.dw, l.wpfl, l.cbj.toDb(), l.kcsl, l.pdsl, l.yksl,
             l.ykje.toDb()});
    } else {
        q = Sql::exec(
            scratch(),
            QStringLiteral("insert into %1 (wpbh, wpmc, txm, ggxh, dw, dj, sl, zje) values (?, ?, ?, ?, "
                           "?, ?, ?, ?)")
                .arg(basketTable(kind)),
            {l.wpbh, l.wpmc, l.txm, l.ggxh, l.dw, l.dj.toDb(), l.sl, checkedAmount(l).toDb()});
    }
    return q.lastInsertId().toLongLong();
}

// Values are bound in SET order, then the rowid; a rowid that no longer exists updates nothing and
// raises no error.
void updateBasketRow(LineKind kind, qint64 lineid, const NoteLine& l) {
    QVariantList values = changedValues(kind, l);
    values << lineid;
    Sql::exec(scratch(),
              QStringLiteral("update %1 set %2 where rowid=?").arg(basketTable(kind), changedColumns(kind)),
              values);
}

void removeBasketRow(LineKind kind, qint64 lineid) {
    Sql::exec(scratch(), QStringLiteral("delete from %1 where rowid=?").arg(basketTable(kind)), {lineid});
}

void clearBasket(LineKind kind) {
    Sql::exec(scratch(), QStringLiteral("delete from %1").arg(basketTable(kind)));
}

// Counts sum the counted quantity pdsl, the other kinds sl, for one item code; 0 when the basket
// holds none of it.
qint64 basketQuantity(LineKind kind, const QString& wpbh) {
    const QString column = kind == LineKind::Count ? QStringLiteral("pdsl") : QStringLiteral("sl");
    return sumOf(
        scratch(),
        QStringLiteral("select coalesce(sum(%1),0) from %2 where wpbh=?").arg(column, basketTable(kind)),
        {wpbh});
}

// Reads the basket on the scratch connection and writes the lines inside DM->transaction on the
// main connection. Each insert binds the note number, the moved columns and the combined key, in
// that order. A failure inside the callback makes transaction() return false with the message, and
// this function then throws it before touching the basket.
int moveBasket(LineKind kind, const PendingKey& key) {
    const Tables& t = tables(kind);
    const QStringList columns = movedColumns(kind);
    QSqlDatabase source = scratch();
    qint64 lastRow = 0;
    int moved = 0;
    QString error;
    const bool ok = DM->transaction(
        [&] {
            QSqlDatabase db = DM->ADOC1();
            QStringList marks;
            // Two placeholders more than the moved columns: one for the number column and one for
            // the key column.
            for (int i = 0; i < columns.size() + 2; ++i)
                marks << QStringLiteral("?");
            QSqlQuery insert(db);
            if (!insert.prepare(QStringLiteral("insert into %1 (%2, %3, %4) values (%5)")
                                    .arg(Sql::ident(t.lines), Sql::ident(t.numberColumn), columns.join(u", "),
                                         Sql::ident(t.keyColumn), marks.join(u", "))))
                throw DbError(insert.lastError());
            QSqlQuery q =
                Sql::exec(source, QStringLiteral("select rowid as lineid, %1 from %2 order by rowid")
                                      .arg(columns.join(u", "), Sql::ident(t.basket)));
            while (q.next()) {
                insert.addBindValue(key.number);
                for (int i = 0; i < columns.size(); ++i)
                    insert.addBindValue(Sql::stored(q.value(i + 1)));
                insert.addBindValue(key.key());
                if (!insert.exec()) throw DbError(insert.lastError());
                // Rows come in rowid order, so the last one read holds the highest rowid moved.
                // The cleanup after the commit deletes up to it, so a row appended after the read
                // stays in the basket.
                lastRow = q.value(0).toLongLong();
                ++moved;
            }
        },
        &error);
    if (!ok) throw DbError(error);
    // Only what was moved leaves the basket, and only once the lines are in.
    if (moved > 0)
        Sql::exec(source, QStringLiteral("delete from %1 where rowid<=?").arg(Sql::ident(t.basket)),
                  {lastRow});
    return moved;
}

// Only the key is a condition; the caller binds key.key(), the note number followed by the
// computer name.
QString pendingSelect(LineKind kind) {
    const Tables& t = tables(kind);
    return QStringLiteral("select rowid as lineid, * from %1 where %2=?")
        .arg(Sql::ident(t.lines), Sql::ident(t.keyColumn));
}

qint64 pendingCount(LineKind kind, const PendingKey& key) {
    const Tables& t = tables(kind);
    return Sql::count(
        DM->ADOC1(),
        QStringLiteral("select count(*) from %1 where %2=?").arg(linesTable(kind), Sql::ident(t.keyColumn)),
        {key.key()});
}

// Adds the amounts one by one in Money, not with an SQL sum, so that plus can report a total out
// of range, which throws. Counts add ykje, the other kinds zje.
Money pendingTotal(LineKind kind, const PendingKey& key) {
    const Tables& t = tables(kind);
    const QString column = kind == LineKind::Count ? QStringLiteral("ykje") : QStringLiteral("zje");
    Money total;
    QSqlQuery q = Sql::exec(
        DM->ADOC1(),
        QStringLiteral("select %1 from %2 where %3=?").arg(column, linesTable(kind), Sql::ident(t.keyColumn)),
        {key.key()});
    while (q.next()) {
        const std::optional<Money> sum = total.plus(Money::fromDb(q.value(0)));
        if (!sum) throw DbError(QStringLiteral("总金额超出了金额的范围！"));
        total = *sum;
    }
    return total;
}

// Sums quantity as basketQuantity does, but only over the given note's key, and gives 0 when the
// item has no line there.
qint64 pendingQuantity(LineKind kind, const PendingKey& key, const QString& wpbh) {
    const Tables& t = tables(kind);
    const QString column = kind == LineKind::Count ? QStringLiteral("pdsl") : QStringLiteral("sl");
    return sumOf(DM->ADOC1(),
                 QStringLiteral("select coalesce(sum(%1),0) from %2 where wpbh=? and %3=?")
                     .arg(column, linesTable(kind), Sql::ident(t.keyColumn)),
                 {wpbh, key.key()});
}

// Looks the line up by rowid only, without the note key, and throws when the row is gone.
NoteLine pendingLine(LineKind kind, qint64 lineid) {
    QSqlQuery q = Sql::exec(DM->ADOC1(),
                            QStringLiteral("select * from %1 where rowid=?").arg(linesTable(kind)), {lineid});
    if (!q.next()) throw DbError(QStringLiteral("该明细已不存在！"));
    NoteLine l = lineOf(kind, q);
    return l;
}

// The key in the WHERE clause makes a rowid of another note's line, or of a deleted line, update
// no row. The count check then throws inside the callback, so the update ends with the error.
void updatePendingLine(LineKind kind, const PendingKey& key, qint64 lineid, const NoteLine& l) {
    const Tables& t = tables(kind);
    QVariantList values = changedValues(kind, l);
    values << lineid << key.key();
    QString error;
    const bool ok = DM->transaction(
        [&] {
            const QSqlQuery q =
                Sql::exec(DM->ADOC1(),
                          QStringLiteral("update %1 set %2 where rowid=? and %3=?")
                              .arg(linesTable(kind), changedColumns(kind), Sql::ident(t.keyColumn)),
                          values);
            if (Sql::affected(q) != 1) throw DbError(QStringLiteral("该明细已不存在！"));
        },
        &error);
    if (!ok) throw DbError(error);
}

// Without a matching rowid and key nothing is deleted and no error is raised.
void removePendingLine(LineKind kind, const PendingKey& key, qint64 lineid) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral("delete from %1 where rowid=? and %2=?")
                  .arg(linesTable(kind), Sql::ident(tables(kind).keyColumn)),
              {lineid, key.key()});
}

// One DELETE of every line with the key, run through DM->transaction so that a failure reaches the
// caller as DbError.
void clearPending(LineKind kind, const PendingKey& key) {
    QString error;
    const bool ok = DM->transaction(
        [&] {
            Sql::exec(DM->ADOC1(),
                      QStringLiteral("delete from %1 where %2=?")
                          .arg(linesTable(kind), Sql::ident(tables(kind).keyColumn)),
                      {key.key()});
        },
        &error);
    if (!ok) throw DbError(error);
}

// Example with kcsl 10, basket 3 and pending 2. Picking gives 10 − 3 − 2 = 5. Editing a basket row
// of 1 gives 10 + 1 − 3 − 2 = 6. Editing a pending line of 2 gives 10 + 2 − 2 = 10, because the
// basket is left out in that case.
qint64 available(qint64 kcsl, qint64 basketQty, qint64 pendingQty, EditedRow edited, qint64 own) {
    qint64 a = kcsl;
    if (edited != EditedRow::None) a += own;
    if (edited != EditedRow::Pending) a -= basketQty;
    return a - pendingQty;
}

// Reads the item from dzyhp on the main connection. dj is filled from ysdj and stock from kcsl; sl
// keeps its default of 1.
std::optional<NoteLine> itemByCode(const QString& wpbh) {
    QSqlQuery q = Sql::exec(
        DM->ADOC1(),
        QStringLiteral(
            "select wpbh, wpmc, wpfl, txm, ggxh, dw, cd, kcsx, kcsl, cbj, ysdj from dzyhp where wpbh=?"),
        {wpbh});
    if (!q.next()) return std::nullopt;
    NoteLine l;
    l.wpbh = text(q, "wpbh");
    l.wpmc = text(q, "wpmc");
    l.wpfl = text(q, "wpfl");
    l.txm = text(q, "txm");
    l.ggxh = text(q, "ggxh");
    l.dw = text(q, "dw");
    l.cd = text(q, "cd");
    l.kcsx = q.value(QStringLiteral("kcsx")).toLongLong();
    l.kcsl = q.value(QStringLiteral("kcsl")).toLongLong();
    l.stock = l.kcsl;
    l.cbj = Money::fromDb(q.value(QStringLiteral("cbj")));
    l.dj = Money::fromDb(q.value(QStringLiteral("ysdj")));
    return l;
}

} // namespace NoteLines
