// The data folder on disk: what counts as new, building it all or nothing,
// the report templates, and the generator making its folder the same way.
#include "db/background.h"
#include "db/datafolder.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/partialfile.h"
#include "db/sql.h"

#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both databases open with their tables, and the templates are in place.
void verifyComplete(const QString& dir) {
    TDM dm(dir);
    QString error;
    QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
    QCOMPARE(Sql::count(dm.ADOC1(), QStringLiteral("SELECT count(*) FROM operator")), 1);
    dm.ConnectTempDb();
    QCOMPARE(Sql::count(dm.ADOC2(), QStringLiteral("SELECT count(*) FROM tempzcjc")), 0);
    for (const char* f : {"/report/bgry.rmf", "/report/BackReport/bgry.rmf"})
        QVERIFY2(QFileInfo::exists(dir + QLatin1String(f)), f);
    QVERIFY(QFileInfo(dir + QStringLiteral("/backup")).isDir());
    QVERIFY(!QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(DataFolder::BuildMarker)));
    QCOMPARE(QFileInfo(dir).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

// What the folder's parent holds besides the folder itself.
QStringList siblings(const QString& dir) {
    QStringList names =
        QDir(QFileInfo(dir).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QFileInfo(dir).fileName());
    return names;
}

// A writer that made its file beside `target` and wrote into it when it was
// killed: the file's path.
QString killedWhileWriting(const QString& target) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        PartialFile file(target);
        QFile out(file.path());
        if (file.isValid() && out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
            out.write("half a workbook");
            out.flush();
            const QByteArray path = QFile::encodeName(file.path());
            if (::write(channel[1], path.constData(), size_t(path.size())) != path.size()) ::_exit(1);
        }
        ::kill(::getpid(), SIGKILL);
    }
    ::close(channel[1]);
    QByteArray path;
    char chunk[256];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        path.append(chunk, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return {};
    return QFile::decodeName(path);
}
} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
  private slots:
    void stateOfAFolder_data() {
        QTest::addColumn<QStringList>("files"); // ending in '/': a folder
        QTest::addColumn<int>("state");
        const int New = int(DataFolder::State::New), Existing = int(DataFolder::State::Existing);
        QTest::newRow("empty") << QStringList() << New;
        QTest::newRow("empty folders only") << QStringList{"report/BackReport/", "backup/"} << New;
        QTest::newRow("only the lock of a program")
            << QStringList{".kvgdzc.lock", ".kvgdzc.lock.rmlock"} << New;
        QTest::newRow("only the main database") << QStringList{"kvgdzc.db"} << Existing;
        QTest::newRow("a file of the operator") << QStringList{"notes.txt"} << Existing;
        QTest::newRow("a hidden file") << QStringList{".profile"} << Existing;
        QTest::newRow("a file deep down") << QStringList{"report/BackReport/my.rmf"} << Existing;
        QTest::newRow("a lock file further down") << QStringList{"backup/.kvgdzc.lock"} << Existing;
        // An older version's in-place build cut short: its marker was empty.
        QTest::newRow("older in-place build cut short")
            << QStringList{".kvgdzc.new|", "kvgdzc.db", "report/"} << int(DataFolder::State::Interrupted);
        // A file of that name that is no marker of the program's is data.
        QTest::newRow("a file named like the marker")
            << QStringList{".kvgdzc.new", "kvgdzc.db"} << Existing;
        QTest::newRow("a mark's temporary file alone")
            << QStringList{".kvgdzc.new.tmp-4242-1|"} << New;
    }
    void stateOfAFolder() {
        QFETCH(QStringList, files);
        QFETCH(int, state);
        QTemporaryDir tmp;
        for (const QString& f : files) {
            if (f.endsWith(QLatin1Char('/')))
                QDir().mkpath(tmp.filePath(f));
            else if (f.contains(QLatin1Char('|'))) // "name|content"
                writeFile(tmp.filePath(f.section(QLatin1Char('|'), 0, 0)), f.section(QLatin1Char('|'), 1).toUtf8());
            else
                writeFile(tmp.filePath(f), "x");
        }
        QCOMPARE(int(DataFolder::inspect(tmp.path())), state);
    }

    void otherStates() {
        QTemporaryDir tmp;
        QCOMPARE(DataFolder::inspect(tmp.filePath(QStringLiteral("none"))), DataFolder::State::Missing);
        writeFile(tmp.filePath(QStringLiteral("file")), "x");
        QCOMPARE(DataFolder::inspect(tmp.filePath(QStringLiteral("file"))), DataFolder::State::NotAFolder);
        QString error;
        QVERIFY(!DataFolder::prepare(tmp.filePath(QStringLiteral("file")), &error));
        QVERIFY(error.contains(QStringLiteral("不是文件夹")));
        // A symbolic link inside counts as something of the operator's.
        const QString linked = tmp.filePath(QStringLiteral("linked"));
        QDir().mkpath(linked);
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("file")), linked + QStringLiteral("/ln")));
        QCOMPARE(DataFolder::inspect(linked), DataFolder::State::Existing);
    }

    void emptyFolderStartsAsNew() {
        QTemporaryDir tmp;
        QDir().mkpath(tmp.filePath(QStringLiteral("backup")));
        QString error;
        QVERIFY2(DataFolder::prepare(tmp.path(), &error), qPrintable(error));
        verifyComplete(tmp.path());
        // Once built it is an existing folder: nothing is built over it again.
        QCOMPARE(DataFolder::inspect(tmp.path()), DataFolder::State::Existing);
    }

    void folderWithOnlyTheMainDatabaseIsLeftAlone() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("kvgdzc.db")), "");
        QString error;
        QVERIFY(DataFolder::createIfMissing(tmp.path(), &error));
        QVERIFY(DataFolder::prepare(tmp.path(), &error));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kvgdzc.db")});
        TDM dm(tmp.path());
        QVERIFY(!dm.DataModuleCreate(&error));
        QCOMPARE(error, QStringLiteral("没有找到临时数据库文件“tempgdzc.db”，重新安装软件可能会解决问题。"));
    }

    // What an older version's in-place build left when it was cut short:
    // its empty marker and a database it had only begun (no table in it).
    void interruptedInPlaceBuildIsFinished() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral(".kvgdzc.new")), "");
        writeFile(tmp.filePath(QStringLiteral("kvgdzc.db")), "");
        QString error;
        QVERIFY2(DataFolder::prepare(tmp.path(), &error), qPrintable(error));
        verifyComplete(tmp.path());
    }

    // A marker beside files that are no half-made database of the build: the
    // build only adds what is missing, and the file stays as it was.
    void markerNeverCostsAFile() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral(".kvgdzc.new")), "");
        writeFile(tmp.filePath(QStringLiteral("kvgdzc.db")), "the user's text, not a database");
        QString error;
        QVERIFY2(DataFolder::prepare(tmp.path(), &error), qPrintable(error));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("kvgdzc.db"))), QByteArray("the user's text, not a database"));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral(".kvgdzc.new"))));
        QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("tempgdzc.db"))).isFile());
        TDM dm(tmp.path());
        QVERIFY(!dm.DataModuleCreate(&error));
        QVERIFY2(error.contains(QStringLiteral("不是本系统的数据库")), qPrintable(error));
    }

    // A data folder of generated assets with an empty marker beside it (as
    // an older version's in-place build left it): it opens with every asset.
    // The tests of the start kill real builds, then copy a data set in.
    void staleMarkerKeepsTheData() {
        QTemporaryDir tmp;
        const QString source = tmp.filePath(QStringLiteral("generated"));
        Generator::Options o;
        o.assets = 25;
        o.staff = 10;
        QString error;
        QVERIFY2(Generator::fill(source, o, &error), qPrintable(error));
        const QByteArray main = readFile(source + QStringLiteral("/kvgdzc.db"));
        const QByteArray scratch = readFile(source + QStringLiteral("/tempgdzc.db"));
        QVERIFY(!main.isEmpty());

        const QString dir = tmp.filePath(QStringLiteral("data"));
        QVERIFY(QDir().rename(source, dir));
        writeFile(dir + QStringLiteral("/.kvgdzc.new"), "");
        QCOMPARE(DataFolder::inspect(dir), DataFolder::State::Interrupted);
        QVERIFY2(DataFolder::prepare(dir, &error), qPrintable(error));
        QCOMPARE(readFile(dir + QStringLiteral("/kvgdzc.db")), main);
        QCOMPARE(readFile(dir + QStringLiteral("/tempgdzc.db")), scratch);
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/.kvgdzc.new")));
        TDM dm(dir);
        QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
        QCOMPARE(Sql::count(dm.ADOC1(), QStringLiteral("SELECT count(*) FROM zcinfo")), 25);
        // Nothing of the build is left beside the data.
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.startsWith(QLatin1String(".kvgdzc.build-")), qPrintable(name));
    }

    void missingFolderAppearsComplete() {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("a/b/data"));
        // An empty build abandoned by a killed start is cleared (one with
        // the build's mark is too: tst_startup kills starts while they
        // build); one whose process still runs (pid 1) is not touched, nor
        // a folder of a like name that carries no mark, whatever it holds.
        const QString parent = tmp.filePath(QStringLiteral("a/b"));
        writeFile(parent + QStringLiteral("/.data.new-999999999/kvgdzc.db"), "the user's");
        writeFile(parent + QStringLiteral("/.data.new-999999997/.kvgdzc.new"), "the user's");
        QDir().mkpath(parent + QStringLiteral("/.data.new-999999998"));
        QDir().mkpath(parent + QStringLiteral("/.data.new-1"));
        QString error;
        QVERIFY2(DataFolder::createIfMissing(dir, &error), qPrintable(error));
        verifyComplete(dir);
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/.kvgdzc.new")));
        QCOMPARE(siblings(dir), (QStringList{QStringLiteral(".data.new-1"), QStringLiteral(".data.new-999999997"),
                                             QStringLiteral(".data.new-999999999")}));
        // Already there: left as it is.
        QFile::remove(dir + QStringLiteral("/report/bgry.rmf"));
        QVERIFY(DataFolder::createIfMissing(dir, &error));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/report/bgry.rmf")));
    }

    void folderThatCannotBeMadeNamesIt() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("file")), "x");
        const QString dir = tmp.filePath(QStringLiteral("file/data"));
        QString error;
        QVERIFY(!DataFolder::createIfMissing(dir, &error));
        QVERIFY2(error.contains(dir), qPrintable(error));
        QVERIFY(!QFileInfo::exists(dir));
    }

    // The temporary folder's disk full before the program started: the
    // program's own folder there is made (a folder takes no block of the
    // disk) but its mark cannot be written. The message names the full disk
    // as its cause, and nothing of the attempt is left.
    void ownFolderOnAFullDiskNamesTheCause() {
        QTemporaryDir tmp;
        const QString temp = QFileInfo(tmp.path()).canonicalFilePath();
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        setFolderProbe([](const QString&) { return ENOSPC; });
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", savedTemp);
            setFolderProbe({});
        });
        QString message;
        {
            FileSizeCut full(0);
            try {
                Background::OwnFolder own;
            } catch (const DbError& e) {
                message = e.message();
            }
        }
        QCOMPARE(message, QStringLiteral("无法在临时文件夹“%1”中创建文件夹：磁盘空间不足。").arg(temp));
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void symlinkedPathsMeetInOneFolder() {
        QTemporaryDir tmp;
        const QString real = tmp.filePath(QStringLiteral("real"));
        QDir().mkpath(real);
        const QString link = tmp.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(real, link));
        const QString canonicalReal = QFileInfo(real).canonicalFilePath();
        QCOMPARE(DataFolder::canonicalPath(link), canonicalReal);
        QCOMPARE(DataFolder::canonicalPath(link + QStringLiteral("/../link/./")), canonicalReal);
        // A folder not made yet below a link resolves through the link.
        QCOMPARE(DataFolder::canonicalPath(link + QStringLiteral("/x/data")),
                 canonicalReal + QStringLiteral("/x/data"));
        QString error;
        QVERIFY(DataFolder::createIfMissing(link + QStringLiteral("/x/data"), &error));
        QVERIFY(QFileInfo(real + QStringLiteral("/x/data/kvgdzc.db")).isFile());
        // An empty folder given as a link to it is built in place.
        QDir().mkpath(real + QStringLiteral("/empty"));
        const QString linkToEmpty = tmp.filePath(QStringLiteral("linkToEmpty"));
        QVERIFY(QFile::link(real + QStringLiteral("/empty"), linkToEmpty));
        QVERIFY2(DataFolder::prepare(linkToEmpty, &error), qPrintable(error));
        verifyComplete(real + QStringLiteral("/empty"));
        // Made through a link that points nowhere: refused, nothing made.
        const QString dangling = tmp.filePath(QStringLiteral("dangling"));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("nowhere")), dangling));
        QVERIFY(!DataFolder::createIfMissing(dangling, &error));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("nowhere"))));
    }

    void templatesComeBackAndOwnOnesStay() {
        QTemporaryDir tmp;
        QString error;
        QVERIFY(DataFolder::prepare(tmp.path(), &error));
        const QString shipped = readFile(tmp.filePath(QStringLiteral("report/bgry.rmf")));
        QVERIFY(!shipped.isEmpty());
        QFile::remove(tmp.filePath(QStringLiteral("report/bgry.rmf")));
        writeFile(tmp.filePath(QStringLiteral("report/BackReport/bgry.rmf")), "designed by the operator");
        QVERIFY(DataFolder::layDownReportTemplates(tmp.path(), &error));
        QCOMPARE(QString(readFile(tmp.filePath(QStringLiteral("report/bgry.rmf")))), shipped);
        // The reserve copy is the shipped template again; a working design stays.
        QCOMPARE(QString(readFile(tmp.filePath(QStringLiteral("report/BackReport/bgry.rmf")))), shipped);
        writeFile(tmp.filePath(QStringLiteral("report/bgry.rmf")), "designed by the operator");
        QVERIFY(DataFolder::layDownReportTemplates(tmp.path(), &error));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("report/bgry.rmf"))),
                 QByteArray("designed by the operator"));
        // A report folder removed altogether comes back as well.
        QDir(tmp.filePath(QStringLiteral("report"))).removeRecursively();
        QVERIFY(DataFolder::layDownReportTemplates(tmp.path(), &error));
        QVERIFY(QFileInfo::exists(tmp.filePath(QStringLiteral("report/BackReport/bgry.rmf"))));
        QCOMPARE(QFileInfo(tmp.filePath(QStringLiteral("report/bgry.rmf"))).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // A file an export, a printout or a picture writes beside its target
    // is on the data folder's record while it is being written: the start
    // after the writer was killed removes it. A file of the user's named
    // like one, one put in its place since, or one written where no data
    // folder was known stays as it is.
    void leftoverPartialFiles_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by a killed writer") << "killed" << true;
        QTest::newRow("named like one, never on record") << "look-alike" << false;
        QTest::newRow("on record, another file in its place since") << "replaced" << false;
        QTest::newRow("written where no data folder was known") << "unrecorded" << false;
    }
    void leftoverPartialFiles() {
        QFETCH(QString, how);
        QFETCH(bool, removed);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString error;
        QVERIFY2(TDM::createDataFolder(dir, &error), qPrintable(error));
        TDM dm(dir);
        QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
        DM = how == QLatin1String("unrecorded") ? nullptr : &dm;
        const auto noDataModule = qScopeGuard([] { DM = nullptr; });
        const QString chosen = tmp.filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(chosen));
        const QString target = chosen + QStringLiteral("/report.xlsx");
        QString left = chosen + QStringLiteral("/.report.xlsx.k3y9a.part");
        if (how == QLatin1String("look-alike"))
            writeFile(left, "the user's");
        else
            left = killedWhileWriting(target);
        QVERIFY(QFileInfo(left).isFile());
        if (how == QLatin1String("replaced")) {
            const QString users = chosen + QStringLiteral("/users.xlsx");
            writeFile(users, "the user's");
            QVERIFY(std::rename(QFile::encodeName(users).constData(), QFile::encodeName(left).constData()) ==
                    0);
        }
        const QByteArray before = readFile(left);
        DataFolder::removeLeftovers(dir);
        QCOMPARE(QFileInfo::exists(left), !removed);
        if (!removed) QCOMPARE(readFile(left), before);
        QCOMPARE(QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 removed ? 0 : 1);
        QVERIFY(!QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(DataFolder::PartialCopies)));
    }

    void generatorMakesItsFolderLikeTheProgram_data() {
        QTest::addColumn<bool>("existingEmpty");
        QTest::newRow("missing folder") << false;
        QTest::newRow("empty folder") << true;
    }
    void generatorMakesItsFolderLikeTheProgram() {
        QFETCH(bool, existingEmpty);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("gen"));
        if (existingEmpty) QDir().mkpath(dir);
        Generator::Options o;
        o.assets = 20;
        o.staff = 10;
        QString error;
        QVERIFY2(Generator::fill(dir, o, &error), qPrintable(error));
        verifyComplete(dir);
        QCOMPARE(siblings(dir), QStringList());
        // A folder in use by a program is not written into.
        QLockFile lock(DataFolder::lockPath(dir));
        QVERIFY(lock.tryLock(0));
        QVERIFY(!Generator::fill(dir, o, &error));
        QVERIFY(error.contains(dir));
    }
};

QTEST_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
