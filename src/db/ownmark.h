#pragma once
// The marks the program writes into folders it makes, so that it removes
// later only what it made: a file of a fixed name whose content is a header
// of the program's own and the folder's device and inode. A folder of the
// user's of a like name has no such file, and a copy of a marked folder (made
// by the user) carries a mark that names another folder.
#include <QByteArray>

namespace OwnMark {
// Writes the mark `name` into the folder held open as `folder`; false when
// it cannot (it exists already, the folder is not writable).
bool write(int folder, const char* name, const QByteArray& header);
// Whether the folder held open as `folder` holds the mark `name`, a plain
// file of this user's whose content is exactly what write() gave it.
bool present(int folder, const char* name, const QByteArray& header);
} // namespace OwnMark
