#include "reports/reportrender.h"

#include "core/fonts.h"
#include "core/largeblocks.h"
#include "core/pdftext.h"
#include "core/savefile.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace ReportRender {

QFont font(const ReportFont& f, double points) {
    QFont font(reportFontFamily(f.family));
    font.setPointSizeF(points);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Unhinted metrics scale with the resolution, so a line breaks at the
    // same place in the preview, on paper and in PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return withMappedGlyphs(font);
}

int textFlags(const ReportObject& o) {
    return int(o.align) | (o.wrap ? Qt::TextWordWrap : 0);
}

namespace {

constexpr double ReferenceDpi = 1200;
constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72;

// Qt gives a font a whole number of device pixels: a size in points is
// rounded to the pixel of the device it is drawn on, so 4 pt on the 600 dpi
// PDF are 33⅓ pixels drawn as 33, 3.96 pt, and the same text is a little
// wider or narrower on each device. Texts are therefore laid out in their
// font at a fixed number of pixels and scaled to the size asked for: they
// are measured and painted alike on every device, at exactly that size,
// however small.
constexpr int LayoutPixels = 150;

// Text is measured on a fixed high-resolution device, independent of the screen.
const QPaintDevice* referenceDevice() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(qRound(ReferenceDpi / MmPerInch * 1000));
        i.setDotsPerMeterY(qRound(ReferenceDpi / MmPerInch * 1000));
        return i;
    }();
    return &image;
}

// The font at LayoutPixels, and how many millimetres one of its pixels is
// at the size the font was made for (ReportRender::font).
QFont layoutFont(QFont font, double* mmPerPixel) {
    *mmPerPixel = font.pointSizeF() * MmPerInch / PointsPerInch / LayoutPixels;
    font.setPixelSize(LayoutPixels);
    return font;
}

QSizeF measure(const QFont& font, int flags, double widthMm, const QString& text) {
    double mm = 0;
    const QFontMetricsF fm(layoutFont(font, &mm), referenceDevice());
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm / mm, 1e7), flags, text);
    return r.size() * mm;
}

} // namespace

double textHeight(const QFont& font, int flags, double widthMm, const QString& text) {
    return measure(font, flags, widthMm, text).height();
}

bool textFits(const QFont& font, int flags, const QSizeF& boxMm, const QString& text) {
    const QSizeF s = measure(font, flags, boxMm.width(), text);
    return s.width() <= boxMm.width() + 1e-6 && s.height() <= boxMm.height() + 1e-6;
}

bool isCodeOrNumber(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool latin = u > 0x20 && u < 0x2E80 && !c.isSpace();
        if (!latin && u != u'\uFFE5') return false;
    }
    return true;
}

std::vector<double> latinAdvances(const ReportFont& f, double points) {
    double mm = 0;
    const QFontMetricsF fm(layoutFont(font(f, points), &mm), referenceDevice());
    std::vector<double> widths(256);
    for (int c = 0x21; c < 256; ++c)
        widths[c] = fm.horizontalAdvance(QChar(c)) * mm;
    return widths;
}

double fittingSize(const ReportFont& f, double points, double widthMm, const QString& text) {
    const double width = measure(font(f, points), 0, 1e6, text).width();
    if (width <= widthMm + 1e-6) return 0;
    if (widthMm <= 0) return points;
    // The width grows with the size (unhinted metrics); the check after the
    // first guess takes care of rounding in the font's metrics.
    double size = points * widthMm / width * 0.995;
    while (size > 0.5 && measure(font(f, size), 0, 1e6, text).width() > widthMm + 1e-6)
        size *= 0.97;
    return size;
}

namespace {

QPageLayout pageLayout(const PageSetup& page) {
    const QSizeF portrait(qMin(page.width, page.height), qMax(page.width, page.height));
    const bool landscape = page.width > page.height;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Paints items laid out in mm at `scale` (PreparedReport::scale): boxes,
// line widths and font sizes alike, so a page laid out larger than its paper
// keeps its proportions; barcodes keep whole device dots to a module.
class Painter {
  public:
    Painter(QPainter& p, double scale)
        : m_p(p), m_scale(scale), m_dpmm(p.device()->logicalDpiX() / MmPerInch * scale) {}

    QRectF toDevice(const QRectF& mm) const {
        return QRectF(mm.x() * m_dpmm, mm.y() * m_dpmm, mm.width() * m_dpmm, mm.height() * m_dpmm);
    }
    QPen pen(double widthMm) const { return QPen(Qt::black, qMax(1.0, widthMm * m_dpmm)); }

    void item(const PreparedItem& it) {
        const ReportObject& o = *it.object;
        const QRectF r = toDevice(it.rect);
        switch (o.kind) {
        case ObjectKind::Memo:
            memo(o, r, it.text, it.fontSize > 0 ? it.fontSize : o.font.size, o.frame);
            break;
        case ObjectKind::Line:
            m_p.setPen(pen(o.lineWidth));
            m_p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            m_p.setPen(pen(o.lineWidth));
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRect(r);
            break;
        case ObjectKind::Picture:
            m_p.drawImage(r, o.picture);
            break;
        case ObjectKind::Barcode:
            if (it.barcode)
                paintBarcode(m_p, r.toRect(), *it.barcode, o.showText, barcodeFont(o));
            else
                memo(o, r, it.text, o.font.size, Frame::All);
            break;
        }
    }

  private:
    // Device dots to a point of a text's size as laid out.
    double dotsPerPoint() const { return m_dpmm * MmPerInch / PointsPerInch; }

    // Building a QFont for each of many thousand memos costs more than
    // drawing them: one an object, at LayoutPixels.
    const QFont& cachedFont(const ReportObject& o) {
        auto it = m_fonts.find(&o);
        if (it == m_fonts.end()) {
            double unused = 0;
            it = m_fonts.insert(&o, layoutFont(font(o.font, o.font.size), &unused));
        }
        return *it;
    }

    // A barcode's human-readable line, sized by its own font's metrics: at
    // whole device dots no smaller than its size.
    QFont barcodeFont(const ReportObject& o) const {
        QFont f = font(o.font, o.font.size);
        f.setPixelSize(qMax(1, int(std::ceil(o.font.size * dotsPerPoint() - 1e-6))));
        return f;
    }

    void memo(const ReportObject& o, const QRectF& r, const QString& text, double points, int frame) {
        if (frame == Frame::All) {
            m_p.setPen(pen(o.lineWidth));
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRect(r);
        } else if (frame) {
            m_p.setPen(pen(o.lineWidth));
            if (frame & Frame::Left) m_p.drawLine(r.topLeft(), r.bottomLeft());
            if (frame & Frame::Top) m_p.drawLine(r.topLeft(), r.topRight());
            if (frame & Frame::Right) m_p.drawLine(r.topRight(), r.bottomRight());
            if (frame & Frame::Bottom) m_p.drawLine(r.bottomLeft(), r.bottomRight());
        }
        if (text.isEmpty()) return;
        PdfText::noteDrawn(text);
        m_p.setPen(Qt::black);
        m_p.setFont(cachedFont(o));
        // The text is laid out in the font's LayoutPixels and drawn scaled
        // to its size, turned about the box's centre when the memo is.
        const double inset = TextInset * m_dpmm;
        const bool turned = o.rotation == 90 || o.rotation == 270;
        const QSizeF size = turned ? r.size().transposed() : r.size();
        const double k = points * dotsPerPoint() / LayoutPixels;
        const QTransform device = m_p.worldTransform();
        QTransform t = device;
        t.translate(r.center().x(), r.center().y());
        if (o.rotation != 0) t.rotate(-o.rotation);
        t.scale(k, k);
        m_p.setWorldTransform(t);
        m_p.drawText(QRectF((-size.width() / 2 + inset) / k, -size.height() / 2 / k,
                            (size.width() - 2 * inset) / k, size.height() / k),
                     textFlags(o), text);
        m_p.setWorldTransform(device);
    }

    QPainter& m_p;
    double m_scale;
    double m_dpmm; // device dots to a millimetre as laid out
    QHash<const ReportObject*, QFont> m_fonts;
};

} // namespace

void paintPage(QPainter& p, const PreparedReport& report, int page) {
    p.setRenderHint(QPainter::TextAntialiasing);
    Painter painter(p, report.scale);
    const PreparedPage decoded = report.page(page);
    for (const PreparedItem& it : decoded.items)
        painter.item(it);
}

QImage pageImage(const PreparedReport& report, int page, double dpi) {
    const double dpmm = dpi / MmPerInch;
    QImage img(qMax(1, qRound(report.pageSetup.width * dpmm)),
               qMax(1, qRound(report.pageSetup.height * dpmm)), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(dpmm * 1000));
    img.setDotsPerMeterY(qRound(dpmm * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, report, page);
    return img;
}

PrintBeside::Result exportPdf(const PreparedReport& report, const QString& path, QWidget* owner,
                              const std::optional<FileIdentity>& standing, QString* error, int dpi,
                              const std::function<bool(int done, int total)>& progress) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(dpi);
    printer.setCreator(QStringLiteral("kvgdzc"));
    bool cancelled = false; // by `progress`, as by the progress window
    const PrintBeside::Result done = PrintBeside::run(
        &printer, owner, SaveFile::pdfDialog().title,
        [&](QPrinter* device, const PrintBeside::Progress& shown) {
            return print(report, device, 0, 0, [&](int page, int pages) {
                cancelled = progress && !progress(page, pages);
                return !cancelled && shown(page, pages);
            });
        },
        error, standing);
    return cancelled ? PrintBeside::Result::Cancelled : done;
}

bool print(const PreparedReport& report, QPrinter* printer, int fromPage, int toPage,
           const std::function<bool(int done, int total)>& progress) {
    keepLargeBlocksInHeap();
    printer->setFullPage(true);
    printer->setPageLayout(pageLayout(report.pageSetup));
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? qMin(toPage, report.pageCount()) - 1 : report.pageCount() - 1;
    QPainter p;
    if (!p.begin(printer)) return false;
    for (int i = first; i <= last; ++i) {
        if (progress && !progress(i - first, last - first + 1)) {
            p.end();
            return false;
        }
        if (i > first) printer->newPage();
        paintPage(p, report, i);
    }
    return p.end();
}

} // namespace ReportRender
