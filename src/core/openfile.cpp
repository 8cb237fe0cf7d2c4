/*
 * Opens a file with the desktop's program, or with the test opener once one is set, and on failure
 * shows the path as an error.
 */
#include "openfile.h"

#include "core/msg.h"
#include "core/txn.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace OpenFile {

namespace {
Opener& opener() {
    // Empty until setOpener is called, so the desktop opens files.
    static Opener open;
    return open;
}
} // namespace

bool withDesktop(const QString& path, const QString& what) {
    const bool opened = opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (opened) return true;
    RestoreCursor();
    Msg::exception(QStringLiteral("无法打开%1“%2”。").arg(what, QDir::toNativeSeparators(path)));
    return false;
}

void setOpener(Opener open) {
    opener() = std::move(open);
}

} // namespace OpenFile
