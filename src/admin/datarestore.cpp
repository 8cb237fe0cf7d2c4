#include "datarestore.h"

#include "core/appexit.h"
#include "admin/backupdb.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"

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
#include <QSaveFile>
#include <QSqlError>
#include <QToolButton>
#include <QVBoxLayout>

namespace DataRestore {

namespace {
bool checkDatabase(QSqlDatabase db) {
    if (!db.open()) return false;
    try {
        if (Sql::scalar(db, QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"))
            return false;
        if (Sql::count(db, QStringLiteral("SELECT count(*) FROM baseset")) != 1) return false;
        Sql::count(db, QStringLiteral("SELECT count(*) FROM operator"));
    } catch (const DbError&) {
        return false;
    }
    return true;
}
} // namespace

bool isValidBackup(const QString& file) {
    if (!QFileInfo(file).isFile()) return false;
    const QString name = QStringLiteral("kv_restore_check");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = checkDatabase(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString safetyCopyPath(const QString& chosen, const QDate& day) {
    const QString base =
        QDir(DM->backupDir()).filePath(QStringLiteral("kvgdzc") + day.toString(QStringLiteral("MMdd")));
    const QString usual = base + QStringLiteral("_bak.bak");
    if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(usual).absoluteFilePath()) return usual;
    return base + QStringLiteral("_bak_1.bak");
}

bool replaceMainDatabase(const QString& source, QString* error) {
    const QString target = DM->mainPath();
    auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("数据恢复失败：%1").arg(reason);
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return fail(in.errorString());
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return fail(out.errorString());
        }
    }
    // commit() writes the copy to disk and renames it over the live file.
    if (!out.commit()) return fail(out.errorString());
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // A journal of the replaced file must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString stale = target + QLatin1String(suffix);
        if (QFileInfo::exists(stale) && !QFile::remove(stale))
            return fail(QStringLiteral("无法删除“%1”。").arg(QDir::toNativeSeparators(stale)));
    }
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
    // The name rule, then the content: only a sound database of this system
    // may replace the live one.
    bool valid = file.contains(QLatin1String("kvgdzc"), Qt::CaseInsensitive);
    if (valid) {
        BusyCursor busy;
        valid = DataRestore::isValidBackup(file);
    }
    if (!valid) {
        Msg::error(QStringLiteral("准备恢复的备份数据文件不合法，不能恢复！"), QStringLiteral("提示"));
        m_frame.path->setFocus();
        return;
    }
    if (!Msg::question(QStringLiteral("恢复数据将导致现在的数据文件被覆盖，确认吗？"))) return;
    if (restore(file)) AppExit::terminate();
}

bool Tfrmdatarestore::restore(const QString& file) {
    BusyCursor busy;
    auto failed = [&](const QString& reason) {
        m_frame.progress->hide();
        busy.release();
        Msg::exception(reason);
        return false;
    };
    const QString safety = DataRestore::safetyCopyPath(file, Clock::today());
    QString error;
    if (!BackupDb::copyDatabaseTo(safety, &error)) return failed(error);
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
    if (!DataRestore::replaceMainDatabase(file, &error)) {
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
