#include "widgets/gridpreview.h"

#include "core/msg.h"
#include "core/printfloor.h"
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
    return layOutOn(page, owner, false);
}

bool GridPrintDocument::layOutFirst(const QPageLayout& preferred, QWidget* owner) {
    return layOutOn(preferred, owner, true);
}

namespace {
// A PDF printer of the page layout, as GridPrinter::print lays out on one.
void setUp(QPrinter& printer, const QPageLayout& page) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(page);
}
QRectF areaOf(const QPrinter& printer) {
    return QRectF(0, 0, printer.width(), printer.height());
}
QPageLayout turnedLayout(QPageLayout page) {
    page.setOrientation(page.orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
    return page;
}
// Whether the measured job's text holds PrintFloor::MinPoints on `printer`
// (a cheap look at the columns' least widths, no row read).
bool holdsFloor(const GridPrintJob& job, QPrinter& printer) {
    return GridPrinter::largestPoints(job, &printer, areaOf(printer)) >= PrintFloor::MinPoints;
}
// What a list refused on `page` is told: the other orientation suggested
// only when the text holds the floor there.
QString tooSmallMessage(const GridPrintJob& job, const QPageLayout& page) {
    QPrinter turned(QPrinter::HighResolution);
    setUp(turned, turnedLayout(page));
    return PrintFloor::tooSmallMessage(page.orientation(), holdsFloor(job, turned));
}
} // namespace

bool GridPrintDocument::layOutOn(const QPageLayout& page, QWidget* owner, bool mayTurn) {
    // Laid out as a printer of that page lays it out (GridPrinter::print),
    // so the pages shown are the pages printed.
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, page);
    QPrinter turned(QPrinter::HighResolution);
    setUp(turned, turnedLayout(page));
    // The data version before the layout's read begins: a commit after this
    // shows as a version moved on, one the layout read or not (the preview
    // then lays out once more), never as a change missed.
    QList<qint64> versions;
    try {
        if (m_job->source.isSet() && !m_watch)
            m_watch = std::make_unique<Background::Connection>(m_job->source.path, m_job->source.options);
        if (m_watch) versions = dataVersions();
    } catch (const DbError&) {
        m_watch.reset(); // nothing to tell by; the layout's own reading says what is wrong
    }
    // Measured at the first layout, before any page is shown or printed, and
    // again when the data changed since: the widths a fresh preview gives.
    // The measurement goes into a copy, kept only when the layout is done;
    // a page painted meanwhile holds the job it was laid out with.
    const bool measure =
        !m_job->isMeasured() || (m_watch && !m_measuredVersions.isEmpty() && versions != m_measuredVersions);
    std::shared_ptr<GridPrintJob> job = m_job;
    if (measure) {
        job = std::make_shared<GridPrintJob>(*m_job);
        job->clearMeasurement();
    }
    auto laid = std::make_shared<Laid>();
    QPrinter* used = &printer;
    bool tooSmall = false;
    bool turnedHolds = false;
    QString error;
    if (!PrintBeside::prepare(
            owner, job->title,
            [&](const PrintBeside::Progress& progress) {
                if (measure && !GridPrinter::measure(*job, progress)) return false;
                // Turned (the first layout) only when that keeps the text at
                // or above the floor and the page asked for does not; a
                // refusal suggests turning only when it would.
                turnedHolds = holdsFloor(*job, turned);
                if (mayTurn && !holdsFloor(*job, printer) && turnedHolds) used = &turned;
                if (GridPrinter::layout(*job, used, areaOf(*used), &laid->layout, progress)) return true;
                tooSmall = laid->layout.tooSmall;
                return false;
            },
            &error)) {
        if (tooSmall)
            Msg::warning(PrintFloor::tooSmallMessage(page.orientation(), turnedHolds));
        else if (!error.isEmpty())
            Msg::exception(error);
        return false;
    }
    laid->page = used->pageLayout();
    laid->resolution = used->resolution();
    m_job = std::move(job);
    m_laid = std::move(laid);
    m_laidVersions = versions;
    // A job its caller measured counts as measured over the data read now.
    if (measure || m_measuredVersions.isEmpty()) m_measuredVersions = versions;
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
    // The pages are printed on the page layout they were laid out on, with
    // the same measurement, so the floor passed there holds here; should it
    // not, the printout fails with the words that say why.
    bool tooSmall = false;
    const bool printed = GridPrinter::print(*m_job, printer, progress, fromPage, toPage, &tooSmall);
    if (tooSmall) throw DbError(tooSmallMessage(*m_job, printer->pageLayout()));
    return printed;
}
