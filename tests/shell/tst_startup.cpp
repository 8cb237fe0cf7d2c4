// Start-up: options and the single-instance guard.
#include "shell/startup.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
  private slots:
    void dataDirOption() {
        QString dir, error;
        QVERIFY(Startup::parseDataDir({"kvgdzc", "--data-dir", "/tmp/kv-a"}, &dir, &error));
        QCOMPARE(dir, QStringLiteral("/tmp/kv-a"));
        QVERIFY(Startup::parseDataDir({"kvgdzc", "--data-dir=/tmp/kv-b"}, &dir, &error));
        QCOMPARE(dir, QStringLiteral("/tmp/kv-b"));
        QVERIFY(!Startup::parseDataDir({"kvgdzc", "--data-dir"}, &dir, &error));
        qputenv("XDG_DATA_HOME", "/tmp/xdg-home");
        QVERIFY(Startup::parseDataDir({"kvgdzc"}, &dir, &error));
        QCOMPARE(dir, QStringLiteral("/tmp/xdg-home/kvgdzc"));
    }

    void newDataFolderGetsTheShippedTemplates() {
        QTemporaryDir tmp;
        const QString dir = tmp.path() + QStringLiteral("/data");
        QString error;
        QVERIFY2(Startup::prepareDataFolder(dir, &error), qPrintable(error));
        for (const char* f : {"/report/bgry.rmf", "/report/BackReport/bgry.rmf"})
            QVERIFY2(QFileInfo::exists(dir + QLatin1String(f)), f);
        // An existing folder is left as it is: a deleted template stays missing.
        QFile::remove(dir + QStringLiteral("/report/bgry.rmf"));
        QVERIFY(Startup::prepareDataFolder(dir, &error));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/report/bgry.rmf")));
    }

    void secondInstanceRaisesTheFirst() {
        QTemporaryDir runtime, data;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        SingleInstance first(data.path());
        QVERIFY(first.CheckSingleInstance());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        SingleInstance second(data.path());
        QVERIFY(!second.CheckSingleInstance());
        QVERIFY(spy.wait(3000));
        // Another data folder is another program.
        QTemporaryDir other;
        SingleInstance third(other.path());
        QVERIFY(third.CheckSingleInstance());
    }

    void staleLockDoesNotBlock() {
        QTemporaryDir runtime, data;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QString key;
        {
            SingleInstance probe(data.path());
            key = probe.key();
        }
        // A lock left by a process that no longer runs.
        QFile lock(runtime.path() + QLatin1Char('/') + key + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999\nkvgdzc\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance next(data.path());
        QVERIFY(next.CheckSingleInstance());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
