/*
 * Two record query windows on TRecordQueryForm, one for loans and one for returns. Each static
 * settings() fills a RecordQueryConfig (query, order field, record table, footers, messages,
 * voucher and designer actions), and the constructor passes it to the base and then adds a search
 * over the same select. The loans window also gets a modify dialog, an overdue filter button and a
 * return button that starts the return form for the current loan; the returns window removes
 * modify.
 */
#include "loanlists.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "loanreturn.h"
#include "recordno.h"
#include "recordsearch.h"
#include "widgets/datagrid.h"
#include "zcgl_zcgh.h"
#include "zcgl_zcjc.h"

#include <QToolButton>

namespace {
// The footer row both lists share: a label under the code, the row count under the name, the sum
// of 借用数量.
QHash<QString, GridFooter> totals() {
    return {{QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight}},
            {QStringLiteral("zcmc"), {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter}},
            {QStringLiteral("jysl"), {FooterKind::Sum, QString(), Qt::AlignRight}}};
}
} // namespace

RecordQueryConfig Tfrmzcgl_zcjc_info::settings() {
    RecordQueryConfig c;
    c.objectName = QStringLiteral("Tfrmzcgl_zcjc_info");
    c.caption = QStringLiteral("资产借出情况查询");
    c.layoutKey = QStringLiteral("zcjc");
    // The card's `sybm` is aliased as `jcbm`, so the list shows 借出部门 under the lending name.
    c.select = QStringLiteral("SELECT zc_jc.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm AS jcbm, zcinfo.syqk "
                              "FROM zc_jc, zcinfo WHERE zc_jc.zcbh=zcinfo.zcbh");
    c.orderField = QStringLiteral("jc_id");
    c.recordTable = QStringLiteral("zc_jc");
    c.footers = totals();
    c.modifyEmpty = QStringLiteral("表格内没有要修改的资产借出情况数据！");
    c.modifyRight = QStringLiteral("zcgl_zcjc_info_edit");
    c.deleteEmpty = QStringLiteral("表格内没有要删除的资产借出情况数据！");
    // Built from the current row's asset name and 借出日期.
    c.deleteQuestion = [](const DataGrid* g) {
        return QStringLiteral("确实要删除资产【%1】在〖%2〗的这条借出记录吗？")
            .arg(g->currentValue(QStringLiteral("zcmc")).toString(),
                 g->currentValue(QStringLiteral("jcrq")).toString());
    };
    c.printListAction = QStringLiteral("pop_print_zcjcinfo");
    c.printListCaption = QStringLiteral("打印资产借出列表");
    c.voucherEmpty = QStringLiteral("表格内没有要打印的资产借出情况数据！");
    c.vouchers = {{QStringLiteral("pop_print_zcjcpz"), QStringLiteral("打印单个资产借出凭证"),
                   QStringLiteral("zcjc"), true},
                  {QStringLiteral("pop_print_zcjcpz_batch"), QStringLiteral("打印同一批资产借出凭证"),
                   QStringLiteral("zcjc_batch"), true}};
    c.designers = {{QStringLiteral("pop_desinger_single"), QStringLiteral("设计单个资产借出凭证"),
                    QStringLiteral("zcjc"), QStringLiteral("zcgl_zcjc_info_designer_one")},
                   {QStringLiteral("pop_desinger_batch"), QStringLiteral("设计同一批资产借出凭证"),
                    QStringLiteral("zcjc_batch"), QStringLiteral("zcgl_zcjc_info_designer_two")}};
    return c;
}

Tfrmzcgl_zcjc_info::Tfrmzcgl_zcjc_info(QWidget* parent) : TRecordQueryForm(settings(), parent) {
    // Searches run over the same select the list uses.
    setSearch(RecordSearch(RecordSearchKind::Lending, config().select));
    // The dialog opens in modify mode on the list's grid and is run modally.
    setModifyDialog([](TRecordQueryForm* list) {
        Tfrmzcgl_zcjc dialog(MovementMode::Modify, list->grid(), list);
        Modal::exec(&dialog);
    });
    connect(insertButton(QStringLiteral("TBtnRefresh"), QStringLiteral("TBtnGuoqi"),
                         QStringLiteral("过期(&G)"), QStringLiteral("search"),
                         QStringLiteral("显示已过期的借出资产")),
            &QToolButton::clicked, this, &Tfrmzcgl_zcjc_info::TBtnGuoqiClick);
    connect(insertButton(QStringLiteral("TBtnDelete"), QStringLiteral("TBtnReturn"),
                         QStringLiteral("归还(&R)"), QStringLiteral("return"),
                         QStringLiteral("归还借出资产")),
            &QToolButton::clicked, this, &Tfrmzcgl_zcjc_info::TBtnReturnClick);
    // 报表设计 of this list answers to N.
    if (auto* d = findChild<QToolButton*>(QStringLiteral("TBtnDesigner")))
        d->setText(QStringLiteral("报表设计(&N)"));
}

// Dates are compared as text, which orders correctly for yyyy-MM-dd values. The empty test is
// needed because "" is less than any date text and would count as overdue. The count runs first so
// an empty result gives a message instead of an empty filtered list.
void Tfrmzcgl_zcjc_info::TBtnGuoqiClick() {
    const QString today = Clock::todayText();
    try {
        if (Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zc_jc WHERE nhrq<? AND nhrq<>''"),
                        {today})
                .toLongLong() == 0) {
            Msg::info(QStringLiteral("表格内没有要过期的借出资产！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // Binds the same `today` that was counted.
    applyFilter({QStringLiteral("zc_jc.nhrq<? AND zc_jc.nhrq<>''"), {today}});
}

// Queues the current loan with the next 归还 number and opens the return form. The callback
// refreshes this list after returns.
void Tfrmzcgl_zcjc_info::TBtnReturnClick() {
    if (grid()->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要准备归还的借出资产数据！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_zcgh"))) return;
    // With no row selected the first row is made current, so currentKey has a loan to give.
    if (grid()->currentRow() < 0) grid()->setCurrentRow(0);
    try {
        // The queue is cleared first so only this loan is returned; a DbError from it or from the
        // number lookup stops before the form opens.
        LoanReturn::clear();
        LoanReturn::add(grid()->currentKey().toLongLong(),
                        NextRecordNo(RecordNo::kind(QStringLiteral("GH")), Clock::today()));
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    Tfrmzcgl_zcgh form(
        true, [this] { FormShow(); }, this);
    Modal::exec(&form);
}

// Leaves every modify setting unset; the constructor removes modify as well.
RecordQueryConfig Tfrmzcgl_zcgh_info::settings() {
    RecordQueryConfig c;
    c.objectName = QStringLiteral("Tfrmzcgl_zcgh_info");
    c.caption = QStringLiteral("资产归还情况查询");
    c.layoutKey = QStringLiteral("zcgh");
    c.select = QStringLiteral("SELECT zc_gh.*, zcinfo.zcmc, zcinfo.ggxh, zcinfo.sybm AS jcbm, zcinfo.syqk "
                              "FROM zc_gh, zcinfo WHERE zc_gh.zcbh=zcinfo.zcbh");
    c.orderField = QStringLiteral("gh_id");
    c.recordTable = QStringLiteral("zc_gh");
    c.footers = totals();
    c.deleteEmpty = QStringLiteral("表格内没有要删除的资产归还数据！");
    c.deleteQuestion = [](const DataGrid* g) {
        return QStringLiteral("确实要删除资产【%1】在归还日期〖%2〗的这条归还记录吗？")
            .arg(g->currentValue(QStringLiteral("zcmc")).toString(),
                 g->currentValue(QStringLiteral("ghrq")).toString());
    };
    c.printListAction = QStringLiteral("pop_print_zcghinfo");
    c.printListCaption = QStringLiteral("打印资产归还列表");
    c.voucherEmpty = QStringLiteral("表格内没有要打印的资产归还情况数据！");
    c.vouchers = {{QStringLiteral("pop_print_zcghpz"), QStringLiteral("打印资产归还凭证"),
                   QStringLiteral("zcgh"), true}};
    c.designers = {{QStringLiteral("TBtnReportDesigner"), QStringLiteral("报表设计"), QStringLiteral("zcgh"),
                    QStringLiteral("zcgl_zcgh_designer")}};
    return c;
}

Tfrmzcgl_zcgh_info::Tfrmzcgl_zcgh_info(QWidget* parent) : TRecordQueryForm(settings(), parent) {
    setSearch(RecordSearch(RecordSearchKind::Return, config().select));
    removeModify();
}
