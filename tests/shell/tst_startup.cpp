// Start-up: options, the single-instance guard (in this process and against
// the program itself started a second time), raising the running program,
// and first starts cut short at any moment.
#include "admin/backupdb.h"
#include "admin/datarestore.h"
#include "admin/login.h"
#include "admin/operators.h"
#include "core/share.h"
#include "db/background.h"
#include "db/datafolder.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "shell/main.h"
#include "shell/startup.h"
#include "widgets/exportgrid.h"
#include "widgets/printbeside.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The program built beside the tests.
QString program() {
    return QDir::cleanPath(QStringLiteral(QT_TESTCASE_BUILDDIR "/../src/kvgdzc"));
}

// Starts the program on a data folder, headless, with its own runtime folder.
void startProgram(QProcess& p, const QString& dataDir, const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No runtime folder given: the program finds its own.
    if (runtimeDir.isEmpty())
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program(), {QStringLiteral("--data-dir"), dataDir});
}

void stopProgram(QProcess& p) {
    p.kill();
    p.waitForFinished(60000);
}

// Both databases open with their tables and the templates are in place.
bool complete(const QString& dir) {
    for (const char* f : {"/report/bgry.rmf", "/report/BackReport/bgry.rmf", "/tempgdzc.db"})
        if (!QFileInfo::exists(dir + QLatin1String(f))) return false;
    return DataRestore::checkDatabase(dir + QStringLiteral("/kvgdzc.db")).isEmpty();
}

// A window shown maximised without its start-up steps, the administrator's
// log row current.
void showWithoutStartUp(TfrmMain& w) {
    LoginLog::makeCurrent(LoginLog::append(Session().CurrentCzy));
    Session().MainUnlocked = true;
    w.showMaximized();
    Session().MainUnlocked = false;
}

// A data folder of generated sample data.
bool generate(const QString& dir, int assets, QString* error) {
    Generator::Options o;
    o.assets = assets;
    o.staff = 20;
    return Generator::fill(dir, o, error);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts the program on `dir` and stops it once the start is past its
// clean-up: the template removed here is laid down again after the data
// module opened.
void startUntilPastCleanUp(const QString& dir, const QString& runtimeDir, const QString& workDir = {}) {
    const QString template_ = dir + QStringLiteral("/report/bgry.rmf");
    QVERIFY(!QFileInfo::exists(template_) || QFile::remove(template_));
    QProcess p;
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    startProgram(p, dir, runtimeDir);
    const bool started = QTest::qWaitFor([&] { return QFileInfo::exists(template_); }, 60000);
    stopProgram(p);
    QVERIFY(started);
}

// Started again with KV_TEST_OWN_FOLDER, this test program holds a folder
// of its own files until its input ends: where it is, or empty.
QString holdOwnFolder(QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_TEST_OWN_FOLDER"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), QStringList());
    return p.waitForReadyRead(60000) ? QString::fromLocal8Bit(p.readLine().trimmed()) : QString();
}

QStringList visibleWindows() {
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) names << w->objectName();
    return names;
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime;

  public:
    // Started again with KV_TEST_OWN_FOLDER set, this program only holds a
    // folder of its own files in the temporary folder, as the program does
    // during 计提折旧: it says where, then waits until its input ends (and
    // removes it) or it is killed (and leaves it).
    //
    // Started with KV_TEST_WRITE_LOOP set to "backup", "export" or "pdf",
    // KV_TEST_WRITE_TO to a folder and KV_TEST_DATA_DIR to a data folder, it
    // writes into that folder over and over, until it is killed: a backup of
    // the folder's database, an export of its assets, or a printout to a PDF
    // file.
    static void initMain() {
        if (qEnvironmentVariableIsSet("KV_TEST_WRITE_LOOP")) writeUntilKilled();
        if (!qEnvironmentVariableIsSet("KV_TEST_OWN_FOLDER")) return;
        {
            Background::OwnFolder folder;
            QFile list(QDir(folder.path()).filePath(QStringLiteral("kvlist-0.db")));
            if (!list.open(QIODevice::WriteOnly)) std::exit(1);
            list.close();
            std::printf("%s\n", qPrintable(folder.path()));
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
        }
        std::exit(0);
    }

    [[noreturn]] static void writeUntilKilled() {
        static int argc = 1;
        static char name[] = "tst_startup";
        static char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        TDM dm(qEnvironmentVariable("KV_TEST_DATA_DIR"));
        QString error;
        if (!dm.DataModuleCreate(&error)) std::exit(1);
        DM = &dm;
        const QString kind = qEnvironmentVariable("KV_TEST_WRITE_LOOP");
        const QString folder = qEnvironmentVariable("KV_TEST_WRITE_TO");
        const auto pages = [](QPrinter* printer, const PrintBeside::Progress& progress) {
            QPainter p;
            if (!p.begin(printer)) return false;
            for (int page = 0; page < 100; ++page) {
                if (!progress(page, 100) || (page > 0 && !printer->newPage())) return false;
                for (int line = 0; line < 60; ++line)
                    p.drawText(200, 200 + line * 150, QStringLiteral("第%1页，第%2行").arg(page).arg(line));
            }
            return p.end();
        };
        for (;;) {
            if (kind == QLatin1String("backup")) {
                if (!BackupDb::copyDatabaseTo(folder + QStringLiteral("/kvgdzc20261213.bak"), &error))
                    std::exit(2);
            } else if (kind == QLatin1String("export")) {
                TDBGridToExcel exporter;
                exporter.FileName = folder + QStringLiteral("/list.xlsx");
                if (exporter.ExportDataSet({DM->ADOC1(), QStringLiteral("SELECT zcbh, zcmc FROM zcinfo"), {}},
                                           {{QStringLiteral("zcbh"), QStringLiteral("资产编号")},
                                            {QStringLiteral("zcmc"), QStringLiteral("资产名称")}}) == 0)
                    std::exit(2);
            } else {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(folder + QStringLiteral("/list.pdf"));
                if (PrintBeside::run(&printer, nullptr, {}, pages) != PrintBeside::Result::Printed)
                    std::exit(2);
            }
        }
    }

  private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
        // A runtime folder of this run's own.
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }

    void dataDirOption() {
        QString dir, error;
        QVERIFY(Startup::parseDataDir({"kvgdzc", "--data-dir", "/tmp/kv-a"}, &dir, &error));
        QCOMPARE(dir, QStringLiteral("/tmp/kv-a"));
        QVERIFY(Startup::parseDataDir({"kvgdzc", "--data-dir=/tmp/kv-b"}, &dir, &error));
        QCOMPARE(dir, QStringLiteral("/tmp/kv-b"));
        QVERIFY(!Startup::parseDataDir({"kvgdzc", "--data-dir"}, &dir, &error));
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "/tmp/xdg-home");
        QVERIFY(Startup::parseDataDir({"kvgdzc"}, &dir, &error));
        QCOMPARE(dir, QStringLiteral("/tmp/xdg-home/kvgdzc"));
        qputenv("XDG_DATA_HOME", saved);
    }

    // Run under LANG=C.UTF-8, the date pickers' calendar still names the
    // month and the week days in Chinese once the program's locale is set.
    void calendarSpeaksChinese() {
        const QLocale saved;
        QLocale::setDefault(QLocale::system());
        Startup::useChineseLocale();
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QDateEdit edit(QDate(2026, 12, 13));
        edit.setCalendarPopup(true);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The arrow at the picker's right end opens the calendar.
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 4, edit.height() / 2));
        QCalendarWidget* calendar = edit.calendarWidget();
        QVERIFY(calendar);
        QTRY_VERIFY_WITH_TIMEOUT(calendar->isVisible(), 60000);
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), chinese.standaloneMonthName(12));
        QVERIFY(month->text() != QLocale::c().standaloneMonthName(12));
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        QStringList days;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            days << view->model()->data(view->model()->index(0, c)).toString();
        QVERIFY2(days.contains(chinese.dayName(1, QLocale::ShortFormat)), qPrintable(days.join(' ')));
        QLocale::setDefault(saved);
    }

    // ---------------------------------------------------------------------
    // The guard in this process

    void secondInstanceRaisesTheFirst() {
        QTemporaryDir data;
        SingleInstance first(data.path());
        QVERIFY(first.CheckSingleInstance());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        SingleInstance second(data.path());
        QVERIFY(!second.CheckSingleInstance());
        QCOMPARE(second.errorText(), QString());
        QVERIFY(spy.wait(60000));
        // Another data folder is another program.
        QTemporaryDir other;
        SingleInstance third(other.path());
        QVERIFY(third.CheckSingleInstance());
    }

    // Every spelling of the folder meets the one lock inside it, whatever the
    // runtime folder of the session.
    void oneLockWhateverTheSpelling() {
        QTemporaryDir data, runtimeA, runtimeB;
        const QString link = data.path() + QStringLiteral("-link");
        QVERIFY(QFile::link(data.path(), link));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtimeA.path().toUtf8());
        SingleInstance first(data.path());
        QVERIFY(first.CheckSingleInstance());
        QVERIFY(QFileInfo::exists(data.path() + QStringLiteral("/.kvgdzc.lock")));
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        qputenv("XDG_RUNTIME_DIR", runtimeB.path().toUtf8());
        for (const QString& spelling :
             {link, link + QStringLiteral("/"), data.path() + QStringLiteral("/./")}) {
            SingleInstance again(spelling);
            QCOMPARE(again.key(), QFileInfo(data.path()).canonicalFilePath());
            QVERIFY2(!again.CheckSingleInstance(), qPrintable(spelling));
            QCOMPARE(again.errorText(), QString());
        }
        QTRY_COMPARE(spy.count(), 3);
        qputenv("XDG_RUNTIME_DIR", saved);
        QFile::remove(link);
    }

    void staleLockIsTakenOver() {
        QTemporaryDir data;
        // A lock left by a process that no longer runs.
        QFile lock(data.path() + QStringLiteral("/.kvgdzc.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999999\nkvgdzc\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QFile socket(data.path() + QStringLiteral("/.kvgdzc.sock"));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();
        SingleInstance next(data.path());
        QVERIFY(next.CheckSingleInstance());
        // The socket file it left is replaced by a listening one.
        QCOMPARE(next.serverPath(), data.path() + QStringLiteral("/.kvgdzc.sock"));
    }

    void lockThatCannotBeTakenSaysWhy_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder in the lock's place") << "folder"
                                                      << "不是本程序的锁文件";
        QTest::newRow("lock of another computer") << "remote"
                                                  << "它正由计算机“far-away-host”上的程序使用";
        QTest::newRow("read-only folder") << "read-only"
                                          << "没有写入权限";
    }
    void lockThatCannotBeTakenSaysWhy() {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        if (obstacle == QLatin1String("read-only") && ::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir data;
        const QString lockPath = data.path() + QStringLiteral("/.kvgdzc.lock");
        if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(lockPath));
        } else if (obstacle == QLatin1String("remote")) {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("4242\nkvgdzc\nfar-away-host\n");
        } else {
            QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner);
        }
        SingleInstance guard(data.path());
        QVERIFY(!guard.CheckSingleInstance());
        QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(guard.errorText().startsWith(QStringLiteral("无法锁定数据文件夹“%1”：").arg(guard.key())),
                 qPrintable(guard.errorText()));
        QVERIFY2(guard.errorText().contains(reason), qPrintable(guard.errorText()));
    }

    void socketIsPrivateCheckedAndRemoved() {
        QTemporaryDir data, runtime;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString inFolder = QFileInfo(data.path()).canonicalFilePath() + QStringLiteral("/.kvgdzc.sock");
        {
            // Private whatever the umask the program was started with.
            const mode_t umask = ::umask(0);
            const auto restoreUmask = qScopeGuard([&] { ::umask(umask); });
            SingleInstance guard(data.path());
            QVERIFY(guard.CheckSingleInstance());
            QCOMPARE(guard.serverPath(), inFolder);
            QVERIFY(QFileInfo::exists(inFolder));
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(inFolder).constData(), &st), 0);
            QVERIFY(S_ISSOCK(st.st_mode));
            QCOMPARE(st.st_mode & 077, mode_t(0));
            // Bound in place: nothing else was made in the folder.
            QCOMPARE(QDir(data.path())
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     (QStringList{QStringLiteral(".kvgdzc.lock"), QStringLiteral(".kvgdzc.sock")}));
        }
        QVERIFY(!QFileInfo::exists(inFolder));
        // A folder others may write into, a path too long for a socket, or a
        // socket that cannot be opened there (listen() fails): the user's
        // own runtime folder.
        const QString shared = data.path() + QStringLiteral("/shared");
        const QString deep = data.path() + QLatin1Char('/') + QString(60, QLatin1Char('d')) +
                             QLatin1Char('/') + QString(60, QLatin1Char('e'));
        QDir().mkpath(shared);
        QFile::setPermissions(shared, QFile::Permissions(0x7777));
        QDir().mkpath(deep);
        const QString blocked = data.path() + QStringLiteral("/blocked");
        QDir().mkpath(blocked + QStringLiteral("/.kvgdzc.sock/in-the-way"));
        for (const QString& dir : {shared, deep, blocked}) {
            SingleInstance guard(dir);
            QVERIFY(guard.CheckSingleInstance());
            QVERIFY2(guard.serverPath().startsWith(runtime.path() + QStringLiteral("/kvgdzc-")),
                     qPrintable(guard.serverPath()));
            QCOMPARE(QFileInfo::exists(dir + QStringLiteral("/.kvgdzc.sock")), dir == blocked);
            // A second start still finds it there.
            QSignalSpy spy(&guard, &SingleInstance::activationRequested);
            SingleInstance second(dir);
            QVERIFY(!second.CheckSingleInstance());
            QVERIFY(spy.wait(60000));
        }
        qputenv("XDG_RUNTIME_DIR", saved);
    }

    void onlyTheRequestRaises() {
        QTemporaryDir data;
        SingleInstance guard(data.path());
        QVERIFY(guard.CheckSingleInstance());
        QSignalSpy spy(&guard, &SingleInstance::activationRequested);
        QLocalSocket socket;
        socket.connectToServer(guard.serverPath());
        QVERIFY(socket.waitForConnected(60000));
        socket.write("hello\nshow me\n");
        socket.flush();
        QTest::qWait(200);
        QCOMPARE(spy.count(), 0);
        socket.write("show\n");
        socket.flush();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 60000);
    }

    // ---------------------------------------------------------------------
    // Raising the running program

    // The program itself, started a second time through a symbolic link to
    // the folder of this (locked) one: it ends with 0 and this one shows only
    // its lock screen, nothing of the register behind it.
    void secondProgramWhileLockedShowsOnlyTheLockScreen() {
        TestDb t;
        ExitRecorder exits;
        QTemporaryDir runtime;
        const QString link = t.dir() + QStringLiteral("/link");
        QVERIFY(QFile::link(t.dm().dataDir(), link));
        SingleInstance guard(t.dm().dataDir());
        QVERIFY(guard.CheckSingleInstance());
        QSignalSpy spy(&guard, &SingleInstance::activationRequested);
        TfrmMain w;
        connect(&guard, &SingleInstance::activationRequested, &w, &TfrmMain::bringToFront);
        showWithoutStartUp(w);

        int code = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        bool raised = false;
        QStringList shown;
        bool mainHidden = false;
        QWidget* active = nullptr;
        QDialog* lock = nullptr;
        ModalRecorder modal([&](QDialog* d) {
            lock = d;
            d->setWindowModality(Qt::ApplicationModal);
            d->show();
            QProcess second;
            startProgram(second, link, runtime.path());
            second.waitForFinished(120000);
            code = second.exitCode();
            status = second.exitStatus();
            raised = QTest::qWaitFor([&] { return spy.count() == 1; }, 60000);
            (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }, 2000);
            active = QApplication::activeWindow();
            shown = visibleWindows();
            mainHidden = w.isHidden();
            d->hide();
            return int(QDialog::Rejected);
        });
        w.entry(QStringLiteral("Menu_system_likai"))->trigger();
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(code, 0);
        QVERIFY(raised);
        QVERIFY(mainHidden);
        QCOMPARE(shown, QStringList{QStringLiteral("frmlikai")});
        QCOMPARE(active, static_cast<QWidget*>(lock));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmlikai")});
    }

    void loginDialogIsRaisedNotTheRegister() {
        TestDb t;
        TfrmMain w;
        showWithoutStartUp(w);
        Tfrmlogin login;
        login.setWindowModality(Qt::ApplicationModal);
        login.show();
        w.activateWindow();
        w.bringToFront();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&login));
        QVERIFY(w.isMaximized());
    }

    void mainWindowKeepsItsMaximisedState() {
        TestDb t;
        TfrmMain w;
        showWithoutStartUp(w);
        QVERIFY(w.isMaximized());
        w.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        QVERIFY(w.isMinimized());
        w.bringToFront();
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isMaximized());
        QVERIFY(w.isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w));
    }

    // ---------------------------------------------------------------------
    // First start and templates, with the program itself

    // Killed at any moment, a first start leaves no folder or a complete one
    // (an empty folder given to it: still new, or complete), its build
    // marker is whole whenever it is there, and the next start then works.
    // Where a start left the folder unfinished, the user copies a data set
    // into it (over whatever the build left, as cp writes into a file of
    // that name) and puts a file into any sibling the build left: the next
    // start keeps the data set byte for byte and the user's file, and clears
    // the siblings of the build's own files though the folder is there.
    void firstStartKilledAtAnyMoment_data() {
        QTest::addColumn<bool>("emptyFolderGiven");
        QTest::newRow("missing folder") << false;
        QTest::newRow("empty folder") << true;
    }
    void firstStartKilledAtAnyMoment() {
        QFETCH(bool, emptyFolderGiven);
        QTemporaryDir tmp, runtime;
        // The user's data set.
        const QString generated = tmp.filePath(QStringLiteral("generated"));
        QString error;
        QVERIFY2(generate(generated, 25, &error), qPrintable(error));
        const QByteArray mainBytes = readFile(generated + QStringLiteral("/kvgdzc.db"));
        const QByteArray scratchBytes = readFile(generated + QStringLiteral("/tempgdzc.db"));
        int none = 0, whole = 0;
        // From at once to well after the folder is complete.
        for (int delay : {0, 30, 60, 90, 120, 150, 180, 220, 260, 300, 350, 400, 500, 650, 800, -1}) {
            const QString dir = tmp.filePath(QStringLiteral("run%1/data").arg(delay + 1));
            const QString parent = QFileInfo(dir).absolutePath();
            if (emptyFolderGiven) QDir().mkpath(dir);
            QProcess p;
            startProgram(p, dir, runtime.path());
            if (delay >= 0) {
                QThread::msleep(delay);
            } else {
                // The last run is stopped only once its folder is complete and
                // the build marker is gone: the databases are in place a moment
                // before the marker goes, and a kill between the two is a
                // (correct) interrupted build, not the whole folder wanted here.
                const bool built = QTest::qWaitFor(
                    [&] { return DataFolder::inspect(dir) == DataFolder::State::Existing && complete(dir); },
                    180000);
                QVERIFY2(built, qPrintable(dir));
            }
            stopProgram(p);
            QDir().mkpath(parent);
            const QStringList siblings = QDir(parent).entryList({QStringLiteral(".data.new-*")},
                                                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            const QStringList builtIn = siblings + QStringList{QStringLiteral("data")};
            for (const QString& folder : builtIn) {
                const QFileInfo marker(parent + QLatin1Char('/') + folder + QStringLiteral("/.kvgdzc.new"));
                QVERIFY2(!marker.exists() || marker.size() > 0, qPrintable(marker.filePath()));
            }
            const DataFolder::State state = DataFolder::inspect(dir);
            bool copied = false;
            if (state == DataFolder::State::Missing || state == DataFolder::State::New ||
                state == DataFolder::State::Interrupted) {
                // A missing folder is built beside it and renamed into place
                // with its build's mark, which goes last: a kill between the
                // two leaves the folder interrupted, never merely new.
                QVERIFY2(emptyFolderGiven || state != DataFolder::State::New, qPrintable(dir));
                ++none;
                copied = true;
                QVERIFY(writeFile(dir + QStringLiteral("/kvgdzc.db"), mainBytes));
                QVERIFY(writeFile(dir + QStringLiteral("/tempgdzc.db"), scratchBytes));
                for (const QString& folder : siblings)
                    QVERIFY(writeFile(parent + QLatin1Char('/') + folder + QStringLiteral("/notes.txt"), "the user's"));
            } else {
                QVERIFY2(complete(dir), qPrintable(QStringLiteral("incomplete after %1 ms").arg(delay)));
                ++whole;
            }
            // The next start.
            QVERIFY2(DataFolder::createIfMissing(dir, &error) && DataFolder::prepare(dir, &error),
                     qPrintable(error));
            if (copied) {
                QVERIFY2(readFile(dir + QStringLiteral("/kvgdzc.db")) == mainBytes, qPrintable(dir));
                QVERIFY2(readFile(dir + QStringLiteral("/tempgdzc.db")) == scratchBytes, qPrintable(dir));
                TDM dm(dir);
                QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
                QCOMPARE(Sql::count(dm.ADOC1(), QStringLiteral("SELECT count(*) FROM zcinfo")), 25);
            } else {
                QVERIFY(complete(dir));
            }
            QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/.kvgdzc.new")));
            QCOMPARE(QDir(dir).entryList({QStringLiteral(".kvgdzc.build-*")}, QDir::Files | QDir::Hidden), QStringList());
            // Only the user's file is left of a sibling (with the marker
            // that names its folder, when the build had written it).
            QStringList left = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            left.removeAll(QStringLiteral("data"));
            for (const QString& folder : left) {
                QVERIFY2(siblings.contains(folder), qPrintable(folder));
                QStringList files = QDir(parent + QLatin1Char('/') + folder)
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                files.removeAll(QStringLiteral(".kvgdzc.new"));
                files.removeIf([](const QString& f) { return f.startsWith(QLatin1String(".kvgdzc.new.tmp-")); });
                QCOMPARE(files, QStringList{QStringLiteral("notes.txt")});
            }
        }
        QVERIFY(none > 0);
        QVERIFY(whole > 0);
    }

    // A first start on an empty folder, every change of the folder watched:
    // until the build's mark is there it holds nothing but the program's own
    // entries (its lock, its socket, the mark's temporary file), and after
    // the mark is gone it is complete. So a kill at any moment leaves a
    // folder the next start takes for new, or for a build to finish, or
    // complete. (The guard's socket was once bound in a folder Qt made
    // beside it in the data folder: a kill in that moment left a folder in
    // use without its databases.)
    void firstStartMakesNothingBeforeItsMark() {
        QTemporaryDir tmp, runtime;
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dir));
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([&] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir).constData(),
                                    IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) >= 0);
        QProcess p;
        startProgram(p, dir, runtime.path());
        const bool built = QTest::qWaitFor(
            [&] { return DataFolder::inspect(dir) == DataFolder::State::Existing && complete(dir); }, 180000);
        stopProgram(p);
        QVERIFY2(built, qPrintable(dir));
        // The folder's entries after each change, in order.
        QByteArray events;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (ssize_t n; (n = ::read(watch, buffer.data(), size_t(buffer.size()))) > 0;)
            events.append(buffer.constData(), n);
        const auto own = [](const QString& name) {
            return name.startsWith(QLatin1String(".kvgdzc.lock")) || name == QLatin1String(".kvgdzc.sock") ||
                   name.startsWith(QLatin1String(".kvgdzc.new.tmp-"));
        };
        QSet<QString> entries;
        bool marked = false, markGone = false;
        QStringList steps;
        for (qsizetype at = 0; at + qsizetype(sizeof(inotify_event)) <= events.size();) {
            const auto* e = reinterpret_cast<const inotify_event*>(events.constData() + at);
            at += qsizetype(sizeof(inotify_event)) + e->len;
            QVERIFY2(!(e->mask & IN_Q_OVERFLOW), "events lost");
            const QString name = QFile::decodeName(e->name);
            const bool added = e->mask & (IN_CREATE | IN_MOVED_TO);
            if (added)
                entries.insert(name);
            else
                entries.remove(name);
            steps << (added ? QStringLiteral("+") : QStringLiteral("-")) + name;
            if (name == QLatin1String(".kvgdzc.new")) (added ? marked : markGone) = true;
            if (!marked) {
                for (const QString& entry : std::as_const(entries))
                    QVERIFY2(own(entry), qPrintable(QStringLiteral("before the mark: %1 (%2)")
                                                        .arg(entry, steps.join(QLatin1Char(' ')))));
            }
        }
        QVERIFY2(marked && markGone, qPrintable(steps.join(QLatin1Char(' '))));
        QVERIFY(complete(dir));
    }

    // The moment the guard's socket once left behind, made certain: the lock
    // and a folder of Qt's holding the bound socket, in an empty data folder.
    // A socket holds no data: the next start builds the folder.
    void killedWhileBindingItsSocket() {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/.hVBska")));
        QLocalServer left;
        QVERIFY(left.listen(dir + QStringLiteral("/.hVBska/s")));
        QVERIFY(writeFile(dir + QStringLiteral("/.kvgdzc.lock"), "12345\nkvgdzc\nhost\n"));
        QCOMPARE(DataFolder::inspect(dir), DataFolder::State::New);
        QString error;
        QVERIFY2(DataFolder::createIfMissing(dir, &error) && DataFolder::prepare(dir, &error),
                 qPrintable(error));
        QVERIFY(complete(dir));
        TDM dm(dir);
        QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
        // What the program cannot prove its own stays.
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/.hVBska/s")));
        // A regular file beside a socket is data, as anywhere.
        QVERIFY(writeFile(tmp.filePath(QStringLiteral("other/.hVBska/notes.txt")), "the user's"));
        QLocalServer other;
        QVERIFY(other.listen(tmp.filePath(QStringLiteral("other/.hVBska/s"))));
        QCOMPARE(DataFolder::inspect(tmp.filePath(QStringLiteral("other"))), DataFolder::State::Existing);
    }

    // Programs killed during 计提折旧 leave the folders of their own files in
    // the temporary folder, killed during a restore its copy in the data
    // folder: the next start removes the program's own files of those
    // folders, and keeps the folder of a program still running and every
    // folder and file of the user's, whatever their names: folders named like
    // the program's, in any case, without a valid mark, holding files named
    // like its lists, or a file the user put into a folder of the program's.
    void startRemovesWhatKilledProgramsLeft() {
        QTemporaryDir tmp, runtime;
        const QString temp = tmp.filePath(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(temp));
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", savedTemp); });
        QProcess killed, killedHoldingUsersFiles, running;
        const QString killedFolder = holdOwnFolder(killed);
        const QString sharedFolder = holdOwnFolder(killedHoldingUsersFiles);
        const QString runningFolder = holdOwnFolder(running);
        for (const QString& folder : {killedFolder, sharedFolder, runningFolder})
            QVERIFY2(QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() == QFileInfo(temp).canonicalFilePath(),
                     qPrintable(folder));
        stopProgram(killed);
        stopProgram(killedHoldingUsersFiles);
        QVERIFY(QFileInfo::exists(killedFolder + QStringLiteral("/kvlist-0.db")));

        // The user's own folders and files beside the program's.
        const QStringList usersFiles{
            temp + QStringLiteral("/kvgdzc-master/notes.txt"),
            temp + QStringLiteral("/kvgdzc-backup/kvgdzc.db"),
            temp + QStringLiteral("/kvgdzc-Ab3dE6/photo.jpg"),
            temp + QStringLiteral("/kvgdzc-Xy12Zw/list-0.db"),
            temp + QStringLiteral("/kvgdzc-Xy12Zw/.hidden"),
            // Files named like lists of some program, in folders without a mark.
            temp + QStringLiteral("/kvgdzc-notes1/plan-1.db"),
            temp + QStringLiteral("/KVGDZC-UPPER1/kvlist-0.db"),
            temp + QStringLiteral("/kvgdzc-a1B2c3/list-0.db"),
            temp + QStringLiteral("/kvgdzc-a1B2c3/list-0.db-wal"),
            temp + QStringLiteral("/kvgdzc-a1B2c3/report.xlsx"),
            // A folder without a mark holding only files named as the
            // program names its lists.
            temp + QStringLiteral("/kvgdzc-q9W8e7/kvlist-3.db"),
            temp + QStringLiteral("/kvgdzc-q9W8e7/kvlist-3.db-wal"),
            temp + QStringLiteral("/kvgdzc-q9W8e7/kvlist-3.db-journal"),
            // Files the user put into a folder of the program's.
            sharedFolder + QStringLiteral("/keep.txt"),
            sharedFolder + QStringLiteral("/notes-2024.db"),
        };
        for (const QString& file : usersFiles)
            QVERIFY2(writeFile(file, "the user's"), qPrintable(file));
        // A database of the user's named like a list.
        const QString sales = temp + QStringLiteral("/kvgdzc-export/sales-2024.db");
        QVERIFY(QDir().mkpath(QFileInfo(sales).absolutePath()));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sales"));
            db.setDatabaseName(sales);
            QVERIFY(db.open());
            Sql::exec(db, QStringLiteral("CREATE TABLE sales(month, amount)"));
            Sql::exec(db, QStringLiteral("INSERT INTO sales VALUES('2024-01', 100)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sales"));
        const QByteArray salesBytes = readFile(sales);
        // Marks that never became whole: a folder holding only a mark's
        // temporary file, one holding an empty mark, and an empty folder.
        const QStringList unmarked{temp + QStringLiteral("/kvgdzc-T3mp00/.kvgdzc-own.tmp-99999-1"),
                                   temp + QStringLiteral("/kvgdzc-T3mp01/.kvgdzc-own")};
        for (const QString& file : unmarked)
            QVERIFY(writeFile(file, ""));
        QVERIFY(QDir().mkpath(temp + QStringLiteral("/kvgdzc-empty0")));

        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString error;
        QVERIFY(DataFolder::createIfMissing(dir, &error));
        const QStringList restoreCopy{dir + QStringLiteral("/.kvgdzc.db.restore"),
                                      dir + QStringLiteral("/.kvgdzc.db.restore-journal")};
        for (const QString& file : restoreCopy)
            QVERIFY(writeFile(file, "copy"));
        // Files in backup/ named like partial copies, which no backup
        // recorded, are the user's.
        const QStringList backupsOfTheUser{dir + QStringLiteral("/backup/.kvgdzc20261213.bak.part"),
                                           dir + QStringLiteral("/backup/.kvgdzc20261213.bak.part-journal"),
                                           dir + QStringLiteral("/backup/kvgdzc20261212.bak")};
        for (const QString& file : backupsOfTheUser)
            QVERIFY(writeFile(file, "the user's"));
        startUntilPastCleanUp(dir, runtime.path());
        for (const QString& file : restoreCopy)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QVERIFY(!QFileInfo::exists(killedFolder));
        QVERIFY(QFileInfo::exists(runningFolder + QStringLiteral("/kvlist-0.db")));
        for (const QString& file : usersFiles + backupsOfTheUser)
            QVERIFY2(readFile(file) == "the user's", qPrintable(file));
        QCOMPARE(readFile(sales), salesBytes);
        for (const QString& file : unmarked) {
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
            QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
        }
        QVERIFY(QFileInfo(temp + QStringLiteral("/kvgdzc-empty0")).isDir());
        // Of the killed program's folder the user wrote into, only the
        // program's own list went.
        QCOMPARE(QDir(sharedFolder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".kvgdzc-own"), QStringLiteral("keep.txt"), QStringLiteral("notes-2024.db")}));
        QCOMPARE(QDir(temp + QStringLiteral("/kvgdzc-q9W8e7")).entryList(QDir::Files).size(), 3);
        // Its program ending, the folder goes with it.
        running.closeWriteChannel();
        QVERIFY(running.waitForFinished(60000));
        QVERIFY(!QFileInfo::exists(runningFolder));
    }

    // Programs killed at any moment while they make the folder of their own
    // files: its mark is whole or absent, never empty, and the next start
    // removes every folder that carries one; one that does not stays.
    void marksAppearWhole() {
        QTemporaryDir tmp;
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", savedTemp); });
        for (int delay : {0, 2, 5, 10, 15, 20, 30, 40, 60, 80}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KV_TEST_OWN_FOLDER"), QStringLiteral("1"));
            p.setProcessEnvironment(env);
            p.start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(p.waitForStarted(60000));
            QThread::msleep(delay);
            stopProgram(p);
        }
        const QDir temp(tmp.path());
        for (const QString& folder : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QFileInfo mark(temp.filePath(folder + QStringLiteral("/.kvgdzc-own")));
            QVERIFY2(!mark.exists() || mark.size() > 0, qPrintable(mark.filePath()));
        }
        Background::removeAbandonedOwnFolders();
        for (const QString& folder : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(!QFileInfo::exists(temp.filePath(folder + QStringLiteral("/.kvgdzc-own"))), qPrintable(folder));
    }

    // A backup, an export or a printout to a PDF file killed while it
    // writes into a folder the user chose leaves its partial file there: the
    // next start removes that file (and a copy's journal), and nothing else:
    // files the user put there under names such files have, the finished
    // files and the user's other files stay as they were.
    void writeCutShortIsRemovedAtTheNextStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("a backup") << "backup"
                                  << "kvgdzc20261213.bak";
        QTest::newRow("an export") << "export"
                                   << "list.xlsx";
        QTest::newRow("a PDF") << "pdf"
                               << "list.pdf";
    }
    void writeCutShortIsRemovedAtTheNextStart() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QTemporaryDir tmp, runtime;
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString error;
        QVERIFY2(generate(dir, 4000, &error), qPrintable(error));
        const QString chosen = tmp.filePath(QStringLiteral("chosen"));
        const QStringList usersFiles{chosen + QStringLiteral("/.%1.part").arg(name),
                                     chosen + QStringLiteral("/.%1.k3y9a.part").arg(name),
                                     chosen + QStringLiteral("/notes.txt"),
                                     chosen + QStringLiteral("/kvgdzc20261201.bak")};
        for (const QString& file : usersFiles)
            QVERIFY(writeFile(file, "the user's"));
        const auto partialFiles = [&] {
            QStringList files =
                QDir(chosen).entryList({QStringLiteral(".%1.*.part").arg(name)}, QDir::Files | QDir::Hidden);
            for (const QString& file : usersFiles)
                files.removeAll(QFileInfo(file).fileName());
            return files;
        };
        QStringList left;
        for (int attempt = 0; attempt < 20 && left.isEmpty(); ++attempt) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KV_TEST_WRITE_LOOP"), kind);
            env.insert(QStringLiteral("KV_TEST_WRITE_TO"), chosen);
            env.insert(QStringLiteral("KV_TEST_DATA_DIR"), dir);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            p.start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(p.waitForStarted(60000));
            // Killed the moment a file is being written.
            const bool writing = QTest::qWaitFor(
                [&] { return !partialFiles().isEmpty() || p.state() != QProcess::Running; }, 60000);
            stopProgram(p);
            if (writing) left = partialFiles();
        }
        QVERIFY2(!left.isEmpty(), "no writing was cut short");
        QVERIFY(QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(DataFolder::PartialCopies)));
        QStringList before = QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& file : left) {
            before.removeAll(file);
            before.removeAll(file + QStringLiteral("-journal"));
        }
        startUntilPastCleanUp(dir, runtime.path());
        QCOMPARE(QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        for (const QString& file : usersFiles)
            QVERIFY2(readFile(file) == "the user's", qPrintable(file));
        QVERIFY(!QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(DataFolder::PartialCopies)));
    }

    // TMPDIR naming a folder that does not exist (or a relative path, or
    // the root): the system's temporary folder is used, and neither the
    // working folder nor the root is scanned or written.
    void missingTemporaryFolderFallsBackToTheSystems() {
        const QByteArray savedTemp = qgetenv("TMPDIR");
        const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", savedTemp); });
        const QString system = QFileInfo(QStringLiteral("/tmp")).canonicalFilePath();
        for (const char* value : {"/nonexistent-kvgdzc-temp", "relative/temp", ".", "/", ""}) {
            qputenv("TMPDIR", value);
            QCOMPARE(Background::temporaryFolder(), system);
        }
        {
            Background::OwnFolder own;
            QCOMPARE(QFileInfo(own.path()).absolutePath(), system);
        }

        // The program started in a working folder holding folders of the
        // user's named like the program's, with TMPDIR missing, relative or
        // "." and no runtime folder given: nothing in the working folder is
        // made, changed or removed.
        QTemporaryDir work, tmp;
        const QStringList usersFiles{work.filePath(QStringLiteral("kvgdzc-backup/a.txt")),
                                     work.filePath(QStringLiteral("kvgdzc-202612/list-0.db"))};
        for (const QString& file : usersFiles)
            QVERIFY(writeFile(file, "the user's"));
        const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString error;
        QVERIFY(DataFolder::createIfMissing(dir, &error));
        const bool rootRuntimeBefore = QFileInfo::exists(QStringLiteral("/runtime-root"));
        for (const char* value : {"/nonexistent-kvgdzc-temp", ".", "relative/temp", "/"}) {
            qputenv("TMPDIR", value);
            startUntilPastCleanUp(dir, QString(), work.path());
            QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        }
        for (const QString& file : usersFiles)
            QVERIFY2(readFile(file) == "the user's", qPrintable(file));
        if (!rootRuntimeBefore) QVERIFY(!QFileInfo::exists(QStringLiteral("/runtime-root")));
    }

    void templateDeletedIsBackAfterTheNextStart() {
        QTemporaryDir tmp, runtime;
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString error;
        QVERIFY(DataFolder::createIfMissing(dir, &error));
        QFile shipped(dir + QStringLiteral("/report/bgry.rmf"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray shippedBytes = shipped.readAll();
        shipped.close();
        QVERIFY(QFile::remove(dir + QStringLiteral("/report/bgry.rmf")));
        QFile own(dir + QStringLiteral("/report/zcdak1.rmf"));
        QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("designed here");
        own.close();
        QFile reserve(dir + QStringLiteral("/report/BackReport/bgry.rmf"));
        QVERIFY(reserve.open(QIODevice::WriteOnly | QIODevice::Truncate));
        reserve.write("an old reserve copy");
        reserve.close();
        QProcess p;
        startProgram(p, dir, runtime.path());
        const auto reserveBytes = [&] {
            QFile f(reserve.fileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const bool back = QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(dir + QStringLiteral("/report/bgry.rmf")) &&
                       reserveBytes() == shippedBytes;
            },
            60000);
        stopProgram(p);
        QVERIFY(back);
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("designed here"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
