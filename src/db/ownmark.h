#pragma once
// The marks the program writes into folders it makes, so that it removes
// later only what it made: a file of a fixed name whose content is a header
// of the program's own and the folder's device and inode. A folder of the
// user's of a like name has no such file, and a copy of a marked folder (made
// by the user) carries a mark that names another folder.
#include <QByteArray>

namespace OwnMark {
// Writes the mark `name` into the folder held open as `folder`; false when
// it cannot (it exists already, the folder is not writable). The mark
// appears whole or not at all: it is written and synced under a temporary
// name of its own (`name` followed by ".tmp-" and a unique tail) and then
// renamed to its name, never over a file of that name. A kill before the
// rename leaves only that temporary file, which present() never takes for
// the mark.
// `extra` (lines of the writer's own) follows the folder's line.
bool write(int folder, const char* name, const QByteArray& header, const QByteArray& extra = {});
// Whether the folder held open as `folder` holds the mark `name`, a plain
// file of this user's whose content is exactly what write() gave it. With
// `extra`, the mark may carry lines of its writer's after the folder's line,
// which `extra` receives; without it, it carries none.
bool present(int folder, const char* name, const QByteArray& header, QByteArray* extra = nullptr);
} // namespace OwnMark
