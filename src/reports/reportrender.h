#pragma once
// Paints prepared pages with QPainter, the same way for the preview, the
// printer and PDF: positions are millimetres turned into device dots, fonts
// are in points, text metrics unhinted so line breaks do not depend on the
// device.
#include "reports/report.h"
#include "widgets/printbeside.h"

#include <QFont>
#include <QImage>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace ReportRender {
// Horizontal padding inside a memo's box, mm.
constexpr double TextInset = 0.5;

QFont font(const ReportFont& f, double points);
// Qt text flags of a memo.
int textFlags(const ReportObject& o);
// Height in mm the text takes when wrapped to a width in mm.
double textHeight(const QFont& font, int flags, double widthMm, const QString& text);
// Whether the text fits the box (mm).
bool textFits(const QFont& font, int flags, const QSizeF& boxMm, const QString& text);
// Whether a text is a number or a code: one run of Latin letters, digits,
// signs and ￥, no spaces, no CJK. Such text must never be cut.
bool isCodeOrNumber(const QString& text);
// Widths in mm of the Latin-1 characters (by code) in a font at a size.
std::vector<double> latinAdvances(const ReportFont& f, double points);
// The font size (at most `points`) at which the text fits on one line in a
// width in mm; 0 when it fits at `points`.
double fittingSize(const ReportFont& f, double points, double widthMm, const QString& text);

// Paints one page at the report's scale (PreparedReport::scale); the
// painter's device has its origin at the paper's corner.
void paintPage(QPainter& p, const PreparedReport& report, int page);
// A page as an image at a resolution (preview).
QImage pageImage(const PreparedReport& report, int page, double dpi);
// Writes every page to a PDF file at `dpi` as every printout to a file is
// written (PrintBeside: beside the target, placed when whole, replacing only
// `standing`; the progress window over `owner` when given). `progress` as
// for print; `error` gets the message of a file that could not be written
// (PrintBeside::run). Safe on a thread of its own without an owner (Qt 6
// renders fonts on any thread).
PrintBeside::Result exportPdf(const PreparedReport& report, const QString& path, QWidget* owner = nullptr,
                              const std::optional<FileIdentity>& standing = std::nullopt,
                              QString* error = nullptr, int dpi = 600,
                              const std::function<bool(int done, int total)>& progress = {});
// Prints the pages (1-based range; 0 = all) on a set-up printer. `progress`
// (pages done, pages in all) is called before each page and may run on any
// thread: returning false cancels, no further page is painted (false then).
// Safe on a thread of its own.
bool print(const PreparedReport& report, QPrinter* printer, int fromPage = 0, int toPage = 0,
           const std::function<bool(int done, int total)>& progress = {});
} // namespace ReportRender
