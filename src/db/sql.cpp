#include "sql.h"

#include "sqlext.h"

#include <QSqlError>

namespace Sql {
QVariant stored(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && value.toString().isNull()) return QString(QLatin1String(""));
    return value;
}

QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    if (!db.isOpen()) {
        if (!db.open()) throw DbError(db.lastError().text());
        SqlExt::install(db);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (const QVariant& p : params)
        q.addBindValue(stored(p));
    if (!q.exec()) throw DbError(q.lastError().text());
    return q;
}

QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(db, sql, params);
    if (q.next()) return q.value(0);
    return {};
}

qint64 count(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    return scalar(db, sql, params).toLongLong();
}

bool exists(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(db, sql, params);
    return q.next();
}

QString ident(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
} // namespace Sql
