#include "startup.h"

#include "core/appinfo.h"
#include "db/kvdata.h"
#include "core/fonts.h"
#include "shell/main.h"
#include "core/msg.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>

// Resources of a static library are registered by name, outside any namespace.
static void initTemplateResources() {
    Q_INIT_RESOURCE(templates);
}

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

void layDownReportTemplates(const QString& dataDir) {
    initTemplateResources();
    const QDir shipped(QStringLiteral(":/reports"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.rmf")}, QDir::Files)) {
        for (const QString& folder : {QStringLiteral("report"), QStringLiteral("report/BackReport")}) {
            const QString target = QDir(dataDir).filePath(folder + QLatin1Char('/') + name);
            if (QFileInfo::exists(target)) continue;
            QFile::copy(shipped.filePath(name), target);
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

bool prepareDataFolder(const QString& dir, QString* error) {
    if (QFileInfo::exists(dir)) return true;
    if (!TDM::createDataFolder(dir, error)) return false;
    layDownReportTemplates(dir);
    return true;
}

namespace {
void installChineseTexts(QApplication& app) {
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtbase);
    installProgramFont();
}
} // namespace

int run(int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvgdzc"));
    installChineseTexts(app);

    QString dataDir, error;
    if (!parseDataDir(QApplication::arguments(), &dataDir, &error)) {
        Msg::error(error);
        return 2;
    }

    SingleInstance guard(dataDir);
    if (!guard.CheckSingleInstance()) return 0;

    if (!prepareDataFolder(dataDir, &error)) {
        Msg::error(error);
        return 1;
    }
    TDM dm(dataDir);
    DM = &dm;
    if (!dm.DataModuleCreate(&error)) {
        Msg::error(error);
        DM = nullptr;
        return 1;
    }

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

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent) : QObject(parent) {
    const QByteArray digest =
        QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    m_key = QStringLiteral("kvgdzc-") + QString::fromLatin1(digest);
}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
    delete m_lock;
}

bool SingleInstance::CheckSingleInstance() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    QDir().mkpath(runtime);
    m_lock = new QLockFile(QDir(runtime).filePath(m_key + QStringLiteral(".lock")));
    // A lock left by a crashed program (its process is gone) is taken over.
    if (!m_lock->tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(m_key);
        if (socket.waitForConnected(1000)) {
            socket.write("show\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        delete m_lock;
        m_lock = nullptr;
        return false;
    }
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            emit activationRequested();
        }
    });
    m_server->listen(m_key);
    return true;
}
