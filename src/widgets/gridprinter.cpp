#include "gridprinter.h"

#include "datagrid.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
constexpr qreal CellPadding = 0.6; // of a line height, around a cell's text

// Font heights are given in screen pixels (96 per inch); points go to the device.
QFont songti(qreal pixels, bool bold = false) {
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(pixels * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

qreal textHeight(const QFontMetricsF& fm, const QString& text, qreal width) {
    return fm.boundingRect(QRectF(0, 0, qMax<qreal>(width, 1), 1e9), Qt::TextWordWrap, text).height();
}
} // namespace

GridPrintJob GridPrintJob::fromGrid(const DataGrid* grid, const QString& title, bool pageFooter) {
    GridPrintJob job;
    job.title = title;
    job.pageFooter = pageFooter;
    const SqlGridModel* m = grid->model();
    const QList<GridColumn> shown = grid->visibleColumns();
    QList<int> modelColumns;
    for (const GridColumn& c : shown) {
        job.columns.append({c.caption, c.width, m->alignment(c.field)});
        modelColumns << m->columnOf(c.field);
    }
    grid->model()->waitForTotals(); // every row, not only those counted so far
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c : modelColumns)
            row << m->data(m->index(r, c)).toString();
        job.rows << row;
    }
    return job;
}

namespace GridPrinter {

QFont titleFont() {
    return songti(19, true);
}
QFont footerFont() {
    return songti(13);
}
QFont bodyFont() {
    return songti(12);
}

QString pageFooterText(int page, int pages, const QDateTime& at) {
    return QStringLiteral("　　　　第%1页      共%2页     打印日期: %3    %4")
        .arg(page)
        .arg(pages)
        .arg(at.date().toString(QStringLiteral("yyyy年M月d日")),
             at.time().toString(QStringLiteral("H:mm:ss")));
}

GridPrintLayout layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page) {
    GridPrintLayout l;
    l.page = page;
    const QFontMetricsF title(titleFont(), device);
    const QFontMetricsF footer(footerFont(), device);
    const QFontMetricsF body(bodyFont(), device);
    const qreal pad = body.height() * CellPadding;

    l.titleRect = QRectF(page.left(), page.top(), page.width(), title.height() * 2);
    if (job.pageFooter)
        l.footerRect =
            QRectF(page.left(), page.bottom() - footer.height() * 2, page.width(), footer.height() * 2);
    const qreal bottom = job.pageFooter ? l.footerRect.top() : page.bottom();

    // Fit to the page width: every column keeps its share of the grid's width.
    int totalPx = 0;
    for (const GridPrintColumn& c : job.columns)
        totalPx += qMax(1, c.widthPx);
    qreal x = page.left();
    for (const GridPrintColumn& c : job.columns) {
        const qreal w = page.width() * qMax(1, c.widthPx) / qMax(1, totalPx);
        l.columnX << x;
        l.columnW << w;
        x += w;
    }
    const auto rowHeight = [&](const QStringList& texts) {
        qreal h = body.height();
        for (int c = 0; c < l.columnW.size(); ++c)
            h = qMax(h, textHeight(body, texts.value(c), l.columnW[c] - pad));
        return h + pad;
    };
    QStringList captions;
    for (const GridPrintColumn& c : job.columns)
        captions << c.caption;
    l.headerHeight = rowHeight(captions);

    const qreal top = l.titleRect.bottom() + l.headerHeight;
    GridPrintPage current;
    qreal y = top;
    for (int r = 0; r < job.rows.size(); ++r) {
        const qreal h = rowHeight(job.rows[r]);
        // A new page when the row does not fit; a page never stays empty.
        if (y + h > bottom && !current.rowHeights.isEmpty()) {
            l.pages << current;
            current = GridPrintPage{r, {}, {}};
            y = top;
        }
        current.rowHeights << h;
        y += h;
    }
    l.pages << current;
    if (job.pageFooter)
        for (int p = 0; p < l.pages.size(); ++p)
            l.pages[p].footer = pageFooterText(p + 1, int(l.pages.size()), job.printedAt);
    return l;
}

void paintPage(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& l, int page) {
    const GridPrintPage& pg = l.pages[page];
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setFont(titleFont());
    painter.drawText(l.titleRect, Qt::AlignCenter, job.title);
    painter.drawLine(l.titleRect.bottomLeft(), l.titleRect.bottomRight());

    const qreal pad = QFontMetricsF(bodyFont(), painter.device()).height() * CellPadding / 2;
    const auto drawRow = [&](qreal y, qreal h, const QStringList& texts, bool header) {
        for (int c = 0; c < l.columnX.size(); ++c) {
            const QRectF cell(l.columnX[c], y, l.columnW[c], h);
            painter.drawRect(cell);
            const Qt::Alignment a = header ? Qt::AlignCenter : job.columns[c].alignment;
            painter.drawText(cell.adjusted(pad, pad, -pad, -pad),
                             int(a | Qt::AlignVCenter) | Qt::TextWordWrap, texts.value(c));
        }
    };
    painter.setFont(bodyFont());
    QStringList captions;
    for (const GridPrintColumn& c : job.columns)
        captions << c.caption;
    qreal y = l.titleRect.bottom();
    drawRow(y, l.headerHeight, captions, true);
    y += l.headerHeight;
    for (int i = 0; i < pg.rowHeights.size(); ++i) {
        drawRow(y, pg.rowHeights[i], job.rows.value(pg.firstRow + i), false);
        y += pg.rowHeights[i];
    }
    if (!pg.footer.isEmpty()) {
        painter.setFont(footerFont());
        painter.drawLine(l.footerRect.bottomLeft(), l.footerRect.bottomRight());
        painter.drawText(l.footerRect, Qt::AlignCenter, pg.footer);
    }
    painter.restore();
}

void print(const GridPrintJob& job, QPagedPaintDevice* device) {
    const GridPrintLayout l = layout(job, device, QRectF(0, 0, device->width(), device->height()));
    QPainter painter(device);
    for (int p = 0; p < l.pages.size(); ++p) {
        if (p > 0) device->newPage();
        paintPage(painter, job, l, p);
    }
}

} // namespace GridPrinter
