#pragma once
// The printout of a list the way its grid shows it: the visible columns
// fitted to the page width, rows stretched to their wrapped text, the list's
// title on every page above a line and, where the list wants it, the page
// footer "第…页 共…页 打印日期: …". The job (what to print) and its layout
// (where everything goes) are plain data, so a report engine can take them
// over and tests can check the pages without looking at pixels.
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class DataGrid;
class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

struct GridPrintColumn {
    QString caption;
    int widthPx = 80; // the grid column's width, for the proportions
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct GridPrintJob {
    QString title;
    bool pageFooter = true;
    QList<GridPrintColumn> columns;
    QList<QStringList> rows; // shown texts, one per column
    QDateTime printedAt;

    // The grid's visible columns in grid order and all its rows as shown.
    static GridPrintJob fromGrid(const DataGrid* grid, const QString& title, bool pageFooter);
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
// Lays the job out on pages of the device's printable area.
GridPrintLayout layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page);
void paintPage(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& layout, int page);
// Lays out and paints every page on a printer or PDF writer.
void print(const GridPrintJob& job, QPagedPaintDevice* device);
} // namespace GridPrinter
