#pragma once
// Small fixtures of the movement tests: cards with every kind of column
// filled, snapshots of whole tables, the asset list with a selection made in
// a chosen order, the shipped templates laid down in the data folder, and
// the main window shown as after a log-in.
#include "admin/operators.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "reports/printtemplate.h"
#include "shell/main.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

// A card with every column set; custom number one is 12.5 and the price
// reaches into the billions, so a copy through text or floating point shows.
inline qint64 insertCard(const QString& zcbh, const QString& zcmc, const QString& sybm, const QString& cfdd,
                         const QString& bgry) {
    QStringList columns;
    QVariantList values;
    for (const Schema::Column& c : Schema::assetColumns()) {
        columns << c.name;
        if (c.name == QLatin1String("zcbh"))
            values << zcbh;
        else if (c.name == QLatin1String("zcmc"))
            values << zcmc;
        else if (c.name == QLatin1String("sybm"))
            values << sybm;
        else if (c.name == QLatin1String("cfdd"))
            values << cfdd;
        else if (c.name == QLatin1String("bgry"))
            values << bgry;
        else if (c.name == QLatin1String("zdysz1"))
            values << Money::fromText(QStringLiteral("12.5")).toDb();
        else if (c.name == QLatin1String("dj"))
            values << Money::fromText(QStringLiteral("123456789.0123")).toDb();
        else if (c.name == QLatin1String("zdyrq2"))
            values << QString(); // an empty date beside filled ones
        else if (c.type == Schema::ColType::Money)
            values << Money::fromText(QStringLiteral("1000.25")).toDb();
        else if (c.type == Schema::ColType::Integer)
            values << 3;
        else if (c.type == Schema::ColType::Date)
            values << QStringLiteral("2021-06-30");
        else
            values << c.name + QStringLiteral("-") + zcbh;
    }
    Sql::exec(
        DM->ADOC1(),
        QStringLiteral("INSERT INTO zcinfo (%1) VALUES (%2)")
            .arg(columns.join(QLatin1Char(',')), QStringLiteral("?,").repeated(columns.size()).chopped(1)),
        values);
    return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

// Every row of a statement, each column as "name=value|type".
inline QStringList tableRows(const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q = Sql::exec(DM->ADOC1(), sql, params);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            cells << r.fieldName(i) + QLatin1Char('=') + q.value(i).toString() + QLatin1Char('|') +
                         QString::fromLatin1(q.value(i).typeName());
        rows << cells.join(QLatin1Char(';'));
    }
    return rows;
}

// The card's columns (without `id`) in the archive's column order.
inline QString cardColumns() {
    QStringList c;
    for (const Schema::Column& col : Schema::assetColumns())
        c << col.name;
    return c.join(QLatin1Char(','));
}

inline void openAssetList(DataGrid& grid) {
    AssetList::setup(&grid);
    QVERIFY(AssetList::showAll(&grid));
}

inline int rowOfCode(DataGrid& grid, const QString& zcbh) {
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.value(r, QStringLiteral("zcbh")).toString() == zcbh) return r;
    return -1;
}

// Makes `current` the current row, then adds the rows of `codes` to the
// selection one by one, as Ctrl+clicks do.
inline void selectInOrder(DataGrid& grid, const QString& current, const QStringList& codes) {
    QItemSelectionModel* s = grid.view()->selectionModel();
    grid.setCurrentRow(rowOfCode(grid, current));
    s->clearSelection();
    for (const QString& code : codes)
        s->select(grid.model()->index(rowOfCode(grid, code), 0),
                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

inline void openLoan(const QString& zcbh) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jysl) VALUES ('JC202401010001', ?, 1)"),
              {zcbh});
}

inline void removeRight(const QString& column) {
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET %1=0").arg(Sql::ident(column)));
}

// Lays the shipped templates down in the data folder's report/.
inline void installTemplates() {
    Q_INIT_RESOURCE(templates);
    QDir().mkpath(DM->reportDir());
    for (const char* name : {"zcdb", "zcdb_batch", "zcwx", "zcql", "zcql_batch", "zcjc", "zcgh", "zcjc_batch"}) {
        const QString target = PrintFromTemplate::templatePath(QLatin1String(name));
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(":/reports/%1.rmf").arg(QLatin1String(name)), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Shows the main window of a logged-in session, active, as keys and clicks
// need it.
inline bool showUnlocked(TfrmMain& w) {
    LoginLog::makeCurrent(LoginLog::append(Session().CurrentCzy));
    Session().MainUnlocked = true;
    w.show();
    Session().MainUnlocked = false;
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}
