/*
 * Shows the attached equipment (zc_fssb rows) of one asset in a grid and runs its add, modify,
 * delete and export commands. The asset code in m_code selects the rows; followAssets keeps that
 * code in step with the current row of the asset list and reloads on every change. The add and
 * modify commands open Tfrmfszc_add, whose saved signal brings the grid back onto the written row.
 * While this grid exists, its model is published as DM->AQR_Fssb.
 */
#include "fssb.h"

#include "core/checkright.h"
#include "widgets/listroutines.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fszc_add.h"

#include <QTableView>

TFssbGrid::TFssbGrid(QWidget* parent) : DataGrid(parent) {
    setObjectName(QStringLiteral("DBGridEh_Fssb"));
    SqlGridModel* m = model();
    m->setSchemaTable(QStringLiteral("zc_fssb"));
    // The id key field is what keyAt, currentKey and locate work with when a row has to be found
    // again after a reload.
    m->setKeyField(QStringLiteral("id"));
    setColumns({{QStringLiteral("szcbh"), QStringLiteral("附属资产编号"), 100},
                {QStringLiteral("szcmc"), QStringLiteral("附属资产名称"), 130},
                {QStringLiteral("sggxh"), QStringLiteral("规格型号"), 90},
                {QStringLiteral("sjldw"), QStringLiteral("计量单位"), 66},
                {QStringLiteral("sdj"), QStringLiteral("单价"), 76},
                {QStringLiteral("ssl"), QStringLiteral("数量"), 70},
                {QStringLiteral("szje"), QStringLiteral("总金额"), 86},
                {QStringLiteral("sdjrq"), QStringLiteral("登记日期"), 70},
                {QStringLiteral("sbz"), QStringLiteral("备注"), 150}});
    // Every column is centred except the remark column sbz, which is left-aligned.
    for (const GridColumn& c : m->columns())
        m->setAlignment(c.field,
                        c.field == QLatin1String("sbz") ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    // The footer shows a label under the code column, the row count under the name column, and
    // sums of quantity and total amount.
    m->setFooter(QStringLiteral("szcbh"), {FooterKind::Text, QStringLiteral("合计：")});
    m->setFooter(QStringLiteral("szcmc"), {FooterKind::Count, QStringLiteral("%1")});
    m->setFooter(QStringLiteral("ssl"), {FooterKind::Sum, QString()});
    m->setFooter(QStringLiteral("szje"), {FooterKind::Sum, QString()});
    view()->setToolTip(QStringLiteral("双击修改附属资产设备，右键弹出高级菜单！"));
    // A double-click on a row index below zero does not open the editor.
    connect(this, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0) TBtn_EditFszcClick();
    });
    if (DM) DM->AQR_Fssb = m;
}

TFssbGrid::~TFssbGrid() {
    // The shared pointer is cleared only if it still points at this model, so a newer grid that
    // has registered in the meantime stays registered.
    if (DM && DM->AQR_Fssb == model()) DM->AQR_Fssb = nullptr;
}

void TFssbGrid::followAssets(DataGrid* assets) {
    const auto follow = [this, assets] {
        // A list with rows always has a current asset, the first when none was chosen.
        const int row = assets->currentRow() >= 0 ? assets->currentRow() : (assets->isEmpty() ? -1 : 0);
        setAssetCode(row < 0 ? QString() : assets->value(row, QStringLiteral("zcbh")).toString());
    };
    connect(assets, &DataGrid::currentRowChanged, this, follow);
    // A reset of the asset model rereads the items too, because the rows of that model may have
    // changed.
    connect(assets->model(), &QAbstractItemModel::modelReset, this, follow);
    // Calling follow once here loads the items straight away, without waiting for the first
    // signal.
    follow();
}

void TFssbGrid::setAssetCode(const QString& code) {
    m_code = code;
    reload();
}

void TFssbGrid::reload(const QVariant& key) {
    BusyCursor busy;
    // No asset: a code that matches no row, so the list is empty.
    const QVariant code = m_code.isEmpty() ? QVariant() : QVariant(m_code);
    // If the query fails, the method returns before choosing a current row.
    if (!setQuery(DM->ADOC1(), QStringLiteral("SELECT * FROM zc_fssb WHERE fzcbh=? ORDER BY id"), {code}))
        return;
    // The grid goes to the row with the given key; with no key, or a key that is no longer
    // present, it goes to the first row.
    if (!key.isValid() || !locate(key)) setCurrentRow(0);
}

void TFssbGrid::TBtn_AddFszcClick() {
    if (m_code.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有主资产数据，无法再添加附属设备！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_fssb_add"))) return;
    // The third argument true opens the dialog in add mode. The dialog can save several items
    // before it closes, and each save reloads the grid onto the new id.
    Tfrmfszc_add dialog(m_code, this, true, window());
    connect(&dialog, &Tfrmfszc_add::saved, this, [this](qint64 id) { reload(id); });
    Modal::exec(&dialog);
}

void TFssbGrid::TBtn_EditFszcClick() {
    if (isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要修改的附属资产设备！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_fssb_edit"))) return;
    if (currentRow() < 0) setCurrentRow(0);
    Tfrmfszc_add dialog(m_code, this, false, window());
    // In modify mode the row already exists, so the grid is refreshed and positioned on it rather
    // than requeried.
    connect(&dialog, &Tfrmfszc_add::saved, this, [this](qint64 id) { refreshAndLocate(id); });
    Modal::exec(&dialog);
}

void TFssbGrid::TBtn_DeleteFszcClick() {
    if (isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要删除的附属资产设备！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_fssb_delete"))) return;
    if (currentRow() < 0) setCurrentRow(0);
    if (!Msg::question(QStringLiteral("确实要删除该附属资产设备(附属资产名称：%1)吗？")
                           .arg(currentValue(QStringLiteral("szcmc")).toString())))
        return;
    const int at = currentRow();
    // The row to land on is taken before the delete, while the indexes still match. For example,
    // with rows 0 to 4 and row 2 current, the key of row 3 is used; with row 4 current, the key of
    // row 3 is used.
    const QVariant next = model()->keyAt(at + 1 < rowCount() ? at + 1 : at - 1);
    try {
        Fssb::remove(currentKey().toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The error path returns before this point, so the list is requeried only after a successful
    // delete.
    reload(next);
}

void TFssbGrid::TBtn_ExportFszcClick() {
    ExportToExcel(this, listTexts(QStringLiteral("TfrmMain.DBGridEh_Fssb")));
}
