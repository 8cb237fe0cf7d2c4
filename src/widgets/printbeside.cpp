#include "widgets/printbeside.h"

#include "core/pdftext.h"

#include "db/background.h"
#include "db/sql.h"

#include <QFile>
#include <QPrinter>
#include <QProgressDialog>

#include <atomic>
#include <filesystem>
#include <memory>

namespace PrintBeside {

namespace {
// Puts a complete `partial` in the place of `target`, or removes an
// incomplete one. False when a complete file could not take its place.
bool placeFile(const QString& partial, const QString& target, bool complete) {
    if (!QFile::exists(partial)) return true;
    std::error_code failed;
    if (complete)
        std::filesystem::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData(),
                                failed);
    if (!complete || failed) QFile::remove(partial);
    return !failed;
}
} // namespace

Result run(QPrinter* printer, QWidget* owner, const QString& title, const Paint& paint, QString* error) {
    // A file target is written under another name first. The print preview
    // paints its pages in memory and writes nothing, whatever file is set.
    const QString target =
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    const QString partial = target.isEmpty() ? QString() : target + QStringLiteral(".part");
    if (!partial.isEmpty()) printer->setOutputFileName(partial);

    std::unique_ptr<QProgressDialog> progress;
    if (owner) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在打印，请稍候……"),
                                                     QStringLiteral("取消"), 0, 0, owner);
        progress->setObjectName(QStringLiteral("PrintProgress"));
        progress->setWindowTitle(title);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
        progress->setAutoReset(false); // a busy range (0 to 0) would reset it, forgetting a cancel
        progress->setAutoClose(false);
    }
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> stop{false};
    bool painted = false;
    bool placed = true;
    QString why;
    Background::runBeside(
        [&] {
            // The file work is done here as well: removing or replacing a
            // large file frees its blocks, which takes the file system
            // hundreds of milliseconds for a printout of a million rows.
            if (!partial.isEmpty()) QFile::remove(partial);
            try {
                painted = paint(printer, [&](int d, int t) {
                    done = d;
                    total = t;
                    return !stop.load();
                });
            } catch (const DbError& e) {
                why = e.message();
            }
            if (!partial.isEmpty()) {
                // The text layer is repaired before the file takes its name.
                const bool repaired = !painted || PdfText::repairTextLayer(partial);
                placed = placeFile(partial, target, painted && repaired) && repaired;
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
    if (progress) progress->reset();

    if (!partial.isEmpty()) printer->setOutputFileName(target);
    const Result result = painted ? (placed ? Result::Printed : Result::Failed)
                          : stop  ? Result::Cancelled
                                  : Result::Failed;
    if (error) *error = why;
    return result;
}

} // namespace PrintBeside
