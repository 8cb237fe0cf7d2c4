/*
 * Decides, for each movement command, what to open from the asset grid's state. The single forms
 * read the grid's acting row. Batches are first staged from the selected rows into a basket, and
 * their form opens only when staging succeeds. The transfer and disposal record lists get a
 * callback that refreshes the grid after a change.
 */
#include "movementdispatch.h"

#include "batchforms.h"
#include "core/commands.h"
#include "core/msg.h"
#include "db/sql.h"
#include "disposal.h"
#include "loanlists.h"
#include "movementform.h"
#include "recordlists.h"
#include "widgets/datagrid.h"
#include "zcgl_zcdb.h"
#include "zcgl_zcgh.h"
#include "zcgl_zcjc.h"
#include "zcgl_zcql.h"
#include "zcwx.h"

namespace MovementDispatch {

namespace {
// True when the asset has open loans; the message is shown then. A
// database error is shown and counts as a refusal.
bool onLoan(const QString& zcbh, const QString& message) {
    // Zero open loans is the only answer that lets the movement go on; a count above zero or a
    // DbError both return true.
    try {
        if (Disposal::openLoans(zcbh) == 0) return false;
        Msg::warning(message);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    return true;
}

// The commands act on the rows shown selected: several make a batch, one is
// the current row, which single forms take.
bool severalSelected(DataGrid* assets) {
    // Two or more selected rows make a batch; one or none fall to the single form.
    return assets->selectedRows().size() > 1;
}
} // namespace

void disposal(QWidget* parent, DataGrid* assets) {
    const int row = assets->actingRow();
    // A negative acting row means there is no row to act on, and nothing opens.
    if (row < 0) return;
    // The current row is looked at first also when several rows are
    // selected; it is always one of them.
    const QString code = assets->value(row, QStringLiteral("zcbh")).toString();
    const QString name = assets->value(row, QStringLiteral("zcmc")).toString();
    if (onLoan(code, Disposal::currentOnLoanMessage(code, name))) return;
    if (severalSelected(assets)) {
        // The filter answers false for a selected row that is on loan or whose check failed, after
        // onLoan has shown its message.
        const bool staged = TBasketBatchForm::stage(
            Basket::disposal(), assets, QStringLiteral("确实要批量清理表格中选中的这些资产吗？"),
            [](const Basket::Row& a) {
                const QString c = a.value(QStringLiteral("zcbh"));
                return !onLoan(c, Disposal::selectedOnLoanMessage(c, a.value(QStringLiteral("zcmc"))));
            });
        if (staged) OpenForm(new Tfrmzcgl_zcql_batch(assets, parent));
        return;
    }
    OpenForm(new Tfrmzcgl_zcql(assets, parent));
}

void transfer(QWidget* parent, DataGrid* assets) {
    if (assets->actingRow() < 0) return;
    if (severalSelected(assets)) {
        if (TBasketBatchForm::stage(Basket::transfer(), assets,
                                    QStringLiteral("确实要批量调拨表格中选中的这些资产吗？")))
            OpenForm(new Tfrmzcgl_zcdb_batch(assets, parent));
        return;
    }
    OpenForm(new Tfrmzcgl_zcdb(MovementMode::New, assets, {}, parent));
}

void lending(QWidget* parent, DataGrid* assets) {
    if (assets->actingRow() < 0) return;
    if (severalSelected(assets)) {
        if (TBasketBatchForm::stage(Basket::lending(), assets,
                                    QStringLiteral("确实要批量借出表格中选中的这些资产吗？")))
            OpenForm(new Tfrmzcgl_zcjc_batch(parent));
        return;
    }
    OpenForm(new Tfrmzcgl_zcjc(MovementMode::New, assets, parent));
}

void loanReturn(QWidget* parent) {
    OpenForm(new Tfrmzcgl_zcgh(false, {}, parent));
}

void repair(QWidget* parent, DataGrid* assets) {
    if (assets->actingRow() < 0) return;
    OpenForm(new Tfrmzcwx(MovementMode::New, assets, parent));
}

void transferList(QWidget* parent, DataGrid* assets) {
    OpenForm(new Tfrmzcgl_zcdb_info(
        [assets] {
            // The grid pointer is copied into the callback, which checks it for null before
            // refreshing.
            if (assets) assets->refresh();
        },
        parent));
}

void repairList(QWidget* parent) {
    OpenForm(new Tfrmzcwx_info(parent));
}

void disposalList(QWidget* parent, DataGrid* assets) {
    OpenForm(new Tfrmzcgl_zcql_info(
        [assets] {
            if (assets) assets->refresh();
        },
        parent));
}

void lendingList(QWidget* parent) {
    OpenForm(new Tfrmzcgl_zcjc_info(parent));
}

void returnList(QWidget* parent) {
    OpenForm(new Tfrmzcgl_zcgh_info(parent));
}

} // namespace MovementDispatch
