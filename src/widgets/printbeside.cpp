#include "widgets/printbeside.h"

#include "core/pdftext.h"

#include "db/background.h"
#include "db/partialfile.h"
#include "db/sql.h"

#include <QFile>
#include <QPrinter>
#include <QProgressDialog>

#include <atomic>
#include <memory>

namespace PrintBeside {

Result run(QPrinter* printer, QWidget* owner, const QString& title, const Paint& paint, QString* error) {
    // A file target is written under another name first. The print preview
    // paints its pages in memory and writes nothing, whatever file is set.
    const QString target =
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    std::unique_ptr<PartialFile> partial;
    if (!target.isEmpty()) {
        partial = std::make_unique<PartialFile>(target);
        if (!partial->isValid()) return Result::Failed;
        printer->setOutputFileName(partial->path());
    }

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
            try {
                painted = paint(printer, [&](int d, int t) {
                    done = d;
                    total = t;
                    return !stop.load();
                });
            } catch (const DbError& e) {
                why = e.reason();
            }
            if (partial) {
                // The text layer is repaired before the file takes its name.
                placed = painted && PdfText::repairTextLayer(partial->path()) && partial->commit();
                // A file not placed (cancelled, failed) goes.
                partial->discard();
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

    if (partial) printer->setOutputFileName(target);
    const Result result = painted ? (placed ? Result::Printed : Result::Failed)
                          : stop  ? Result::Cancelled
                                  : Result::Failed;
    if (error) *error = why;
    return result;
}

} // namespace PrintBeside
