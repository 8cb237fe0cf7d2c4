#pragma once
// The preview of a prepared report: the common print preview (PagePreview:
// zoom, page navigation, orientation, page set-up that lays the report out
// again, print through QPrintDialog, save as PDF, Esc closes) with a find
// box. Opened through Modal::exec.
#include "reports/report.h"
#include "widgets/pagepreview.h"

#include <memory>
#include <utility>

class QLineEdit;
class QPrinter;
class ReportDocument;

class ReportPreview : public PagePreview {
    Q_OBJECT
  public:
    ReportPreview(Report* report, PreparedReport prepared, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Lays the report out into `out`: on a thread of its own while a
    // window-modal progress with 取消 shows over `owner` and the windows keep
    // painting, when every source may be read there; else on this thread.
    // False when cancelled or when the paper is too small (the template's
    // sizes, or a text the layout shrank or fitted to its box, would print
    // below the floor: said with PrintFloor::tooSmallMessage, the other
    // orientation suggested only when the report prints in it
    // (PreparedReport::otherOrientationFits); `out` then holds no pages).
    // Throws DbError.
    static bool prepare(const Report& report, QWidget* owner, PreparedReport* out);

    const PreparedReport& prepared() const { return m_prepared; }
    // Hands over the pages (once the preview has closed), so whoever frees
    // them can do so off the window's thread.
    PreparedReport takePrepared();
    // The report shown, with its template and data sources.
    const Report* report() const { return m_report; }
    // Moves to the next page holding the text; false when none does.
    bool findText(const QString& text);
    // Lays the report out again on a new page set-up.
    void applyPageSetup(const PageSetup& page);

    // A page set-up as a page layout (a listed paper by its name) and back.
    static QPageLayout layoutOf(const PageSetup& page);
    static PageSetup setupOf(const QPageLayout& layout);

  private:
    friend class ReportDocument;
    void BtnFindClick();

    Report* m_report;
    PreparedReport m_prepared;
    std::unique_ptr<ReportDocument> m_document;
    QLineEdit* m_find;
};
