#include "widgets/gridpreview.h"

#include "core/msg.h"

#include <QPainter>
#include <QPrinter>

GridPrintDocument::GridPrintDocument(GridPrintJob job)
    : m_job(std::make_shared<GridPrintJob>(std::move(job))), m_laid(std::make_shared<Laid>()) {}

QPageLayout GridPrintDocument::defaultPageLayout() {
    return QPrinter(QPrinter::HighResolution).pageLayout();
}

const GridPrintLayout& GridPrintDocument::layout() const {
    return m_laid->layout;
}

int GridPrintDocument::pageCount() const {
    return int(m_laid->layout.pages.size());
}

QPageLayout GridPrintDocument::pageLayout() const {
    return m_laid->resolution > 0 ? m_laid->page : defaultPageLayout();
}

bool GridPrintDocument::layOut(const QPageLayout& page, QWidget* owner) {
    // Laid out as a printer of that page lays it out (GridPrinter::print),
    // so the pages shown are the pages printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(page);
    auto laid = std::make_shared<Laid>();
    laid->page = printer.pageLayout();
    laid->resolution = printer.resolution();
    const QRectF area(0, 0, printer.width(), printer.height());
    // Measured at the first layout, before any page is shown or printed.
    GridPrintJob& job = *m_job;
    const bool measure = !job.isMeasured();
    QString error;
    if (!PrintBeside::prepare(
            owner, job.title,
            [&](const PrintBeside::Progress& progress) {
                if (measure && !GridPrinter::measure(job, progress)) return false;
                return GridPrinter::layout(job, &printer, area, &laid->layout, progress);
            },
            &error)) {
        if (!error.isEmpty()) Msg::exception(error);
        return false;
    }
    m_laid = std::move(laid);
    return true;
}

std::function<QImage()> GridPrintDocument::pageImage(int page, double dpi) const {
    return [job = std::shared_ptr<const GridPrintJob>(m_job), laid = m_laid, page, dpi] {
        const double scale = dpi / laid->resolution;
        const QRect full = laid->page.fullRectPixels(laid->resolution);
        const QRect area = laid->page.paintRectPixels(laid->resolution);
        QImage image(qMax(1, qRound(full.width() * scale)), qMax(1, qRound(full.height() * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        // The picture claims the layout's resolution, so fonts given in
        // points come out at the sizes laid out; the painter scales the
        // whole to the zoom.
        const int dotsPerMeter = qRound(laid->resolution / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        const QList<QStringList> rows = GridPrinter::pageRows(*job, laid->layout, page);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        painter.translate(area.topLeft());
        GridPrinter::paintPage(painter, *job, laid->layout, page, rows);
        return image;
    };
}

bool GridPrintDocument::paint(QPrinter* printer, int fromPage, int toPage,
                              const PrintBeside::Progress& progress) {
    return GridPrinter::print(*m_job, printer, progress, fromPage, toPage);
}
