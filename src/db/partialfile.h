#pragma once
// A file written under a name of its own beside its target, which takes the
// target's place in one rename once it is complete. Its name is new and made
// here (".<target name>.<random>.part", created exclusively), so no file of
// the user's beside the target is ever opened, replaced or removed: what
// goes is only the file this object made, known by its identity on disk.
#include <QString>

#include <sys/types.h>

// Which file a path names: device, inode and, where the file system keeps
// it, the time the file was made (an inode number may be used again).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birthSec = 0;
    qint64 birthNsec = 0;
    bool hasBirth = false;

    bool isValid() const { return inode != 0; }
    // The plain file of this user's at `path` (never through a link), or an
    // invalid identity.
    static FileIdentity of(const QString& path);
    // The same of an open descriptor.
    static FileIdentity ofDescriptor(int fd);
    bool sameFile(const FileIdentity& other) const;
    // One line of text and back, for records kept on disk.
    QString toText() const;
    static FileIdentity fromText(const QString& text);
};

// Removes the file at `path` when it is still the file `id` names, with the
// journal SQLite may have written beside it ("-journal"); a file of another
// identity, or anything else there, stays.
bool removeIfSame(const QString& path, const FileIdentity& id);

// File-system steps the program's own files share.
// Whether anything stands under that name: a file, a folder or a link (one
// pointing nowhere too).
bool nameTaken(const QString& path);
// A descriptor of the folder itself (never through a link), or -1.
int openFolder(const QString& path);
// Removes `path` when it is a plain file of this user's (never a link, a
// folder or another user's file).
void removePlainFile(const QString& path);
// Renames `from` to `to` (each relative to its folder descriptor, or
// AT_FDCWD) only where no file of that name is: false with errno EEXIST
// when there is one. A file system without RENAME_NOREPLACE gets a link and
// the old name's removal, which never replaces either.
bool renameWithoutReplacing(int fromDir, const char* from, int toDir, const char* to);

class PartialFile {
  public:
    // Makes the file beside `target`: `mode` before the umask (0666 gives an
    // export the permissions of any new file; 0600 keeps a copy private).
    explicit PartialFile(const QString& target, mode_t mode = 0666);
    // The same at `path`, a name newPath() gave beforehand (so that it can
    // be put on record before the file exists); invalid when a file is there.
    PartialFile(const QString& target, const QString& path, mode_t mode);
    // A new name beside `target` for a partial file, not yet made.
    static QString newPath(const QString& target);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // The errno of a failed creation.
    int error() const { return m_error; }
    QString path() const { return m_path; }
    QString target() const { return m_target; }
    FileIdentity identity() const { return m_id; }
    // Puts the file in the target's place: replacing what was there in one
    // step (Replace::Allowed), or only where nothing of that name is
    // (Replace::Never; error() is then EEXIST). False when it is no longer
    // the file made here or the rename failed; the file is then removed.
    enum class Replace { Allowed, Never };
    bool commit(Replace replace = Replace::Allowed);
    // Removes the file (if still the one made here). The destructor does it
    // for a file not committed.
    void discard();

  private:
    bool create(const QString& path, mode_t mode);
    QString m_target;
    QString m_path;
    FileIdentity m_id;
    int m_error = 0;
};
