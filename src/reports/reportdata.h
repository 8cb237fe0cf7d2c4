#pragma once
// Data sources a report reads: a template names its sources (`RMDBDataSet1`
// ...) and the program hands them over, filled from a query or from a grid's
// model in the grid's current order. Field names are matched
// case-insensitively; a field the source lacks prints empty.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QAbstractItemModel;
class QSqlQuery;
class QThread;
class SqlGridModel;

class ReportDataSource {
  public:
    virtual ~ReportDataSource() = default;
    virtual int rowCount() const = 0;
    // -1 when the source has no such field.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // Whether the rows may be read on another thread: they are held in
    // memory or read there through a connection of its own (a model is
    // read on the window's thread only).
    virtual bool anyThread() const { return false; }
    // Reads rows left to be read when the report is laid out, on the
    // thread that lays it out, calling `keepGoing` now and then; false
    // when it said stop (nothing is kept then). Throws DbError.
    virtual bool read(const std::function<bool()>& keepGoing) {
        Q_UNUSED(keepGoing);
        return true;
    }
};

// Rows held column by column: each cell a type tag and eight bytes (the
// number itself, or where its text is). The first distinct texts of a
// column (departments, staff, places: a column's texts repeat) are kept
// once each as strings every cell of that text shares; further texts go
// into the column's buffer, Latin-1 when they fit (codes, dates: a byte a
// character), else UTF-16. A million rows of a few columns take tens of
// megabytes, where a QVariant a cell took hundreds. Values come back as the
// SQL driver gave them.
class ReportRows {
  public:
    explicit ReportRows(int columns = 0);
    void append(const QSqlQuery& query); // the query's current row
    // Gives back what reading reserved ahead.
    void finish();
    int rowCount() const { return m_rows; }
    QVariant value(int row, int column) const;
    qint64 bytes() const; // held by the rows

  private:
    enum Tag : quint8 { Null, Integer, Real, Shared, Text, Latin1, Bytes, Other };
    // Distinct texts of a column kept as shared strings, at most this many.
    static constexpr int SharedTexts = 4096;
    struct Column {
        QVector<quint8> tags;
        QVector<quint64>
            cells;         // number bits, buffer offset, index in `shared`, null's type or index in `others`
        QByteArray buffer; // further texts and bytes, each after its length (varint)
        QVector<QString> shared;
        QHash<QString, quint32> sharedIndex; // while reading
    };
    QVector<Column> m_columns;
    QVector<QVariant> m_others; // values of any other type, kept whole
    int m_rows = 0;
};

// The rows of a query, read once. Money columns of the named tables come out
// as amounts (Money), not as stored ten-thousandths. When another thread can
// read what `db` reads (Background::canReadBeside) the statement waits until
// the report is laid out and runs there, through a connection of that
// thread; rows asked for before that are read where they are asked for.
class QueryDataSource : public ReportDataSource {
  public:
    // Runs (or keeps) the statement with bound values; throws DbError when
    // it runs here.
    QueryDataSource(QSqlDatabase db, const QString& sql, const QVariantList& values = {},
                    const QStringList& moneyTables = {});
    int rowCount() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;
    bool anyThread() const override { return true; }
    bool read(const std::function<bool()>& keepGoing) override;
    // Whether the rows are in (tests).
    bool isRead() const { return m_read.load(std::memory_order_acquire); }

  private:
    void ensureRead() const;
    bool readFrom(QSqlDatabase db, const std::function<bool()>& keepGoing);

    QSqlDatabase m_db; // used on the thread that made the source only
    QThread* m_home;   // that thread
    QString m_path, m_options;
    QString m_sql;
    QVariantList m_values;
    QStringList m_moneyTables;
    std::mutex m_lock; // one reader at a time
    std::atomic<bool> m_read{false};
    QStringList m_fields;
    QVector<bool> m_money;
    ReportRows m_rows;
};

// A live view of a model's rows in the model's current order (a sorted or
// filtered proxy prints as the grid shows it), with the texts it displays.
// Columns are named by `fields` in column order (a grid passes the field
// names of its columns); without them, by the header's Qt::UserRole data,
// else its title.
class ModelDataSource : public ReportDataSource {
  public:
    explicit ModelDataSource(const QAbstractItemModel* model, const QStringList& fields = {});
    int rowCount() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;

  private:
    const QAbstractItemModel* m_model;
    QStringList m_fields;
};

// Every row of a list grid's model in the grid's current order (its title
// sort included), with the columns of the table the list shows (not only
// its visible columns): those named in `fields` (the fields a template
// reads), every column without them. Money columns come out as amounts. The
// grid's current row and selection are left alone. When another thread can
// read what the list reads, the grid's statement in the grid's order is read
// there when the report is laid out; else the rows are read through the
// model on the window's thread, as they are printed.
class GridRowsDataSource : public ReportDataSource {
  public:
    GridRowsDataSource(const SqlGridModel* model, const QString& table, const QStringList& fields = {});
    int rowCount() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;
    bool anyThread() const override { return bool(m_beside); }
    bool read(const std::function<bool()>& keepGoing) override;

  private:
    const SqlGridModel* m_model;
    QStringList m_fields;
    QVector<bool> m_money;
    std::unique_ptr<QueryDataSource> m_beside;
};

// A fixed set of rows (tests, small lists built by code).
class ListDataSource : public ReportDataSource {
  public:
    ListDataSource(const QStringList& fields, const QVector<QVector<QVariant>>& rows)
        : m_fields(fields), m_rows(rows) {}
    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override { return m_rows[row].value(field); }
    bool anyThread() const override { return true; }

  private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
};
