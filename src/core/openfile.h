#pragma once
// Opening a file with the program the desktop has for it (an exported
// workbook, an import template). When nothing opens it the user is told,
// with the file's place, so that it can be opened by hand.
#include <QString>

#include <functional>

namespace OpenFile {

// Opens `path` with the desktop. When that fails, restores the cursor and
// says "无法打开<what>“<path>”。"; returns whether it opened. `what` names the
// kind of file: "文件", "模板文件".
bool withDesktop(const QString& path, const QString& what = QStringLiteral("文件"));

// Tests: replaces the desktop's opening (returning whether it opened);
// empty restores it.
using Opener = std::function<bool(const QString& path)>;
void setOpener(Opener opener);

} // namespace OpenFile
