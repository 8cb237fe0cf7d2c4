#pragma once
// The master/detail note list: the note headers in the upper grid, the
// current note's lines (or payments, or refunds) in the lower one, each grid
// with its footer row, title sort and find. The lower grid follows the
// current note. 刷新 lists every note again, 查找 opens the list's
// one-criterion search, 导出Excel exports the upper grid after the list's
// question. One design, configured per list (inbound, outbound and count
// notes, supplier payables and refunds); each member adds its own commands
// (pay, refund, delete, print, design) to the toolbar.
#include "consumables/noteremoval.h"
#include "consumables/notesearch.h"
#include "widgets/gridmodel.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class DataGrid;
class QMenu;
class QToolBar;
class QToolButton;

struct NoteColumn {
    const char* field;
    const char* caption;
    int width;
    FooterKind footer = FooterKind::None;
    const char* footerText = ""; // Text: the text; Count: "%1"
    bool yuan = false;           // money shown "￥###0.00"
};

struct NoteListConfig {
    QString objectName; // frmdzyhp_rkinfo …
    QString listKey;    // the list routines' entry of the upper grid
    QString caption;
    QString header;       // rkd
    QString number;       // rkdh: the note's number in header and detail
    QString detailTable;  // rkinfo, or gysyfkinfo for the payables list
    QString detailNumber; // the detail's column holding the note number
    QString detailKey;    // id when the detail rows have one; else their rowid
    QList<NoteColumn> master, detail;
    QString masterHint;
    NoteSearchConfig search;
};

// The lower grid's columns of an inbound or outbound note's item lines; the
// first is the note's number (`rkdh` "入库单号", `ckdh` "出库单号").
QList<NoteColumn> ItemLineColumns(const char* numberField, const char* numberCaption);

// The sum a statement over one note (bound by its number) gives, in Chinese
// capitals: what the printouts show under 人民币大写. Throws DbError.
QString NoteSumInCapitals(const QString& sql, const QString& number);

class TNoteList : public QDialog {
    Q_OBJECT
  public:
    explicit TNoteList(NoteListConfig config, QWidget* parent = nullptr);

    DataGrid* master() const { return m_master; }
    DataGrid* detail() const { return m_detail; }
    const NoteListConfig& config() const { return m_config; }
    // The current note's number ('' with none).
    QString currentNumber() const;
    QString detailKey() const {
        return m_config.detailKey.isEmpty() ? QStringLiteral("line_rowid") : m_config.detailKey;
    }
    // The select-list term that exposes the rowid of keyless note lines.
    QString rowKey() const {
        return m_config.detailKey.isEmpty() ? QStringLiteral("rowid as line_rowid,") : QString();
    }
    QVariant currentValue(const QString& field) const;
    bool noNotes() const;

    // Lists the search's result (or the whole list) and the lines of its
    // first note; false (with the message shown) when the statement failed.
    bool applyFilter(const NoteFilter& filter);

  public slots:
    // The whole list (FormShow, 刷新).
    void FormShow();
    void TBtnSearchClick();
    void TBtnExportClick();
    // The lower grid for the current note (closed without one).
    void reloadDetail();

  protected:
    // Toolbar helpers, in the order the member lays its buttons out.
    QToolButton* addButton(const char* name, const QString& caption, const char* icon, const QString& hint,
                           std::function<void()> run);
    // A button with a drop-down menu of (objectName, caption, action).
    struct MenuItem {
        const char* name;
        QString caption;
        std::function<void()> run;
    };
    QToolButton* addMenuButton(const char* name, const QString& caption, const char* icon,
                               const QString& hint, const QList<MenuItem>& items);
    void addSearchButton();
    void addRefreshButton();
    void addExportButton();
    void addCloseButton();
    void addSeparator();
    // Finishes the toolbar (kept whole at any width).
    void finishToolBar();

    // Deletes the current note through NoteRemoval, taking its lines in the
    // lower grid's order; the list moves to a neighbouring note. Shows the
    // message of a failure, or `success`.
    bool removeCurrent(NoteRemoval::Kind kind, const QString& success);
    // After a payment or refund: the current row and the lower grid again.
    void refreshCurrent();
    // 付款 of an inbound note or 退款 of a return, with the list's right:
    // the empty list, the note's kind (an issue has none; only "挂帐" is
    // open), then the right; the dialog; the row and the lower grid follow.
    void settleCurrent(bool payment, const QString& right);
    // The single note's printout: its memos from the current row (`memos`:
    // memo name -> column; the amounts with two decimals) and its lines.
    void addNoteMemos(class PrintFromTemplate& print, const QList<QPair<const char*, const char*>>& memos);
    // The printout of every note of the list as it stands (search and sort):
    // the list is tested before the template file, 制表单位 and "单据总数"
    // filled, the notes' rows read from the upper grid.
    void printAllNotes(const QString& templateName, const QString& noNotesMessage);

  private:
    NoteListConfig m_config;
    QToolBar* m_bar;
    DataGrid* m_master;
    DataGrid* m_detail;
    NoteFilter m_filter;
};
