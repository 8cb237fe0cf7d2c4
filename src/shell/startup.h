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
// Copies the report templates the program ships (and their reserve copies)
// into a data folder, leaving files that are already there.
void layDownReportTemplates(const QString& dataDir);
// Lays down a new data folder with its templates; an existing one is left as it is.
bool prepareDataFolder(const QString& dir, QString* error);
// The whole start-up; returns the process exit code.
int run(int& argc, char** argv);
} // namespace Startup

// One running program per data folder: a lock file in the user's runtime
// folder keyed on the data folder, and a local server the running program
// listens on. A second start asks the first to show and raise its window.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;
    // True when this is the only instance; otherwise the running one has been
    // asked to come forward.
    bool CheckSingleInstance();
    QString key() const { return m_key; }

  signals:
    void activationRequested();

  private:
    QString m_key;
    QLockFile* m_lock = nullptr;
    QLocalServer* m_server = nullptr;
};
