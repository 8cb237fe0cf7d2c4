#pragma once
// The restore form: replaces the main database with a chosen backup, after a
// safety copy of the current data, and then ends the program
// (AppExit::terminate: no exit question, no backup, no further log update)
// so that the next start logs in on the restored data.
#include "admin/databackup.h"

#include <QDate>

namespace DataRestore {

// Why a database file cannot replace the live one: its integrity check
// fails, a table or column of the schema is missing (named), `baseset` does
// not hold exactly one row, or there is no operator to log in. Empty when the
// file is sound.
QString checkDatabase(const QString& file);

// The checked copy a restore puts in place, beside the live database.
QString restoreCopyPath();

// Copies the chosen file's bytes, with its -wal or -journal, into
// restoreCopyPath() (private to the user from the start), lets SQLite play
// the journal into that copy (committed rows still in a -wal come along) and
// checks the copy. The chosen file is only read, never opened by SQLite: a
// backup in a read-only folder, or one left in WAL mode without its -shm,
// restores like any other. On failure the copy is removed and the reason
// returned.
bool prepareCopy(const QString& chosen, QString* reason);
// Removes the checked copy (the restore was declined or failed).
void discardCopy();

// The safety copy made before a restore: backup/kvgdzc<MMdd>_bak.bak in the
// data folder, or, when a file (or a link) of that name is there already or
// it is the very file being restored (compared as the file system knows
// them, through any symbolic link), the first free name of
// kvgdzc<MMdd>_bak_1.bak, _bak_2.bak ...: a safety copy never replaces
// another.
QString safetyCopyPath(const QString& chosen, const QDate& day);

// Renames the checked copy over the main database, after removing the live
// file's -wal and -shm (which must not be replayed into the new file). The
// main connection must be closed. On failure the live file is untouched.
bool replaceMainDatabase(QString* error);

} // namespace DataRestore

class Tfrmdatarestore : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdatarestore(QWidget* parent = nullptr);

    void PathSearchBtnClick();
    void BackBtnClick();

  private:
    bool restore(const QString& file);
    void refuse(const QString& reason);

    FileFormFrame m_frame;
};
