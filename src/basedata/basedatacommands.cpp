/*
 * Builds the command table for the base-data menu entries. defs pairs each menu command id with a
 * second key, and plug, run later with a CommandHost, attaches what each command does. The staff
 * form is attached through host.command(...).run, and every other entry through plugSelfChecked.
 * The plug lambdas capture host by reference, so the host must outlive the menu actions and the
 * signal connection made here.
 */
#include "basedatacommands.h"

#include "basedata/bmygzl.h"
#include "basedata/dict_set.h"
#include "basedata/gsxx.h"
#include "basedata/zclb.h"
#include "basedata/zdsz.h"
#include "basedata/zdylbset.h"

#include <QWidget>

CommandTable BaseDataCommands() {
    CommandTable t;
    t.defs = {
        {"Menu_base_bmygzl", "base_bmyg"},        {"Menu_base_zclb", "base_zclb"},
        {"Menu_base_departset", "base_zcmc_set"}, {"Menu_base_cfdd", "base_cfdd_set"},
        {"Menu_base_syqkset", "base_syqk_set"},   {"Menu_base_zjfsset", "base_zjfs_set"},
        {"Menu_base_jldwset", "base_jldw_set"},   {"Menu_base_qlfsset", "base_qlfs_set"},
        {"Menu_base_zdylbset", "base_zdylb_set"}, {"Menu_base_zdy", "base_zdy_set"},
        {"Menu_base_gsxxedit", "base_gsxx_set"},  {"Menu_DzYhp_RklxSet", "dzyhp_rklxset"},
        {"Menu_DzYhp_CklxSet", "dzyhp_cklxset"},
    };
    t.plug = [](CommandHost& host) {
        host.command(QStringLiteral("Menu_base_bmygzl")).run = [] { OpenForm(new Tfrmbmygzl(false)); };
        // These forms check their own rights when they open.
        host.plugSelfChecked(QStringLiteral("Menu_base_zclb"), [&host] { OpenZclbEditor(host.window()); });
        // Requests to reload the category tree are forwarded to the host's LoadNavTree when one is
        // set. With the window as receiver, the connection ends when the window is destroyed.
        QObject::connect(&CategoryTreeSignals::instance(), &CategoryTreeSignals::navTreeReloadRequested,
                         host.window(), [&host] {
                             if (host.LoadNavTree) host.LoadNavTree();
                         });
        const QList<QPair<const char*, DictKind>> dictionaries = {
            {"Menu_base_departset", DictKind::Zcmc}, {"Menu_base_cfdd", DictKind::Cfdd},
            {"Menu_base_syqkset", DictKind::Syqk},   {"Menu_base_zjfsset", DictKind::Zjfs},
            {"Menu_base_jldwset", DictKind::Jldw},   {"Menu_base_qlfsset", DictKind::Qlfs},
            {"Menu_DzYhp_RklxSet", DictKind::Rklx},  {"Menu_DzYhp_CklxSet", DictKind::Cklx}};
        // Each listed entry opens the same dictionary list with its own kind, captured by value.
        for (const auto& [id, kind] : dictionaries)
            host.plugSelfChecked(QLatin1String(id), [kind] { OpenDictList(kind); });
        host.plugSelfChecked(QStringLiteral("Menu_base_zdylbset"), [] { OpenZdylbSet(); });
        host.plugSelfChecked(QStringLiteral("Menu_base_zdy"), [] { OpenZdsz(); });
        host.plugSelfChecked(QStringLiteral("Menu_base_gsxxedit"), [&host] {
            OpenGsxx([&host](const QString& caption) { host.window()->setWindowTitle(caption); });
        });
    };
    return t;
}
