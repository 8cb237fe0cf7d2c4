#pragma once
// The preview of a prepared report: zoom, page navigation, find text, page
// set-up (lays the report out again), print through QPrintDialog, save as
// PDF, Esc closes. Opened through Modal::exec.
#include "reports/report.h"
#include "widgets/printbeside.h"

#include <QDialog>

#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    ReportPreview(Report* report, PreparedReport prepared, QWidget* parent = nullptr);

    // Lays the report out into `out`: on a thread of its own while a
    // window-modal progress with 取消 shows over `owner` and the windows keep
    // painting, when every source may be read there; else on this thread.
    // False when cancelled (`out` then holds no pages). Throws DbError.
    static bool prepare(const Report& report, QWidget* owner, PreparedReport* out);

    const PreparedReport& prepared() const { return m_prepared; }
    // Hands over the pages (once the preview has closed), so whoever frees
    // them can do so off the window's thread.
    PreparedReport takePrepared() { return std::exchange(m_prepared, PreparedReport()); }
    // The report shown, with its template and data sources.
    const Report* report() const { return m_report; }
    int currentPage() const { return m_page; } // 0-based
    void setPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Moves to the next page holding the text; false when none does.
    bool findText(const QString& text);
    // Lays the report out again on a new page set-up.
    void applyPageSetup(const PageSetup& page);
    // Writes every page to a PDF file (ReportRender::exportPdf) with the
    // progress over the preview, replacing only `standing` (what stood there
    // when the user agreed; when not given, what stands there now). Says why
    // it failed; false when cancelled, refused or failed.
    bool savePdf(const QString& path, const std::optional<FileIdentity>& standing = std::nullopt);
    // Prints the pages (1-based range; 0 = all) on a set-up printer, painted
    // on a thread of its own with the progress; a cancel prints no further
    // page and leaves no file of a PDF printer. False when cancelled or failed.
    bool print(QPrinter* printer, int fromPage = 0, int toPage = 0);

  private:
    void BtnFindClick();
    void BtnPageSetupClick();
    void BtnPrintClick();
    void BtnSavePdfClick();
    void showPage();

    Report* m_report;
    PreparedReport m_prepared;
    int m_page = 0;
    double m_zoom = 1.0;
    QComboBox* m_zoomBox;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QLineEdit* m_find;
    QScrollArea* m_scroll;
    QLabel* m_view;
};
