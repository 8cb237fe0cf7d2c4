#pragma once
// A list's printout as the preview shows it (PagePreview): the job
// measured at the first layout, laid out again for each page layout on a
// thread of its own under PrintBeside::prepare's progress, and each page's
// rows read (from the list's source, that page's alone) and painted when
// the page is shown. The preview holds the layout (row heights and page
// breaks), never the pages' pictures, so a list of 100,000 rows previews in
// little memory. Rows another connection changes after the layout (a remark
// made longer, a row added) would no longer fit the row heights and page
// breaks laid out: the document notes the file's data version before each
// layout and tells the preview when it moved on (isCurrent), which lays the
// pages out again; a layout over data changed since the measurement
// measures again, so it is the layout a fresh preview makes. A page layout
// on which the table's text would print below PrintFloor::MinPoints is
// refused with PrintFloor::tooSmallMessage, the pages shown kept; it
// suggests the other orientation only when the text holds the floor there.
#include "widgets/gridprinter.h"
#include "widgets/pagepreview.h"

#include <memory>

namespace Background {
class Connection;
}

class GridPrintDocument : public PagedDocument {
  public:
    explicit GridPrintDocument(GridPrintJob job);
    ~GridPrintDocument() override;
    // The page layout a list is first laid out on: the printer's own.
    static QPageLayout defaultPageLayout();

    const GridPrintJob& job() const { return *m_job; }
    // The layout of the pages shown (empty before the first layOut).
    const GridPrintLayout& layout() const;

    QString title() const override { return m_job->title; }
    int pageCount() const override;
    QPageLayout pageLayout() const override;
    std::function<QImage()> pageImage(int page, double dpi) const override;
    // The first layout measures the job's texts too, under the same
    // progress, and so does a layout over data changed since the
    // measurement (into a copy of the job, kept only when the layout is
    // done): a list that cannot be read is said once (a message) and false
    // returned, as for a cancel. A page layout on which the text would print
    // below PrintFloor::MinPoints is refused (Msg::warning with
    // PrintFloor::tooSmallMessage) before any row is laid out. False leaves
    // the job, the layout and the pages as they were.
    bool layOut(const QPageLayout& layout, QWidget* owner) override;
    // The first layout of a list: on `preferred` (the printer's default),
    // or on its other orientation when only there the text prints at or
    // above PrintFloor::MinPoints (a wide list in landscape, as a user
    // would turn it); refused as layOut refuses when both are below it.
    bool layOutFirst(const QPageLayout& preferred, QWidget* owner);
    // False once another connection committed to the source's file (or a
    // file attached to it) since the layout shown began to read. Asked on
    // the window's thread; a job holding its rows is always current.
    bool isCurrent() const override;
    bool paint(QPrinter* printer, int fromPage, int toPage, const PrintBeside::Progress& progress) override;

  private:
    // A layout with the page it was made for: what a page's painting holds
    // while the next layout replaces it.
    struct Laid {
        QPageLayout page;
        int resolution = 0; // device units per inch of the layout
        GridPrintLayout layout;
    };
    // The source's data versions (PRAGMA data_version of each of its files)
    // as a connection of the window's thread sees them; that connection
    // writes nothing, so they move only for other connections' commits.
    QList<qint64> dataVersions() const;
    bool layOutOn(const QPageLayout& layout, QWidget* owner, bool mayTurn);

    std::shared_ptr<GridPrintJob> m_job;
    std::shared_ptr<const Laid> m_laid;
    std::unique_ptr<Background::Connection> m_watch;
    QList<qint64> m_laidVersions;     // noted before the layout shown read its rows
    QList<qint64> m_measuredVersions; // noted before the job's measurement read its rows
};
