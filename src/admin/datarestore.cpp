#include "datarestore.h"

#include "admin/backupdb.h"
#include "core/appexit.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/datafolder.h"
#include "db/kvdata.h"
#include "db/partialfile.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "db/text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace DataRestore {

namespace {
// A connection of its own on a file, closed and removed when done.
template <class F> void withConnection(const QString& file, bool readOnly, F body) {
    const QString name = QStringLiteral("kv_restore_check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (readOnly) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        body(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString checkOpen(QSqlDatabase db) {
    if (!SqlExt::openExisting(db)) return Sql::cannotOpen(db).message();
    try {
        // The check reads the pinyin indexes through their function.
        SqlExt::install(db);
        const QString integrity = Sql::scalar(db, QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok"))
            return QStringLiteral("数据库文件已损坏：%1").arg(integrity.section(QLatin1Char('\n'), 0, 0));
        if (const QString missing = Schema::missingMainPart(db); !missing.isEmpty()) return missing;
        if (Sql::count(db, QStringLiteral("SELECT count(*) FROM baseset")) != 1)
            return QStringLiteral("数据表“baseset”应当正好有一行。");
        if (Sql::count(db, QStringLiteral("SELECT count(*) FROM operator")) == 0)
            return QStringLiteral("没有任何操作员，恢复后将无法登陆。");
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

void removeWithJournals(const QString& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// Copies the bytes of from into the new file to, private to the user from its
// first byte and written to disk.
bool copyBytes(const QString& from, const QString& to, QString* why) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(from), in.errorString());
        return false;
    }
    PrivateUmask privateFiles;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = QStringLiteral("无法创建文件“%1”：%2").arg(QDir::toNativeSeparators(to), out.errorString());
        return false;
    }
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty())
        if (out.write(block) != block.size()) break;
    const bool ok = in.error() == QFileDevice::NoError && out.error() == QFileDevice::NoError &&
                    out.flush() && DataFolder::syncFile(to);
    if (!ok)
        *why = QStringLiteral("复制“%1”失败：%2")
                   .arg(QDir::toNativeSeparators(from),
                        in.error() != QFileDevice::NoError ? in.errorString() : out.errorString());
    return ok;
}

// Two names of one file: the same path once links are resolved, or the same
// file reached through a hard link.
bool sameFile(const QString& a, const QString& b) {
    if (DataFolder::canonicalPath(a) == DataFolder::canonicalPath(b)) return true;
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
} // namespace

QString checkDatabase(const QString& file) {
    if (!QFileInfo(file).isFile())
        return QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(file));
    QString reason;
    withConnection(file, true, [&](QSqlDatabase db) { reason = checkOpen(db); });
    return reason;
}

QString restoreCopyPath() {
    return QDir(DM->dataDir()).filePath(QString::fromLatin1(DataFolder::RestoreCopy));
}

bool prepareCopy(const QString& chosen, QString* reason) {
    auto fail = [&](const QString& why) {
        discardCopy();
        if (reason) *reason = why;
        return false;
    };
    if (!QFileInfo(chosen).isFile())
        return fail(QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(chosen)));
    if (const QString why = Sql::unreadable(chosen, QStringLiteral("备份文件")); !why.isEmpty())
        return fail(why);
    const QString copy = restoreCopyPath();
    removeWithJournals(copy);
    // The chosen file is only read, byte by byte, never opened by SQLite in
    // place: SQLite would make its -shm beside it (which a read-only folder
    // refuses) and might write into it. Its journals (beside the file its
    // name leads to) come along, so that SQLite applies the committed rows
    // still in a -wal, or rolls back a transaction cut short, in the copy.
    const QString file = QFileInfo(chosen).canonicalFilePath();
    QString why;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const QString from = file + QLatin1String(suffix);
        if (*suffix && !QFileInfo(from).isFile()) continue;
        if (!copyBytes(from, copy + QLatin1String(suffix), &why)) return fail(why);
    }
    // The copy then stands alone: its journal played into it and removed.
    withConnection(copy, false, [&](QSqlDatabase db) {
        if (!SqlExt::openExisting(db)) {
            why = Sql::cannotOpen(db).message();
            return;
        }
        try {
            SqlExt::install(db);
            Sql::exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        } catch (const DbError& e) {
            why = e.message();
        }
    });
    if (why.isEmpty()) why = checkDatabase(copy);
    if (!why.isEmpty()) return fail(why);
    return true;
}

void discardCopy() {
    removeWithJournals(restoreCopyPath());
}

QString safetyCopyPath(const QString& chosen, const QDate& day) {
    const QString base =
        QDir(DM->backupDir()).filePath(QStringLiteral("kvgdzc") + day.toString(QStringLiteral("MMdd")));
    // Every earlier safety copy holds data from before a restore, perhaps
    // the only copy of it left: the next one takes the first free name.
    for (int n = 0;; ++n) {
        const QString name =
            base + (n == 0 ? QStringLiteral("_bak.bak") : QStringLiteral("_bak_%1.bak").arg(n));
        if (!nameTaken(name) && !sameFile(chosen, name)) return name;
    }
}

bool replaceMainDatabase(QString* error) {
    const QString target = DM->mainPath();
    const QString copy = restoreCopyPath();
    auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("数据恢复失败：%1").arg(reason);
        return false;
    };
    if (!QFileInfo(copy).isFile()) return fail(QStringLiteral("没有经过检查的备份副本。"));
    // A journal of the replaced file must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString stale = target + QLatin1String(suffix);
        if (QFileInfo::exists(stale) && !QFile::remove(stale))
            return fail(QStringLiteral("无法删除“%1”。").arg(QDir::toNativeSeparators(stale)));
    }
    // The copy is on disk already; the rename puts it in place at once.
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    DataFolder::syncFolder(DM->dataDir());
    return true;
}

} // namespace DataRestore

Tfrmdatarestore::Tfrmdatarestore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdatarestore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    m_frame =
        buildFileFormFrame(this, QStringLiteral("数据恢复"), QStringLiteral("请选择一个要恢复的数据库文件："),
                           QStringLiteral("RestorePathEdt"), QStringLiteral("恢复(&R)"));
    auto* warning = new QLabel(
        QStringLiteral("数据恢复是不可逆的，请谨慎操作！恢复前，软件将自动备份一次数据。"), m_frame.group);
    warning->setWordWrap(true);
    m_frame.groupLayout->addWidget(warning);
    resize(460, 180);
    connect(m_frame.search, &QToolButton::clicked, this, &Tfrmdatarestore::PathSearchBtnClick);
    connect(m_frame.action, &QPushButton::clicked, this, &Tfrmdatarestore::BackBtnClick);
}

void Tfrmdatarestore::PathSearchBtnClick() {
    QFileDialog dialog(this, QString(), DM->backupDir(), QStringLiteral("备份数据库文件(*.bak)"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_frame.path->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void Tfrmdatarestore::BackBtnClick() {
    const QString file = QDir::fromNativeSeparators(Text::trim(m_frame.path->text()));
    if (file.isEmpty()) {
        Msg::warning(QStringLiteral("选择要恢复的备份数据文件！"));
        m_frame.path->setFocus();
        return;
    }
    if (!file.contains(QLatin1String("kvgdzc"), Qt::CaseInsensitive)) {
        refuse(QString());
        return;
    }
    // The file is copied through SQLite and the copy checked; that very copy
    // is what replaces the live data.
    QString reason;
    bool ok = false;
    {
        BusyCursor busy;
        ok = DataRestore::prepareCopy(file, &reason);
    }
    if (!ok) {
        refuse(reason);
        return;
    }
    if (!Msg::question(QStringLiteral("恢复数据将导致现在的数据文件被覆盖，确认吗？"))) {
        DataRestore::discardCopy();
        return;
    }
    if (restore(file)) AppExit::terminate();
}

void Tfrmdatarestore::refuse(const QString& reason) {
    QString text = QStringLiteral("准备恢复的备份数据文件不合法，不能恢复！");
    if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
    Msg::error(text, QStringLiteral("提示"));
    m_frame.path->setFocus();
}

bool Tfrmdatarestore::restore(const QString& file) {
    BusyCursor busy;
    auto failed = [&](const QString& reason) {
        DataRestore::discardCopy();
        m_frame.progress->hide();
        busy.release();
        Msg::exception(reason);
        return false;
    };
    const QString safety = DataRestore::safetyCopyPath(file, Clock::today());
    QString error;
    if (!BackupDb::copyDatabaseTo(safety, &error, BackupDb::Existing::Keep)) return failed(error);
    try {
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE rizhi SET out_time=? WHERE login_name=? AND bz=?"),
                  {Clock::nowText(), Session().CurrentCzy, Session().LoginKey});
    } catch (const DbError& e) {
        return failed(e.message());
    }
    m_frame.progress->setValue(0);
    m_frame.progress->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // No events from here on: a statement run meanwhile would reopen the file.
    DM->CloseMain();
    if (!DataRestore::replaceMainDatabase(&error)) {
        // The live file is untouched: carry on with it.
        QString reopenError;
        if (!DM->ReopenMain(&reopenError)) error += QStringLiteral("\n") + reopenError;
        return failed(error);
    }
    m_frame.progress->setValue(100);
    busy.release();
    Msg::info(QStringLiteral("数据恢复成功！请重新登陆软件。。。为保证您的数据安全，软件在恢复数据前\n\n"
                             "已备份了一次数据，存放在：") +
              QDir::toNativeSeparators(safety));
    return true;
}
