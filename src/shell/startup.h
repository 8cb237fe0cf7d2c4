#pragma once
// Program start-up: options, data folder, single-instance guard, data module,
// main window.
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLockFile;

namespace Startup {
// $XDG_DATA_HOME/kvgdzc (normally ~/.local/share/kvgdzc).
QString defaultDataDir();
// Reads "--data-dir DIR" (or "--data-dir=DIR"); false with a message on a
// malformed command line.
bool parseDataDir(const QStringList& args, QString* dataDir, QString* error);
// Chinese (China) as the default locale of every widget created afterwards:
// the date pickers' calendars name months and days in Chinese.
void useChineseLocale();
// The whole start-up; returns the process exit code.
int run(int& argc, char** argv);
} // namespace Startup

// One running program per data folder: a lock file inside the folder itself
// (so every spelling of the folder, through symbolic links or from another
// session, meets the same lock) and a local socket the running program
// listens on, in a folder only this user can write. A second start asks the
// first to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // The folder must exist; it is keyed on its canonical path.
    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;
    // True when this is the only program on the folder: the lock is taken
    // (a lock left by a program that is gone is taken over) and later starts
    // are listened for. False when another program holds the lock (it has been
    // asked to come forward) or when the lock cannot be taken: errorText()
    // then names the folder and the reason.
    bool CheckSingleInstance();
    QString errorText() const { return m_error; }
    // The canonical data folder.
    QString key() const { return m_key; }
    // The socket listened on; empty when none could be opened.
    QString serverPath() const;
    // The places, in order, where the program on this folder may listen.
    QStringList socketPaths() const;

  signals:
    // A later start asked this program to come forward.
    void activationRequested();

  private:
    void listen();
    void askRunningToShow();

    QString m_key;
    QString m_error;
    QLockFile* m_lock = nullptr;
    QLocalServer* m_server = nullptr;
};
