#pragma once
// A list printout read as a reader sees it: each page of the PDF rendered
// (pdftoppm), the table's rules found on the rendered page, and the words of
// its text layer (pdftotext -bbox) put in the cells those rules enclose. A
// word that is not inside one cell, clear of its rules, is a fault: it was
// cut, hidden or runs over a rule. The cells' texts are what a reader reads:
// their words in reading order, joined without spaces, a line feed between
// the cell's lines.
#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct PrintedPage {
    // Row bands between the table's horizontal rules, top to bottom (the
    // caption row first), each a cell's text per column band.
    QList<QStringList> rows;
    int columns = 0; // the bands between the table's vertical rules
};

struct PrintedTable {
    QList<PrintedPage> pages;
    // Words of the table's text not inside one cell with room to its rules,
    // and pages whose rules could not be found, said with their page.
    QStringList faults;
    bool read = false; // false when the PDF could not be rendered or read
    // The body rows of every page after its caption row, in order; a row
    // split over pages joined again: `continued` holds the pages (0-based)
    // whose first body row goes on from the page before.
    QList<QStringList> bodyRows(const QSet<int>& continued = {}) const;
};

// Reads the printout `pdf`, rendered at `dpi`.
PrintedTable readPrintedTable(const QString& pdf, int dpi = 200);
// `text` as the printed cell reads it: without spaces and line breaks.
QString printedForm(QString text);
// Whether the lines of `printed` (a cell as read) break `text` only where
// the Unicode line-breaking rules allow (between Chinese characters, after a
// space, never inside a number, an amount, a date or before a hyphen), or
// between the characters of a piece longer than 16 ems, which has no other
// place to break.
bool breaksWhereAReaderBreaks(const QString& text, const QString& printed);

// A word of a PDF's text layer and its box, in points from the page's
// top-left corner.
struct PrintedWord {
    QRectF box;
    QString text;
};
struct PrintedWordsPage {
    QSizeF size; // points
    QList<PrintedWord> words;
};
// The words of every page of `pdf` (pdftotext -bbox); empty when it could
// not be read.
QList<PrintedWordsPage> readPrintedWords(const QString& pdf);

// The size, in points on the page, of every text a PDF's pages draw (each
// font selection of their content streams, `Tf`, times the scaling of the
// transformations around it and of its text matrix), in the order written.
// What a reader's eye gets, whatever size the program meant.
QList<double> writtenTextSizes(const QString& pdf);

// The job (measured) laid out at every size a printout may take, 9 pt down
// to 6.5 pt in quarter points: the fewest pages, the scale of the size that
// takes them (of sizes that tie, the largest with every text on one line
// when there is one, else the largest), and each size's page count, "="
// marking every text on one line (for a failure's message).
struct FewestPages {
    int pages = 0;
    qreal scale = 0;
    QString counts;
};
struct GridPrintJob;
class QPaintDevice;
FewestPages fewestPagesOfEverySize(const GridPrintJob& job, QPaintDevice* device, const QRectF& page);

// The sizes, of 9 pt down to 6.5 pt in quarter points, at which the
// measured job's layout prints on more pages than the same rows with the
// room shared by need alone (GridPrintJob::shareByNeed), each as
// "7.5pt: 12 > 10 pages"; empty when there is none.
QString sizesCostingPages(const GridPrintJob& job, QPaintDevice* device, const QRectF& page);
