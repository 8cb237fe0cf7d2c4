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

class PreparedReport {
  public:
    PageSetup page;
    std::vector<PreparedPage> pages;
    std::shared_ptr<const ReportTemplate> source; // keeps the objects the items point to

    int pageCount() const { return int(pages.size()); }
    // The memo texts of a page in print order.
    QStringList texts(int page) const;
    // The items of an object (by name, case-insensitive) on a page.
    std::vector<const PreparedItem*> items(int page, const QString& objectName) const;
    // The first page at or after `from` (wrapping) with a text containing `needle`, or -1.
    int findText(const QString& needle, int from) const;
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
};
