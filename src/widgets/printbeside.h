#pragma once
// Painting a printout on a thread of its own: the rows are read, laid out and
// painted there while the window's thread shows a progress with 取消 and
// keeps every window painting. QPainter may paint on a QPrinter (and the
// print preview's pages) from any thread; the work opens its own database
// connection when it reads.
#include "db/partialfile.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace PrintBeside {

// Refused: a file that may not be written, said already (SaveFile::mayWrite).
enum class Result { Printed, Cancelled, Failed, Refused };

// Called by the painting with the pages painted and the pages in all (0
// while that is not known yet); returns false once the user cancelled.
using Progress = std::function<bool(int done, int total)>;
// Paints on the printer and returns true when every page was painted.
using Paint = std::function<bool(QPrinter* printer, const Progress& progress)>;

// What is read and worked out before a printout's pages are painted, run
// with the same progress; returns false when cancelled.
using Prepare = std::function<bool(const Progress& progress)>;
// Runs `work` on its own thread under a window-modal progress with 取消
// over `owner`, shown half a second after the work began. False when
// cancelled (also when 取消 was pressed as the work ended, or when `owner`,
// shown at the start, closed or went meanwhile: OwnerWatch) or failed;
// `error` gets a DbError's reason (empty after a cancel).
bool prepare(QWidget* owner, const QString& title, const Prepare& work, QString* error);

// The window a printout is prepared over, watched from the start of the
// work: gone once destroyed, or closed (hidden) when it was shown at the
// start (退出 or Esc on a preview laying its pages out again, a list's
// window closed). What is prepared then has nowhere to show, so the work
// stops at once, as on 取消.
class OwnerWatch {
  public:
    explicit OwnerWatch(QWidget* owner);
    bool gone() const;

  private:
    const bool m_given;
    const QPointer<QWidget> m_owner;
    const bool m_shown;
};

// Runs `paint` on its own thread with a window-modal progress over `owner`
// titled `title`. A printer writing a PDF file writes it beside the target
// (a `PartialFile`, on the data folder's record), which takes the target's
// place only when complete (a file cut short, by a full disk say, does
// not): a cancel or failure leaves no file, and the file that was there as
// it was. It replaces only what stood at the name when the user agreed:
// `standing` (SaveFile::Choice), or, when not given, what stands there now
// (a print dialog asked). When another file took the name meanwhile, the
// user chooses another name (SaveFile::place); the printer's file name is
// then the one written. Before it takes its name the file's text layer is
// repaired (PdfText::repairTextLayer) with the characters the painting
// told it drew (PdfText::noteDrawn, recorded on the painting's thread). A
// cancel paints no further page. `error` gets a
// DbError's reason, and for a file that could not be written (Failed) the
// message naming it: "无法写入文件“…”", led by the disk-full words when
// that is the cause (SaveFile::writeFailed). Only a printer's own failure
// leaves it empty.
Result run(QPrinter* printer, QWidget* owner, const QString& title, const Paint& paint,
           QString* error = nullptr, const std::optional<FileIdentity>& standing = std::nullopt);

// Says why a printout failed (Result::Failed): `error` from run() when
// there is one (a file not written, a list not read), else that the printer
// failed: "打印失败，请检查打印机设置。".
void showFailure(const QString& error);

} // namespace PrintBeside
