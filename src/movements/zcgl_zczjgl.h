#pragma once
// The depreciation window (资产计提折旧): computes every card's depreciation
// for the month in its edits into `zc_zj` and its list, narrows the list by a
// search, saves accumulated depreciation and net value of the listed cards
// into the register, exports and prints the list and prints the stored
// results from five templates. The rules are in depreciation.h.
#include "movements/depreciation.h"

#include <QDialog>

#include <functional>

class DataGrid;
class QAction;
class QLineEdit;

class Tfrmzcgl_zczjgl : public QDialog {
    Q_OBJECT
  public:
    // refreshAssets re-reads the main window's asset list after a save.
    explicit Tfrmzcgl_zczjgl(std::function<void()> refreshAssets = {}, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    // The list's stored layout (key `zczj`) with its formats and sums.
    void LoadGridLayout();

    // What the list shows: nothing yet, the last computation (unrounded
    // amounts) or a search over the stored results.
    enum class Listing { None, Computed, Searched };
    Listing listing() const { return m_listing; }

  public slots:
    void TBtnJszjClick();
    void TBtnSaveClick();
    void TBtnSearchClick();
    void TBtnExportClick();
    void pop_print_pt1Click();
    void printTemplate(Depreciation::Printout printout);
    void designTemplate(Depreciation::Printout printout);
    void EdtyearExit();
    void EdtmonthExit();
    void DBGridEh1TitleBtnClick(int column);
    void pop_gridshowClick();
    void pop_gridsaveClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void FormShow();
    void applyAmountFormats();
    QAction* designAction(const char* name, const QString& text, Depreciation::Printout printout);

    std::function<void()> m_refreshAssets;
    QLineEdit* m_year;
    QLineEdit* m_month;
    DataGrid* m_grid;
    Listing m_listing = Listing::None;
    bool m_shown = false;
    // The rows of the computed list, in register order.
    QList<Depreciation::Computed> m_computed;
};

// The main window's entry: opens the window modally and frees it.
void OpenDepreciation(QWidget* parent, std::function<void()> refreshAssets);
