#pragma once
// Choosing a file to write: an export, a PDF, a picture. The name the user
// gives gets the file type's suffix when it has none, and only the final
// name is looked at: when something of that name is there (a file, a link,
// even one pointing nowhere), the user is asked whether to replace that very
// file, and 否 brings the dialog back to choose again or cancel. The file
// dialog's own question is turned off, since it looks at the name before
// its suffix is added. The dialog opens in the folder last chosen for that
// kind of file in this session, at first in the user's documents folder
// (the home folder where there is none).
//
// The writers share what follows the choice: a name that may not be written
// is refused with one message naming it; the file is written beside its
// target (PartialFile) and takes the name only over what stood there when
// the user agreed, so a file that appeared there meanwhile is never
// replaced unasked: the user chooses another name for the finished file.
#include "db/partialfile.h"

#include <QString>

#include <functional>

class QWidget;

namespace SaveFile {

struct Dialog {
    QString objectName; // the file dialog's
    QString title;      // also the caption of the questions
    QString filter;     // "PDF 文件 (*.pdf)"
    QString suffix;     // without its dot: "pdf"
};

// The dialog of a PDF file (the preview's 保存为PDF, and the choice of
// another name for a printout to a file).
const Dialog& pdfDialog();

// Stands in for the dialog (a test's chooser): the name as if given in it,
// or empty for a cancel.
using Asker = std::function<QString(QWidget* owner)>;

// The file chosen, and what stood under its name when the user agreed to
// write it: nothing (an invalid identity) or the entry asked about.
struct Choice {
    QString path;
    FileIdentity standing;
    bool isEmpty() const { return path.isEmpty(); }
};

// The file to write, or an empty choice when the user cancelled. A folder
// of the final name comes back as it is, for the writer to refuse. `ask`
// replaces the file dialog (a chooser of a test); without it a save dialog
// opens.
Choice choose(QWidget* owner, const Dialog& dialog, const Asker& ask = {});

// What a writer takes as agreed for a name it was given rather than chose
// (a printout to a file, whose print dialog asked): what stands there now.
Choice given(const QString& path);

// The refusal of a name that may not be written, naming it.
QString cannotWrite(const QString& path);
// The message of a file that could not be written: `words`, the writer's
// own naming the file, led by the cause when `error` (an errno, as
// PartialFile::whyNotWritten gives it) says that the disk, or the user's
// share of it, is full: "磁盘空间不足，文件未能保存。" (as the database's
// writes say "磁盘空间不足，数据未能保存。"). Other causes keep the words alone.
QString writeFailed(const QString& words, int error);
// The message of a file not written at `path` whose writer's own words are
// the refusal (cannotWrite): where `error` says the disk is full, that
// alone names the cause ("磁盘空间不足，文件未能保存。" and the file's name),
// never followed by the refusal's other causes; else the refusal.
QString notWritten(const QString& path, int error);
// Whether the file can be written at `path`, asked of the system alone
// (nothing is created, opened or removed there): its folder takes new files
// (the file is made beside it) and a file already there is writable (a link
// is replaced, not followed). When not, says so (cannotWrite) and returns
// false: the same rule for every kind of file.
bool mayWrite(const QString& path);

enum class Placed { Yes, Cancelled, Failed };
// Puts a finished file in the chosen file's place (commitOver). When another
// file took the name meanwhile, the user is told and chooses another name
// (the dialog proposes a free one beside it; a file there is asked about as
// ever); `choice` then holds the name the file took. A cancel removes the
// file (Cancelled). Failed (the file removed) when it cannot be placed for
// another reason: the caller says so.
Placed place(QWidget* owner, const Dialog& dialog, PartialFile& file, Choice& choice, const Asker& ask = {});

} // namespace SaveFile
