#include "widgets/gridpreview.h"

#include "core/msg.h"
#include "db/background.h"
#include "db/sql.h"

#include <QPainter>
#include <QPrinter>
#include <QSqlQuery>

GridPrintDocument::GridPrintDocument(GridPrintJob job)
    : m_job(std::make_shared<GridPrintJob>(std::move(job))), m_laid(std::make_shared<Laid>()) {}

GridPrintDocument::~GridPrintDocument() = default;

QList<qint64> GridPrintDocument::dataVersions() const {
    // Each file the list may read from: the data file and the program's own
    // files attached to it (a list's rows kept there).
    QSqlDatabase db = m_watch->db();
    QStringList schemas;
    QSqlQuery list = Sql::exec(db, QStringLiteral("PRAGMA database_list"));
    while (list.next())
        if (const QString schema = list.value(1).toString(); schema != QLatin1String("temp"))
            schemas << schema;
    QList<qint64> versions;
    for (const QString& schema : schemas)
        versions
            << Sql::scalar(db, QStringLiteral("PRAGMA %1.data_version").arg(Sql::ident(schema))).toLongLong();
    return versions;
}

bool GridPrintDocument::isCurrent() const {
    if (!m_watch) return true;
    try {
        return dataVersions() == m_laidVersions;
    } catch (const DbError&) {
        return true; // the page's own reading says what is wrong
    }
}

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
    // The data version before the layout's read begins: a commit after this
    // shows as a version moved on, one the layout read or not (the preview
    // then lays out once more), never as a change missed.
    QList<qint64> versions;
    try {
        if (job.source.isSet() && !m_watch)
            m_watch = std::make_unique<Background::Connection>(job.source.path, job.source.options);
        if (m_watch) versions = dataVersions();
    } catch (const DbError&) {
        m_watch.reset(); // nothing to tell by; the layout's own reading says what is wrong
    }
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
    m_laidVersions = versions;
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
