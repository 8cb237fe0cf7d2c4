#pragma once
// The printout of a list the way its grid shows it: the visible columns
// fitted to the page width, rows stretched to their wrapped text, the grid's
// footer row (counts, totals) after the last row, the list's
// title on every page above a line and, where the list wants it, the page
// footer "第…页 共…页 打印日期: …". The job (what to print) and its layout
// (where everything goes) are plain data, so a report engine can take them
// over and tests can check the pages without looking at pixels.
#include "widgets/gridmodel.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class DataGrid;
class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

struct GridPrintColumn {
    QString caption;
    int widthPx = 80; // the grid column's width, for the proportions
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Where the rows of a long list come from when the job does not hold them:
// the grid's statement in the grid's order, read where the pages are painted
// through a connection of that thread to the same file, each value shown in
// its column's format. It is read twice (layout, then painting) inside one
// read transaction, so both passes see the same rows.
struct GridPrintSource {
    QString path;
    QString options;
    QString sql;
    QVariantList params;
    QList<GridFormat> formats; // one per column
    bool isSet() const { return !sql.isEmpty(); }
};

struct GridPrintJob {
    QString title;
    bool pageFooter = true;
    QList<GridPrintColumn> columns;
    QList<QStringList> rows; // shown texts, one per column
    GridPrintSource source;  // when set, the rows are read from it instead
    // The grid's footer row as shown (counts, totals), printed after the
    // last row; empty when the grid has none.
    QStringList footer;
    QDateTime printedAt;

    // The grid's visible columns in grid order and all its rows as shown.
    static GridPrintJob fromGrid(const DataGrid* grid, const QString& title, bool pageFooter);
    // The same, but the rows are left to the source when another thread can
    // read what the grid reads (nothing is read here); else as fromGrid.
    static GridPrintJob forPrinting(const DataGrid* grid, const QString& title, bool pageFooter);
};

struct GridPrintPage {
    int firstRow = 0;
    QList<qreal> rowHeights; // device units, one per row on the page
    QString footer;          // empty without a page footer
};

struct GridPrintLayout {
    QRectF page;            // printable area, device units
    QRectF titleRect;       // the title, the line under it at its bottom
    qreal headerHeight = 0; // the caption row under the title
    QList<qreal> columnX;   // left of each column, device units
    QList<qreal> columnW;   // width of each column: the widths fill the page width
    QRectF footerRect;      // the page footer, the line under it at its bottom
    QList<GridPrintPage> pages;
};

namespace GridPrinter {
// Fonts: "宋体" throughout; title bold at 19 pixels, footer at 13 pixels.
QFont titleFont();
QFont footerFont();
QFont bodyFont();
// "　　　　第1页      共3页     打印日期: 2026年12月12日    9:05:00"
QString pageFooterText(int page, int pages, const QDateTime& at);
// Lays the job's rows out on pages of the device's printable area.
GridPrintLayout layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page);
void paintPage(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& layout, int page);
// Called with the pages painted and the pages in all (0 while the rows are
// still being laid out); returning false cancels.
using Progress = std::function<bool(int done, int total)>;
// Lays out and paints every page on a printer or PDF writer (the rows read
// from the job's source when it has one: on the calling thread, which may
// be any thread). False when cancelled (no page painted after that) or the
// device could not be painted on; throws DbError when the source fails.
bool print(const GridPrintJob& job, QPagedPaintDevice* device, const Progress& progress = {});
} // namespace GridPrinter
