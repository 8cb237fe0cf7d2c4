#include "consumablecommands.h"

CommandTable ConsumableCommands() {
    CommandTable t;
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
    t.plug = [](CommandHost&) {};
    return t;
}
