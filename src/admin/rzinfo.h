#pragma once
// The log-in log (`rizhi`): its viewer `Tfrmrzinfo`, the pruning of old rows
// and the size alert shown once shortly after start-up.
#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVariantList>

class DataGrid;
class QComboBox;
class QDateEdit;

namespace RzLog {

// The range choices of the viewer (`Cmbrq`), in list order.
enum class Range {
    Today,
    Yesterday,
    DayBefore,
    LastWeek,
    LastMonth,
    ThisMonth,
    PreviousMonth,
    ThisYear,
    AllTime
};
const QStringList& rangeCaptions();

struct Period {
    QDate from;
    QDate to;
};
Period rangeFor(Range range, const QDate& today);

// The "keep the recent rows" choices N1 ... N4.
enum class Keep { LastDay, LastThreeDays, LastWeek, LastMonth };
// First day kept.
QDate keepStart(Keep keep, const QDate& today);
QString keepQuestion(Keep keep);

// The list's statement and its values: the log rows whose log-in time lies
// in from..to (whole days), of one operator when the name is not empty,
// newest first.
struct LogQuery {
    QString sql;
    QVariantList params;
};
LogQuery query(const QDate& from, const QDate& to, const QString& operatorName);

// Deletes every row whose log-in time lies outside from..to, except the row
// of the current log-in (a session begun before midnight keeps its row).
// Throws DbError.
void keepRange(const QDate& from, const QDate& to, qint64 currentRowId);
// Deletes every row. Throws DbError.
void clearAll();

// The alert text when the alert is on and the log holds more rows than set;
// empty otherwise. Throws DbError.
QString sizeAlertText();

} // namespace RzLog

// The main window's one-shot timer after start-up: shows the log-size warning
// when due; an error reading the parameters is shown once.
void RzSizeAlert();

class Tfrmrzinfo : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmrzinfo(QWidget* parent = nullptr);

    void FormShow();
    void QueryLog();
    void CmbrqChange(int index);
    void SearchBtnClick() { QueryLog(); }
    void TBtnDeleteAllClick();
    void TBtnExportClick();
    void TBtnPrintClick();
    void keepRecent(RzLog::Keep keep);
    void DBGridEh1TitleBtnClick(int column);

    bool listHasRows() const;
    DataGrid* grid() const { return m_grid; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void KeepLogRange();

    QComboBox* m_cmbrq;
    QDateEdit* m_dtp1;
    QDateEdit* m_dtp2;
    QComboBox* m_cmbczy;
    DataGrid* m_grid;
    bool m_shown = false;
};
