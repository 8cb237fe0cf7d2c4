#include "reports/reportdata.h"

#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "widgets/gridmodel.h"

#include <QAbstractItemModel>
#include <QSqlRecord>

namespace {
int indexOf(const QStringList& fields, const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
} // namespace

QueryDataSource::QueryDataSource(QSqlDatabase db, const QString& sql, const QVariantList& values,
                                 const QStringList& moneyTables) {
    QSqlQuery q = Sql::exec(db, sql, values);
    q.setForwardOnly(true);
    const QSqlRecord rec = q.record();
    QVector<bool> money(rec.count(), false);
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        for (const QString& table : moneyTables)
            money[i] = money[i] || Schema::isMoneyColumn(table, rec.fieldName(i));
    }
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i) {
            const QVariant v = q.value(i);
            row[i] = money[i] && !v.isNull() ? QVariant::fromValue(Money::fromDb(v)) : v;
        }
        m_rows.append(std::move(row));
    }
}

int QueryDataSource::fieldIndex(const QString& name) const {
    return indexOf(m_fields, name);
}

ModelDataSource::ModelDataSource(const QAbstractItemModel* model, const QStringList& fields)
    : m_model(model), m_fields(fields) {
    // A printout takes every row of the list, not only those counted so far.
    if (auto* grid = qobject_cast<const SqlGridModel*>(model))
        const_cast<SqlGridModel*>(grid)->waitForTotals();
    for (int c = int(m_fields.size()); c < model->columnCount(); ++c) {
        const QVariant key = model->headerData(c, Qt::Horizontal, Qt::UserRole);
        m_fields << (key.isValid() ? key.toString() : model->headerData(c, Qt::Horizontal).toString());
    }
}

int ModelDataSource::rowCount() const {
    return m_model->rowCount();
}

int ModelDataSource::fieldIndex(const QString& name) const {
    return indexOf(m_fields, name);
}

QVariant ModelDataSource::value(int row, int field) const {
    return m_model->index(row, field).data();
}

GridRowsDataSource::GridRowsDataSource(const SqlGridModel* model, const QString& table) : m_model(model) {
    // A printout takes every row of the list, not only those counted so far.
    if (model) const_cast<SqlGridModel*>(model)->waitForTotals();
    if (const Schema::Table* t = Schema::findTable(table))
        for (const Schema::Column& c : t->columns) {
            m_fields << c.name;
            m_money << (c.type == Schema::ColType::Money);
        }
}

int GridRowsDataSource::rowCount() const {
    return m_model ? m_model->rowCount() : 0;
}

int GridRowsDataSource::fieldIndex(const QString& name) const {
    return indexOf(m_fields, name);
}

QVariant GridRowsDataSource::value(int row, int field) const {
    const QVariant v = m_model->value(row, m_fields[field]);
    return m_money[field] && !v.isNull() ? QVariant::fromValue(Money::fromDb(v)) : v;
}

int ListDataSource::fieldIndex(const QString& name) const {
    return indexOf(m_fields, name);
}
