#pragma once
// The items list as the item forms see it: every item, key id, the first
// row current.
#include "db/kvdata.h"
#include "widgets/datagrid.h"

inline void showItems(DataGrid& grid) {
    grid.model()->setKeyField(QStringLiteral("id"));
    grid.model()->setSchemaTable(QStringLiteral("dzyhp"));
    grid.setColumns({{QStringLiteral("wpbh"), QStringLiteral("物品编号")}});
    grid.setQuery(DM->ADOC1(), QStringLiteral("select * from dzyhp"));
    grid.setCurrentRow(0);
}
