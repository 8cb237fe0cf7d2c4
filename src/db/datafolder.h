#pragma once
// The data folder on disk: how a new one comes into being (all or nothing),
// the report templates laid down into it, its lock file, and the file-system
// steps that make copies private and durable.
#include <QString>

#include <sys/types.h>

namespace DataFolder {

// Inside the data folder: the lock held by the program using it, the local
// socket a second start talks to, and the marker of a first start that is
// building the folder in place.
inline constexpr const char* LockFile = ".kvgdzc.lock";
inline constexpr const char* SocketFile = ".kvgdzc.sock";
inline constexpr const char* BuildMarker = ".kvgdzc.new";

QString lockPath(const QString& dir);

// The checked copy a restore puts in place of the main database, beside it.
inline constexpr const char* RestoreCopy = ".kvgdzc.db.restore";
// The name a copy of the database is written under until it is complete and
// renamed to `target` (a backup, the safety copy before a restore): the
// hidden ".<name>.part" beside it.
QString partialCopyPath(const QString& target);
// Removes what an interrupted restore or backup left in the data folder:
// the restore's copy and partial copies in backup/, each with its journal.
// The caller holds the folder's lock, so no program is writing them.
void removeLeftovers(const QString& dir);

// The reason of a failed file operation (an errno value) in the system's
// words: "没有写入权限", "所在的文件系统是只读的", ... .
QString systemReason(int error);

// The path with every symbolic link resolved. A path that does not exist
// yet keeps its missing tail below the deepest existing folder, resolved.
QString canonicalPath(const QString& path);

enum class State {
    Missing,     // nothing at that path
    New,         // a folder holding no file at all (only empty folders, our lock)
    Interrupted, // a first start building the folder in place was cut short
    Existing,    // a folder in use, or holding anything else
    NotAFolder,  // a file stands there
};
State inspect(const QString& dir);

// A missing folder is built complete (0700: both blank databases, report/
// with the shipped templates, report/BackReport/, backup/) in a temporary
// sibling and renamed into place, so that an interrupted start leaves either
// no folder or a complete one. A folder made meanwhile by another start is
// used as it is. Returns false with a message naming the folder.
bool createIfMissing(const QString& dir, QString* error);

// An empty folder, or one whose in-place build was cut short, is built in
// place behind a marker removed last. A folder holding anything else is left
// untouched, so the data module names what is missing; nothing is ever
// recreated over lost data. The caller holds the folder's lock (or is alone).
bool prepare(const QString& dir, QString* error);

// Lays the report templates shipped with the program down in report/ and
// report/BackReport/: every missing one is written; a reserve copy that
// differs from the shipped template is brought up to date; a working
// template is replaced only where it is byte-identical to a version an
// earlier program shipped (operators' own designs stay). Links and other
// non-files are left alone.
bool layDownReportTemplates(const QString& dir, QString* error);
// Whether the bytes are a version of the template `name` (without ".rmf")
// that this or an earlier program shipped.
bool isShippedTemplateVersion(const QString& name, const QByteArray& bytes);

// Writes a file's data and a folder's entries (a rename) to disk.
bool syncFile(const QString& path);
bool syncFolder(const QString& dir);

} // namespace DataFolder

// While alive, files and folders the process creates are private to the user
// (umask 077): a copy is never readable by others, not even half-written.
class PrivateUmask {
  public:
    PrivateUmask();
    ~PrivateUmask();
    PrivateUmask(const PrivateUmask&) = delete;
    PrivateUmask& operator=(const PrivateUmask&) = delete;

  private:
    mode_t m_old;
};
