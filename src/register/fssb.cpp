#include "fssb.h"

#include "app/checkright.h"
#include "app/modal.h"
#include "app/msg.h"
#include "app/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fszc_add.h"
#include "widgets/datagrid.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFssbPage::TFssbPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar3"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu3"));
    // A toolbar button and the popup item of the same command.
    const auto command = [&](const char* button, const QString& caption, const char* item,
                             const QString& itemCaption, QStyle::StandardPixmap icon,
                             void (TFssbPage::*slot)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(button));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        QAction* a = menu->addAction(itemCaption, this, slot);
        a->setObjectName(QString::fromLatin1(item));
    };
    command("TBtn_AddFszc", QStringLiteral(" 新   增  "), "pop_addfszc", QStringLiteral("新增附属资产"),
            QStyle::SP_FileDialogNewFolder, &TFssbPage::TBtn_AddFszcClick);
    command("TBtn_EditFszc", QStringLiteral(" 修   改  "), "pop_editfszc", QStringLiteral("修改附属资产"),
            QStyle::SP_FileDialogDetailedView, &TFssbPage::TBtn_EditFszcClick);
    command("TBtn_DeleteFszc", QStringLiteral(" 删   除  "), "pop_deletefszc", QStringLiteral("删除附属资产"),
            QStyle::SP_TrashIcon, &TFssbPage::TBtn_DeleteFszcClick);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Fssb"));
    SqlGridModel* m = m_grid->model();
    m->setSchemaTable(QStringLiteral("zc_fssb"));
    m->setKeyField(QStringLiteral("id"));
    m_grid->setColumns({{QStringLiteral("szcbh"), QStringLiteral("附属资产编号"), 100},
                        {QStringLiteral("szcmc"), QStringLiteral("附属资产名称"), 130},
                        {QStringLiteral("sggxh"), QStringLiteral("规格型号"), 90},
                        {QStringLiteral("sjldw"), QStringLiteral("计量单位"), 66},
                        {QStringLiteral("sdj"), QStringLiteral("单价"), 76},
                        {QStringLiteral("ssl"), QStringLiteral("数量"), 70},
                        {QStringLiteral("szje"), QStringLiteral("总金额"), 86},
                        {QStringLiteral("sdjrq"), QStringLiteral("登记日期"), 70},
                        {QStringLiteral("sbz"), QStringLiteral("备注"), 150}});
    for (const GridColumn& c : m->columns())
        m->setAlignment(c.field,
                        c.field == QLatin1String("sbz") ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    m->setFooter(QStringLiteral("szcbh"), {FooterKind::Text, QStringLiteral("合计：")});
    m->setFooter(QStringLiteral("szcmc"), {FooterKind::Count, QStringLiteral("%1")});
    m->setFooter(QStringLiteral("ssl"), {FooterKind::Sum, QString()});
    m->setFooter(QStringLiteral("szje"), {FooterKind::Sum, QString()});
    m_grid->view()->setToolTip(QStringLiteral("双击修改附属资产设备，右键弹出高级菜单！"));
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& p) { menu->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0) TBtn_EditFszcClick();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
}

void TFssbPage::setAssetCode(const QString& code) {
    m_code = code;
    reload();
}

void TFssbPage::reload(const QVariant& key) {
    BusyCursor busy;
    // No asset: a code that matches no row, so the list is empty.
    const QVariant code = m_code.isEmpty() ? QVariant() : QVariant(m_code);
    if (!m_grid->setQuery(DM->ADOC1(), QStringLiteral("SELECT * FROM zc_fssb WHERE fzcbh=? ORDER BY id"),
                          {code}))
        return;
    if (!key.isValid() || !m_grid->locate(key)) m_grid->setCurrentRow(0);
}

void TFssbPage::TBtn_AddFszcClick() {
    if (m_code.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有主资产数据，无法再添加附属设备！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_fssb_add"))) return;
    Tfrmfszc_add dialog(m_code, m_grid, true, this);
    connect(&dialog, &Tfrmfszc_add::saved, this, [this](qint64 id) { reload(id); });
    Modal::exec(&dialog);
}

void TFssbPage::TBtn_EditFszcClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要修改的附属资产设备！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_fssb_edit"))) return;
    if (m_grid->currentRow() < 0) m_grid->setCurrentRow(0);
    Tfrmfszc_add dialog(m_code, m_grid, false, this);
    connect(&dialog, &Tfrmfszc_add::saved, this, [this](qint64 id) { m_grid->refreshAndLocate(id); });
    Modal::exec(&dialog);
}

void TFssbPage::TBtn_DeleteFszcClick() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要删除的附属资产设备！"));
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_fssb_delete"))) return;
    if (m_grid->currentRow() < 0) m_grid->setCurrentRow(0);
    if (!Msg::question(QStringLiteral("确实要删除该附属资产设备(附属资产名称：%1)吗？")
                           .arg(m_grid->currentValue(QStringLiteral("szcmc")).toString())))
        return;
    const int at = m_grid->currentRow();
    const QVariant next = m_grid->model()->keyAt(at + 1 < m_grid->rowCount() ? at + 1 : at - 1);
    try {
        Fssb::remove(m_grid->currentKey().toLongLong());
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    reload(next);
}
