// The backup form: its checks in order, the folder choice and the backup.
#include "admin/databackup.h"
#include "db/clock.h"
#include "db/datafolder.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <unistd.h>

// Each test builds its own TestDb and a fresh Tfrmdatabackup, then calls the form's slots
// directly; the checks read the messages TestDb recorded, the files on disk and the stamp left in
// the database.
class TestBackup : public QObject {
    Q_OBJECT

    static QLineEdit* pathEdit(Tfrmdatabackup& f) {
        return findWidget<QLineEdit>(&f, QStringLiteral("BackPathEdt"));
    }
    static QString lastBackDate(QSqlDatabase db) {
        // An empty string means no backup was stamped; after a successful backup the fixed clock
        // makes it "2026-12-12 09:30:00".
        return Sql::scalar(db, QStringLiteral("SELECT LastBackDate FROM baseset")).toString();
    }

  private slots:
    // The fixed clock gives the backup file the date 20261212 and the stamp 09:30:00; cleanup
    // resets it so later tests see the real time.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 30))); }
    void cleanup() { Clock::reset(); }

    void firstShowProposesTheDefaultFolder() {
        TestDb t;
        Tfrmdatabackup f;
        f.show();
        // With no backup stamped yet, the first show proposes the data folder's backup directory
        // with one trailing separator, and the label says nothing was backed up.
        QCOMPARE(pathEdit(f)->text(), t.dm().backupDir() + QLatin1Char('/'));
        QCOMPARE(findWidget<QLabel>(&f, QStringLiteral("Lbllastback"))->text(),
                 QStringLiteral("暂时还未备份过数据"));
    }

    void chosenFolderGetsOneSeparator_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shown");
        // "/" already ends in a separator and stays as it is, while "/tmp" gets one added as
        // "/tmp/".
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("folder") << "/tmp"
                                << "/tmp/";
    }
    void chosenFolderGetsOneSeparator() {
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        TestDb t;
        Tfrmdatabackup f;
        f.show();
        // The folder dialog is answered by setting its directory to the row's folder and
        // accepting; `opened` then holds SelectBackDlg as the only dialog opened.
        ModalRecorder modal([&](QDialog* d) {
            static_cast<QFileDialog*>(d)->setDirectory(folder);
            return int(QDialog::Accepted);
        });
        f.PathSearchBtnClick();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("SelectBackDlg")});
        QCOMPARE(pathEdit(f)->text(), shown);
    }

    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // A path of spaces counts as empty, "/a" is refused as too short, and a well-formed but
        // missing folder is refused under the caption 请检查.
        QTest::newRow("empty") << "  "
                               << "请选择数据备份路径！"
                               << "提示";
        QTest::newRow("too short") << "/a"
                                   << "备份路径不合法，请重新选择！"
                                   << "提示";
        QTest::newRow("missing folder") << "/no/such/folder/"
                                        << "存放备份文件的目标文件夹不存在，请重新选择！"
                                        << "请检查";
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDb t;
        Tfrmdatabackup f;
        f.show();
        pathEdit(f)->setText(path);
        f.BackBtnClick();
        // A refused path gives exactly one message, the refusal itself, so the confirmation is
        // never asked, and nothing is stamped.
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().text, message);
        QCOMPARE(t.messages().last().caption, caption);
        QCOMPARE(lastBackDate(t.db()), QString());
    }

    void backupWritesTodaysFileAndCloses() {
        TestDb t;
        const QString folder = t.dir() + QStringLiteral("/elsewhere");
        QDir().mkpath(folder);
        Tfrmdatabackup f;
        f.show();
        pathEdit(f)->setText(folder);
        f.BackBtnClick();
        // The folder is typed without a trailing separator, and the file name is kvgdzc, then the
        // fixed date, then .bak.
        const QString file = folder + QStringLiteral("/kvgdzc20261212.bak");
        // Two messages in order: the confirmation question, then the success message naming the
        // file between 〖 and 〗.
        QCOMPARE(t.messages().texts(),
                 QStringList({QStringLiteral("确实要开始备份数据吗？"),
                              QStringLiteral("数据已成功备份为〖") + file + QStringLiteral("〗文件！")}));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(lastBackDate(t.db()), QStringLiteral("2026-12-12 09:30:00"));
        // A second form shows the folder last used (with a separator added) and the stamp as the
        // last backup, so both outlive the first form.
        Tfrmdatabackup again;
        again.show();
        QCOMPARE(pathEdit(again)->text(), folder + QLatin1Char('/'));
        QCOMPARE(findWidget<QLabel>(&again, QStringLiteral("Lbllastback"))->text(),
                 QStringLiteral("2026-12-12 09:30:00"));
    }

    // The data folder's own backup/ removed: the form makes it again and
    // writes, as the backup at exit does; a chosen folder that is missing
    // stays refused (see refusals).
    void ownBackupFolderIsMadeAgain() {
        TestDb t;
        QVERIFY(QDir(t.dm().backupDir()).removeRecursively());
        Tfrmdatabackup f;
        f.show();
        QCOMPARE(pathEdit(f)->text(), t.dm().backupDir() + QLatin1Char('/'));
        f.BackBtnClick();
        const QString file = t.dm().backupDir() + QStringLiteral("/kvgdzc20261212.bak");
        QCOMPARE(t.messages().last().text,
                 QStringLiteral("数据已成功备份为〖") + file + QStringLiteral("〗文件！"));
        QVERIFY(QFileInfo(file).isFile());
        // The recreated folder has no read permission for group or others.
        QCOMPARE(QFileInfo(t.dm().backupDir()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    void answeringNoWritesNothing() {
        TestDb t;
        Tfrmdatabackup f;
        f.show();
        // Answering no to the question leaves the backup directory without files and the stamp
        // empty.
        t.messages().answerNo();
        f.BackBtnClick();
        QVERIFY(QDir(t.dm().backupDir()).entryList(QDir::Files).isEmpty());
        QCOMPARE(lastBackDate(t.db()), QString());
    }

    void failedCopyIsReportedAndStampsNothing() {
        TestDb t;
        const QString folder = t.dir() + QStringLiteral("/target");
        // A folder in the backup's place: the finished copy cannot take its name.
        QDir().mkpath(folder + QStringLiteral("/kvgdzc20261212.bak"));
        Tfrmdatabackup f;
        f.show();
        pathEdit(f)->setText(folder);
        f.BackBtnClick();
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY(!t.messages().lastText().startsWith(QStringLiteral("数据已成功备份")));
        QCOMPARE(lastBackDate(t.db()), QString());
        // After a failure the form stays open, unlike a success, which closes it with Accepted.
        QVERIFY(f.isVisible());
        // The copy went, and nothing of it is left on record.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kvgdzc20261212.bak")});
        QVERIFY(!QFileInfo::exists(t.dir() + QLatin1Char('/') + QLatin1String(DataFolder::PartialCopies)));
    }

    // A backup into a folder whose disk is full (its writes made to fail as
    // there: a full disk cannot be made without privileges), a chosen one or
    // the data folder's own backup/: one message after the question names
    // that folder and says the data are unchanged (only the copy was not
    // written); nothing is stamped or left there.
    void fullFolderIsNamed_data() {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen folder") << true;
        QTest::newRow("the data folder's backup/") << false;
    }
    void fullFolderIsNamed() {
        QFETCH(bool, chosen);
        TestDb t;
        const QString folder = chosen ? t.dir() + QStringLiteral("/elsewhere") : t.dm().backupDir();
        QVERIFY(QDir().mkpath(folder));
        // Writes are refused by comparing each file's folder with the canonical path, so a folder
        // reached through a symbolic link still matches.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        SqlExt::setWritesRefused(
            [&](const SqlExt::RefusedWrite& w) { return QFileInfo(w.file).absolutePath() == canonical; });
        // The guard lifts the refusal even when a QCOMPARE returns early, so later tests write
        // normally.
        const auto lift = qScopeGuard([] { SqlExt::setWritesRefused({}); });
        Tfrmdatabackup f;
        f.show();
        pathEdit(f)->setText(folder);
        f.BackBtnClick();
        QCOMPARE(
            t.messages().texts(),
            (QStringList{
                QStringLiteral("确实要开始备份数据吗？"),
                QStringLiteral("备份失败：文件夹“%1”所在的磁盘空间不足，备份文件未能写入，原有数据未受影响。")
                    .arg(canonical)}));
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QCOMPARE(lastBackDate(t.db()), QString());
        QVERIFY(f.isVisible());
        // Nothing is left in the folder: neither the partial copy nor the backup file.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void readOnlyFolderIsReported() {
        // Root ignores the permission bits and the backup would succeed, so the test is skipped
        // there.
        if (geteuid() == 0) QSKIP("root can write into read-only folders");
        TestDb t;
        const QString folder = t.dir() + QStringLiteral("/ro");
        QDir().mkpath(folder);
        // The owner keeps only read and enter permission, so no file can be created in the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        Tfrmdatabackup f;
        f.show();
        pathEdit(f)->setText(folder);
        f.BackBtnClick();
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QCOMPARE(lastBackDate(t.db()), QString());
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
