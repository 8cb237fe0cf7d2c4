#pragma once
// The report engine's program interface: load a template, fill named memos,
// hand over data sources, prepare the pages. Rendering, printing and PDF are
// in reportrender.h, the preview in reportpreview.h.
//
//   Report r;
//   if (!r.load(path, &why)) ...;
//   r.setText("Meo_Name", "编制单位：" + name);      // printed literally
//   r.setDataSource("RMDBDataSet1", std::make_shared<ModelDataSource>(model));
//   PreparedReport pages = r.prepare();
#include "core/printfloor.h"
#include "reports/reportbarcode.h"
#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One object as it lands on a page.
struct PreparedItem {
    const ReportObject* object = nullptr; // kind and style (font, frame, alignment)
    QRectF rect;                          // mm from the page's top-left corner, as laid out (see scale)
    QString text;                         // memo text; for a barcode that failed, the framed error text
    QString value;                        // barcode value
    double fontSize = 0;                  // points, after shrink-to-fit
    std::shared_ptr<const BarcodeSymbol> barcode; // null when the value could not be encoded
};

struct PreparedPage {
    std::vector<PreparedItem> items;
};

// The laid-out pages. Each finished page is kept as one compact byte buffer
// (object index, box and font size as floats, texts as UTF-16, compressed
// when that pays); `page(i)` decodes a page on demand, re-encoding barcode
// symbols from their values. Copies share the buffers; a const report may be
// read from several threads at once (nothing is cached on reading).
class PreparedReport {
  public:
    PageSetup pageSetup; // the paper printed on
    // The pages are laid out on the paper divided by `scale` (a template too
    // wide or too tall for the paper's printable area, see PaperFit) and
    // painted scaled by it from the paper's corner: an item lands on the
    // paper at `onPaper(item.rect)`. 1 when the template fits.
    double scale = 1;
    std::shared_ptr<const ReportTemplate> source; // keeps the objects the items point to
    // The smallest text on paper, in points: an item's font size (as shrunk
    // to its box or fitted to it) times `scale`, a barcode's human-readable
    // text included. 0 when nothing prints text.
    double smallestText = 0;
    // The paper would print a text below PrintFloor::MinPoints (the
    // template's own sizes at `scale`, or, on a paper smaller than the
    // template's, those the layout shrank or fitted), or it has no
    // printable area: no pages then, nothing is printed.
    bool tooSmall = false;
    // When `tooSmall`: the same paper turned (width and height exchanged,
    // the margins kept, as the preview turns it) prints every text at the
    // floor or above.
    bool otherOrientationFits = false;

    QRectF onPaper(const QRectF& laidOut) const {
        return QRectF(laidOut.topLeft() * scale, laidOut.size() * scale);
    }

    int pageCount() const { return m_compact ? int(m_pages.size()) : int(m_plain.size()); }
    // A page's items in print order, decoded.
    PreparedPage page(int i) const;
    // The memo texts of a page in print order.
    QStringList texts(int page) const;
    // The items of an object (by name, case-insensitive) on a page.
    std::vector<PreparedItem> items(int page, const QString& objectName) const;
    // The first page at or after `from` (wrapping) with a text containing `needle`, or -1.
    int findText(const QString& needle, int from) const;
    // Bytes held by the pages (buffers, or items and their texts when kept plain).
    qint64 pageBytes() const;

  private:
    friend class PreparedReportWriter; // the layout's side, in report.cpp
    struct Patch {                     // a text known only after the last page (TotalPages)
        int page;
        int item;
        QString text;
    };
    template <class Visit> void readPage(int page, Visit&& visit) const;

    bool m_compact = true;
    std::vector<const ReportObject*> m_objects; // every object of `source`, band by band
    std::vector<QByteArray> m_pages;            // compact
    std::vector<PreparedPage> m_plain;          // kept as laid out (for comparison)
    std::vector<Patch> m_patches;               // by page and item
};

// How a template fits the paper chosen. The content is as wide as its
// widest band (the right edge of its objects; one label of a band of label
// columns, which prints fewer columns side by side where fewer fit) and as
// tall as its tallest page of fixed bands (title, page header and footer,
// the tallest band of a data band's section with its column header). Content
// larger than the paper's printable area is laid out on a page of the paper
// divided by `scale` and painted scaled by it, keeping its proportions.
struct PaperFit {
    double scale = 1;
    // Even the smallest text of the template would print too small to be
    // read (below PrintFloor::MinPoints), or the paper has no printable
    // area: nothing is laid out.
    bool tooSmall = false;
};

class Report {
  public:
    Report();
    // Reads a template file; false with the reason when it is missing or
    // does not parse (the previous template is kept then).
    bool load(const QString& path, QString* error);
    bool loadData(const QByteArray& xml, QString* error);
    // The template file's name without its folder and suffix ("baseinfo"),
    // empty for a template loaded from memory.
    QString name() const { return m_name; }

    bool hasObject(const QString& name) const;
    // The fields the template reads from a data source (by the source's
    // name, case-insensitive), each once; memos set by the program read none.
    QStringList fieldsRead(const QString& source) const;
    // Replaces a memo's whole text; the text is printed as is, never read
    // as an expression (it may hold user text with brackets).
    void setText(const QString& name, const QString& text);
    void setVisible(const QString& name, bool visible);
    // A memo's text made from the row count of a data source once its rows
    // are read (where the report is laid out); printed as is. `text` must
    // not touch widgets or the window's connection.
    void setCountText(const QString& name, const QString& source, std::function<QString(int rows)> text);
    void setDataSource(const QString& name, std::shared_ptr<ReportDataSource> source);
    std::shared_ptr<ReportDataSource> dataSource(const QString& name) const;

    PageSetup pageSetup() const { return m_tmpl->page; }
    void setPageSetup(const PageSetup& page) { m_tmpl->page = page; }
    // How the template fits its page set-up's paper.
    PaperFit paperFit() const;
    // Pages are kept compact (the default) or as laid out, item by item
    // (more memory; used to check the compact form against).
    void setCompactPages(bool compact) { m_compact = compact; }
    // Bytes of compact pages kept unpacked before further pages are
    // compressed (32 MB; tests lower it to check the packed form).
    void setUnpackedPageBytes(qint64 bytes) { m_unpackedBytes = bytes; }

    // Reads the rows its sources left to be read, then lays the report out
    // on pages, scaled to the paper when it is too small (paperFit()). A
    // text shrunk to its box or a code or number fitted to it gets the
    // largest size at which it fits whole, below PrintFloor::MinPoints only
    // where its box allows no more; where a paper smaller than the
    // template's would print one of them below the floor, the pages are
    // dropped. Either way the result is `tooSmall`, holds no pages and says
    // whether the paper turned would print (`otherOrientationFits`): known
    // from the template's sizes before any row is read where they tell,
    // else from the layout, which goes on without pages only until a text
    // tells that the turned paper fails too (at most one layout's time).
    // TotalPages is filled in a second pass over the memos that use it.
    // Throws DbError when a source fails.
    PreparedReport prepare() const;
    // The same, calling `progress` with the pages begun so far at every new
    // page; when it returns false the layout stops and `cancelled` is set
    // (no pages then). Runs on any thread when every source may be read
    // there (`anyThreadSources`).
    PreparedReport prepare(const std::function<bool(int pages)>& progress, bool* cancelled) const;
    // Whether every data source may be read on another thread (rows held in
    // memory, not read through a grid's model or the window's connection).
    bool anyThreadSources() const;

  private:
    std::shared_ptr<ReportTemplate> m_tmpl;
    QString m_name;
    QHash<QString, std::shared_ptr<ReportDataSource>> m_sources; // by lower-case name
    struct CountText {
        QString memo, source;
        std::function<QString(int)> text;
    };
    std::vector<CountText> m_countTexts;
    bool m_compact = true;
    qint64 m_unpackedBytes = 32 * 1024 * 1024;
};
