#include "picklist.h"

#include "db/kvdata.h"
#include "db/sql.h"

#include <QComboBox>

void FillPickList(QComboBox* combo, const QString& table, const QString& column, const QString& clause,
                  const QVariantList& params) {
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(Sql::ident(column), Sql::ident(table));
    if (!clause.isEmpty()) sql += QLatin1Char(' ') + clause;
    // The table's order is its row order, stated: without it the database
    // may read through an index on the column (operator names: alphabetical).
    if (!clause.contains(QLatin1String("order by"), Qt::CaseInsensitive))
        sql += QStringLiteral(" ORDER BY rowid");
    QSqlQuery q = Sql::exec(DM->ADOC1(), sql, params);
    QStringList items;
    while (q.next())
        items << q.value(0).toString();
    combo->addItems(items);
}

void RefillPickList(QComboBox* combo, const QString& table, const QString& column, const QString& clause,
                    const QVariantList& params, const QString& leading) {
    combo->clear();
    combo->setCurrentText(QString());
    combo->show();
    if (!leading.isEmpty()) combo->addItem(leading);
    FillPickList(combo, table, column, clause, params);
}
