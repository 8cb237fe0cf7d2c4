/*
 * Declares the tools and help commands by name and, when plugged into a host, binds each one to
 * the action that opens its dialog or starts its desktop program.
 */
#include "utilitycommands.h"

#include "utilities/about.h"
#include "utilities/help.h"
#include "utilities/idcardsearch.h"
#include "utilities/tools.h"
#include "utilities/wnl.h"
#include "utilities/ybqhinfo.h"

CommandTable UtilityCommands() {
    CommandTable t;
    // Each command is declared with an empty second field. Their actions are attached only when
    // plug runs.
    t.defs = {
        {"Menu_tools_jsq", ""},    {"Menu_tools_jsb", ""},        {"Menu_tools_wnl", ""},
        {"Menu_tools_ybqh", ""},   {"Menu_tools_shengfenid", ""}, {"Menu_help_shuming", ""},
        {"Menu_help_vistweb", ""}, {"Menu_help_about", ""},
    };
    // plug looks up each declared command on the host and sets its run action. Each run creates a
    // new dialog and hands it to OpenForm.
    t.plug = [](CommandHost& host) {
        host.command(QStringLiteral("Menu_help_shuming")).run = [] { OpenForm(new TfrmHelp); };
        host.command(QStringLiteral("Menu_tools_jsq")).run = [] { Tools::startCalculator(); };
        host.command(QStringLiteral("Menu_tools_jsb")).run = [] { Tools::startEditor(); };
        host.command(QStringLiteral("Menu_tools_wnl")).run = [] { OpenForm(new Tfrmwnl); };
        host.command(QStringLiteral("Menu_tools_ybqh")).run = [] { OpenForm(new Tfrmybqhinfo); };
        host.command(QStringLiteral("Menu_tools_shengfenid")).run = [] {
            OpenForm(new Tfrmshengfenidsearch);
        };
        // The program's own help page stands where a maker's web site would.
        host.command(QStringLiteral("Menu_help_vistweb")).run = [&host] {
            // Going through the host makes both help entries run the very same command.
            host.runCommand(QStringLiteral("Menu_help_shuming"));
        };
        host.command(QStringLiteral("Menu_help_about")).run = [&host] {
            // The about box's help link also goes through the host to the help command. The lambda
            // holds the host by reference.
            OpenForm(new Tfrmabout([&host] { host.runCommand(QStringLiteral("Menu_help_shuming")); }));
        };
    };
    return t;
}
