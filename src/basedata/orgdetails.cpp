/*
 * Reads and writes the organisation record in baseset and builds the main window caption from its
 * name. loadOrgDetails copies the first row's seven columns in OrgDetails field order and keeps
 * the defaults when the table has no row. saveOrgDetails has no WHERE clause, so it updates every
 * row with the trimmed values.
 */
#include "orgdetails.h"

#include "core/appinfo.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

OrgDetails loadOrgDetails() {
    QSqlQuery q =
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("SELECT gs_name, gs_dz, gs_fr, gs_lxr, gs_lxdh, gs_cz, gs_bz FROM baseset"));
    OrgDetails d;
    if (q.next()) {
        for (int i = 0; i < OrgDetails::Count; ++i)
            d.field(i) = q.value(i).toString();
    }
    return d;
}

void saveOrgDetails(const OrgDetails& d) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral(
                  "UPDATE baseset SET gs_name=?, gs_dz=?, gs_fr=?, gs_lxr=?, gs_lxdh=?, gs_cz=?, gs_bz=?"),
              {Text::trim(d.gs_name), Text::trim(d.gs_dz), Text::trim(d.gs_fr), Text::trim(d.gs_lxr),
               Text::trim(d.gs_lxdh), Text::trim(d.gs_cz), Text::trim(d.gs_bz)});
}

QString orgDetailsCaption(const QString& name) {
    // E.g. the name " X " gives the application title followed by "   [X]".
    return AppInfo::title() + QStringLiteral("   [") + Text::trim(name) + QLatin1Char(']');
}
