#pragma once
// Data sources a report reads: a template names its sources (`RMDBDataSet1`
// ...) and the program hands them over, filled from a query or from a grid's
// model in the grid's current order. Field names are matched
// case-insensitively; a field the source lacks prints empty.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class QAbstractItemModel;
class SqlGridModel;

class ReportDataSource {
  public:
    virtual ~ReportDataSource() = default;
    virtual int rowCount() const = 0;
    // -1 when the source has no such field.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // Whether the rows may be read on another thread: they are held in
    // memory (a model is read on the window's thread only).
    virtual bool anyThread() const { return false; }
};

// The rows of a query, read once. Money columns of the named tables come out
// as amounts (Money), not as stored ten-thousandths.
class QueryDataSource : public ReportDataSource {
  public:
    // Runs the statement with bound values; throws DbError.
    QueryDataSource(QSqlDatabase db, const QString& sql, const QVariantList& values = {},
                    const QStringList& moneyTables = {});
    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override { return m_rows[row][field]; }
    bool anyThread() const override { return true; }

  private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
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
// sort included), read through the model as the rows are printed, with every
// column of the table the list shows (not only its visible columns). Money
// columns come out as amounts. The grid's current row and selection are
// left alone.
class GridRowsDataSource : public ReportDataSource {
  public:
    GridRowsDataSource(const SqlGridModel* model, const QString& table);
    int rowCount() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;

  private:
    const SqlGridModel* m_model;
    QStringList m_fields;
    QVector<bool> m_money;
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
