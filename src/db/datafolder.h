#pragma once
// The data folder on disk: how a new one comes into being (all or nothing),
// the report templates laid down into it, its lock file, and the file-system
// steps that make copies private and durable.
#include <QString>

#include <sys/types.h>

struct FileIdentity;

namespace DataFolder {

// Inside the data folder: the lock held by the program using it, the local
// socket a second start talks to, and the marker of a start that is building
// the folder (in place, or in a sibling renamed into place once complete).
inline constexpr const char* LockFile = ".kvgdzc.lock";
inline constexpr const char* SocketFile = ".kvgdzc.sock";
inline constexpr const char* BuildMarker = ".kvgdzc.new";
// The names of the empty file a start makes, and removes at once, to find
// out why it could not make its lock.
inline constexpr const char* WriteProbe = ".kvgdzc.probe-";

QString lockPath(const QString& dir);

// The checked copy a restore puts in place of the main database, beside it.
inline constexpr const char* RestoreCopy = ".kvgdzc.db.restore";
// A file written under a name of its own beside its target (PartialFile: a
// backup's copy, the safety copy before a restore, an export, a PDF, a
// picture) goes on the record of partial copies in the data folder: its
// path before the file is made (with an invalid identity), its identity once
// it is made and before a byte is written; once it took its target's name,
// or was removed, it leaves the record. A file cut short by a kill is so
// known for the program's own wherever it was written, in the data folder's
// backup/ or in a folder the user chose, and removed later only while it is
// still that file. The record is safe to change from any thread.
inline constexpr const char* PartialCopies = ".kvgdzc.partial";
bool recordPartialCopy(const QString& dir, const QString& path, const FileIdentity& id);
void forgetPartialCopy(const QString& dir, const QString& path);
// Removes every recorded copy that is still the file recorded (with SQLite's
// journal beside it), or, recorded before it was made, is an empty file, and
// forgets it; a record whose folder cannot be reached
// now (a drive not plugged in) is kept for a later start.
void removeRecordedPartialCopies(const QString& dir);
// Removes what an interrupted restore or backup left: the restore's copy in
// the data folder and the recorded partial copies. The caller holds the
// folder's lock, so no program is writing them.
void removeLeftovers(const QString& dir);

// The reason of a failed file operation (an errno value) in the system's
// words: "没有写入权限", "所在的文件系统是只读的", ... .
QString systemReason(int error);

// The path with every symbolic link resolved. A path that does not exist
// yet keeps its missing tail below the deepest existing folder, resolved.
QString canonicalPath(const QString& path);

enum class State {
    Missing,     // nothing at that path
    New,         // a folder holding no data: only empty folders, sockets, our lock
    Interrupted, // a start building the folder was cut short: it holds the build's marker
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

// An empty folder, or one whose build was cut short, is built in place
// behind a marker (written whole, naming the folder and the build) removed
// last. The build only adds: each database is made under a name of the
// build's and renamed into place only where no file of its name is, so a
// database there (a copy the user put in after a build was cut short, or
// one beside a stale marker) is never replaced or removed. A folder holding
// anything else is left untouched, so the data module names what is
// missing. Every start also clears the siblings of killed builds of what
// those builds made in them. The caller holds the folder's lock (or is
// alone).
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
