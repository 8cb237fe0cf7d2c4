/*
 * Prints the staff list through the `bgry` template and opens that template's designer.
 * InstallStaffListPrinting hands both actions to the staff form as callbacks. The print reads the
 * grid's model as it stands and shows its row count in a memo.
 */
#include "bgryprint.h"

#include "basedata/bmygzl.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

namespace {
const QString Template = QStringLiteral("bgry");

// The list as shown: its rows in the grid's order, fields by column name.
void printStaffList(DataGrid* list) {
    // The fields follow the grid's column order, so the data source exposes each shown column
    // under its field name.
    QStringList fields;
    for (const GridColumn& c : list->model()->columns())
        fields << c.field;
    PrintFromTemplate(Template)
        .checkTemplate()
        .busyCursor()
        .fillName(QStringLiteral("制表单位："))
        .memo(QStringLiteral("Meo_hj"),
              [list] { return QStringLiteral("保管人员人数合计：%1").arg(list->rowCount()); })
        .source(QStringLiteral("RMDBDataSet1"),
                [list, fields] { return std::make_shared<ModelDataSource>(list->model(), fields); })
        .run();
}
} // namespace

void InstallStaffListPrinting() {
    SetStaffListPrinting(
        {printStaffList, [] { DesignTemplate(Template, QStringLiteral("base_bmyg_report_designer")); }});
}
