#include "recordlists.h"

#include "core/modal.h"
#include "recordsearch.h"
#include "repair.h"
#include "transfer.h"
#include "widgets/datagrid.h"
#include "zcgl_zcdb.h"
#include "zcwx.h"

namespace {
// "合计：" under the first column, the number of rows under the second.
QHash<QString, GridFooter> totals() {
    return {{QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight}},
            {QStringLiteral("zcmc"), {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter}}};
}
} // namespace

RecordQueryConfig Tfrmzcgl_zcdb_info::settings() {
    RecordQueryConfig c;
    c.objectName = QStringLiteral("Tfrmzcgl_zcdb_info");
    c.caption = QStringLiteral("资产调拨情况查询");
    c.layoutKey = QStringLiteral("zcdb");
    c.select = Transfer::listSelect();
    c.orderField = Transfer::listOrderField();
    c.recordTable = QStringLiteral("zc_db");
    c.moneyTables = {QStringLiteral("zc_db")};
    c.footers = totals();
    c.modifyEmpty = QStringLiteral("表格内没有要修改的资产调拨数据！");
    c.modifyRight = QStringLiteral("zcgl_zcdb_info_edit");
    c.deleteEmpty = QStringLiteral("表格内没有要删除的资产调拨数据！");
    c.deleteQuestion = [](const DataGrid* g) {
        return QStringLiteral("确实要删除资产【%1】在调拨日期〖%2〗的这条调拨记录吗？")
            .arg(g->currentValue(QStringLiteral("zcmc")).toString(),
                 g->currentValue(QStringLiteral("dbrq")).toString());
    };
    c.printListAction = QStringLiteral("pop_print_zcdbinfo");
    c.printListCaption = QStringLiteral("打印资产调拨列表");
    c.voucherEmpty = QStringLiteral("表格内没有要打印的资产调拨情况数据！");
    c.vouchers = {{QStringLiteral("pop_print_zcdbpz"), QStringLiteral("打印单个资产调拨凭证"),
                   QStringLiteral("zcdb"), false},
                  {QStringLiteral("pop_print_zcdbpz_batch"), QStringLiteral("打印同一批资产调拨凭证"),
                   QStringLiteral("zcdb_batch"), true}};
    c.designers = {{QStringLiteral("pop_designer_singel"), QStringLiteral("设计单个资产调拨凭证"),
                    QStringLiteral("zcdb"), QStringLiteral("zcgl_zcdb_info_designer_one")},
                   {QStringLiteral("pop_designer_batch"), QStringLiteral("设计同一批资产调拨凭证"),
                    QStringLiteral("zcdb_batch"), QStringLiteral("zcgl_zcdb_info_designer_two")}};
    return c;
}

Tfrmzcgl_zcdb_info::Tfrmzcgl_zcdb_info(std::function<void()> assetsChanged, QWidget* parent)
    : TRecordQueryForm(settings(), parent) {
    setSearch(RecordSearch(RecordSearchKind::Transfer, config().select));
    setModifyDialog([assetsChanged](TRecordQueryForm* list) {
        Tfrmzcgl_zcdb dialog(MovementMode::Modify, list->grid(), assetsChanged, list);
        Modal::exec(&dialog);
    });
}

RecordQueryConfig Tfrmzcwx_info::settings() {
    RecordQueryConfig c;
    c.objectName = QStringLiteral("Tfrmzcwx_info");
    c.caption = QStringLiteral("资产维修情况查询");
    c.layoutKey = QStringLiteral("zcwx");
    c.select = Repair::listSelect();
    c.orderField = Repair::listOrderField();
    c.recordTable = QStringLiteral("zc_wx");
    c.moneyTables = {QStringLiteral("zc_wx")};
    c.footers = totals();
    c.footers.insert(QStringLiteral("wxfy"), {FooterKind::Sum, QString(), Qt::AlignRight});
    c.formats = {{QStringLiteral("wxfy"), GridFormat::Yuan}};
    c.unsortable = {QStringLiteral("wxqk")};
    c.modifyEmpty = QStringLiteral("表格内没有要修改的数据！");
    c.modifyRight = QStringLiteral("zcgl_zcwx_info_edit");
    c.deleteEmpty = QStringLiteral("表格内没有要删除的资产维修数据！");
    c.deleteQuestion = [](const DataGrid* g) {
        return QStringLiteral("确实要删除资产【%1】在〖%2〗的这条维修记录吗？")
            .arg(g->currentValue(QStringLiteral("zcmc")).toString(),
                 g->currentValue(QStringLiteral("xlrq")).toString());
    };
    c.printListAction = QStringLiteral("pop_print_zcwxinfo");
    c.printListCaption = QStringLiteral("打印资产维修列表");
    c.voucherEmpty = QStringLiteral("表格内没有要打印的资产维修情况数据！");
    c.vouchers = {{QStringLiteral("pop_print_zcwxpz"), QStringLiteral("打印资产维修凭证"),
                   QStringLiteral("zcwx"), false}};
    c.designers = {{QStringLiteral("TBtnDesigner"), QStringLiteral("报表设计"), QStringLiteral("zcwx"),
                    QStringLiteral("zcgl_zcwx_info_designer")}};
    return c;
}

Tfrmzcwx_info::Tfrmzcwx_info(QWidget* parent) : TRecordQueryForm(settings(), parent) {
    setSearch(RecordSearch(RecordSearchKind::Repair, config().select));
    setModifyDialog([](TRecordQueryForm* list) {
        Tfrmzcwx dialog(MovementMode::Modify, list->grid(), list);
        Modal::exec(&dialog);
    });
}
