#include "gridmodel.h"

#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Blocks kept in memory; older ones are read again when scrolled back to.
constexpr int MaxBlocks = 64;
// Blocks at the top of a sorted list are read with OFFSET (a cheap top-N
// sort); deeper ones by key.
constexpr int OffsetBlocks = 4;
} // namespace

SqlGridModel::SqlGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void SqlGridModel::setQuery(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    m_db = db;
    m_sql = sql;
    m_params = params;
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    refresh();
}

void SqlGridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int SqlGridModel::columnOf(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void SqlGridModel::setFormat(const QString& field, GridFormat format) {
    m_formats.insert(field.toLower(), format);
}

GridFormat SqlGridModel::format(const QString& field) const {
    const GridFormat f = m_formats.value(field.toLower(), GridFormat::Auto);
    if (f != GridFormat::Auto) return f;
    switch (Schema::columnType(m_table, field)) {
    case Schema::ColType::Money:
        return GridFormat::Money;
    case Schema::ColType::Integer:
    case Schema::ColType::AutoId:
    case Schema::ColType::Bool:
        return GridFormat::Integer;
    default:
        return GridFormat::Text;
    }
}

void SqlGridModel::setAlignment(const QString& field, Qt::Alignment alignment) {
    m_alignments.insert(field.toLower(), alignment);
}

Qt::Alignment SqlGridModel::alignment(const QString& field) const {
    return m_alignments.value(field.toLower(), Qt::AlignLeft | Qt::AlignVCenter);
}

void SqlGridModel::setFooter(const QString& field, const GridFooter& footer) {
    m_footers.insert(field.toLower(), footer);
    emit footerChanged();
}

GridFooter SqlGridModel::footer(const QString& field) const {
    return m_footers.value(field.toLower());
}

bool SqlGridModel::hasFooter() const {
    for (const GridFooter& f : m_footers)
        if (f.kind != FooterKind::None) return true;
    return false;
}

QString SqlGridModel::footerText(const QString& field) const {
    const GridFooter f = footer(field);
    switch (f.kind) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return f.text;
    case FooterKind::Count:
        return QString(f.text.isEmpty() ? QStringLiteral("共%1条记录") : f.text)
            .replace(QStringLiteral("%1"), QString::number(m_total));
    case FooterKind::Sum:
        return displayText(field, m_sums.value(field.toLower(), 0));
    }
    return {};
}

QStringList SqlGridModel::sumFields() const {
    QStringList out;
    for (auto it = m_footers.cbegin(); it != m_footers.cend(); ++it)
        if (it->kind == FooterKind::Sum) out << it.key();
    return out;
}

// One statement gives the count and every sum of the whole query, however
// few rows have been read.
void SqlGridModel::readAggregate() {
    const QStringList fields = sumFields();
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& f : fields)
        parts << QStringLiteral("COALESCE(SUM(%1),0)").arg(Sql::ident(f));
    QSqlQuery q = Sql::exec(
        m_db, QStringLiteral("SELECT %1 FROM (%2)").arg(parts.join(QLatin1Char(',')), m_sql), m_params);
    m_sums.clear();
    m_total = 0;
    if (q.next()) {
        m_total = q.value(0).toInt();
        for (int i = 0; i < fields.size(); ++i)
            m_sums.insert(fields[i], q.value(i + 1));
    }
    emit footerChanged();
}

void SqlGridModel::setSort(const QString& field, Qt::SortOrder order) {
    m_sortField = field;
    m_sortOrder = order;
    refresh();
}

void SqlGridModel::refresh() {
    beginResetModel();
    m_blocks.clear();
    m_blockOrder.clear();
    m_fieldPos.clear();
    m_order.clear();
    m_orderRead = false;
    try {
        readAggregate();
    } catch (...) {
        m_total = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

// A sorted list with a key reads its keys in order once, when a block deep
// in the list or the row of a key is wanted: the database sorts only keys and
// the sort field, and each block is then read by its keys, so a deep block
// costs no more than the first (with OFFSET it would sort whole rows).
bool SqlGridModel::readsByKey() const {
    return !m_sortField.isEmpty() && !m_keyField.isEmpty();
}

void SqlGridModel::readOrder() const {
    if (m_orderRead) return;
    QSqlQuery q = Sql::exec(
        m_db, QStringLiteral("SELECT %1 FROM (%2) %3").arg(Sql::ident(m_keyField), m_sql, orderBy()),
        m_params);
    m_order.reserve(m_total);
    while (q.next())
        m_order.append(q.value(0));
    m_orderRead = true;
}

void SqlGridModel::refreshTo(const QVariant& key) {
    refresh();
    emit locateRequested(key);
}

QString SqlGridModel::orderBy() const {
    if (m_sortField.isEmpty()) return {};
    QString order = Sql::ident(m_sortField);
    if (m_sortOrder == Qt::DescendingOrder) order += QStringLiteral(" DESC");
    if (!m_keyField.isEmpty() && m_keyField.compare(m_sortField, Qt::CaseInsensitive) != 0)
        order += QStringLiteral(",") + Sql::ident(m_keyField);
    return QStringLiteral("ORDER BY ") + order;
}

QString SqlGridModel::orderedSql() const {
    if (m_sortField.isEmpty()) return m_sql;
    return QStringLiteral("SELECT * FROM (%1) %2").arg(m_sql, orderBy());
}

QSqlQuery SqlGridModel::blockQuery(int block) const {
    if (readsByKey() && (m_orderRead || block >= OffsetBlocks)) readOrder();
    if (!m_orderRead)
        return Sql::exec(
            m_db,
            QStringLiteral("SELECT * FROM (%1) LIMIT %2 OFFSET %3")
                .arg(orderedSql(), QString::number(BlockRows), QString::number(block * BlockRows)),
            m_params);
    QVariantList keys = m_order.mid(block * BlockRows, BlockRows).toList();
    if (keys.isEmpty()) keys << QVariant(); // rows deleted meanwhile: none to read
    const QString marks = QStringLiteral("?,").repeated(keys.size()).chopped(1);
    return Sql::exec(
        m_db, QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)").arg(m_sql, Sql::ident(m_keyField), marks),
        m_params + keys);
}

void SqlGridModel::loadBlock(int block) const {
    QSqlQuery q = blockQuery(block);
    if (m_fieldPos.isEmpty()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m_fieldPos.insert(r.fieldName(i).toLower(), i);
    }
    const int width = int(m_fieldPos.size());
    const int keyPos = m_fieldPos.value(m_keyField.toLower(), -1);
    // Rows read by key arrive in any order: each goes to its own place (a
    // row deleted meanwhile stays empty until the next refresh).
    QHash<QString, int> place;
    if (m_orderRead) {
        const int first = block * BlockRows;
        for (int i = first; i < qMin(first + BlockRows, int(m_order.size())); ++i)
            place.insert(m_order[i].toString(), i - first);
    }
    QVector<Row> rows(place.size());
    while (q.next()) {
        Row r(width);
        for (int i = 0; i < width; ++i)
            r[i] = q.value(i);
        if (!m_orderRead)
            rows.append(std::move(r));
        else if (const int at = place.value(r.value(keyPos).toString(), -1); at >= 0)
            rows[at] = std::move(r);
    }
    if (m_blockOrder.size() >= MaxBlocks) m_blocks.remove(m_blockOrder.takeFirst());
    m_blocks.insert(block, std::move(rows));
    m_blockOrder.append(block);
}

const SqlGridModel::Row* SqlGridModel::rowAt(int row) const {
    if (row < 0 || row >= m_total) return nullptr;
    const int block = row / BlockRows;
    if (!m_blocks.contains(block)) {
        try {
            loadBlock(block);
        } catch (const DbError& e) {
            qWarning("grid: %s", qPrintable(e.message()));
            return nullptr;
        }
    }
    const QVector<Row>& rows = m_blocks[block];
    const int i = row % BlockRows;
    return i < rows.size() && !rows[i].isEmpty() ? &rows[i] : nullptr;
}

QVariant SqlGridModel::value(int row, const QString& field) const {
    const Row* r = rowAt(row);
    if (!r) return {};
    const auto it = m_fieldPos.constFind(field.toLower());
    return it == m_fieldPos.constEnd() ? QVariant() : r->at(*it);
}

QVariant SqlGridModel::keyAt(int row) const {
    return value(row, m_keyField);
}

QString SqlGridModel::displayText(const QString& field, const QVariant& value) const {
    if (value.isNull()) return {};
    switch (format(field)) {
    case GridFormat::Money:
        return Money::fromDb(value).toText();
    case GridFormat::Percent:
        return Money::fromDb(value).toText() + QLatin1Char('%');
    case GridFormat::Real: {
        const QString text = QString::number(value.toDouble(), 'f', 2);
        return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
    }
    case GridFormat::Integer:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

int SqlGridModel::rowOfKey(const QVariant& key) const {
    if (m_keyField.isEmpty() || !hasQuery() || !key.isValid()) return -1;
    if (readsByKey()) {
        readOrder();
        return int(m_order.indexOf(key));
    }
    // Numbered in the grid's order by the database, which sorts only the key
    // and the sort field instead of whole rows.
    const QString k = Sql::ident(m_keyField);
    const QVariant row = Sql::scalar(m_db,
                                     QStringLiteral("SELECT rn FROM (SELECT %1, ROW_NUMBER() OVER (%2) AS rn "
                                                    "FROM (%3)) WHERE %1=? LIMIT 1")
                                         .arg(k, orderBy(), m_sql),
                                     m_params + QVariantList{key});
    return row.isValid() ? row.toInt() - 1 : -1;
}

int SqlGridModel::findRow(const QString& field, const QString& text, int from, bool wholeCell) const {
    if (!hasQuery() || text.isEmpty()) return -1;
    QStringList fields;
    for (const GridColumn& c : m_columns)
        if (c.visible && (field.isEmpty() || c.field.compare(field, Qt::CaseInsensitive) == 0))
            fields << c.field;
    if (fields.isEmpty()) return -1;
    QStringList quoted;
    for (const QString& f : fields)
        quoted << Sql::ident(f);
    QSqlQuery q =
        Sql::exec(m_db,
                  QStringLiteral("SELECT %1 FROM (%2) LIMIT -1 OFFSET %3")
                      .arg(quoted.join(QLatin1Char(',')), orderedSql(), QString::number(qMax(0, from))),
                  m_params);
    for (int row = qMax(0, from); q.next(); ++row)
        for (int i = 0; i < fields.size(); ++i) {
            const QString shown = displayText(fields[i], q.value(i));
            if (wholeCell ? shown.compare(text, Qt::CaseInsensitive) == 0
                          : shown.contains(text, Qt::CaseInsensitive))
                return row;
        }
    return -1;
}

int SqlGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_total;
}

int SqlGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SqlGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_columns.size()) return {};
    const QString& field = m_columns[index.column()].field;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(field, value(index.row(), field));
    case Qt::EditRole:
        return value(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(field));
    default:
        return {};
    }
}

QVariant SqlGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SqlGridModel::flags(const QModelIndex& index) const {
    // Read-only: lists are changed through their dialogs, never in the cells.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
