/*
 * Builds the consumables command table. Each entry in defs pairs a menu command name with the
 * right key that the dispatch checks, and the plug hook binds each command's run action to opening
 * its form with the host window as parent. Both parts use the same command names, and every name
 * in defs gets a run action in plug.
 */
#include "consumablecommands.h"

#include "consumables/dzyhp_ckdj.h"
#include "consumables/dzyhp_ckinfo.h"
#include "consumables/dzyhp_kcalert.h"
#include "consumables/dzyhp_kcpd.h"
#include "consumables/dzyhp_kctj.h"
#include "consumables/dzyhp_pdinfo.h"
#include "consumables/dzyhp_rkdj.h"
#include "consumables/dzyhp_rkinfo.h"
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpgl.h"
#include "consumables/gys_bill_info.h"
#include "consumables/gysyfk.h"
#include "consumables/gyszl.h"

#include <QWidget>

CommandTable ConsumableCommands() {
    // The defs are fixed when the table is built. The run actions need a live host, so they are
    // bound only when plug is called.
    CommandTable t;
    // 入库类型 and 出库类型 open the base-data dictionary forms and are in
    // that subsystem's table.
    t.defs = {
        {"Menu_DzYhp_Wpgl", "dzyhp_wpgl"},
        {"Menu_DzYhp_Yhpfl", "dzyhp_yhpfl"},
        {"Menu_DzYhp_Gys", "dzyhp_gyszl"},
        {"Menu_DzYhp_Rkdj", "dzyhp_rkdj"},
        {"Menu_DzYhp_RkdInfo", "dzyhp_rkinfo"},
        {"Menu_DzYhp_Ckdj", "dzyhp_ckdj"},
        {"Menu_DzYhp_CkdInfo", "dzyhp_ckinfo"},
        {"Menu_DzYhp_Kcpd", "dzyhp_kcpd"},
        {"Menu_DzYhp_KcpdInfo", "dzyhp_pdinfo"},
        {"Menu_DzYhp_Kctj", "dzyhp_kctj"},
        {"Menu_DzYhp_KcAlert", "dzyhp_kctj_kcalert"},
        {"Menu_DzYhp_GysBill", "dzyhp_gysbill"},
        {"Menu_DzYhp_GysYfk", "dzyhp_gysyfk"},
        {"Menu_DzYhp_GysYtk", "dzyhp_gysytk"},
    };
    // The dispatch checks each row's right, then runs the form. From the
    // menu the category tree is a plain editor (选择 disabled).
    t.plug = [](CommandHost& host) {
        // The window pointer is copied into every closure, so each form opens with this window as
        // parent whenever its command runs, long after plug has returned.
        QWidget* window = host.window();
        // A new form object is built on every run and handed to OpenForm.
        host.command(QStringLiteral("Menu_DzYhp_Wpgl")).run = [window] { OpenForm(new Tfrmdzyhpgl(window)); };
        host.command(QStringLiteral("Menu_DzYhp_Yhpfl")).run = [window] {
            OpenForm(new Tfrmdzyhpfl(false, window));
        };
        // From the menu the supplier list is an editor (选择 disabled).
        host.command(QStringLiteral("Menu_DzYhp_Gys")).run = [window] {
            // Passing false opens the supplier list in its editing form rather than its choosing
            // form.
            OpenForm(new Tfrmgyszl(false, window));
        };
        host.command(QStringLiteral("Menu_DzYhp_Rkdj")).run = [window] {
            OpenForm(new Tfrmdzyhp_rkdj(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_GysBill")).run = [window] {
            OpenForm(new Tfrmgys_bill_info(QString(), window));
        };
        host.command(QStringLiteral("Menu_DzYhp_Ckdj")).run = [window] {
            OpenForm(new Tfrmdzyhp_ckdj(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_Kcpd")).run = [window] {
            OpenForm(new Tfrmdzyhp_kcpd(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_Kctj")).run = [window] {
            OpenForm(new Tfrmdzyhp_kctj(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_KcAlert")).run = [window] {
            OpenForm(new Tfrmdzyhp_kcalert(window));
        };
        // The note lists.
        host.command(QStringLiteral("Menu_DzYhp_RkdInfo")).run = [window] {
            // The note lists and the supplier-account forms take only the parent window.
            OpenForm(new Tfrmdzyhp_rkinfo(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_CkdInfo")).run = [window] {
            OpenForm(new Tfrmdzyhp_ckinfo(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_KcpdInfo")).run = [window] {
            OpenForm(new Tfrmdzyhp_pdinfo(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_GysYfk")).run = [window] {
            OpenForm(new Tfrmgysyfk(window));
        };
        host.command(QStringLiteral("Menu_DzYhp_GysYtk")).run = [window] {
            OpenForm(new Tfrmgysytk(window));
        };
    };
    return t;
}
