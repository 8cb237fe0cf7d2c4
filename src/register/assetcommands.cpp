/*
 * Guards for the asset list's commands, and the delete command itself. Each can* function runs its
 * checks in a fixed order (rows present, then any condition of its own, then the user right) and
 * stops at the first refusal, which has already shown its message; the caller opens its form only
 * on true. deleteAssets runs the same first two checks, asks the user, makes sure every selected
 * code still exists, then deletes them all inside one RunTransaction and refreshes the grid.
 */
#include "assetcommands.h"

#include "assetlist.h"
#include "assetrules.h"
#include "core/checkright.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"

namespace AssetCommands {
namespace {
// A list command on an empty list refuses with its own message. A list
// with rows has a current row among the rows shown selected.
bool hasRows(DataGrid* grid, const QString& message) {
    // A null grid and an acting row below zero (an empty list) both count as no rows.
    if (grid && grid->actingRow() >= 0) return true;
    Msg::info(message);
    return false;
}
} // namespace

bool canAdd() {
    return CheckRight(QStringLiteral("zcgl_addzc"));
}

bool canCopyAdd(DataGrid* grid) {
    return hasRows(grid, QStringLiteral("表格内没有要复制的资产数据！")) &&
           CheckRight(QStringLiteral("zcgl_copyaddzc"));
}

bool canModify(DataGrid* grid) {
    return hasRows(grid, QStringLiteral("表格内没有要修改的资产数据！")) &&
           CheckRight(QStringLiteral("zcgl_editzc"));
}

bool canSplit(DataGrid* grid) {
    if (!hasRows(grid, QStringLiteral("表格内没有要拆分的资产数据！"))) return false;
    // The quantity comes before the right.
    if (grid->currentValue(QStringLiteral("zcsl")).toInt() <= 1) {
        // A quantity of 1 or below refuses with a warning, and so does text that toInt reads as 0;
        // the right is then never asked.
        Msg::warning(QStringLiteral("资产数量不足，不能拆分！资产数量必须要大于1"));
        return false;
    }
    return CheckRight(QStringLiteral("zcgl_zccf"));
}

bool canViewPictures(DataGrid* grid) {
    if (!hasRows(grid, QStringLiteral("表格内没有要查看图片的资产数据！"))) return false;
    // Counts the picture rows stored for the current code. With none, the command informs the user
    // and stops before the right check.
    const qint64 pictures = Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh=?"),
                                       {AssetList::currentCode(grid)});
    if (pictures == 0) {
        Msg::info(QStringLiteral("没有该资产的图片信息！"));
        return false;
    }
    return CheckRight(QStringLiteral("zcgl_zctp"));
}

void deleteAssets(DataGrid* grid) {
    if (!hasRows(grid, QStringLiteral("表格内没有要删除的资产数据！"))) return;
    if (!CheckRight(QStringLiteral("zcgl_deletezc"))) return;
    // The rows shown selected; one of them is the current row.
    QStringList codes;
    // Codes are trimmed so that spaces around the grid values don't reach the existence check or
    // the deletes.
    for (const QString& c : AssetList::GetSelectedZc(grid))
        codes << Text::trim(c);
    // One selected row gives the question naming code and name; two or more give the count, e.g.
    // three rows show 共：3条.
    const bool several = codes.size() > 1;
    const QString tail = QStringLiteral("\r\r同时与%1相关联的清理、借出、归还、调拨、维修等记录将一并删除！");
    const QString question =
        several ? QStringLiteral("确实要删除选择中的这些资产资料吗？  (共：%1条)").arg(codes.size()) +
                      tail.arg(QStringLiteral("这些资产"))
                : QStringLiteral("确实要删除该资产资料(编号：%1，名称：%2)吗？")
                          .arg(AssetList::currentCode(grid),
                               grid->currentValue(QStringLiteral("zcmc")).toString()) +
                      tail.arg(QStringLiteral("该资产"));
    if (!Msg::question(question)) return;
    // After the user confirms, the first code no longer in zcinfo (for example removed by another
    // client meanwhile) aborts the whole delete before anything is written.
    const QString missing = AssetRules::firstMissing(codes);
    if (!missing.isEmpty()) {
        if (several)
            Msg::show(
                QStringLiteral("批量删除错误"),
                QStringLiteral("所选择资产编号为：%1 的资产不存在，可能已被其它客户端删除！").arg(missing),
                MsgIcon::Warning);
        else
            Msg::warning(QStringLiteral("准备删除的这条资产记录不存在，可能已经被其它客户端删除！"),
                         QStringLiteral("提醒"));
        return;
    }
    BusyCursor busy;
    // Every code's related rows and card are deleted in one transaction; when RunTransaction
    // returns false, the selection and the list are left as they were.
    if (!RunTransaction([&] {
            for (const QString& c : codes)
                AssetRules::deleteAsset(c);
        }))
        return;
    grid->clearSelection();
    grid->refresh();
    // The busy cursor is released before the success message. A single delete shows no success
    // message.
    busy.release();
    if (several) Msg::info(QStringLiteral("数据批量删除成功！"));
}

} // namespace AssetCommands
