#pragma once
// Clearing data in bulk: records of a date range (first page) and whole
// base-data tables, keeping the roots of the three trees (second page). Each
// page's deletions run in one transaction.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

class QCheckBox;
class QDateEdit;
class QProgressBar;
class QTabWidget;

namespace DataClear {

// One box of a page and the statements it runs, in order. Statements of the
// date-range page take the two dates ("yyyy-MM-dd") as their only values.
struct Step {
    QString box;
    QString caption;
    QStringList statements;
};

const QList<Step>& periodSteps();
const QList<Step>& baseSteps();

// Runs the ticked steps of a page in page order in one transaction of the
// main connection; progress(step number) after every step, ticked or not.
// On failure everything is rolled back and the reason returned.
bool run(const QList<Step>& steps, const QSet<QString>& ticked, const QDate& from, const QDate& to,
         const std::function<void(int)>& progress, QString* error);

} // namespace DataClear

class Tfrmdataclearall : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdataclearall(QWidget* parent = nullptr);

    void FormShow();
    void BtnSureClick();
    void BtnSelectClick();

  signals:
    // The asset table was emptied: the main window re-queries its asset list.
    void assetsCleared();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* addPage(const QString& name, const QString& title, const QList<DataClear::Step>& steps,
                     QWidget* header);
    QList<QCheckBox*> pageBoxes() const;
    bool onPeriodPage() const;

    QTabWidget* m_pages;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QProgressBar* m_progress;
    bool m_shown = false;
};
