#include "movementcommands.h"

#include "movements/zcgl_zczjgl.h"

CommandTable MovementCommands() {
    CommandTable t;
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
    t.plug = [](CommandHost& host) {
        host.command(QStringLiteral("Menu_zcgl_zczjgl")).run = [&host] {
            OpenDepreciation(host.window(), [&host] {
                if (host.RefreshAssetList) host.RefreshAssetList();
            });
        };
    };
    return t;
}
