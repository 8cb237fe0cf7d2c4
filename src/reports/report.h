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
    QRectF rect;                          // mm from the paper's top-left corner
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
    PageSetup pageSetup;
    std::shared_ptr<const ReportTemplate> source; // keeps the objects the items point to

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

class Report {
  public:
    Report();
    // Reads a template file; false with the reason when it is missing or
    // does not parse (the previous template is kept then).
    bool load(const QString& path, QString* error);
    bool loadData(const QByteArray& xml, QString* error);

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
    // Pages are kept compact (the default) or as laid out, item by item
    // (more memory; used to check the compact form against).
    void setCompactPages(bool compact) { m_compact = compact; }
    // Bytes of compact pages kept unpacked before further pages are
    // compressed (32 MB; tests lower it to check the packed form).
    void setUnpackedPageBytes(qint64 bytes) { m_unpackedBytes = bytes; }

    // Reads the rows its sources left to be read, then lays the report out
    // on pages. TotalPages is filled in a second pass
    // over the memos that use it. Throws DbError when a source fails.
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
    QHash<QString, std::shared_ptr<ReportDataSource>> m_sources; // by lower-case name
    struct CountText {
        QString memo, source;
        std::function<QString(int)> text;
    };
    std::vector<CountText> m_countTexts;
    bool m_compact = true;
    qint64 m_unpackedBytes = 32 * 1024 * 1024;
};
