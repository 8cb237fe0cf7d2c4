#pragma once
// The model behind every list grid: one SQL query with bound parameters,
// read lazily in blocks of rows, with the row count and the footer sums of
// the whole query taken from one aggregate statement. Display formats and
// footers belong to field names, never to column positions.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace Background {
class Job;
}

// How a field's values are shown (and exported).
enum class GridFormat {
    Auto,    // from the schema type of the field in the grid's table
    Text,    // as stored (codes keep their leading zeros)
    Integer, // whole numbers
    Money,   // ten-thousandths shown "###0.00"
    Yuan,    // ten-thousandths shown "￥###0.00"
    Percent, // ten-thousandths of a percentage shown "###0.00%"
    Real,    // a computed floating amount (not ten-thousandths) shown "###0.00"
};

// One design column of a grid, in grid order.
struct GridColumn {
    QString field;
    QString caption;
    int width = 80; // pixels
    bool visible = true;
};

enum class FooterKind { None, Text, Count, Sum };

// The footer cell of a field. Count shows `text` with "%1" replaced by the
// number of rows ("共%1条记录" when empty); Text shows `text` as it is.
struct GridFooter {
    FooterKind kind = FooterKind::None;
    QString text;
    Qt::Alignment alignment = Qt::AlignCenter;
};

class SqlGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int BlockRows = 256;

    explicit SqlGridModel(QObject* parent = nullptr);
    ~SqlGridModel() override;

    // The list's query: a whole select statement and its bound values, its
    // sort set to `sortField` (empty: none) as setSort() would, in the same
    // reading: a list shown in an order of its own reads once. Throws
    // DbError when the statement fails.
    void setQuery(QSqlDatabase db, const QString& sql, const QVariantList& params = {},
                  const QString& sortField = {}, Qt::SortOrder sortOrder = Qt::AscendingOrder);
    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }
    QSqlDatabase database() const { return m_db; }
    bool hasQuery() const { return !m_sql.isEmpty(); }

    // The table whose schema types give the Auto formats.
    void setSchemaTable(const QString& table) { m_table = table; }
    QString schemaTable() const { return m_table; }
    // A field that identifies a row (e.g. `id`): selected keys, locate, and
    // the tie-break that keeps a sorted order stable between blocks.
    void setKeyField(const QString& field) { m_keyField = field; }
    QString keyField() const { return m_keyField; }
    // The list's own order while no title is clicked, and the tie-break of a
    // title sort: a field of the statement (the key field when none is set).
    // Rows are shown and a key's row is found in this one order, whatever
    // order the database would read the statement in (its indexes differ).
    void setListOrder(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
    QString listOrderField() const { return m_listOrder.isEmpty() ? m_keyField : m_listOrder; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;

    void setFormat(const QString& field, GridFormat format);
    GridFormat format(const QString& field) const;
    void setAlignment(const QString& field, Qt::Alignment alignment);
    Qt::Alignment alignment(const QString& field) const;
    // A new sum shows from the next setQuery or refresh.
    void setFooter(const QString& field, const GridFooter& footer);
    GridFooter footer(const QString& field) const;
    bool hasFooter() const;
    // The footer cell of a field as shown: count, sum or text.
    QString footerText(const QString& field) const;

    // Sort by a field (empty: the list's own order). Text sorts by pinyin,
    // codes, dates and numbers as stored; ties keep the list's order. Throws
    // DbError.
    void setSort(const QString& field, Qt::SortOrder order);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Reads the count and footer again and drops the rows read so far, so a
    // row a dialog appended or edited shows at once. Throws DbError.
    void refresh();

    // A long list shows its first rows at once; its count and footer sums
    // are read on a thread of their own and arrive later (totalsReady),
    // meanwhile rowCount() is the rows read so far and the footer shows a
    // busy mark. A short list (or a database another thread cannot read
    // beside this one) has them at once, as before.
    bool totalsPending() const { return m_totalsPending; }
    // Whether work of this list still runs on another thread.
    bool backgroundBusy() const;
    // Blocks until the count, the sums and any key order being read are in
    // (for code that needs every row: printing, stepping to the last row).
    void waitForTotals();
    // How much a list may cost on the window's thread before its count and
    // sums (and the key order of a sorted list) move to another thread, in
    // SQLite virtual-machine steps (0: always move). Tests lower it.
    static void setForegroundBudget(int steps);
    static int foregroundBudget();
    // The text the footer shows while its figures are being counted.
    static QString busyText();

    // After a save changed the row of `key`: reads that row again and adjusts
    // the footer sums by the difference, without reading the list again.
    // Returns the row, or -1 when its membership or place in the order may
    // have changed (it left the list, a field the list is ordered by changed,
    // it was not among the rows read, the figures are still being counted):
    // then the caller refreshes. Throws DbError.
    int updateRow(const QVariant& key);
    // Row of `key` when it can be told without waiting for background work;
    // -1 when the key is not in the list; Deferred when the answer needs
    // the count or the key order being read: the model then emits
    // locateRequested(key) once it has them. Throws DbError.
    static constexpr int Deferred = -2;
    int rowOfKeyOrDefer(const QVariant& key);
    // Forgets a locate waiting for background work (the user moved on).
    void dropPendingLocate() { m_pendingKey = QVariant(); }
    // Whether a locate waits for background work.
    bool locatePending() const { return m_pendingKey.isValid(); }
    // Refresh, then ask the grid showing this model to make `key` current:
    // for dialogs that append to a shared list they hold only as a model.
    void refreshTo(const QVariant& key);

    // The statement that yields the rows in the grid's order, selecting
    // `columns` (a list of quoted names) or every field.
    QString orderedSql(const QString& columns = QStringLiteral("*")) const;
    // What a title sort on the field orders by: PINYIN_KEY(field) for names
    // and other text, IFNULL(field,'') for codes and dates (NULL and '' sort
    // alike), the field itself for numbers.
    QString sortExpression(const QString& field) const;
    // Whether a title sort on the field orders by pinyin.
    bool sortsByPinyin(const QString& field) const;
    // Formats a stored value of a field for display.
    QString displayText(const QString& field, const QVariant& value) const;
    // The same for a value of a column of that format (usable on any thread).
    static QString formatText(GridFormat format, const QVariant& value);
    // Stored value of a field in a row (invalid when out of range).
    QVariant value(int row, const QString& field) const;
    QVariant keyAt(int row) const;
    // Row of the first row whose key equals `key`, or -1. Throws DbError.
    int rowOfKey(const QVariant& key) const;
    // First row at or after `from` whose shown text of the field (any shown
    // field when empty) contains `text` (or equals it with wholeCell), or -1.
    int findRow(const QString& field, const QString& text, int from, bool wholeCell) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    void footerChanged();
    void locateRequested(const QVariant& key);
    // The count and footer sums read on another thread are in.
    void totalsReady();

  private:
    using Row = QVector<QVariant>;
    QString orderBy() const; // "ORDER BY ..." of the sort and the list order
    const Row* rowAt(int row) const;
    QSqlQuery blockQuery(int block) const;
    void loadBlock(int block) const;
    QString aggregateSql(const QStringList& fields) const;
    void takeAggregate(QSqlQuery& q, const QStringList& fields);
    bool readAggregateQuickly();
    void startTotals();
    void applyTotals(int total, const QHash<QString, QVariant>& sums);
    void finishTotals(const QString& error);
    void finishOrder(const QString& error);
    void startOrder();
    void applyOrder(QVector<QVariant> order);
    void cancelBackground();
    void locateWhenReady();
    void reset(bool readTotals, const std::function<void()>& change);
    bool readsByKey() const;
    void readOrder() const;
    QStringList sumFields() const;
    QStringList orderFields() const;

    QSqlDatabase m_db;
    QString m_sql;
    QVariantList m_params;
    QString m_table;
    QString m_keyField;
    QString m_listOrder;
    Qt::SortOrder m_listDirection = Qt::AscendingOrder;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<GridColumn> m_columns;
    QHash<QString, GridFormat> m_formats;
    QHash<QString, Qt::Alignment> m_alignments;
    QHash<QString, GridFooter> m_footers;
    int m_total = 0;
    // Totals as SUM128 gives them: integers, or decimal text beyond 64 bits.
    QHash<QString, QVariant> m_sums;
    // Rows read so far, by block; field positions of the result set.
    mutable QHash<int, QVector<Row>> m_blocks;
    mutable QList<int> m_blockOrder;
    mutable QHash<QString, int> m_fieldPos;
    // Keys in the sorted order, read when first needed (sorted lists only).
    mutable QVector<QVariant> m_order;
    mutable bool m_orderRead = false;
    // Work on other threads: the count and sums, the key order.
    bool m_totalsPending = false;
    std::shared_ptr<Background::Job> m_totalsJob;
    std::shared_ptr<Background::Job> m_orderJob;
    std::function<void()> m_takeTotals; // applies a finished totals job's result
    std::function<void()> m_takeOrder;
    QVariant m_pendingKey; // a locate waiting for them
};
