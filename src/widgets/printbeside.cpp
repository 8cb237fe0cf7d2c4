#include "widgets/printbeside.h"

#include "core/msg.h"
#include "core/pdftext.h"
#include "core/progresswindow.h"
#include "core/savefile.h"

#include "db/background.h"
#include "db/partialfile.h"
#include "db/sql.h"

#include <QDir>
#include <QFile>
#include <QPrinter>

#include <atomic>
#include <cerrno>
#include <memory>

namespace PrintBeside {

namespace {
// A printout's file that could not be written, named (the printer's
// message would blame the printer).
QString notWritten(const QString& path, int error) {
    return SaveFile::writeFailed(QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(path)),
                                 error);
}
} // namespace

OwnerWatch::OwnerWatch(QWidget* owner)
    : m_given(owner), m_owner(owner), m_shown(owner && owner->isVisible()) {}

bool OwnerWatch::gone() const {
    return m_given && (!m_owner || (m_shown && !m_owner->isVisible()));
}

bool prepare(QWidget* owner, const QString& title, const Prepare& work, QString* error) {
    ProgressWindow progress(owner, QStringLiteral("PrintProgress"), title, QStringLiteral("正在准备打印，请稍候……"));
    // The owner closed meanwhile (Esc before the progress showed).
    const OwnerWatch owned(owner);
    std::atomic<bool> stop{false};
    bool done = false;
    QString why;
    Background::runBeside(
        [&] {
            try {
                done = work([&](int, int) { return !stop.load(); });
            } catch (const DbError& e) {
                why = e.reason();
            }
        },
        [&] {
            if ((progress && progress->wasCanceled()) || owned.gone()) stop = true;
        });
    // A 取消 pressed as the work ended counts too: the user asked for nothing.
    if ((progress && progress->wasCanceled()) || owned.gone()) stop = true;
    progress.finish();
    if (error) *error = why;
    return done && !stop;
}

Result run(QPrinter* printer, QWidget* owner, const QString& title, const Paint& paint, QString* error,
           const std::optional<FileIdentity>& standing) {
    // A file target is written under another name first. The print preview
    // paints its pages in memory and writes nothing, whatever file is set.
    const QString target =
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    SaveFile::Choice choice;
    std::unique_ptr<PartialFile> partial;
    if (!target.isEmpty()) {
        choice = standing ? SaveFile::Choice{target, *standing} : SaveFile::given(target);
        if (!SaveFile::mayWrite(target)) return Result::Refused;
        partial = std::make_unique<PartialFile>(target);
        if (!partial->isValid()) {
            if (error) *error = notWritten(target, partial->error());
            return Result::Failed;
        }
        printer->setOutputFileName(partial->path());
    }

    ProgressWindow progress(owner, QStringLiteral("PrintProgress"), title,
                            target.isEmpty() ? QStringLiteral("正在打印，请稍候……")
                                             : QStringLiteral("正在保存PDF文件，请稍候……"));
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> stop{false};
    bool painted = false;
    bool placed = true;
    PdfText::DrawnText drawn; // what the painting tells it drew, for the text layer
    QString why;
    int fileError = 0; // why the file was not written
    Background::runBeside(
        [&] {
            // The file work is done here as well: removing or replacing a
            // large file frees its blocks, which takes the file system
            // hundreds of milliseconds for a printout of a million rows.
            try {
                const PdfText::Recording recording(partial ? &drawn : nullptr);
                painted = paint(printer, [&](int d, int t) {
                    done = d;
                    total = t;
                    return !stop.load();
                });
            } catch (const DbError& e) {
                why = e.reason();
            }
            if (partial) {
                // Whole, its text layer repaired, before the file takes its
                // name. A name taken meanwhile is left to the window's thread.
                placed = painted && PdfText::isWhole(partial->path()) &&
                         PdfText::repairTextLayer(partial->path(), nullptr, drawn) &&
                         partial->commitOver(choice.standing);
                // A file not placed otherwise (cancelled, failed) goes; why
                // its writing failed is asked first, while it still holds
                // the space it took.
                if (!placed && partial->error() != EEXIST) {
                    if (!stop && why.isEmpty()) fileError = partial->whyNotWritten();
                    partial->discard();
                }
            }
        },
        [&] {
            if (!progress) return;
            if (progress->wasCanceled()) {
                stop = true;
                return;
            }
            if (progress->maximum() != total) progress->setMaximum(total);
            progress->setValue(qMin(int(done), qMax(0, int(total) - 1)));
        });
    progress.finish();

    if (partial && !placed && partial->isValid()) {
        // Another file took the name while the pages were painted.
        const SaveFile::Placed where = SaveFile::place(owner, SaveFile::pdfDialog(), *partial, choice);
        if (where == SaveFile::Placed::Cancelled) stop = true;
        placed = where == SaveFile::Placed::Yes;
        painted = placed || where == SaveFile::Placed::Failed;
        if (where == SaveFile::Placed::Failed) fileError = partial->whyNotWritten();
    }
    if (partial) printer->setOutputFileName(placed ? choice.path : target);
    const Result result = painted ? (placed ? Result::Printed : Result::Failed)
                          : stop  ? Result::Cancelled
                                  : Result::Failed;
    if (error)
        *error =
            partial && result == Result::Failed && why.isEmpty() ? notWritten(choice.path, fileError) : why;
    return result;
}

void showFailure(const QString& error) {
    if (!error.isEmpty())
        Msg::exception(error);
    else
        Msg::warning(QStringLiteral("打印失败，请检查打印机设置。"));
}

} // namespace PrintBeside
