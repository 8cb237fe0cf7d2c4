#pragma once
// The organisation's details: seven columns of the settings row `baseset`.
// Its name ends the main window's caption and is printed by the report
// templates' Meo_Name.
#include <QString>

struct OrgDetails {
    QString gs_name; // required
    QString gs_dz;
    QString gs_fr;
    QString gs_lxr;
    QString gs_lxdh;
    QString gs_cz;
    QString gs_bz;

    // The seven fields in the order above (the form's edits follow it).
    static constexpr int Count = 7;
    QString& field(int i) {
        QString* fields[] = {&gs_name, &gs_dz, &gs_fr, &gs_lxr, &gs_lxdh, &gs_cz, &gs_bz};
        return *fields[i];
    }
};

// Throw DbError. Saving trims every text and touches no other column.
OrgDetails loadOrgDetails();
void saveOrgDetails(const OrgDetails& details);

// The main window's caption after the details are saved: the fixed product
// title, three blanks and the name in brackets.
QString orgDetailsCaption(const QString& name);
