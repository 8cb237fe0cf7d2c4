#pragma once
// The baskets of the batch movements: tables of the scratch database that
// collect the assets selected in the main grid before a batch form writes
// them. A basket belongs to its movement, has no owner column and no key of
// its own: the form works on the whole table, rows are found by code and
// name. The staging empties and fills it, the print step completes it, the
// form's closing empties it. Nothing here is part of a transaction of the
// main connection.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace Basket {

// A staged column: the basket's column, the asset column it is copied
// from, and how the batch form's list shows it.
struct Column {
    QString basket;
    QString asset;
    QString caption;
    int width = 80;
    bool centred = false;
};

struct Kind {
    QString table;        // from a fixed list in the code
    QList<Column> staged; // zcbh first, zcmc second
    QString numberColumn; // the batch number, the order of the printout
};
const Kind& lending();  // tempzcjc
const Kind& transfer(); // tempzcdb
const Kind& disposal(); // tempzcql

// One basket row (or one asset row), texts by column.
using Row = QHash<QString, QString>;

// Empties the basket and appends one row per asset, in the order given, in
// one transaction of the scratch connection. `assets` hold the asset
// columns of Kind::staged. Throws DbError.
void stage(const Kind& kind, const QList<Row>& assets);
// The basket's rows in staging order, by basket column. Throws DbError.
QList<Row> load(const Kind& kind);
int count(const Kind& kind);
// Removes the rows of one asset (code and name bound). Throws DbError.
void remove(const Kind& kind, const QString& zcbh, const QString& zcmc);
// Empties the basket. Throws DbError.
void clear(const Kind& kind);
// The print step: the rows of the unticked assets are deleted, those of
// the ticked ones get the entered values (by basket column); one
// transaction of the scratch connection. Throws DbError.
void completeForPrint(const Kind& kind, const QList<Row>& ticked, const QList<Row>& unticked,
                      const QHash<QString, QVariant>& values);

} // namespace Basket
