#pragma once
// The restore form: replaces the main database with a chosen backup, after a
// safety copy of the current data, and then ends the program
// (AppExit::terminate: no exit question, no backup, no further log update)
// so that the next start logs in on the restored data.
#include "admin/databackup.h"

#include <QDate>

namespace DataRestore {

// True when the file opens as a database, passes its integrity check and
// holds this system's tables (`baseset` with one row, `operator`).
bool isValidBackup(const QString& file);

// The safety copy made before a restore: backup/kvgdzc<MMdd>_bak.bak in the
// data folder, or another name when that is the very file being restored.
QString safetyCopyPath(const QString& chosen, const QDate& day);

// Replaces the main database file with a copy of source, atomically (a
// temporary file renamed over it), and removes its stale -wal and -shm
// files. The main connection must be closed.
bool replaceMainDatabase(const QString& source, QString* error);

} // namespace DataRestore

class Tfrmdatarestore : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdatarestore(QWidget* parent = nullptr);

    void PathSearchBtnClick();
    void BackBtnClick();

  private:
    bool restore(const QString& file);

    FileFormFrame m_frame;
};
