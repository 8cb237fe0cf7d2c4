#include "gridprinter.h"

#include "core/fonts.h"
#include "datagrid.h"
#include "db/background.h"
#include "db/sql.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {
constexpr qreal CellPadding = 0.6; // of a line height, around a cell's text

// Font heights are given in screen pixels (96 per inch); points go to the device.
QFont songti(qreal pixels, bool bold = false) {
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(pixels * 72.0 / 96.0);
    f.setBold(bold);
    return withMappedGlyphs(f);
}

qreal textHeight(const QFontMetricsF& fm, const QString& text, qreal width) {
    return fm.boundingRect(QRectF(0, 0, qMax<qreal>(width, 1), 1e9), Qt::TextWordWrap, text).height();
}
// The grid's footer row as shown, or nothing when no column has a footer.
QStringList footerRow(const DataGrid* grid, const QList<GridColumn>& shown) {
    QStringList texts;
    bool any = false;
    for (const GridColumn& c : shown) {
        texts << grid->footerText(c.field);
        any = any || grid->model()->footer(c.field).kind != FooterKind::None;
    }
    return any ? texts : QStringList();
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
    job.footer = footerRow(grid, shown);
    return job;
}

GridPrintJob GridPrintJob::forPrinting(const DataGrid* grid, const QString& title, bool pageFooter) {
    const SqlGridModel* m = grid->model();
    if (!m->hasQuery() || !Background::canReadBeside(m->database())) return fromGrid(grid, title, pageFooter);
    GridPrintJob job;
    job.title = title;
    job.pageFooter = pageFooter;
    QStringList fields;
    for (const GridColumn& c : grid->visibleColumns()) {
        job.columns.append({c.caption, c.width, m->alignment(c.field)});
        job.source.formats << m->format(c.field);
        fields << Sql::ident(c.field);
    }
    if (fields.isEmpty()) return job;
    // The counts and totals of the whole list, as its footer shows them.
    grid->model()->waitForTotals();
    job.footer = footerRow(grid, grid->visibleColumns());
    const QSqlDatabase db = m->database();
    job.source.path = db.databaseName();
    job.source.options = db.connectOptions();
    job.source.sql = m->orderedSql(fields.join(QLatin1Char(',')));
    job.source.params = m->params();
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

namespace {
// Lays out rows one at a time: what the layout of a job's rows and of rows
// read from its source share.
class Layouter {
  public:
    Layouter(const GridPrintJob& job, QPaintDevice* device, const QRectF& page)
        : m_job(job), m_body(bodyFont(), device) {
        GridPrintLayout& l = m_l;
        l.page = page;
        const QFontMetricsF title(titleFont(), device);
        const QFontMetricsF footer(footerFont(), device);
        m_pad = m_body.height() * CellPadding;

        l.titleRect = QRectF(page.left(), page.top(), page.width(), title.height() * 2);
        if (job.pageFooter)
            l.footerRect =
                QRectF(page.left(), page.bottom() - footer.height() * 2, page.width(), footer.height() * 2);
        m_bottom = job.pageFooter ? l.footerRect.top() : page.bottom();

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
        QStringList captions;
        for (const GridPrintColumn& c : job.columns)
            captions << c.caption;
        l.headerHeight = rowHeight(captions);
        m_top = l.titleRect.bottom() + l.headerHeight;
        m_y = m_top;
    }

    void add(const QStringList& texts) {
        const qreal h = rowHeight(texts);
        // A new page when the row does not fit; a page never stays empty.
        if (m_y + h > m_bottom && !m_current.rowHeights.isEmpty()) {
            m_l.pages << m_current;
            m_current = GridPrintPage{m_row, {}, {}};
            m_y = m_top;
        }
        m_current.rowHeights << h;
        m_y += h;
        ++m_row;
    }

    GridPrintLayout finish() {
        m_l.pages << m_current;
        if (m_job.pageFooter)
            for (int p = 0; p < m_l.pages.size(); ++p)
                m_l.pages[p].footer = pageFooterText(p + 1, int(m_l.pages.size()), m_job.printedAt);
        return std::move(m_l);
    }

  private:
    qreal rowHeight(const QStringList& texts) const {
        qreal h = m_body.height();
        for (int c = 0; c < m_l.columnW.size(); ++c) {
            h = qMax(h, textHeight(m_body, texts.value(c), m_l.columnW[c] - m_pad));
        }
        return h + m_pad;
    }

    const GridPrintJob& m_job;
    const QFontMetricsF m_body;
    GridPrintLayout m_l;
    GridPrintPage m_current;
    qreal m_pad = 0, m_top = 0, m_bottom = 0, m_y = 0;
    int m_row = 0;
};

// Reads the rows of a job's source in order, one QStringList at a time;
// `row` returns false to stop. False when stopped.
bool readSource(QSqlDatabase db, const GridPrintSource& source,
                const std::function<bool(const QStringList&)>& row) {
    QSqlQuery q = Sql::exec(db, source.sql, source.params);
    const int n = int(source.formats.size());
    QStringList texts;
    while (q.next()) {
        texts.clear();
        texts.reserve(n);
        for (int c = 0; c < n; ++c)
            texts << SqlGridModel::formatText(source.formats[c], q.value(c));
        if (!row(texts)) return false;
    }
    if (q.lastError().isValid()) throw DbError(q.lastError());
    return true;
}

void paintRows(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& l, int page,
               const QList<QStringList>& rows, int firstRow);

// The rows a job holds with its footer row after them.
QList<QStringList> rowsWithFooter(const GridPrintJob& job) {
    return job.footer.isEmpty() ? job.rows : job.rows + QList<QStringList>{job.footer};
}
} // namespace

GridPrintLayout layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page) {
    Layouter layouter(job, device, page);
    for (const QStringList& row : rowsWithFooter(job))
        layouter.add(row);
    return layouter.finish();
}

void paintPage(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& l, int page) {
    paintRows(painter, job, l, page, rowsWithFooter(job), 0);
}

namespace {
void paintRows(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& l, int page,
               const QList<QStringList>& rows, int firstRow) {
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
        drawRow(y, pg.rowHeights[i], rows.value(pg.firstRow - firstRow + i), false);
        y += pg.rowHeights[i];
    }
    if (!pg.footer.isEmpty()) {
        painter.setFont(footerFont());
        painter.drawLine(l.footerRect.bottomLeft(), l.footerRect.bottomRight());
        painter.drawText(l.footerRect, Qt::AlignCenter, pg.footer);
    }
    painter.restore();
}
} // namespace

bool print(const GridPrintJob& job, QPagedPaintDevice* device, const Progress& progress) {
    const QRectF page(0, 0, device->width(), device->height());
    const auto stopped = [&](int done, int total) { return progress && !progress(done, total); };
    if (!job.source.isSet()) {
        if (stopped(0, 0)) return false;
        const GridPrintLayout l = layout(job, device, page);
        const QList<QStringList> rows = rowsWithFooter(job);
        QPainter painter;
        if (!painter.begin(device)) return false;
        for (int p = 0; p < l.pages.size(); ++p) {
            if (stopped(p, int(l.pages.size()))) return false;
            if (p > 0) device->newPage();
            paintRows(painter, job, l, p, rows, 0);
        }
        return painter.end();
    }

    // Two passes over the same snapshot: the rows' heights make the pages
    // (and the page count of the footers), then each page's rows are read
    // again and painted. Only one page of texts is held at a time.
    Background::Connection connection(job.source.path, job.source.options);
    QSqlDatabase db = connection.db();
    if (!db.transaction()) throw DbError(db.lastError());
    const std::unique_ptr<QSqlDatabase, void (*)(QSqlDatabase*)> endRead(
        &db, [](QSqlDatabase* d) { d->commit(); });
    Layouter layouter(job, device, page);
    int read = 0;
    if (!readSource(db, job.source, [&](const QStringList& row) {
            layouter.add(row);
            return ++read % 1000 != 0 || !stopped(0, 0);
        }))
        return false;
    if (!job.footer.isEmpty()) layouter.add(job.footer);
    const GridPrintLayout l = layouter.finish();
    const int pages = int(l.pages.size());
    if (stopped(0, pages)) return false;

    QPainter painter;
    if (!painter.begin(device)) return false;
    int p = 0;
    QList<QStringList> rows;
    const auto paintCurrent = [&] {
        if (p > 0) device->newPage();
        paintRows(painter, job, l, p, rows, l.pages[p].firstRow);
        rows.clear();
        ++p;
        return p >= pages || !stopped(p, pages);
    };
    const auto take = [&](const QStringList& row) {
        rows << row;
        return p >= pages || rows.size() < l.pages[p].rowHeights.size() || paintCurrent();
    };
    bool complete = readSource(db, job.source, take);
    if (complete && !job.footer.isEmpty()) complete = take(job.footer);
    // An empty list still prints its one page of title and captions.
    while (complete && p < pages)
        complete = paintCurrent();
    const bool ended = painter.end();
    return complete && ended;
}

} // namespace GridPrinter
