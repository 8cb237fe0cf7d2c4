/*
 * Shows the archived cards of disposed assets from qlzcinfo, read only. The constructor builds the
 * toolbar and sets up the grid with the asset card columns, keyed on the archive_row column that
 * listSql produces. FormShow applies the stored "zcinfo" layout and then loads either every card
 * or those of m_code. The search dialog builds its statement through listSql too, so searched rows
 * carry the same key column. The pictures button first checks zctp for the current card's code and
 * only then opens the picture window.
 */
#include "zcgl_zcql_info_history.h"

#include "basedata/listgrid.h"
#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "register/assetlist.h"
#include "register/gridlayout.h"
#include "register/zcgl_add_picture.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"
#include "zcgl_zcql_info_history_search.h"

#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The archive has no `id`: its rows are numbered by the database in the
// order they were written, which is the list's order and its key.
const QString RowKey = QStringLiteral("archive_row");
} // namespace

QString Tfrmzcgl_zcql_info_history::listSql(const QString& where) {
    // For example, listSql("zcbh=?") returns "SELECT rowid AS archive_row, * FROM qlzcinfo WHERE
    // zcbh=?". listSql() with no argument has no WHERE clause.
    QString sql = QStringLiteral("SELECT rowid AS archive_row, * FROM qlzcinfo");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

Tfrmzcgl_zcql_info_history::Tfrmzcgl_zcql_info_history(const QString& zcbh, QWidget* parent)
    : QDialog(parent), m_code(zcbh), m_grid(new DataGrid(this)) {
    setObjectName(QStringLiteral("Tfrmzcgl_zcql_info_history"));
    setWindowTitle(QStringLiteral("已清理的历史资产"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 600);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    connect(addListButton(bar, QStringLiteral("TBtnSearch"), QStringLiteral("查找(&S)"),
                          QStringLiteral("search")),
            &QToolButton::clicked, this, &Tfrmzcgl_zcql_info_history::TBtnSearchClick);
    connect(addListButton(bar, QStringLiteral("TBtnRefresh"), QStringLiteral("全部(&A)"),
                          QStringLiteral("refresh")),
            &QToolButton::clicked, this, &Tfrmzcgl_zcql_info_history::TBtnRefreshClick);
    bar->addSeparator();
    connect(addListButton(bar, QStringLiteral("TBtnExport"), QStringLiteral("导出Excel(&E)"),
                          QStringLiteral("export")),
            &QToolButton::clicked, this, &Tfrmzcgl_zcql_info_history::TBtnExportClick);
    QToolButton* pictures = addListButton(bar, QStringLiteral("ToolButton1"), QStringLiteral("资产图片(&P)"),
                                          QStringLiteral("picture"));
    pictures->setToolTip(QStringLiteral("查看该资产的图片信息"));
    connect(pictures, &QToolButton::clicked, this, &Tfrmzcgl_zcql_info_history::ToolButton1Click);
    bar->addSeparator();
    connect(
        addListButton(bar, QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), QStringLiteral("close")),
        &QToolButton::clicked, this, &QDialog::reject);
    keepToolBarWhole(bar);

    // The main asset grid's design columns, formats and footers over the
    // archive; read only, several rows selectable, no popup menu.
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    AssetList::setupCardColumns(m_grid, QStringLiteral("qlzcinfo"));
    // Must match the alias in listSql, because both the own list and the search results are keyed
    // on that column.
    m_grid->model()->setKeyField(RowKey);
    m_grid->model()->setFooter(QStringLiteral("zcbh"),
                               {FooterKind::Text, QStringLiteral("数据记录："), Qt::AlignRight});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    FormShow();
}

bool Tfrmzcgl_zcql_info_history::load(const QString& sql, const QVariantList& params) {
    BusyCursor busy;
    // On a failed query, false is returned and no row is selected.
    if (!m_grid->setQuery(DM->ADOC1(), sql, params)) return false;
    // Choosing the first row gives the picture button a current card right after loading.
    if (!m_grid->isEmpty()) m_grid->setCurrentRow(0);
    return true;
}

void Tfrmzcgl_zcql_info_history::FormShow() {
    {
        BusyCursor busy;
        // The busy cursor covers only the layout load; load sets its own.
        LoadGridLayout(m_grid, QStringLiteral("zcinfo"));
    }
    // An empty code lists every archived card. Otherwise the code is bound as the single
    // parameter.
    if (m_code.isEmpty())
        load(listSql(), {});
    else
        load(listSql(QStringLiteral("zcbh=?")), {m_code});
}

void Tfrmzcgl_zcql_info_history::TBtnRefreshClick() {
    // With the code cleared, this and every later FormShow list all cards.
    m_code.clear();
    FormShow();
}

void Tfrmzcgl_zcql_info_history::TBtnSearchClick() {
    Tfrmzcgl_zcql_info_history_search search(this);
    // Only an accepted search replaces the rows, using the search's statement and parameters.
    // m_code is left as it was.
    if (Modal::exec(&search) == QDialog::Accepted) load(search.sql(), search.params());
}

void Tfrmzcgl_zcql_info_history::TBtnExportClick() {
    ExportToExcel(m_grid, listTexts(QStringLiteral("Tfrmzcgl_zcql_info_history.DBGridEh1")));
}

void Tfrmzcgl_zcql_info_history::ToolButton1Click() {
    if (m_grid->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要查看图片的资产数据！"));
        return;
    }
    // With rows but no current one, the first card is used.
    if (m_grid->currentRow() < 0) m_grid->setCurrentRow(0);
    const QString code = m_grid->currentValue(QStringLiteral("zcbh")).toString();
    try {
        // The picture window opens only when zctp has at least one row for this code. Zero rows
        // gives a message instead, and a database error stops here after being reported.
        if (Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zctp WHERE zcbh=?"), {code}) == 0) {
            Msg::info(QStringLiteral("没有该资产的图片信息！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The session's selected key is set to the card's code before the picture window opens.
    Session().SelectedKey = code;
    OpenPictures(this, code, true);
}
