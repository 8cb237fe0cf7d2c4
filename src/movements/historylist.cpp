/*
 * A dialog showing the rows of one configured query in a DataGrid. The constructor moves a
 * HistoryListConfig into the member, builds the export, print and close toolbar, configures the
 * grid's model from the config (key, schema table, footers, formats), then calls FormShow to run
 * the query. Export and print pass the grid and the list texts found under listKey.
 * Tfrmzcgl_zcjc_hirehistory only supplies a config, the loans of one asset, through its static
 * settings.
 */
#include "historylist.h"

#include "basedata/listgrid.h"
#include "core/icons.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "lending.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// `m_config` is declared before `m_grid` and is moved in first; later steps read only the member.
THistoryList::THistoryList(HistoryListConfig config, QWidget* parent)
    : QDialog(parent), m_config(std::move(config)), m_grid(new DataGrid(this)) {
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 480);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    connect(addListButton(bar, QStringLiteral("TBtnExport"), QStringLiteral("导出Excel(&E)"),
                          QStringLiteral("export")),
            &QToolButton::clicked, this, &THistoryList::TBtnExportClick);
    connect(
        addListButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"), QStringLiteral("print")),
        &QToolButton::clicked, this, &THistoryList::TBtnPrintClick);
    bar->addSeparator();
    connect(
        addListButton(bar, QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), QStringLiteral("close")),
        &QToolButton::clicked, this, &QDialog::reject);
    // Called after every button is added.
    keepToolBarWhole(bar);

    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    SqlGridModel* m = m_grid->model();
    // An empty `schemaTable` leaves the model's own setting untouched.
    if (!m_config.schemaTable.isEmpty()) m->setSchemaTable(m_config.schemaTable);
    m->setKeyField(m_config.keyField);
    // Footers and formats are applied per field name from the hashes; fields not named get none.
    for (auto it = m_config.footers.cbegin(); it != m_config.footers.cend(); ++it)
        m->setFooter(it.key(), it.value());
    for (auto it = m_config.formats.cbegin(); it != m_config.formats.cend(); ++it)
        m->setFormat(it.key(), it.value());
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole-row, single selection, so currentValue in printTitle reads one well-defined row.
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    // Called from the constructor so the grid is filled before the dialog is shown; as a public
    // slot it can also reload the list.
    FormShow();
}

QString THistoryList::listKey() const {
    // Depends on the grid's object name "DBGridEh1" set above; renaming either changes which list
    // texts are found.
    return m_config.objectName + QStringLiteral(".DBGridEh1");
}

void THistoryList::FormShow() {
    BusyCursor busy;
    // Columns are applied only when setQuery reports success, so a failed query leaves them unset.
    if (m_grid->setQuery(DM->ADOC1(), m_config.select, m_config.params)) m_grid->setColumns(m_config.columns);
}

void THistoryList::TBtnExportClick() {
    ExportToExcel(m_grid, listTexts(listKey()));
}

void THistoryList::TBtnPrintClick() {
    // printTitle is called only when set and the grid has rows; otherwise an empty title is passed
    // on.
    const QString title = m_config.printTitle && !m_grid->isEmpty() ? m_config.printTitle(m_grid) : QString();
    PrintGridList(m_grid, listTexts(listKey()), title);
}

// Binds the asset code as the only parameter of Lending::historySelect and takes column types from
// `zc_jc`.
HistoryListConfig Tfrmzcgl_zcjc_hirehistory::settings(const QString& zcbh) {
    HistoryListConfig c;
    c.objectName = QStringLiteral("Tfrmzcgl_zcjc_hirehistory");
    c.caption = QStringLiteral("资产编号：") + zcbh + QStringLiteral(" 的借出记录");
    c.select = Lending::historySelect();
    c.params = {zcbh};
    c.schemaTable = QStringLiteral("zc_jc");
    const char* const columns[][2] = {{"zcbh", "资产编号"}, {"zcmc", "资产名称"}, {"ggxh", "规格型号"},
                                      {"sybm", "借出部门"}, {"syqk", "使用情况"}, {"jcrq", "借出日期"},
                                      {"jcr", "借出人"},    {"jybm", "借用部门"}, {"jyr", "借用人"},
                                      {"jysl", "借用数量"}, {"pzr", "批准人"},    {"nhrq", "拟还日期"},
                                      {"bz", "备注"}};
    // Field names are plain ASCII, read as Latin-1; the captions are Chinese, so they are decoded
    // as UTF-8.
    for (const auto& col : columns)
        c.columns << GridColumn{QLatin1String(col[0]), QString::fromUtf8(col[1]), 90, true};
    // The footer row shows a label under the code, the row count under the name and the sum of
    // 借用数量.
    c.footers = {{QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("合计："), Qt::AlignRight}},
                 {QStringLiteral("zcmc"), {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter}},
                 {QStringLiteral("jysl"), {FooterKind::Sum, QString(), Qt::AlignRight}}};
    // Reads `zcmc` of the current row; TBtnPrintClick calls it only when the grid has rows.
    c.printTitle = [](const DataGrid* g) {
        return QStringLiteral("资产“") + g->currentValue(QStringLiteral("zcmc")).toString() +
               QStringLiteral("”的借出记录");
    };
    return c;
}

Tfrmzcgl_zcjc_hirehistory::Tfrmzcgl_zcjc_hirehistory(const QString& zcbh, QWidget* parent)
    : THistoryList(settings(zcbh), parent) {}
