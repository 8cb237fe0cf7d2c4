/*
 * Configures three record query forms over the movement tables: transfers, repairs and disposals.
 * Each class builds a RecordQueryConfig in settings and hands it to the TRecordQueryForm base in
 * its constructor. The constructor then sets the search for its kind. Transfers and repairs get a
 * modal modify dialog over the list's grid, while disposals get no modify but a restore button and
 * a history button. A restore reloads the list and calls the callback the caller passed for the
 * asset list.
 */
#include "recordlists.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/sql.h"
#include "disposal.h"
#include "recordsearch.h"
#include "repair.h"
#include "transfer.h"
#include "widgets/datagrid.h"
#include "zcgl_zcdb.h"
#include "zcgl_zcql_info_history.h"
#include "zcwx.h"

#include <QToolButton>

namespace {
// "合计：" under the first column, the number of rows under the second.
QHash<QString, GridFooter> totals() {
    // Keys are column names; zcmc's %1 is where the row count goes.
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
    // zc_db is both the record table and the only money table.
    c.moneyTables = {QStringLiteral("zc_db")};
    c.footers = totals();
    c.modifyEmpty = QStringLiteral("表格内没有要修改的资产调拨数据！");
    c.modifyRight = QStringLiteral("zcgl_zcdb_info_edit");
    c.deleteEmpty = QStringLiteral("表格内没有要删除的资产调拨数据！");
    // The question is built from the current row's zcmc and dbrq at the moment the delete is
    // asked.
    c.deleteQuestion = [](const DataGrid* g) {
        return QStringLiteral("确实要删除资产【%1】在调拨日期〖%2〗的这条调拨记录吗？")
            .arg(g->currentValue(QStringLiteral("zcmc")).toString(),
                 g->currentValue(QStringLiteral("dbrq")).toString());
    };
    c.printListAction = QStringLiteral("pop_print_zcdbinfo");
    c.printListCaption = QStringLiteral("打印资产调拨列表");
    c.voucherEmpty = QStringLiteral("表格内没有要打印的资产调拨情况数据！");
    // The flag is false for the single voucher and true for the 同一批 one.
    c.vouchers = {{QStringLiteral("pop_print_zcdbpz"), QStringLiteral("打印单个资产调拨凭证"),
                   QStringLiteral("zcdb"), false},
                  {QStringLiteral("pop_print_zcdbpz_batch"), QStringLiteral("打印同一批资产调拨凭证"),
                   QStringLiteral("zcdb_batch"), true}};
    // Each designer entry pairs a template with its own right name.
    c.designers = {{QStringLiteral("pop_designer_singel"), QStringLiteral("设计单个资产调拨凭证"),
                    QStringLiteral("zcdb"), QStringLiteral("zcgl_zcdb_info_designer_one")},
                   {QStringLiteral("pop_designer_batch"), QStringLiteral("设计同一批资产调拨凭证"),
                    QStringLiteral("zcdb_batch"), QStringLiteral("zcgl_zcdb_info_designer_two")}};
    return c;
}

Tfrmzcgl_zcdb_info::Tfrmzcgl_zcdb_info(std::function<void()> assetsChanged, QWidget* parent)
    : TRecordQueryForm(settings(), parent) {
    // The search is built on the same select as the list, read back from the config.
    setSearch(RecordSearch(RecordSearchKind::Transfer, config().select));
    // The dialog gets the list's grid and the callback and runs modally on the stack, so it is
    // gone before the list goes on.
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
    // wxfy adds a right-aligned summed footer to the two shared ones and is shown as yuan.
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
    // Unlike the transfer dialog, the repair modify dialog gets no callback to the asset list.
    setModifyDialog([](TRecordQueryForm* list) {
        Tfrmzcwx dialog(MovementMode::Modify, list->grid(), list);
        Modal::exec(&dialog);
    });
}

RecordQueryConfig Tfrmzcgl_zcql_info::settings() {
    RecordQueryConfig c;
    c.objectName = QStringLiteral("Tfrmzcgl_zcql_info");
    c.caption = QStringLiteral("资产清理情况查询");
    c.layoutKey = QStringLiteral("zcql");
    c.select = Disposal::listSelect();
    c.orderField = Disposal::listOrderField();
    c.recordTable = QStringLiteral("zc_ql");
    // Disposals set no modify texts, no modify right and no money tables.
    c.footers = totals();
    c.deleteEmpty = QStringLiteral("表格内没有要删除的资产清理数据！");
    c.deleteQuestion = [](const DataGrid* g) {
        return QStringLiteral("确实要删除资产【%1】在清理日期〖%2〗的这条清理记录吗？")
            .arg(g->currentValue(QStringLiteral("zcmc")).toString(),
                 g->currentValue(QStringLiteral("qlrq")).toString());
    };
    // The delete works on the current row only, by its key and zcbh.
    c.deleteRows = [](const DataGrid* g) {
        Disposal::deleteRecord(g->currentKey().toLongLong(),
                               g->currentValue(QStringLiteral("zcbh")).toString());
    };
    c.printListAction = QStringLiteral("pop_print_zcqlinfo");
    c.printListCaption = QStringLiteral("打印资产清理列表");
    c.voucherEmpty = QStringLiteral("表格内没有要打印的资产清理情况数据！");
    c.vouchers = {{QStringLiteral("pop_print_zcqlpz"), QStringLiteral("打印单个资产清理凭证 "),
                   QStringLiteral("zcql"), false},
                  {QStringLiteral("pop_print_zcqlpz_batch"), QStringLiteral("打印同一批资产清理凭证"),
                   QStringLiteral("zcql_batch"), true}};
    c.designers = {{QStringLiteral("pop_designer_single"), QStringLiteral("设计单个资产清理凭证 "),
                    QStringLiteral("zcql"), QStringLiteral("zcgl_zcql_info_designer_one")},
                   {QStringLiteral("pop_designer_batch"), QStringLiteral("设计同一批资产清理凭证"),
                    QStringLiteral("zcql_batch"), QStringLiteral("zcgl_zcql_info_designer_two")}};
    return c;
}

Tfrmzcgl_zcql_info::Tfrmzcgl_zcql_info(std::function<void()> assetsChanged, QWidget* parent)
    : TRecordQueryForm(settings(), parent), m_assetsChanged(std::move(assetsChanged)) {
    setSearch(RecordSearch(RecordSearchKind::Disposal, config().select));
    // Disposal records cannot be modified, so the modify button is taken out before the two extra
    // buttons are added.
    removeModify();
    connect(insertButton(QStringLiteral("TBtnDelete"), QStringLiteral("TBtnRecove"),
                         QStringLiteral("恢复(&R)"), QStringLiteral("undo"),
                         QStringLiteral("取消该资产清理")),
            &QToolButton::clicked, this, &Tfrmzcgl_zcql_info::TBtnRecoveClick);
    connect(insertButton(QStringLiteral("TBtnPrint"), QStringLiteral("TBtnHistory"),
                         QStringLiteral("历史记录(&H)"), QStringLiteral("text"),
                         QStringLiteral("查看已清理的历史资产记录")),
            &QToolButton::clicked, this, &Tfrmzcgl_zcql_info::TBtnHistoryClick);
}

void Tfrmzcgl_zcql_info::TBtnRecoveClick() {
    DataGrid* g = grid();
    // The empty test comes before the right check, so an empty list never asks for the right.
    if (g->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有准备要恢复的资产数据！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_zcql_info_restore"))) return;
    // With no current row the first row is taken, so the code, name, key and ql_id below all come
    // from one row.
    if (g->currentRow() < 0) g->setCurrentRow(0);
    const QString code = g->currentValue(QStringLiteral("zcbh")).toString();
    if (!Msg::question(QStringLiteral("确实要恢复已清理的资产【%1】，【%2】吗？")
                           .arg(code, g->currentValue(QStringLiteral("zcmc")).toString())))
        return;
    Disposal::RestoreOutcome out;
    {
        BusyCursor busy;
        try {
            out = Disposal::restore(
                g->currentKey().toLongLong(), code, g->currentValue(QStringLiteral("ql_id")).toString(),
                [](const QString& newCode) {
                    Msg::warning(
                        QStringLiteral("因准备恢复的该资产编号已经重复，现恢复后的新资产编号为：%1！")
                            .arg(newCode),
                        QStringLiteral("资产编号重新赋值"));
                });
        } catch (const DbError& e) {
            // The busy cursor is released before the message, so the message is not shown under
            // it.
            busy.release();
            Msg::exception(e.message());
            return;
        }
    }
    // A refusal leaves both the list and the asset list as they were.
    if (out.refusal) {
        Msg::warning(*out.refusal);
        return;
    }
    // The whole list again, and the register's list with the asset back.
    FormShow();
    if (m_assetsChanged) m_assetsChanged();
    Msg::info(QStringLiteral("该清理资产恢复成功！"));
}

void Tfrmzcgl_zcql_info::TBtnHistoryClick() {
    DataGrid* g = grid();
    QString code;
    // An empty list still opens the history, with an empty code.
    if (!g->isEmpty()) {
        if (g->currentRow() < 0) g->setCurrentRow(0);
        code = g->currentValue(QStringLiteral("zcbh")).toString();
    }
    Tfrmzcgl_zcql_info_history history(code, this);
    Modal::exec(&history);
}
