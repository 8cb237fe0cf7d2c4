/*
 * Builds the command table for the asset movement menu. Each definition names a menu command and a
 * second name, and some add a message for an empty list. The plug step then gives each command its
 * run action. Most of these call into MovementDispatch with the main window and, where the command
 * works on rows, the asset grid.
 */
#include "movementcommands.h"

#include "movements/movementdispatch.h"
#include "movements/zcgl_zczjgl.h"
#include "movements/zcpd.h"
#include "widgets/datagrid.h"

#include <QWidget>

CommandTable MovementCommands() {
    CommandTable t;
    // Only the commands that act on list rows carry a third text. The return command, which by its
    // comment below has no list test, carries none.
    t.defs = {
        {"Menu_zcgl_zcql", "zcgl_zcql", "表格内没有准备要清理的资产！"},
        {"Menu_zcgl_zcql_info", "zcgl_zcql_info"},
        {"Menu_zcgl_hireout", "zcgl_zcjc", "表格内没有准备要借出的资产！"},
        {"Menu_zcgl_hireout_info", "zcgl_zcjc_info"},
        {"Menu_zcgl_return", "zcgl_zcgh"},
        {"Menu_zcgl_return_info", "zcgl_zcgh_info"},
        {"Menu_zcgl_zcdb", "zcgl_zcdb", "表格内没有准备要调拨的资产！"},
        {"Menu_zcgl_zcdb_info", "zcgl_zcdb_info"},
        {"Menu_zcgl_zcwx", "zcgl_zcwx", "表格内没有要进行维修登记的资产！"},
        {"Menu_zcgl_zcwx_info", "zcgl_zcwx_info"},
        {"Menu_zcgl_zczjgl", "zcgl_zczj"},
        {"Menu_zcgl_zcpd", "zcgl_zcpd"},
    };
    // The dispatch routine runs the list test and the right first; the rest
    // of each command is its own.
    t.plug = [](CommandHost& host) {
        // The lambdas capture host by reference, so the host must outlive these commands. The
        // asset list is refreshed only when RefreshAssetList is set.
        host.command(QStringLiteral("Menu_zcgl_zczjgl")).run = [&host] {
            OpenDepreciation(host.window(), [&host] {
                if (host.RefreshAssetList) host.RefreshAssetList();
            });
        };
        QWidget* window = host.window();
        // 资产盘点: the stocktaking window, after the right.
        host.command(QStringLiteral("Menu_zcgl_zcpd")).run = [window] { OpenForm(new Tfrmzcpd(window)); };
        // 资产归还: no list test, the right only.
        host.command(QStringLiteral("Menu_zcgl_return")).run = [window] {
            MovementDispatch::loanReturn(window);
        };
        // When DBGridEh1 is missing or is not a DataGrid, the commands below keep whatever run
        // they had. The three set above still work.
        auto* assets = qobject_cast<DataGrid*>(host.frame(QStringLiteral("DBGridEh1")));
        if (!assets) return;
        host.command(QStringLiteral("Menu_zcgl_zcql")).run = [window, assets] {
            MovementDispatch::disposal(window, assets);
        };
        host.command(QStringLiteral("Menu_zcgl_zcdb")).run = [window, assets] {
            MovementDispatch::transfer(window, assets);
        };
        host.command(QStringLiteral("Menu_zcgl_hireout")).run = [window, assets] {
            MovementDispatch::lending(window, assets);
        };
        host.command(QStringLiteral("Menu_zcgl_zcwx")).run = [window, assets] {
            MovementDispatch::repair(window, assets);
        };
        host.command(QStringLiteral("Menu_zcgl_zcdb_info")).run = [window, assets] {
            MovementDispatch::transferList(window, assets);
        };
        host.command(QStringLiteral("Menu_zcgl_zcql_info")).run = [window, assets] {
            MovementDispatch::disposalList(window, assets);
        };
        // These three record lists take only the window. The transfer and disposal lists above
        // also get the grid so they can refresh it.
        host.command(QStringLiteral("Menu_zcgl_hireout_info")).run = [window] {
            MovementDispatch::lendingList(window);
        };
        host.command(QStringLiteral("Menu_zcgl_return_info")).run = [window] {
            MovementDispatch::returnList(window);
        };
        host.command(QStringLiteral("Menu_zcgl_zcwx_info")).run = [window] {
            MovementDispatch::repairList(window);
        };
    };
    return t;
}
