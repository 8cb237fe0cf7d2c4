#include "compact.h"

#include "core/checkright.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace Compact {

namespace {
// Runs VACUUM and the integrity check on an open connection; throws DbError.
void vacuumAndCheck(QSqlDatabase db, const QString& path) {
    Sql::exec(db, QStringLiteral("VACUUM"));
    QStringList problems;
    QSqlQuery q = Sql::exec(db, QStringLiteral("PRAGMA integrity_check"));
    while (q.next())
        problems << q.value(0).toString();
    // A sound file gives exactly one row, "ok"; any other result, including several rows, is
    // joined line by line into the error text.
    if (problems != QStringList{QStringLiteral("ok")})
        throw DbError(QStringLiteral("数据库文件“%1”检查发现错误：\n%2")
                          .arg(QDir::toNativeSeparators(path), problems.join(QLatin1Char('\n'))));
}
} // namespace

bool compactFile(const QString& path, QString* error) {
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("没有找到数据库文件“%1”。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QString name = QStringLiteral("kv_compact");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A locked file is waited on for up to 5000 ms before the open or VACUUM fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        try {
            if (!SqlExt::openExisting(db)) throw Sql::cannotOpen(db);
            // The pinyin indexes are rebuilt and checked through their function.
            SqlExt::install(db);
            vacuumAndCheck(db, path);
        } catch (const DbError& e) {
            ok = false;
            if (error) *error = e.message();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool compactBoth(QString* error) {
    QStringList errors;
    QString e;
    // The main connection is closed before its file is vacuumed, and ReopenMain runs whether or
    // not either compaction failed; each failure adds one line, so two failures come back as two
    // lines.
    DM->CloseMain();
    if (!compactFile(DM->mainPath(), &e)) errors << e;
    DM->DisconnectTempDb();
    if (!compactFile(DM->scratchPath(), &e)) errors << e;
    if (!DM->ReopenMain(&e)) errors << e;
    if (errors.isEmpty()) return true;
    if (error) *error = errors.join(QLatin1Char('\n'));
    return false;
}

} // namespace Compact

void CompactAndRepair(const std::function<void()>& reloadAssetList) {
    if (!CheckRight(QStringLiteral("sjwh_compress"))) return;
    if (!Msg::question(QStringLiteral("确实要压缩和修复数据库文件吗？"))) return;
    BusyCursor busy;
    QString error;
    const bool ok = Compact::compactBoth(&error);
    // The busy cursor is released before the message box, so the normal pointer shows while the
    // operator reads it.
    busy.release();
    if (ok)
        Msg::info(QStringLiteral("数据库压缩和修复成功！"));
    else
        Msg::exception(error);
    if (reloadAssetList) reloadAssetList();
}
