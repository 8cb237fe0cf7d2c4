#pragma once
// The printout of a list the way its grid shows it: the visible columns
// fitted to the page width, every cell's text whole, rows as tall as their
// wrapped text, the grid's footer row (counts, totals) after the last row,
// the list's title on every page above a line and, where the list wants it,
// the page footer "第…页 共…页 打印日期: …". The job (what to print) and its
// layout (where everything goes) are plain data, so tests can check the
// pages without looking at pixels.
//
// Fitting: every column is at least as wide as the widest piece of its texts
// that may not be broken (a code, an amount, a date, a word; a pasted piece
// longer than 16 ems breaks between characters in its own cell instead) plus
// the cell's padding; a column of codes (资产编号, 物品编号, 条形码 ...) is as
// wide as its longest code, printed on one line. The width beyond those goes
// where it takes the most printed lines off the printout, told from the
// rows' own texts (an even sample of a long list's): a row is as tall as
// its tallest cell, so a column's width saves lines only in the rows where
// its text is the tallest. The grid's widths decide only between widths
// that save as many lines; the width that saves no line goes first to short
// texts, then to the columns whose texts still wrap (up to what most of a
// column's texts need on one line, then up to its widest text), in
// proportion to what each still needs weighed by its width in the grid: no
// column gets more than its texts need on one line while another's texts
// wrap. Only the width left once every text is on one line goes to all
// columns in the grid's proportions (a column widened in the grid printing
// wider). Where the widths shared by need alone print the rows on fewer
// pages at a size (counted on the rows themselves), they are used instead:
// the estimate from a sample never costs a page. The table is printed at
// the size, from the body size
// (9 pt) down to 6.5 pt in quarter points, both ends included, that prints
// the list on the fewest pages, counted by the page breaks of each size's
// layout; of sizes that tie, the largest at which every text is on one
// line when there is one, else the largest. When even the least widths do
// not fit at the body font, it starts as large as they allow, as a
// fit-to-page-width printout is; a table that would print its text below
// PrintFloor::MinPoints (4 pt) is refused, before any row is read, and
// nothing is laid out or printed. Texts wrap where the Unicode line-breaking rules allow
// (between Chinese characters, at spaces, never inside a number); a row
// taller than the room left on a page goes on over the next. The title and
// the page footer fit the page's width: on two lines and smaller where the
// paper is narrow. A row is never painted outside the box laid out for it.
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
// its column's format. It is read inside one read transaction for each pass
// (measure, layout, painting), the last two sharing it.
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
    // The table's text size in points; 0 (the default) chooses the size
    // that prints the fewest pages. Never larger than the columns' least
    // widths allow on the page.
    qreal bodyPoints = 0;
    // True shares the room beyond the columns' least widths by what each
    // column's texts need alone (weighed by the grid's widths), never where
    // it saves the most lines of the sampled rows. The layout tries both
    // sharings at each size and keeps this one where it prints the rows on
    // fewer pages: a sample's estimate never costs a page.
    bool shareByNeed = false;
    // The grid's footer row as shown (counts, totals), printed after the
    // last row; empty when the grid has none.
    QStringList footer;
    QDateTime printedAt;
    // Per column, the width in ems of the body font of the widest piece of
    // its texts (caption, rows, footer) that may not be broken. Filled by
    // GridPrinter::measure; a job printed without it is measured first.
    QList<qreal> unbrokenEm;
    // Per column, the width in ems of its widest text on one line: more
    // than that a column never needs.
    QList<qreal> wholeEm;

    // Per column, the width in ems within which 95 in 100 of its texts fit
    // on one line: a few long remarks do not claim their length on every page.
    QList<qreal> typicalEm;
    // The rows in all (the footer row among them).
    int rowCount = 0;
    // The texts that may take more than one line (wider on one line than
    // their column's least width, or holding a line feed) of an even sample
    // of the rows: every row of a list of up to 8,191 rows, every second,
    // fourth ... row of a longer one (or of one whose such texts hold more
    // than 131,072 characters). What the room beyond the least widths
    // is shared by: it goes where it saves the most printed lines of these
    // rows. `row` is the row's place in the list (0 the first).
    struct WrapCell {
        int row = 0;
        int column = 0;
        QString text;
    };
    QList<WrapCell> wrapCells;
    int sampledRows = 0;

    // Forgets the measurement, so that the next layout measures again.
    void clearMeasurement() {
        unbrokenEm.clear();
        wholeEm.clear();
        typicalEm.clear();
        wrapCells.clear();
        sampledRows = 0;
    }

    bool isMeasured() const {
        return !columns.isEmpty() && unbrokenEm.size() == columns.size() && wholeEm.size() == columns.size() &&
               typicalEm.size() == columns.size();
    }

    // The grid's visible columns in grid order and all its rows as shown.
    static GridPrintJob fromGrid(const DataGrid* grid, const QString& title, bool pageFooter);
    // The same, but the rows are left to the source when another thread can
    // read what the grid reads (nothing is read here); else as fromGrid.
    static GridPrintJob forPrinting(const DataGrid* grid, const QString& title, bool pageFooter);
};

// A page of the table: the rows from firstRow on, each as tall as its part
// on the page. A row taller than the room left on a page goes on over the
// next, each page holding some of its lines: the first row of a page may
// start at a later line (firstLine) and its last row may end before its
// last line (endLine).
struct GridPrintPage {
    int firstRow = 0;
    QList<qreal> rowHeights; // device units, one per row (or part of one) on the page
    int firstLine = 0;       // lines of the first row printed on the pages before
    int endLine = -1;        // the line the last row stops before here; -1: its end
    QString footer;          // empty without a page footer
    int rowCount() const { return int(rowHeights.size()); }
};

struct GridPrintLayout {
    QRectF page;            // printable area, device units
    QRectF titleRect;       // the title, the line under it at its bottom
    qreal headerHeight = 0; // the caption row under the title
    QList<qreal> columnX;   // left of each column, device units
    QList<qreal> columnW;   // width of each column: the widths fill the page width
    QRectF footerRect;      // the page footer, the line under it at its bottom
    QList<GridPrintPage> pages;
    int rows = 0; // the rows laid out, the footer row among them
    // The table's scale: 1 prints the body font at its size, less when the
    // columns' unbroken texts needed more than the page's width.
    qreal scale = 1;
    qreal em = 0;         // device units of one em of the table's text
    qreal pad = 0;        // device units between a text and its cell's rules
    qreal lineHeight = 0; // device units of one line of text
    qreal ascent = 0;     // device units from a line's top to its baseline
    // The title's and the page footer's fonts: their own, or smaller (never
    // below 5 pt) where the paper is too narrow for them even on two lines.
    QFont titleFont;
    QFont footerFont;
    // Refused: the table's text would print below PrintFloor::MinPoints on
    // this page (at `scale`); no pages, no rows read.
    bool tooSmall = false;
};

namespace GridPrinter {
// Fonts: "宋体" throughout; title bold at 19 pixels, footer at 13 pixels,
// the table's body at 12 pixels (9 points) before any scaling.
QFont titleFont();
QFont footerFont();
QFont bodyFont();
// "　　　　第1页      共3页     打印日期: 2026年12月12日    9:05:00"
QString pageFooterText(int page, int pages, const QDateTime& at);

// The lines `text` is printed in within `widthEm` ems of the body font:
// broken where the Unicode rules allow (between Chinese characters, at
// spaces, the spaces at a break dropped) and at line feeds; a piece wider
// than the width on its own is broken between characters only then. A code
// (`code`) breaks only at its line feeds, unless one of its lines is wider
// than the width.
QStringList wrap(const QString& text, qreal widthEm, bool code = false);
// The width in ems of the body font of one line of text.
qreal widthEm(const QString& line);
// The widest piece of `text` that may not be broken, in ems; of a code, its
// widest line.
qreal unbrokenEm(const QString& text, bool code = false);
// Whether a column of this caption holds codes (资产编号, 物品编号, 供应商编号,
// 条形码, 入库单号, 银行账号, 身份证号 ...): printed on one line whatever their
// length, the column as wide as its longest code.
bool isCodeCaption(const QString& caption);

// Called with the pages painted and the pages in all (0 while the rows are
// still being measured or laid out); returning false cancels.
using Progress = std::function<bool(int done, int total)>;
// Measures the job's texts (reading its source, on the calling thread, which
// may be any thread) and keeps the result in the job. False when cancelled;
// throws DbError when the source fails.
bool measure(GridPrintJob& job, const Progress& progress = {});

// The largest size, in points, the measured job's table may print at on
// `page` of the device: the body size (or the job's bodyPoints), less where
// the columns' least widths need more than the page's width. Cheap: no row
// is read. Below PrintFloor::MinPoints the layout refuses.
qreal largestPoints(const GridPrintJob& job, QPaintDevice* device, const QRectF& page);

// Lays the job's rows out on pages of the device's printable area (its
// source read on the calling thread; throws DbError when that fails). A
// table whose text would print below PrintFloor::MinPoints gets a layout
// with `tooSmall` set and no pages.
GridPrintLayout layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page);
// The same, reporting progress (done 0, total 0) every thousand rows; false
// when cancelled, `out` then untouched, or when refused for a text below
// the floor: `out` then the layout with `tooSmall` set.
bool layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page, GridPrintLayout* out,
            const Progress& progress);
// The texts of the rows page `page` of the layout shows (its footer row
// among them when the page ends the table), read from the job or its
// source on the calling thread, which may be any thread; throws DbError.
QList<QStringList> pageRows(const GridPrintJob& job, const GridPrintLayout& layout, int page);
// Paints page `page` of the layout (0-based) with the texts pageRows gave
// for it, on any painter (a preview's image, a printer).
void paintPage(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& layout, int page,
               const QList<QStringList>& rows);
// Lays out and paints every page (or pages fromPage to toPage, 1-based;
// 0 for all) on a printer or PDF writer (the rows read from the job's
// source when it has one: on the calling thread, which may be any thread;
// measured first when the job is not). False when cancelled (no page
// painted after that), the device could not be painted on, or the table's
// text would print below PrintFloor::MinPoints (nothing painted then, and
// `*tooSmall` set when given); throws DbError when the source fails.
bool print(const GridPrintJob& job, QPagedPaintDevice* device, const Progress& progress = {}, int fromPage = 0,
           int toPage = 0, bool* tooSmall = nullptr);
} // namespace GridPrinter
