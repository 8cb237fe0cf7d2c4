/*
 * Builds the administration command table. defs pairs each menu command name with a right code
 * string. plug, given a CommandHost, sets each command's run action, which mostly opens a form
 * through OpenForm. Two forms report back to the host: the parameters form retitles the host
 * window, and the clearing form asks the host to reload the asset list. Compaction goes through
 * plugSelfChecked and then runs the host's pop_Refresh command. The lambdas keep host by
 * reference, so the host must outlive the commands it holds.
 */
#include "admincommands.h"

#include "admin/compact.h"
#include "admin/databackup.h"
#include "admin/dataclearall.h"
#include "admin/datarestore.h"
#include "admin/rzinfo.h"
#include "admin/setquanxian.h"
#include "admin/setquanxian_add.h"
#include "admin/setquanxian_edit.h"
#include "admin/systemset.h"
#include "core/share.h"

#include <QWidget>

CommandTable AdminCommands() {
    CommandTable t;
    t.defs = {
        {"Menu_system_passedit", "xtgl_modi_pass"},
        {"Menu_system_czy_add_edit", "xtgl_add_edit_user"},
        {"Menu_system_czy_quanxian", "xtgl_setquanxian"},
        {"Menu_system_xtrz", "xtgl_xtrz"},
        {"Menu_system_xtcs_set", "xtgl_xtcs"},
        {"Menu_data_backup", "sjwh_backup"},
        {"Menu_data_restore", "sjwh_restore"},
        {"Menu_data_compress", "sjwh_compress"},
        {"Menu_data_deletedata", "sjwh_dataclear"},
    };
    t.plug = [](CommandHost& host) {
        host.command(QStringLiteral("Menu_system_passedit")).run = [] {
            OpenForm(new Tfrmsetquanxian_edit(Session().CurrentCzy));
        };
        host.command(QStringLiteral("Menu_system_czy_add_edit")).run = [] {
            OpenForm(new Tfrmsetquanxian_add);
        };
        host.command(QStringLiteral("Menu_system_czy_quanxian")).run = [] { OpenForm(new Tfrmsetquanxian); };
        host.command(QStringLiteral("Menu_system_xtrz")).run = [] { OpenForm(new Tfrmrzinfo); };
        // The caption signal goes straight to the host window's setWindowTitle, so a changed
        // caption shows at once.
        host.command(QStringLiteral("Menu_system_xtcs_set")).run = [&host] {
            auto* form = new Tfrmsystemset;
            QObject::connect(form, &Tfrmsystemset::mainCaptionChanged, host.window(),
                             &QWidget::setWindowTitle);
            OpenForm(form);
        };
        host.command(QStringLiteral("Menu_data_backup")).run = [] { OpenForm(new Tfrmdatabackup); };
        host.command(QStringLiteral("Menu_data_restore")).run = [] { OpenForm(new Tfrmdatarestore); };
        // Compact checks its right itself; the list is shown whole afterwards.
        host.plugSelfChecked(QStringLiteral("Menu_data_compress"), [&host] {
            CompactAndRepair([&host] { host.runCommand(QStringLiteral("pop_Refresh")); });
        });
        host.command(QStringLiteral("Menu_data_deletedata")).run = [&host] {
            auto* form = new Tfrmdataclearall;
            // The host window is the connection's context, so the slot goes away with the window;
            // RefreshAssetList is tested because the host may not have set one.
            QObject::connect(form, &Tfrmdataclearall::assetsCleared, host.window(), [&host] {
                if (host.RefreshAssetList) host.RefreshAssetList();
            });
            OpenForm(form);
        };
        host.Timer3Timer = [] { RzSizeAlert(); };
    };
    return t;
}
