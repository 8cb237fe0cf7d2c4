#pragma once
// Rows of the consumables tables for the tests of this folder.
#include "db/kvdata.h"
#include "db/sql.h"

#include <QString>

struct TestItem {
    QString wpbh;
    QString wpmc;
    QString wpfl;
    int kcsl = 0;
    int kcsx = 0;
    int kcxx = 0;
    qint64 cbj = 0; // ten-thousandths
    QString ggxh = {};
    QString cd = {};
};

// Appends an item with every text column filled (empty where not given).
inline qint64 insertItem(const TestItem& i) {
    QSqlQuery q = Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into dzyhp (wpbh, wpmc, pyjm, wpfl, txm, ggxh, dw, cd, ysdj, kcsl, "
                       "kcsx, kcxx, cbj, bz) values (?, ?, '', ?, '', ?, '', ?, 0, ?, ?, ?, ?, '')"),
        {i.wpbh, i.wpmc, i.wpfl, i.ggxh, i.cd, i.kcsl, i.kcsx, i.kcxx, i.cbj});
    return q.lastInsertId().toLongLong();
}

// Appends a category with the given id and parent.
inline void insertCategory(qint64 id, const QString& name, const QString& pyjm, qint64 pid) {
    Sql::exec(DM->ADOC1(), QStringLiteral("insert into dzyhpfl (id, fl_name, pyjm, pid) values (?, ?, ?, ?)"),
              {id, name, pyjm, pid});
}

inline void setRight(const QString& column, bool on) {
    Sql::exec(DM->ADOC1(), QStringLiteral("update operator set %1=?").arg(Sql::ident(column)), {on ? 1 : 0});
}
