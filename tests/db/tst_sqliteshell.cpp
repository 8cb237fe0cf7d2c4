// What the sqlite3 shell can and cannot do to a data folder's database, as
// the README tells it: the shell lacks the program's PINYIN_KEY, so every
// statement that would work out a key of the pinyin sort indexes of
// `zcinfo` and `zc_db` is refused before it runs and changes nothing, and
// everything else works. Each statement runs in the real shell on its own
// copy of a generated folder's database.
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct ShellRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The shell on `file`, fed `input` on its standard input.
ShellRun shell(const QString& file, const QString& input, const QStringList& options = {}) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), options + QStringList{file});
    p.write(input.toUtf8());
    p.closeWriteChannel();
    ShellRun run;
    if (!p.waitForFinished(-1)) return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList PinyinIndexes = {"ix_zcinfo_sort_zcmc", "ix_zcinfo_sort_zcfl", "ix_zcinfo_sort_sybm",
                                   "ix_zcinfo_sort_cfdd", "ix_zcinfo_sort_bgry", "ix_zc_db_sort_dcbm",
                                   "ix_zc_db_sort_drbm"};
} // namespace

class TestSqliteShell : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_data; // the generated folder
    QString m_main; // its database

    // A fresh copy of the generated database.
    QString copyOfMain(const QString& name) {
        const QString copy = m_dir.filePath(name);
        QFile::remove(copy);
        return QFile::copy(m_main, copy) ? copy : QString();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(),
                 "the sqlite3 shell is not installed (scripts/common.sh installs it)");
        m_data = m_dir.filePath(QStringLiteral("data"));
        Generator::Options o;
        o.assets = 50;
        o.staff = 10;
        o.transfers = 20;
        QString error;
        QVERIFY2(Generator::fill(m_data, o, &error), qPrintable(error));
        m_main = m_data + QLatin1Char('/') + QLatin1String(TDM::MainFile);
        // The whole database is in its file: a copy of it is a copy of all.
        QVERIFY(!QFileInfo::exists(m_main + QStringLiteral("-wal")));
        QCOMPARE(
            shell(m_main, QStringLiteral("SELECT count(*) FROM zcinfo; SELECT count(*) FROM zc_db;")).out,
            QStringLiteral("50\n20\n"));
    }

    void statements_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("refused");
        const auto refused = [](const char* name, const char* sql) {
            QTest::newRow(name) << QString::fromUtf8(sql) << true;
        };
        const auto works = [](const char* name, const char* sql) {
            QTest::newRow(name) << QString::fromUtf8(sql) << false;
        };
        refused("zcinfo insert", "INSERT INTO zcinfo(zcbh) VALUES('Z1');");
        refused("zcinfo replace", "REPLACE INTO zcinfo(id, zcbh) VALUES(1, 'Z1');");
        refused("zcinfo upsert",
                "INSERT INTO zcinfo(id, bz) VALUES(1, 'a') ON CONFLICT(id) DO UPDATE SET bz='b';");
        refused("zcinfo delete where", "DELETE FROM zcinfo WHERE id=1;");
        refused("zcinfo delete of no row", "DELETE FROM zcinfo WHERE 0;");
        refused("zcinfo delete returning", "DELETE FROM zcinfo RETURNING id;");
        refused("zcinfo id", "UPDATE zcinfo SET id=1000 WHERE id=1;");
        refused("zcinfo id of no row", "UPDATE zcinfo SET id=id WHERE 0;");
        for (const char* column : {"zcmc", "zcfl", "sybm", "cfdd", "bgry"})
            QTest::addRow("zcinfo %s", column)
                << QStringLiteral("UPDATE zcinfo SET %1='x' WHERE id=1;").arg(QLatin1String(column)) << true;
        refused("zcinfo or replace zcbh", "UPDATE OR REPLACE zcinfo SET zcbh='Z9' WHERE id=1;");
        refused("zc_db insert", "INSERT INTO zc_db(zcbh) VALUES('Z1');");
        refused("zc_db insert or ignore", "INSERT OR IGNORE INTO zc_db(id) VALUES(1);");
        refused("zc_db delete where", "DELETE FROM zc_db WHERE id=1;");
        refused("zc_db id", "UPDATE zc_db SET id=1000 WHERE id=1;");
        refused("zc_db dcbm", "UPDATE zc_db SET dcbm='x' WHERE id=1;");
        refused("zc_db drbm", "UPDATE zc_db SET drbm='x' WHERE 0;");
        refused("vacuum", "VACUUM;");
        refused("reindex", "REINDEX;");
        refused("reindex zcinfo", "REINDEX zcinfo;");
        refused("reindex zc_db", "REINDEX zc_db;");
        refused("reindex a pinyin index", "REINDEX ix_zcinfo_sort_zcmc;");
        refused("integrity_check", "PRAGMA integrity_check;");
        refused("integrity_check zc_db", "PRAGMA integrity_check(zc_db);");

        works("zcinfo other columns",
              "UPDATE zcinfo SET zcbh='Z9', bz='x', yz=5, gzrq='2020-01-01' WHERE id=1;");
        works("zcinfo or replace other columns", "UPDATE OR REPLACE zcinfo SET bz='x', yz=5 WHERE id=1;");
        works("zcinfo or ignore zcbh", "UPDATE OR IGNORE zcinfo SET zcbh='Z9' WHERE id=1;");
        works("zcinfo emptied", "DELETE FROM zcinfo;");
        works("zc_db other columns", "UPDATE zc_db SET zcbh='Z9', ycfdd='x', bz='x' WHERE id=1;");
        works("zc_db or replace", "UPDATE OR REPLACE zc_db SET zcbh='Z9', db_id='x' WHERE id=1;");
        works("zc_db emptied", "DELETE FROM zc_db;");
        works("another table", "INSERT INTO bgry(ygbh, ygxm, bmmc) VALUES('T9', '李四', '财务部');");
        works("reindex another index", "REINDEX ix_zcinfo_sort_zcbh;");
        works("quick_check", "PRAGMA quick_check;");
        works("integrity_check of another table", "PRAGMA integrity_check(bgry);");
    }
    // A refused statement fails with PINYIN_KEY unknown and leaves the file
    // as it was; one that works fails nothing.
    void statements() {
        QFETCH(QString, statement);
        QFETCH(bool, refused);
        const QString file = copyOfMain(QStringLiteral("case.db"));
        QVERIFY(!file.isEmpty());
        const QByteArray before = bytesOf(file);
        const ShellRun run = shell(file, statement, {QStringLiteral("-bail")});
        if (refused) {
            QVERIFY2(run.exitCode != 0, qPrintable(run.err));
            QVERIFY2(run.err.contains(QLatin1String("PINYIN_KEY")), qPrintable(run.err));
            QVERIFY(bytesOf(file) == before);
        } else {
            QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(run.err));
        }
    }

    // VACUUM INTO is refused too and leaves its new file empty.
    void vacuumIntoRefused() {
        const QString file = copyOfMain(QStringLiteral("vacuum.db"));
        const QString into = m_dir.filePath(QStringLiteral("into.db"));
        const ShellRun run =
            shell(file, QStringLiteral("VACUUM INTO '%1';").arg(into), {QStringLiteral("-bail")});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(QLatin1String("PINYIN_KEY")), qPrintable(run.err));
        QCOMPARE(QFileInfo(into).size(), 0);
    }

    // .dump writes the pinyin indexes; read back into a new file by the
    // shell, each of the seven fails and the rest loads. The folder with
    // that file opens in the program, which builds them again.
    void dumpReadBack() {
        const ShellRun dump = shell(m_main, QStringLiteral(".dump\n"));
        QCOMPARE(dump.exitCode, 0);
        for (const QString& index : PinyinIndexes)
            QVERIFY2(dump.out.contains(QStringLiteral("CREATE INDEX %1 ON").arg(index)), qPrintable(index));

        const QString folder = m_dir.filePath(QStringLiteral("restored"));
        QVERIFY(QDir().mkpath(folder));
        const QString main = folder + QLatin1Char('/') + QLatin1String(TDM::MainFile);
        QVERIFY(QFile::copy(m_data + QLatin1Char('/') + QLatin1String(TDM::ScratchFile),
                            folder + QLatin1Char('/') + QLatin1String(TDM::ScratchFile)));
        const ShellRun load = shell(main, dump.out);
        QCOMPARE(load.err.count(QLatin1String("no such function: PINYIN_KEY")), PinyinIndexes.size());
        const QString indexes =
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%PINYIN_KEY%';");
        QCOMPARE(
            shell(main, QStringLiteral("SELECT count(*) FROM zcinfo; SELECT count(*) FROM zc_db;") + indexes)
                .out,
            QStringLiteral("50\n20\n0\n"));

        {
            TDM dm(folder);
            QString error;
            QVERIFY2(dm.DataModuleCreate(&error), qPrintable(error));
            QCOMPARE(Sql::scalar(dm.ADOC1(), indexes).toInt(), PinyinIndexes.size());
            QCOMPARE(Sql::scalar(dm.ADOC1(), QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
        }
    }
};

QTEST_MAIN(TestSqliteShell)
#include "tst_sqliteshell.moc"
