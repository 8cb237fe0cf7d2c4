#include "gridmodel.h"

#include "db/background.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/sqlext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>
#include <utility>

namespace {
// Blocks kept in memory; older ones are read again when scrolled back to.
constexpr int MaxBlocks = 64;
// Blocks at the top of a sorted list are read with OFFSET (a cheap top-N
// sort); deeper ones by key.
constexpr int OffsetBlocks = 4;

// Decimals a footer total is kept to before it is rounded for showing:
// more than any format shows, so rounding it once gives the exact result.
constexpr int TotalDecimals = 6;
constexpr __int128 TotalScale = 1'000'000;

// A total as SUM128 hands it over (an integer, or decimal text: whole digits
// beyond 64 bits, or a sum of floating amounts with its fraction) in
// millionths, the fraction beyond them cut off. False for a floating total
// (one too large to count exactly) and for anything else.
bool totalMillionths(const QVariant& sum, __int128* out) {
    switch (sum.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        *out = __int128(sum.toLongLong()) * TotalScale;
        return true;
    case QMetaType::QString:
        break;
    default:
        return false;
    }
    const QString text = sum.toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    __int128 whole = 0, fraction = 0;
    int decimals = -1, digits = 0;
    for (int i = negative ? 1 : 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && decimals < 0) {
            decimals = 0;
        } else if (c.isDigit() && c.unicode() < 128) {
            if (decimals < 0) {
                if (++digits > 30) return false; // beyond what 128 bits hold in millionths
                whole = whole * 10 + (c.unicode() - '0');
            } else if (decimals < TotalDecimals) {
                fraction = fraction * 10 + (c.unicode() - '0');
                ++decimals;
            }
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    for (int d = qMax(decimals, 0); d < TotalDecimals; ++d)
        fraction *= 10;
    const __int128 v = whole * TotalScale + fraction;
    *out = negative ? -v : v;
    return true;
}

// n/d rounded to the nearest integer, halves away from zero; d > 0.
__int128 roundedQuotient(__int128 n, __int128 d) {
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) q += (n < 0 ? -1 : 1);
    return q;
}

// A total in millionths of its column's unit, rounded once to what the
// column's number format shows; nothing for a format that is no number.
std::optional<QString> totalText(GridFormat format, __int128 total) {
    const auto units = [&] { return roundedQuotient(total, TotalScale); };
    switch (format) {
    case GridFormat::Money:
        return Money::formatUnits(units());
    case GridFormat::Yuan:
        return QStringLiteral("￥") + Money::formatUnits(units());
    case GridFormat::Percent:
        return Money::formatUnits(units()) + QLatin1Char('%');
    case GridFormat::Real: // to the cent, in ten-thousandths for formatUnits
        return Money::formatUnits(roundedQuotient(total, TotalScale / 100) * 100);
    case GridFormat::Integer:
        return Money::formatUnits(units() * 10'000, 0);
    default:
        return std::nullopt;
    }
}

// SQLite steps the window's thread may spend on a list's totals or key
// order before they move to another thread: the count and four sums take
// about 10 steps a row, the keys of a sorted list about 18, so lists up to
// some 50,000 (sorted: 28,000) rows are done at once, in under 20 ms.
int g_foregroundBudget = 500'000;
} // namespace

SqlGridModel::SqlGridModel(QObject* parent) : QAbstractTableModel(parent) {}

SqlGridModel::~SqlGridModel() {
    cancelBackground();
}

void SqlGridModel::setForegroundBudget(int steps) {
    g_foregroundBudget = steps;
}

int SqlGridModel::foregroundBudget() {
    return g_foregroundBudget;
}

QString SqlGridModel::busyText() {
    return QStringLiteral("统计中…");
}

bool SqlGridModel::backgroundBusy() const {
    return (m_totalsJob && !m_totalsJob->finished()) || (m_orderJob && !m_orderJob->finished());
}

void SqlGridModel::setQuery(QSqlDatabase db, const QString& sql, const QVariantList& params,
                            const QString& sortField, Qt::SortOrder sortOrder) {
    reset(true, [&] {
        m_db = db;
        m_sql = sql;
        m_params = params;
        m_sortField = sortField;
        m_sortOrder = sortOrder;
    });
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
        if (m_totalsPending) return busyText();
        return QString(f.text.isEmpty() ? QStringLiteral("共%1条记录") : f.text)
            .replace(QStringLiteral("%1"), QString::number(m_total));
    case FooterKind::Sum: {
        if (m_totalsPending) return busyText();
        const QVariant sum = m_sums.value(field.toLower(), 0);
        // The exact total, rounded once to what the column's format shows.
        __int128 total = 0;
        if (!totalMillionths(sum, &total)) return displayText(field, sum);
        return totalText(format(field), total).value_or(sum.toString());
    }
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
// few rows have been read. The sums are exact however large (SQLite's own SUM
// fails past 64 bits, which would leave the list empty).
QString SqlGridModel::aggregateSql(const QStringList& fields) const {
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& f : fields)
        parts << QStringLiteral("%1(%2)").arg(QLatin1String(SqlExt::Sum128), Sql::ident(f));
    return QStringLiteral("SELECT %1 FROM (%2)").arg(parts.join(QLatin1Char(',')), m_sql);
}

void SqlGridModel::takeAggregate(QSqlQuery& q, const QStringList& fields) {
    m_sums.clear();
    m_total = 0;
    if (q.next()) {
        m_total = q.value(0).toInt();
        for (int i = 0; i < fields.size(); ++i)
            m_sums.insert(fields[i], q.value(i + 1));
    }
    emit footerChanged();
}

// The count and sums on the window's thread while they are cheap (a short
// list, a small register) or where no other thread can read beside it;
// false when they are to be read on another thread.
bool SqlGridModel::readAggregateQuickly() {
    const QStringList fields = sumFields();
    const auto read = [&] {
        QSqlQuery q = Sql::exec(m_db, aggregateSql(fields), m_params);
        takeAggregate(q, fields);
    };
    if (!Background::canReadBeside(m_db)) {
        read();
        return true;
    }
    return Background::withinBudget(m_db, g_foregroundBudget, read);
}

void SqlGridModel::startTotals() {
    struct Result {
        int total = 0;
        QHash<QString, QVariant> sums;
    };
    const auto result = std::make_shared<Result>();
    const QStringList fields = sumFields();
    const QString sql = aggregateSql(fields);
    const QVariantList params = m_params;
    m_takeTotals = [this, result] { applyTotals(result->total, result->sums); };
    m_totalsJob = Background::Job::start(
        m_db,
        [result, fields, sql, params](QSqlDatabase db, Background::Job&) {
            QSqlQuery q = Sql::exec(db, sql, params);
            if (!q.next()) throw DbError(q.lastError());
            result->total = q.value(0).toInt();
            for (int i = 0; i < fields.size(); ++i)
                result->sums.insert(fields[i], q.value(i + 1));
        },
        this, [this](const QString& error) { finishTotals(error); });
}

void SqlGridModel::finishTotals(const QString& error) {
    const std::shared_ptr<Background::Job> job = std::exchange(m_totalsJob, nullptr);
    const std::function<void()> take = std::exchange(m_takeTotals, {});
    if (error.isEmpty()) {
        if (take) take();
        return;
    }
    // The list keeps the rows it shows; the footer stays empty.
    qWarning("grid totals: %s", qPrintable(error));
    m_totalsPending = false;
    m_sums.clear();
    emit footerChanged();
}

// The figures of the whole list: rows beyond those read so far appear.
void SqlGridModel::applyTotals(int total, const QHash<QString, QVariant>& sums) {
    m_sums = sums;
    m_totalsPending = false;
    if (total > m_total) {
        beginInsertRows({}, m_total, total - 1);
        m_total = total;
        endInsertRows();
    } else if (total < m_total) { // rows deleted meanwhile
        beginRemoveRows({}, total, m_total - 1);
        m_total = total;
        endRemoveRows();
    }
    emit footerChanged();
    emit totalsReady();
    locateWhenReady();
}

void SqlGridModel::startOrder() {
    const auto keys = std::make_shared<QVector<QVariant>>();
    const QString sql =
        QStringLiteral("SELECT %1 FROM (%2) %3").arg(Sql::ident(m_keyField), m_sql, orderBy());
    const QVariantList params = m_params;
    m_takeOrder = [this, keys] { applyOrder(std::move(*keys)); };
    m_orderJob = Background::Job::start(
        m_db,
        [keys, sql, params](QSqlDatabase db, Background::Job& job) {
            QSqlQuery q = Sql::exec(db, sql, params);
            while (q.next()) {
                keys->append(q.value(0));
                if ((keys->size() & 0xfff) == 0 && job.cancelled()) return;
            }
            if (q.lastError().isValid()) throw DbError(q.lastError());
        },
        this, [this](const QString& error) { finishOrder(error); });
}

void SqlGridModel::finishOrder(const QString& error) {
    const std::shared_ptr<Background::Job> job = std::exchange(m_orderJob, nullptr);
    const std::function<void()> take = std::exchange(m_takeOrder, {});
    if (!error.isEmpty()) {
        qWarning("grid order: %s", qPrintable(error));
        m_pendingKey = QVariant();
        return;
    }
    if (take) take();
}

void SqlGridModel::applyOrder(QVector<QVariant> order) {
    if (!m_orderRead) {
        m_order = std::move(order);
        m_orderRead = true;
    }
    locateWhenReady();
}

// A locate that waited for the count or the key order is answered once
// neither is being read any more.
void SqlGridModel::locateWhenReady() {
    if (!m_pendingKey.isValid() || m_totalsPending || m_orderJob) return;
    emit locateRequested(std::exchange(m_pendingKey, QVariant()));
}

void SqlGridModel::waitForTotals() {
    if (m_totalsJob) finishTotals(m_totalsJob->takeError());
    if (m_orderJob) finishOrder(m_orderJob->takeError());
}

void SqlGridModel::cancelBackground() {
    for (std::shared_ptr<Background::Job>* job : {&m_totalsJob, &m_orderJob})
        if (*job) (*job)->cancel();
    m_totalsJob.reset();
    m_orderJob.reset();
    m_takeTotals = {};
    m_takeOrder = {};
}

// A sort reads the rows again in the new order; the count and the footer
// stay what they are. The order changes only once the grid has noted its
// current row (modelAboutToBeReset), which it reads in the old order.
void SqlGridModel::setSort(const QString& field, Qt::SortOrder order) {
    reset(false, [&] {
        m_sortField = field;
        m_sortOrder = order;
    });
}

void SqlGridModel::refresh() {
    reset(true, {});
}

void SqlGridModel::reset(bool readTotals, const std::function<void()>& change) {
    beginResetModel();
    if (change) change();
    m_blocks.clear();
    m_blockOrder.clear();
    m_fieldPos.clear();
    m_order.clear();
    m_orderRead = false;
    m_pendingKey = QVariant();
    // A key order being read is of the old order; totals being read stay
    // good through a sort but not through a new query or a refresh.
    if (m_orderJob) m_orderJob->cancel();
    m_orderJob.reset();
    m_takeOrder = {};
    if (readTotals) {
        if (m_totalsJob) m_totalsJob->cancel();
        m_totalsJob.reset();
        m_takeTotals = {};
        m_totalsPending = false;
    }
    try {
        if (readTotals && !readAggregateQuickly()) {
            // A long list: its first rows now, its figures from another thread.
            m_sums.clear();
            loadBlock(0);
            m_total = int(m_blocks.value(0).size());
            m_totalsPending = true;
            startTotals();
            emit footerChanged();
        }
    } catch (...) {
        m_total = 0;
        m_totalsPending = false;
        endResetModel();
        throw;
    }
    endResetModel();
}

void SqlGridModel::setListOrder(const QString& field, Qt::SortOrder order) {
    m_listOrder = field;
    m_listDirection = order;
}

// A list sorted by anything but its key reads its keys in order once, when a
// block deep in the list or the row of a key is wanted: the database sorts
// only keys and the sort terms, and each block is then read by its keys, so a
// deep block costs no more than the first (with OFFSET it would sort whole
// rows). A list in its key order needs no such list.
bool SqlGridModel::readsByKey() const {
    if (m_keyField.isEmpty()) return false;
    return !m_sortField.isEmpty() || listOrderField().compare(m_keyField, Qt::CaseInsensitive) != 0;
}

void SqlGridModel::readOrder() const {
    if (m_orderRead) return;
    QSqlQuery q = Sql::exec(
        m_db, QStringLiteral("SELECT %1 FROM (%2) %3").arg(Sql::ident(m_keyField), m_sql, orderBy()),
        m_params);
    m_order.reserve(m_total);
    while (q.next())
        m_order.append(q.value(0));
    if (q.lastError().isValid()) { // never a part of the order taken for all of it
        m_order.clear();
        throw DbError(q.lastError());
    }
    m_orderRead = true;
}

void SqlGridModel::refreshTo(const QVariant& key) {
    refresh();
    emit locateRequested(key);
}

bool SqlGridModel::sortsByPinyin(const QString& field) const {
    if (format(field) != GridFormat::Text) return false;
    return Schema::columnType(m_table, field) == Schema::ColType::Text && !Schema::isCodeColumn(field);
}

QString SqlGridModel::sortExpression(const QString& field) const {
    const QString f = Sql::ident(field);
    if (sortsByPinyin(field)) return QStringLiteral("%1(%2)").arg(QLatin1String(SqlExt::PinyinKey), f);
    if (format(field) != GridFormat::Text) return f;
    // Codes keep the column's own comparison (case-insensitive).
    if (Schema::columnType(m_table, field) == Schema::ColType::Text)
        return QStringLiteral("IFNULL(%1,'') COLLATE NOCASE").arg(f);
    return QStringLiteral("IFNULL(%1,'')").arg(f);
}

// The title sort, then the list's own order, then the key: every row has one
// place, the same for every statement that reads the list.
QString SqlGridModel::orderBy() const {
    QStringList terms;
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    const auto desc = [](Qt::SortOrder o) {
        return o == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
    };
    if (!m_sortField.isEmpty()) terms << sortExpression(m_sortField) + desc(m_sortOrder);
    const QString list = listOrderField();
    // After a title sort the key runs in the sort's direction, so that the
    // sort's index serves it both ways (read backwards, key included) even
    // where many rows share one value.
    const bool keyAfterSort = !m_sortField.isEmpty() && m_listOrder.isEmpty();
    if (!list.isEmpty() && !same(list, m_sortField))
        terms << Sql::ident(list) + desc(keyAfterSort ? m_sortOrder : m_listDirection);
    if (!m_keyField.isEmpty() && !same(m_keyField, list) && !same(m_keyField, m_sortField))
        terms << Sql::ident(m_keyField);
    return terms.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + terms.join(QLatin1Char(','));
}

QString SqlGridModel::orderedSql(const QString& columns) const {
    return QStringLiteral("SELECT %1 FROM (%2) %3").arg(columns, m_sql, orderBy());
}

QSqlQuery SqlGridModel::blockQuery(int block) const {
    // While the keys are read on the other thread, a block is read with
    // OFFSET rather than by reading the keys here as well.
    if (readsByKey() && (m_orderRead || (block >= OffsetBlocks && !m_orderJob))) readOrder();
    if (!m_orderRead)
        return Sql::exec(m_db,
                         orderedSql() +
                             QStringLiteral(" LIMIT %1 OFFSET %2")
                                 .arg(QString::number(BlockRows), QString::number(block * BlockRows)),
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
    return formatText(format(field), value);
}

QString SqlGridModel::formatText(GridFormat format, const QVariant& value) {
    // No value and the empty text show alike, whatever the column's format.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) return {};
    // A figure past 64 bits (a group's total in a statistics list) as the
    // footer shows such a total. Only number columns look: every text cell
    // of a list, its printout and its export passes here.
    __int128 wide = 0;
    if (format != GridFormat::Text && format != GridFormat::Auto && SqlExt::beyond64Bits(value, &wide))
        if (const std::optional<QString> text = totalText(format, wide * TotalScale)) return *text;
    switch (format) {
    case GridFormat::Money:
        return Money::fromDb(value).toText();
    case GridFormat::Yuan:
        return QStringLiteral("￥") + Money::fromDb(value).toText();
    case GridFormat::Percent:
        return Money::fromDb(value).toText() + QLatin1Char('%');
    case GridFormat::Real: {
        // To the cent as the decimal value reads (7700.165 shows 7700.17),
        // as the export writes it.
        const double v = value.toDouble();
        if (const std::optional<Money> cents = Money::fromComputed(v)) return cents->toText();
        return QString::number(v, 'f', 2);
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
        // Whole-number keys (the usual `id`) compare as numbers: far cheaper
        // than comparing variants over 100,000 rows.
        bool whole = false;
        const qint64 k = key.toLongLong(&whole);
        if (whole && !m_order.isEmpty() && m_order.first().typeId() == QMetaType::LongLong) {
            for (qsizetype i = 0; i < m_order.size(); ++i)
                if (m_order[i].toLongLong() == k && m_order[i].typeId() == QMetaType::LongLong) return int(i);
            return -1;
        }
        return int(m_order.indexOf(key));
    }
    // In key order a row's place is the number of rows whose key comes before
    // it (the key's own index or the table's row order serves the count).
    const QString k = Sql::ident(m_keyField);
    if (!Sql::exists(m_db, QStringLiteral("SELECT 1 FROM (%1) WHERE %2=?").arg(m_sql, k),
                     m_params + QVariantList{key}))
        return -1;
    const QString before = m_listDirection == Qt::DescendingOrder ? QStringLiteral(">") : QStringLiteral("<");
    return int(Sql::count(m_db, QStringLiteral("SELECT count(*) FROM (%1) WHERE %2%3?").arg(m_sql, k, before),
                          m_params + QVariantList{key}));
}

int SqlGridModel::rowOfKeyOrDefer(const QVariant& key) {
    if (m_keyField.isEmpty() || !hasQuery() || !key.isValid()) return -1;
    if (readsByKey() && !m_orderRead) {
        // Whether the key is in the list at all costs one look-up by key.
        if (!Sql::exists(m_db,
                         QStringLiteral("SELECT 1 FROM (%1) WHERE %2=?").arg(m_sql, Sql::ident(m_keyField)),
                         m_params + QVariantList{key}))
            return -1;
        // The keys cost about 18 steps a row: a list known to be longer than
        // the budget allows goes to the other thread at once.
        constexpr qint64 StepsPerKey = 18;
        const bool quick = !Background::canReadBeside(m_db) ||
                           ((m_totalsPending || qint64(m_total) * StepsPerKey <= g_foregroundBudget) &&
                            Background::withinBudget(m_db, g_foregroundBudget, [this] { readOrder(); }));
        if (!quick) {
            m_pendingKey = key;
            if (!m_orderJob) startOrder();
            return Deferred;
        }
    }
    const int row = rowOfKey(key);
    if (row >= m_total && m_totalsPending) {
        m_pendingKey = key;
        return Deferred;
    }
    return row;
}

// The fields that decide a row's place: the title sort and the list order.
QStringList SqlGridModel::orderFields() const {
    QStringList out;
    if (!m_sortField.isEmpty()) out << m_sortField;
    if (!listOrderField().isEmpty()) out << listOrderField();
    return out;
}

int SqlGridModel::updateRow(const QVariant& key) {
    if (m_keyField.isEmpty() || !hasQuery() || !key.isValid() || m_totalsPending || m_fieldPos.isEmpty())
        return -1;
    const int keyPos = m_fieldPos.value(m_keyField.toLower(), -1);
    if (keyPos < 0) return -1;
    // The row as the list holds it: its old values give the difference.
    int block = -1, at = -1;
    for (auto it = m_blocks.cbegin(); it != m_blocks.cend() && block < 0; ++it)
        for (int i = 0; i < it->size(); ++i)
            if (!it->at(i).isEmpty() && it->at(i).at(keyPos) == key) {
                block = it.key();
                at = i;
                break;
            }
    if (block < 0) return -1;
    QSqlQuery q =
        Sql::exec(m_db, QStringLiteral("SELECT * FROM (%1) WHERE %2=?").arg(m_sql, Sql::ident(m_keyField)),
                  m_params + QVariantList{key});
    if (!q.next()) return -1; // it left the list
    const int width = int(m_fieldPos.size());
    if (q.record().count() != width) return -1;
    Row fresh(width);
    for (int i = 0; i < width; ++i)
        fresh[i] = q.value(i);
    const Row& old = m_blocks[block][at];
    for (const QString& f : orderFields()) {
        const int pos = m_fieldPos.value(f.toLower(), -1);
        if (pos < 0 || old[pos] != fresh[pos]) return -1; // its place may have changed
    }
    QHash<QString, QVariant> sums = m_sums;
    for (const QString& f : sumFields()) {
        const int pos = m_fieldPos.value(f, -1);
        __int128 before = 0, after = 0, total = 0;
        const QVariant sum = m_sums.value(f, 0);
        if (pos < 0 || !SqlExt::wideWhole(old[pos], &before) || !SqlExt::wideWhole(fresh[pos], &after))
            return -1;
        // A total with a fraction (or a floating one) is read again.
        const bool fractional =
            sum.typeId() == QMetaType::QString && sum.toString().contains(QLatin1Char('.'));
        if (fractional || !totalMillionths(sum, &total)) return -1;
        total /= TotalScale;
        sums.insert(f, SqlExt::wideValue(total - before + after));
    }
    m_blocks[block][at] = std::move(fresh);
    m_sums = sums;
    const int row = block * BlockRows + at;
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
    emit footerChanged();
    return row;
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
    QSqlQuery q = Sql::exec(m_db,
                            orderedSql(quoted.join(QLatin1Char(','))) +
                                QStringLiteral(" LIMIT -1 OFFSET %1").arg(QString::number(qMax(0, from))),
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
