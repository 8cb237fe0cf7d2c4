#include "startup.h"

#include "core/accessibleinterfaces.h"
#include "core/accessnames.h"
#include "core/fonts.h"
#include "core/icons.h"
#include "core/msg.h"
#include "db/background.h"
#include "db/datafolder.h"
#include "db/kvdata.h"
#include "shell/main.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QTranslator>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What a later start sends the running program.
constexpr char ShowRequest[] = "show";
// Room for a socket path (sun_path holds 108 bytes with the terminator).
constexpr qsizetype MaxSocketPath = 100;

// A folder nobody but this user can put a socket into.
bool privateFolder(const QString& dir) {
    const QFileInfo fi(dir);
    return fi.isDir() && fi.ownerId() == ::getuid() &&
           !(fi.permissions() & (QFile::WriteGroup | QFile::WriteOther));
}

// The user's runtime folder for the socket: XDG_RUNTIME_DIR when it names a
// private folder of the user's by an absolute path; otherwise a private
// "runtime-<uid>" folder in the program's temporary folder, made when
// missing. Never anything in the working folder or the root, whatever
// TMPDIR says (Qt's own fallback follows TMPDIR as it stands); empty when
// there is no such folder.
QString runtimeFolder() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(xdg) && privateFolder(xdg)) return xdg;
    const QString own = QDir(Background::temporaryFolder()).filePath(QStringLiteral("runtime-%1").arg(::getuid()));
    const QByteArray path = QFile::encodeName(own);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return privateFolder(own) ? own : QString();
}

} // namespace

namespace Startup {

void useChineseLocale() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace Startup

namespace {
void installChineseTexts(QApplication& app) {
    // Dates, month and day names in Chinese whatever the machine's locale
    // (C.UTF-8 on many servers and fresh installations).
    Startup::useChineseLocale();
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtbase);
    installProgramFont();
}
} // namespace

namespace Startup {

QString defaultDataDir() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("kvgdzc"));
}

bool parseDataDir(const QStringList& args, QString* dataDir, QString* error) {
    *dataDir = defaultDataDir();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--data-dir")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                *error = QStringLiteral("--data-dir 需要一个文件夹。");
                return false;
            }
            *dataDir = args[++i];
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            *dataDir = a.mid(11);
        }
    }
    *dataDir = QDir(*dataDir).absolutePath();
    return true;
}

namespace {
void settleTemporaryFolders() {
    // Qt looks for the user's runtime folder while the application starts
    // and, when XDG_RUNTIME_DIR names none, makes one under TMPDIR as it
    // stands: in the working folder for "." or a relative path, in the root
    // for "/". Both are set first to folders of the program's choosing.
    const QString temp = Background::temporaryFolder();
    if (qEnvironmentVariableIsSet("TMPDIR") && qEnvironmentVariable("TMPDIR") != temp)
        qputenv("TMPDIR", QFile::encodeName(temp));
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty() && qEnvironmentVariable("XDG_RUNTIME_DIR") != runtime)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}
} // namespace

int run(int& argc, char** argv) {
    settleTemporaryFolders();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvgdzc"));
    installChineseTexts(app);
    QApplication::setWindowIcon(programIcon());
    installAccessibleInterfaces();
    installAccessibleNames();

    QString dataDir, error;
    if (!parseDataDir(QApplication::arguments(), &dataDir, &error)) {
        Msg::error(error);
        return 2;
    }
    // A missing folder appears complete or not at all; the lock inside it
    // then decides which program uses it.
    if (!DataFolder::createIfMissing(dataDir, &error)) {
        Msg::error(error);
        return 1;
    }
    // The folder is used by the name the user gave (the lock alone goes by
    // its canonical path, which SingleInstance takes itself): the databases
    // are opened by that name, so that a link to the folder re-pointed while
    // the program runs stops the next save (SqlExt's commit check).

    SingleInstance guard(dataDir);
    if (!guard.CheckSingleInstance()) {
        if (guard.errorText().isEmpty()) return 0;
        Msg::error(guard.errorText());
        return 1;
    }

    if (!DataFolder::prepare(dataDir, &error)) {
        Msg::error(error);
        return 1;
    }
    // What killed programs left: the copies of an interrupted restore or
    // backup here (this program now holds the folder), and the folders of
    // their own files in the temporary folder.
    DataFolder::removeLeftovers(dataDir);
    Background::removeAbandonedOwnFolders();
    TDM dm(dataDir);
    DM = &dm;
    if (!dm.DataModuleCreate(&error)) {
        Msg::error(error);
        DM = nullptr;
        return 1;
    }
    // Templates deleted since the last start, or shipped since the folder was
    // made, are laid down again.
    if (!DataFolder::layDownReportTemplates(dataDir, &error)) Msg::warning(error);

    int code = 0;
    {
        TfrmMain mainWindow;
        QObject::connect(&guard, &SingleInstance::activationRequested, &mainWindow, &TfrmMain::bringToFront);
        mainWindow.showMaximized();
        code = QApplication::exec();
    }
    dm.DataModuleDestroy();
    DM = nullptr;
    return code;
}

} // namespace Startup

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent), m_key(DataFolder::canonicalPath(dataDir)) {}

SingleInstance::~SingleInstance() {
    // Closing removes the socket file; the lock goes with the lock file object.
    if (m_server) m_server->close();
    delete m_lock;
}

QStringList SingleInstance::socketPaths() const {
    QStringList paths;
    const QString inFolder = QDir(m_key).filePath(QString::fromLatin1(DataFolder::SocketFile));
    if (QFile::encodeName(inFolder).size() <= MaxSocketPath && privateFolder(m_key)) paths << inFolder;
    // A folder whose path is too long for a socket, or that others may
    // write into, is reached through the user's runtime folder.
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty()) {
        const QByteArray digest =
            QCryptographicHash::hash(m_key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        paths << QDir(runtime).filePath(QStringLiteral("kvgdzc-%1.sock").arg(QString::fromLatin1(digest)));
    }
    return paths;
}

QString SingleInstance::serverPath() const {
    return m_server && m_server->isListening() ? m_server->fullServerName() : QString();
}

bool SingleInstance::CheckSingleInstance() {
    m_error.clear();
    m_lock = new QLockFile(DataFolder::lockPath(m_key));
    // Stale only when its process is gone, however long a program has run.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    const QString lockPath = DataFolder::lockPath(m_key);
    QString why;
    if (m_lock->error() == QLockFile::LockFailedError) {
        // Held: by a program running here (asked to come forward), by one on
        // another computer sharing the folder, or by something that is no
        // lock of ours at all. The holder may still be writing its details.
        qint64 pid = 0;
        QString host, app;
        bool known = false;
        for (int i = 0; i < 5 && !(known = m_lock->getLockInfo(&pid, &host, &app)); ++i)
            QThread::msleep(50);
        if (known && (host.isEmpty() || host == QSysInfo::machineHostName())) {
            delete m_lock;
            m_lock = nullptr;
            askRunningToShow();
            return false;
        }
        why = known ? QStringLiteral("它正由计算机“%1”上的程序使用").arg(host)
                    : QStringLiteral("“%1”不是本程序的锁文件").arg(QDir::toNativeSeparators(lockPath));
    } else {
        // Not another program: say what stands in the way, as the system
        // reports it for a file made there.
        QByteArray probe = QFile::encodeName(
            QDir(m_key).filePath(QLatin1String(DataFolder::WriteProbe) + QStringLiteral("XXXXXX")));
        const int fd = ::mkstemp(probe.data());
        if (fd < 0) {
            why = DataFolder::systemReason(errno);
        } else {
            ::close(fd);
            ::unlink(probe.constData());
            why = m_lock->error() == QLockFile::PermissionError
                      ? QStringLiteral("没有写入权限")
                      : QStringLiteral("无法写入锁文件（磁盘可能已满）");
        }
    }
    delete m_lock;
    m_lock = nullptr;
    m_error = QStringLiteral("无法锁定数据文件夹“%1”：%2。").arg(QDir::toNativeSeparators(m_key), why);
    return false;
}

void SingleInstance::listen() {
    m_server = new QLocalServer(this);
    // No socket options: with any, Qt binds the socket in a temporary folder
    // it makes beside the socket's place (in the data folder) and renames it
    // out, so that a program killed in between leaves a folder of Qt's
    // there, which makes an empty data folder look like one in use and keeps
    // its first start from being finished. The socket is made private to the
    // user by the umask instead, in a folder nobody else can write into.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            // Only the request itself counts, not any connection.
            auto read = [this, s] {
                while (s->canReadLine())
                    if (s->readLine().trimmed() == ShowRequest) emit activationRequested();
            };
            connect(s, &QLocalSocket::readyRead, this, read);
            connect(s, &QLocalSocket::disconnected, this, [s, read] {
                read();
                s->deleteLater();
            });
            read();
        }
    });
    // We hold the lock, so a socket file left there belongs to a program
    // that is gone.
    for (const QString& path : socketPaths()) {
        QLocalServer::removeServer(path);
        PrivateUmask privateSocket;
        if (m_server->listen(path)) return;
        qWarning("kvgdzc: cannot listen on %s: %s", qPrintable(path), qPrintable(m_server->errorString()));
    }
    // Still the only program on the folder; a later start just cannot raise it.
}

void SingleInstance::askRunningToShow() {
    for (const QString& path : socketPaths()) {
        if (!QFileInfo::exists(path)) continue;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(1000)) continue;
        socket.write(QByteArray(ShowRequest) + '\n');
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
        return;
    }
}
