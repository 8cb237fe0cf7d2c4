/*
 * Describes the three movement baskets and reads and writes them on the scratch connection. Each
 * Kind pairs a fixed scratch table with its staged columns, and each column names the basket
 * column and the asset column that fills it. Every operation builds its SQL from a Kind, and rows
 * are matched on zcbh and zcmc together. stage and completeForPrint run inside scratchTransaction,
 * so they either finish whole or leave the basket as it was.
 */
#include "basket.h"

#include "db/kvdata.h"
#include "db/sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Basket {

namespace {
Column col(const char* basket, const char* asset, const char* caption, int width, bool centred) {
    return {QLatin1String(basket), QLatin1String(asset), QString::fromUtf8(caption), width, centred};
}

// Asks the data module to connect the temporary database before every use, then returns that
// connection.
QSqlDatabase scratch() {
    DM->ConnectTempDb();
    return DM->ADOC2();
}

// Runs the body in one transaction of the scratch connection: a staging of
// a thousand rows is one write to disk, and a failure leaves the basket as
// it was.
void scratchTransaction(const std::function<void(QSqlDatabase)>& body) {
    QSqlDatabase db = scratch();
    // Statements rather than the driver's calls: a failure keeps SQLite's
    // code (a full disk) for its message.
    Sql::exec(db, QStringLiteral("BEGIN"));
    try {
        body(db);
        Sql::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // The driver's rollback runs, then the original exception goes on to the caller unchanged.
        db.rollback();
        throw;
    }
}

QString table(const Kind& k) {
    return Sql::ident(k.table);
}
} // namespace

const Kind& lending() {
    // Built on the first call and kept for the program's life, so callers may hold the reference.
    // Basket and asset names differ where the movement renames a column: jcbm here is filled from
    // the asset's sybm.
    static const Kind k{
        QStringLiteral("tempzcjc"),
        {col("zcbh", "zcbh", "资产编号", 110, false), col("zcmc", "zcmc", "资产名称", 130, false),
         col("ggxh", "ggxh", "规格型号", 80, true), col("syqk", "syqk", "使用情况", 70, true),
         col("jcbm", "sybm", "借出部门", 100, true), col("zcsl", "zcsl", "资产数量", 70, true)},
        QStringLiteral("jc_id")};
    return k;
}

const Kind& transfer() {
    static const Kind k{
        QStringLiteral("tempzcdb"),
        {col("zcbh", "zcbh", "资产编号", 110, false), col("zcmc", "zcmc", "资产名称", 130, false),
         col("ggxh", "ggxh", "规格型号", 90, true), col("syqk", "syqk", "使用情况", 76, true),
         col("dcbm", "sybm", "调出部门", 110, true), col("ycfdd", "cfdd", "原存放地点", 80, true),
         col("ybgry", "bgry", "原保管人员", 76, true)},
        QStringLiteral("db_id")};
    return k;
}

const Kind& disposal() {
    static const Kind k{
        QStringLiteral("tempzcql"),
        {col("zcbh", "zcbh", "资产编号", 110, false), col("zcmc", "zcmc", "资产名称", 130, false),
         col("ggxh", "ggxh", "规格型号", 80, true), col("syqk", "syqk", "使用情况", 70, true),
         col("sybm", "sybm", "使用部门", 100, false), col("cfdd", "cfdd", "存放地点", 86, true),
         col("bgry", "bgry", "保管人员", 80, true)},
        QStringLiteral("ql_id")};
    return k;
}

void stage(const Kind& kind, const QList<Row>& assets) {
    // Columns and marks grow together in Kind::staged order, so lending gives six of each.
    QStringList columns;
    QStringList marks;
    for (const Column& c : kind.staged) {
        columns << Sql::ident(c.basket);
        marks << QStringLiteral("?");
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table(kind), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    scratchTransaction([&](QSqlDatabase db) {
        // The table is emptied inside the transaction, so a failed insert brings back the earlier
        // rows as well.
        Sql::exec(db, QStringLiteral("DELETE FROM %1").arg(table(kind)));
        QSqlQuery q(db);
        if (!q.prepare(insert)) throw DbError(q.lastError());
        for (const Row& a : assets) {
            // Values are bound in the same order as the column list; an asset without a column
            // binds a default QString.
            for (const Column& c : kind.staged)
                q.addBindValue(a.value(c.asset));
            if (!q.exec()) throw DbError(q.lastError());
        }
    });
}

QList<Row> load(const Kind& kind) {
    // Rows inserted by stage get increasing rowids, so this gives back the staging order.
    QSqlQuery q = Sql::exec(scratch(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table(kind)));
    QList<Row> rows;
    const QSqlRecord r = q.record();
    while (q.next()) {
        Row row;
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toLower(), q.value(i).toString());
        rows << row;
    }
    return rows;
}

int count(const Kind& kind) {
    return int(Sql::count(scratch(), QStringLiteral("SELECT count(*) FROM %1").arg(table(kind))));
}

void remove(const Kind& kind, const QString& zcbh, const QString& zcmc) {
    // Every row with this code and name is deleted, duplicates included.
    Sql::exec(scratch(), QStringLiteral("DELETE FROM %1 WHERE zcbh=? AND zcmc=?").arg(table(kind)),
              {zcbh, zcmc});
}

void clear(const Kind& kind) {
    Sql::exec(scratch(), QStringLiteral("DELETE FROM %1").arg(table(kind)));
}

void completeForPrint(const Kind& kind, const QList<Row>& ticked, const QList<Row>& unticked,
                      const QHash<QString, QVariant>& values) {
    QStringList sets;
    QVariantList setValues;
    // Built in one pass, so each SET term stays paired with its value whatever order the hash
    // yields.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << Sql::ident(it.key()) + QStringLiteral("=?");
        setValues << it.value();
    }
    scratchTransaction([&](QSqlDatabase db) {
        for (const Row& r : unticked)
            Sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE zcbh=? AND zcmc=?").arg(table(kind)),
                      {r.value(QStringLiteral("zcbh")), r.value(QStringLiteral("zcmc"))});
        // With nothing entered, only the deletions happen; returning from the body still commits
        // them.
        if (sets.isEmpty()) return;
        const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE zcbh=? AND zcmc=?")
                                   .arg(table(kind), sets.join(QLatin1Char(',')));
        for (const Row& r : ticked)
            Sql::exec(db, update,
                      setValues +
                          QVariantList{r.value(QStringLiteral("zcbh")), r.value(QStringLiteral("zcmc"))});
    });
}

} // namespace Basket
