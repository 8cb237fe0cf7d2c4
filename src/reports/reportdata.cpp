/*
 * Implements the report data sources. ReportRows packs query rows column by column into tags,
 * 64-bit slots and byte buffers, and rebuilds a QVariant on demand. QueryDataSource runs its
 * statement once, either in the constructor or later on the layout thread through a connection of
 * its own, and publishes its fields, money flags and rows together behind an atomic flag.
 * ModelDataSource reads an item model directly. GridRowsDataSource either delegates to a
 * QueryDataSource over the grid's ordered statement or reads the grid's model by field name,
 * converting money columns itself.
 */
#include "reports/reportdata.h"

#include "db/background.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "reports/compactbytes.h"
#include "widgets/gridmodel.h"

#include <QAbstractItemModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <cstring>

namespace {
// Linear, case-insensitive search: with duplicate names the first one wins, and a missing name
// gives -1.
int indexOf(const QStringList& fields, const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
} // namespace

// ---------------------------------------------------------------- compact rows

ReportRows::ReportRows(int columns) : m_columns(columns) {}

// Takes one value per column by position, so the query must yield exactly the column count given
// to the constructor. For example, the integer 42 is stored as tag Integer with the bits of 42 in
// the slot.
void ReportRows::append(const QSqlQuery& query) {
    for (int c = 0; c < m_columns.size(); ++c) {
        Column& col = m_columns[c];
        const QVariant v = query.value(c);
        quint64 slot = 0;
        Tag tag = Other;
        const int type = v.typeId();
        if (v.isNull()) {
            tag = Null;
            // The slot keeps the type id, so value() can rebuild a null QVariant of the same type.
            slot = quint64(quint32(type)); // a NULL keeps the type the driver gave it
        } else if (type == QMetaType::LongLong) {
            tag = Integer;
            const qint64 n = v.toLongLong();
            std::memcpy(&slot, &n, sizeof n);
        } else if (type == QMetaType::Double) {
            tag = Real;
            const double d = v.toDouble();
            std::memcpy(&slot, &d, sizeof d);
        } else if (type == QMetaType::QString) {
            const QString text = v.toString();
            // Repeats are found first. If "Sales" first appears as shared text 0, every later
            // "Sales" in that column stores slot 0.
            const auto seen = col.sharedIndex.constFind(text);
            if (seen != col.sharedIndex.constEnd()) {
                tag = Shared;
                slot = *seen;
            } else if (col.shared.size() < SharedTexts) {
                tag = Shared;
                slot = quint64(col.shared.size());
                col.sharedIndex.insert(text, quint32(slot));
                col.shared.append(text);
            } else {
                // The slot is the buffer offset of the length, not of the characters.
                tag = CompactBytes::fitsLatin1(text) ? Latin1 : Text;
                slot = quint64(col.buffer.size());
                CompactBytes::appendVarint(&col.buffer, quint32(text.size()));
                // UTF-16 starts on an even offset, so it is read in place.
                if (tag == Text && col.buffer.size() % 2) col.buffer.append('\0');
                if (tag == Latin1)
                    col.buffer.append(text.toLatin1());
                else
                    col.buffer.append(reinterpret_cast<const char*>(text.constData()),
                                      text.size() * qsizetype(sizeof(QChar)));
            }
        } else if (type == QMetaType::QByteArray) {
            tag = Bytes;
            const QByteArray bytes = v.toByteArray();
            slot = quint64(col.buffer.size());
            CompactBytes::appendVarint(&col.buffer, quint32(bytes.size()));
            col.buffer.append(bytes);
        } else {
            // Types with no tag of their own are kept whole, and the slot is their index in
            // m_others.
            slot = quint64(m_others.size());
            m_others.append(v);
        }
        col.tags.append(tag);
        col.cells.append(slot);
    }
    ++m_rows;
}

// Meant to be called after the last append. The hash is only needed to find repeats while reading,
// so it is dropped here, and reserved capacity is given back.
void ReportRows::finish() {
    for (Column& col : m_columns) {
        col.sharedIndex = {};
        col.shared.squeeze();
        col.tags.squeeze();
        col.cells.squeeze();
        col.buffer.squeeze();
    }
    m_others.squeeze();
}

// Counts capacities rather than sizes, so the figure reflects what is really reserved; after
// finish() that is what is held.
qint64 ReportRows::bytes() const {
    qint64 total = m_others.capacity() * qint64(sizeof(QVariant));
    for (const Column& col : m_columns) {
        total += col.tags.capacity() + col.cells.capacity() * qint64(sizeof(quint64)) + col.buffer.capacity();
        for (const QString& text : col.shared)
            total += qint64(sizeof(QString)) + text.capacity() * qint64(sizeof(QChar));
    }
    return total;
}

// No bounds checks: row and column must be in range.
QVariant ReportRows::value(int row, int column) const {
    const Column& col = m_columns[column];
    const quint64 slot = col.cells[row];
    switch (Tag(col.tags[row])) {
    case Null:
        return QVariant(QMetaType(int(slot)));
    case Integer: {
        qint64 n;
        std::memcpy(&n, &slot, sizeof n);
        return QVariant(qlonglong(n));
    }
    case Real: {
        double d;
        std::memcpy(&d, &slot, sizeof d);
        return QVariant(d);
    }
    case Shared:
        return QVariant(col.shared[qsizetype(slot)]);
    case Text:
    case Latin1:
    case Bytes: {
        // The cell points to the length; UTF-16 follows on an even offset.
        const char* at = col.buffer.constData() + slot;
        const qsizetype n = qsizetype(CompactBytes::readVarint(at));
        if (col.tags[row] == Bytes) return QVariant(QByteArray(at, n));
        if (col.tags[row] == Latin1) return QVariant(QString::fromLatin1(at, n));
        // The same parity test as append: an odd offset here means a pad byte sits before the
        // UTF-16 characters.
        if ((at - col.buffer.constData()) % 2) ++at;
        return QVariant(QString(reinterpret_cast<const QChar*>(at), n));
    }
    case Other:
        return m_others[qsizetype(slot)];
    }
    // Reached only for a tag outside the enum.
    return {};
}

// ---------------------------------------------------------------- query

QueryDataSource::QueryDataSource(QSqlDatabase db, const QString& sql, const QVariantList& values,
                                 const QStringList& moneyTables)
    : m_db(db), m_home(QThread::currentThread()), m_sql(sql), m_values(values), m_moneyTables(moneyTables) {
    // Only the path and options are kept, and no statement runs yet; read() runs it later on the
    // thread that lays out the report.
    if (Background::canReadBeside(db)) {
        m_path = db.databaseName();
        m_options = db.connectOptions();
        return;
    }
    // Reads right away on this thread with no stop callback, so a DbError leaves the constructor.
    readFrom(db, {});
}

bool QueryDataSource::readFrom(QSqlDatabase db, const std::function<bool()>& keepGoing) {
    // The stop callback is asked after every 1000th row (at 1000, 2000, and so on), not after each
    // row.
    constexpr int RowsBetweenLooks = 1000;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A long sort before the first row stops too when told to.
    const Background::StopWhenTold stop(db, keepGoing);
    const auto stopped = [&] { return keepGoing && !keepGoing(); };
    // Each failure that comes after a stop request returns false instead of throwing.
    if (!q.prepare(m_sql)) {
        if (stopped()) return false;
        throw DbError(q.lastError(), m_sql);
    }
    for (const QVariant& v : m_values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (stopped()) return false;
        throw DbError(q.lastError(), m_sql);
    }
    // A column is money when any of the named tables marks its field as a money column.
    const QSqlRecord rec = q.record();
    QStringList fields;
    QVector<bool> money(rec.count(), false);
    for (int i = 0; i < rec.count(); ++i) {
        fields << rec.fieldName(i);
        for (const QString& table : m_moneyTables)
            money[i] = money[i] || Schema::isMoneyColumn(table, rec.fieldName(i));
    }
    ReportRows rows(rec.count());
    while (q.next()) {
        rows.append(q);
        // Returning here discards the rows read so far, since they live only in the local `rows`.
        if (rows.rowCount() % RowsBetweenLooks == 0 && stopped()) return false;
    }
    if (q.lastError().isValid()) {
        if (stopped()) return false;
        throw DbError(q.lastError(), m_sql);
    }
    // Results go into the members only after every row is in. The release store pairs with the
    // acquire in isRead(), so a thread that sees true also sees the fields and rows.
    rows.finish();
    m_fields = fields;
    m_money = money;
    m_rows = std::move(rows);
    m_read.store(true, std::memory_order_release);
    return true;
}

// Double-checked: a quick test without the lock, then another under it, because a concurrent
// reader may have finished meanwhile. On the home thread the original connection is used;
// elsewhere a connection is opened from the saved path and options.
bool QueryDataSource::read(const std::function<bool()>& keepGoing) {
    if (isRead()) return true;
    std::lock_guard<std::mutex> hold(m_lock);
    if (isRead()) return true;
    if (QThread::currentThread() == m_home) return readFrom(m_db, keepGoing);
    Background::Connection connection(m_path, m_options);
    return readFrom(connection.db(), keepGoing);
}

// Rows asked for before the layout reads them are read here, on the asking thread and with no
// stop. The const_cast is there because reading fills the members.
void QueryDataSource::ensureRead() const {
    if (!isRead()) const_cast<QueryDataSource*>(this)->read({});
}

int QueryDataSource::rowCount() const {
    ensureRead();
    return m_rows.rowCount();
}

int QueryDataSource::fieldIndex(const QString& name) const {
    ensureRead();
    return indexOf(m_fields, name);
}

// Does not call ensureRead(), so rowCount() or fieldIndex() must have been called first. Non-null
// money cells become Money amounts.
QVariant QueryDataSource::value(int row, int field) const {
    const QVariant v = m_rows.value(row, field);
    return m_money[field] && !v.isNull() ? QVariant::fromValue(Money::fromDb(v)) : v;
}

ModelDataSource::ModelDataSource(const QAbstractItemModel* model, const QStringList& fields)
    : m_model(model), m_fields(fields) {
    // A printout takes every row of the list, not only those counted so far.
    if (auto* grid = qobject_cast<const SqlGridModel*>(model))
        const_cast<SqlGridModel*>(grid)->waitForTotals();
    // `fields` names the leading columns, and the rest take header names. With fields {"a"} on a
    // 3-column model, column 0 is "a" and columns 1 and 2 take their header UserRole data, else
    // their titles.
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
    // Reads the display role, so the texts come as the model shows them.
    return m_model->index(row, field).data();
}

GridRowsDataSource::GridRowsDataSource(const SqlGridModel* model, const QString& table,
                                       const QStringList& fields)
    : m_model(model) {
    // An unknown table yields no fields, and a `fields` entry the table lacks is dropped.
    if (const Schema::Table* t = Schema::findTable(table))
        for (const Schema::Column& c : t->columns)
            if (fields.isEmpty() || fields.contains(c.name, Qt::CaseInsensitive)) {
                m_fields << c.name;
                m_money << (c.type == Schema::ColType::Money);
            }
    // The LIMIT 0 wrapper learns the statement's columns without fetching rows. Passing the table
    // as the money table makes the delegate convert money itself.
    if (model && model->hasQuery() && Background::canReadBeside(model->database())) {
        // Only the columns the list's statement has: a field it lacks prints empty.
        const QSqlRecord shape =
            Sql::exec(model->database(), QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(model->sql()),
                      model->params())
                .record();
        QStringList columns;
        for (const QString& f : std::as_const(m_fields))
            if (shape.indexOf(f) >= 0) columns << Sql::ident(f);
        // Keeps the select list non-empty when the statement has none of the wanted columns.
        if (columns.isEmpty()) columns << QStringLiteral("NULL AS ") + Sql::ident(QStringLiteral("__none"));
        m_beside = std::make_unique<QueryDataSource>(model->database(),
                                                     model->orderedSql(columns.join(QLatin1Char(','))),
                                                     model->params(), QStringList{table});
        return;
    }
    // A printout takes every row of the list, not only those counted so far.
    if (model) const_cast<SqlGridModel*>(model)->waitForTotals();
}

bool GridRowsDataSource::read(const std::function<bool()>& keepGoing) {
    // Without a delegate there is nothing to read ahead, so this reports success.
    return !m_beside || m_beside->read(keepGoing);
}

int GridRowsDataSource::rowCount() const {
    if (m_beside) return m_beside->rowCount();
    return m_model ? m_model->rowCount() : 0;
}

int GridRowsDataSource::fieldIndex(const QString& name) const {
    // With a delegate, indexes follow the delegate's own columns, not m_fields.
    if (m_beside) return m_beside->fieldIndex(name);
    return indexOf(m_fields, name);
}

QVariant GridRowsDataSource::value(int row, int field) const {
    if (m_beside) return m_beside->value(row, field);
    // Looks the value up by field name, so the model's column order does not matter.
    const QVariant v = m_model->value(row, m_fields[field]);
    return m_money[field] && !v.isNull() ? QVariant::fromValue(Money::fromDb(v)) : v;
}

int ListDataSource::fieldIndex(const QString& name) const {
    return indexOf(m_fields, name);
}
