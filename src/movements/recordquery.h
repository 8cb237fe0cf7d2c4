#pragma once
// The record query form: the list window of one kind of movement record.
// A toolbar over the shared grid showing the records joined with their
// asset's card, with the list's stored column layout, formats and footers
// by field, find (Ctrl+F) and title sort; modify through the list's dialog
// by the row's `id`, delete, 全部, Excel export, the list printout, vouchers
// printed from templates over every listed row, and their designers. One
// design, configured per list (transfers, repairs, lending …).
#include "widgets/gridmodel.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class DataGrid;
class QToolButton;

// A voucher printed over every listed row.
struct RecordVoucher {
    QString action;       // objectName of its print-menu item
    QString caption;      // "打印单个资产调拨凭证"
    QString templateName; // "zcdb"
    bool busyCursor = false;
};

// A designer entry of a template.
struct RecordDesigner {
    QString action;  // objectName of its menu item (unused when it is the only one)
    QString caption; // "设计单个资产调拨凭证"
    QString templateName;
    QString right;
};

// A search's condition on the list's statement, with its bound values.
struct RecordFilter {
    QString condition;
    QVariantList params;
};

struct RecordQueryConfig {
    QString objectName; // the list's class name, also its list-routine key prefix
    QString caption;
    QString layoutKey; // `fieldshow`.`table_name`
    QString select;    // select … from records, cards where the join
    // The list's own order: this field of the statement, then the row's
    // `id`. It is the grid's sort, so the count and the footer are taken
    // from the statement without an ORDER BY.
    QString orderField;
    QString recordTable;     // the record table: deletes, schema formats
    QStringList moneyTables; // money columns printed as amounts on vouchers
    QHash<QString, GridFooter> footers;
    QHash<QString, GridFormat> formats;
    QSet<QString> unsortable; // fields whose title does not sort
    QString modifyEmpty;      // "表格内没有要修改的…"
    QString modifyRight;
    QString deleteEmpty;
    // The delete question naming the current row.
    std::function<QString(const DataGrid*)> deleteQuestion;
    // What the delete of the current row writes, inside one transaction;
    // unset: the record by `zcbh` and `id`. Throws DbError.
    std::function<void(const DataGrid*)> deleteRows;
    QString printListAction; // the list printout's menu item
    QString printListCaption;
    QString voucherEmpty; // "表格内没有要打印的…"
    QList<RecordVoucher> vouchers;
    QList<RecordDesigner> designers; // one: the button acts directly; more: a menu
};

class TRecordQueryForm : public QDialog {
    Q_OBJECT
  public:
    explicit TRecordQueryForm(const RecordQueryConfig& config, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    const RecordQueryConfig& config() const { return m_config; }

    // The list's dialog in modify mode over the current row (its `id`); it
    // reloads the list and reselects the row after each save.
    void setModifyDialog(std::function<void(TRecordQueryForm*)> open) { m_modify = std::move(open); }
    // The list's search window: its condition, or nothing when cancelled.
    // Without one, 查找 is disabled.
    void setSearch(std::function<std::optional<RecordFilter>(QWidget*)> search);

    // The list with a search's condition; an empty condition is the whole list.
    bool applyFilter(const RecordFilter& filter);

    // A button of the list's own, placed before the toolbar's button `before`.
    QToolButton* insertButton(const QString& before, const QString& name, const QString& caption,
                              const QString& icon, const QString& hint = {});
    // For lists without modify: the button is not shown and a double click
    // does nothing.
    void removeModify();

  public slots:
    // The layout and the whole list (also 全部 and after a delete).
    void FormShow();
    void TBtnSearchClick();
    void TBtnModifyClick();
    void TBtnDeleteClick();
    void TBtnExportClick();
    void printList();
    void printVoucher(int index);
    void design(int index);
    void pop_gridshowClick();
    void pop_gridsaveClick();

  private:
    QString listKey() const;
    RecordQueryConfig m_config;
    DataGrid* m_grid;
    QToolButton* m_search;
    std::function<void(TRecordQueryForm*)> m_modify;
    std::function<std::optional<RecordFilter>(QWidget*)> m_searchWindow;
};
