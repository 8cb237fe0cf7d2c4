#pragma once
// The history list: a small read-only window over the records of one key
// chosen by its opener (one asset, one item, one note), with export, a
// printout of the grid and sorting by title. Each member is a configuration:
// its statement and bound key, columns and footers, caption, and the
// printout's header. Export and print take their messages (and the export's
// optional question) from the list texts of "<objectName>.DBGridEh1".
#include "widgets/gridmodel.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class DataGrid;

struct HistoryListConfig {
    QString objectName;
    QString caption;
    QString select;      // the records, with the key bound
    QVariantList params; // the key
    QString keyField = QStringLiteral("id");
    QString schemaTable; // the table whose column types the grid formats by
    QList<GridColumn> columns;
    QHash<QString, GridFooter> footers;
    QHash<QString, GridFormat> formats; // by field; others follow the schema
    // The printout's header from the current row; empty: the list's own.
    std::function<QString(const DataGrid*)> printTitle;
};

class THistoryList : public QDialog {
    Q_OBJECT
  public:
    explicit THistoryList(HistoryListConfig config, QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }

  public slots:
    void FormShow();
    void TBtnExportClick();
    void TBtnPrintClick();

  private:
    QString listKey() const;
    HistoryListConfig m_config;
    DataGrid* m_grid;
};

// The open loans of one asset: caption "资产编号：<code> 的借出记录".
class Tfrmzcgl_zcjc_hirehistory : public THistoryList {
    Q_OBJECT
  public:
    explicit Tfrmzcgl_zcjc_hirehistory(const QString& zcbh, QWidget* parent = nullptr);
    static HistoryListConfig settings(const QString& zcbh);
};
