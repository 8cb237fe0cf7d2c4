#pragma once
// Choosing a file to write: an export, a PDF, a picture. The name the user
// gives gets the file type's suffix when it has none, and only the final
// name is looked at: when something of that name is there (a file, a link,
// even one pointing nowhere), the user is asked whether to replace that very
// file, and 否 brings the dialog back to choose again or cancel. The file
// dialog's own question is turned off, since it looks at the name before
// its suffix is added.
#include <QString>

#include <functional>

class QWidget;

namespace SaveFile {

struct Dialog {
    QString objectName; // the file dialog's
    QString title;      // also the caption of the question
    QString filter;     // "PDF 文件 (*.pdf)"
    QString suffix;     // without its dot: "pdf"
};

// Stands in for the dialog (a test's chooser): the name as if given in it,
// or empty for a cancel.
using Asker = std::function<QString(QWidget* owner)>;

// The file to write, or empty when the user cancelled. A folder of the final
// name comes back as it is, for the writer to refuse. `ask` replaces the
// file dialog (a chooser of a test); without it a save dialog opens.
QString choose(QWidget* owner, const Dialog& dialog, const Asker& ask = {});

} // namespace SaveFile
