#pragma once
// A file written under a name of its own beside its target, which takes the
// target's place in one rename once it is complete. Its name is new and made
// here (".<target name>.<random>.part", created exclusively), so no file of
// the user's beside the target is ever opened, replaced or removed: what
// goes is only the file this object made, known by its identity on disk.
// While the data module has a data folder (DM), every such file is on its
// record of partial copies (DataFolder::recordPartialCopy) from before it is
// made until it took its name or was removed, so that what a killed program
// left is removed at the next start.
#include <QString>

#include <functional>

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
    // Whatever stands under the name: a file of anyone's, a folder, or a
    // link itself (not what it points to); invalid when nothing does.
    static FileIdentity ofName(const QString& path);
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

// Why a new file cannot be written in `folder`, asked of the system the way
// PartialFile::whyNotWritten asks of a file: an unnamed file made there
// takes one block, synced; its errno (ENOSPC or EDQUOT when the folder's disk
// or the user's share of it is full, ENOENT, EACCES…), 0 when it takes it.
// Nothing stays in the folder. For a writer whose temporary files there
// failed without saying why: asked while they still hold their space.
int whyFolderRefuses(const QString& folder);
// Replaces that look at a folder (tests: a full disk they cannot make); an
// empty function brings the system's answer back.
void setFolderProbe(std::function<int(const QString& folder)> probe);

class PartialFile {
  public:
    // Makes the file beside `target`: `mode` before the umask (0666 gives an
    // export the permissions of any new file; 0600 keeps a copy private).
    explicit PartialFile(const QString& target, mode_t mode = 0666);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // The errno of a failed creation or placing.
    int error() const { return m_error; }
    QString path() const { return m_path; }
    QString target() const { return m_target; }
    FileIdentity identity() const { return m_id; }
    // Whether the file is on the data folder's record (false where no data
    // folder is known, or the record could not be written).
    bool recorded() const { return !m_recordDir.isEmpty(); }
    // Puts the file in the target's place: replacing what was there in one
    // step (Replace::Allowed), or only where nothing of that name is
    // (Replace::Never; error() is then EEXIST). False when it is no longer
    // the file made here or the rename failed; the file is then removed.
    enum class Replace { Allowed, Never };
    bool commit(Replace replace = Replace::Allowed);
    // Puts the file in the target's place only over what stood there when
    // the user agreed to write it: nothing (`standing` invalid) or that very
    // entry (FileIdentity::ofName then). When anything else stands there it
    // is not replaced: false with error() EEXIST, and this file stays, to be
    // placed under another name (moveTo). Any other failure removes it.
    bool commitOver(const FileIdentity& standing);
    // Takes `target` as the target from now on. In another folder the data
    // goes into a file made beside it (on record in the same way) and this
    // one goes. False with error() set when it cannot; the file stays where
    // it was.
    bool moveTo(const QString& target);
    // Removes the file (if still the one made here). The destructor does it
    // for a file not committed.
    void discard();
    // Why the file could not be written, for a writer that found it cut
    // short or failed to finish it: the errno of its making, placing or
    // moving when one of those failed; else, while the file is still here,
    // that of one more block written at its end and synced now (ENOSPC or
    // EDQUOT when the disk or the user's share of it is full, EFBIG past the
    // largest file the system allows), 0 when the file takes it. Qt's PDF
    // engine and the workbook writer do not say why their writes failed;
    // asked before the file is discarded, whose space would free the disk.
    int whyNotWritten() const;
    // Replaces that look at the file (tests: a full disk they cannot make):
    // the answer for the file's path; an empty function brings the
    // system's answer back.
    static void setProbe(std::function<int(const QString& path)> probe);

  private:
    bool create(const QString& target, mode_t mode);
    bool place(const FileIdentity* standing, Replace replace);
    void forget();
    QString m_target;
    QString m_path;
    QString m_recordDir; // the data folder whose record holds m_path
    FileIdentity m_id;
    mode_t m_mode;
    int m_error = 0;
};
