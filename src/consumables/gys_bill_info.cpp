/*
 * Shows suppliers' account totals in a grid: one row per supplier with the payable, paid, unpaid,
 * refundable, refunded and unrefunded totals, a supplier count and the column sums in the footer.
 * The SQL comes from Suppliers::accountSummarySql for the name in the editable supplier box.
 * Typing a non-blank name queries again, while 刷新 empties the box and lists every supplier. The
 * box's list is refilled from gyszl with its signals blocked, so refilling never triggers a query.
 * Export and print use the column texts stored under ListKey.
 */
#include "gys_bill_info.h"

#include "basedata/listgrid.h"
#include "consumables/supplierrules.h"
#include "core/icons.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The key under which the list's column texts are read for export and print.
const QString ListKey = QStringLiteral("Tfrmgys_bill_info.DBGridEh1");
// These six columns are shown as yuan and summed in the footer.
const char* const AmountFields[] = {"jhzje", "yfzje", "wfzje", "thzje", "ytzje", "wtzje"};
} // namespace

Tfrmgys_bill_info::Tfrmgys_bill_info(const QString& supplierName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmgys_bill_info"));
    setWindowTitle(QStringLiteral("供应商账务情况查询"));
    resize(900, 520);

    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    const auto add = [&](const char* name, const QString& text, const char* icon,
                         void (Tfrmgys_bill_info::*handler)()) {
        QToolButton* b = addListButton(bar, QLatin1String(name), text, QLatin1String(icon));
        connect(b, &QToolButton::clicked, this, handler);
    };
    add("TBtnRefresh2", QStringLiteral("刷新(&R)"), "refresh", &Tfrmgys_bill_info::TBtnRefresh2Click);
    add("TBtnExport2", QStringLiteral("导出Excel(&E)"), "export", &Tfrmgys_bill_info::TBtnExport2Click);
    add("TBtnPrint2", QStringLiteral("打印(&P)"), "print", &Tfrmgys_bill_info::TBtnPrint2Click);
    // Closing is a plain reject.
    add("TBtnClose2", QStringLiteral("关闭(&X)"), "close", &Tfrmgys_bill_info::reject);
    keepToolBarWhole(bar);

    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("Cmbgys"));
    m_supplier->setEditable(true);
    m_supplier->setMinimumWidth(220);
    auto* label = new QLabel(QStringLiteral("选择供应商(&G)"), this);
    label->setBuddy(m_supplier);
    auto* top = new QHBoxLayout;
    top->addWidget(bar);
    top->addStretch();
    top->addWidget(label);
    top->addWidget(m_supplier);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setAccessibleName(QStringLiteral("供应商账务情况"));
    SqlGridModel* model = m_grid->model();
    model->setSchemaTable(QStringLiteral("gysyfyt"));
    // Rows are keyed by supplier code.
    model->setKeyField(QStringLiteral("gysbh"));
    m_grid->setColumns({{QStringLiteral("gysbh"), QStringLiteral("供应商编号"), 86},
                        {QStringLiteral("gysmc"), QStringLiteral("供应商名称"), 130},
                        {QStringLiteral("jhzje"), QStringLiteral("应付总金额"), 92},
                        {QStringLiteral("yfzje"), QStringLiteral("已付总金额"), 78},
                        {QStringLiteral("wfzje"), QStringLiteral("未付总金额"), 78},
                        {QStringLiteral("fgl"), QString(), 2},
                        {QStringLiteral("thzje"), QStringLiteral("应退总金额"), 92},
                        {QStringLiteral("ytzje"), QStringLiteral("已退总金额"), 78},
                        {QStringLiteral("wtzje"), QStringLiteral("未退总金额"), 78}});
    // The code and fgl columns are shown as text, not as numbers.
    model->setFormat(QStringLiteral("gysbh"), GridFormat::Text);
    model->setFormat(QStringLiteral("fgl"), GridFormat::Text);
    model->setFooter(QStringLiteral("gysbh"), {FooterKind::Text, QStringLiteral("供应商合计：")});
    model->setFooter(QStringLiteral("gysmc"), {FooterKind::Count, QStringLiteral("%1")});
    for (const char* f : AmountFields) {
        model->setFormat(QLatin1String(f), GridFormat::Yuan);
        model->setFooter(QLatin1String(f), {FooterKind::Sum, {}});
    }
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    // The starting text is set before the connection, so it does not trigger CmbgysChange; the
    // first query is the explicit showSummary below.
    m_supplier->setEditText(supplierName);
    connect(m_supplier, &QComboBox::editTextChanged, this, &Tfrmgys_bill_info::CmbgysChange);
    fillSuppliers();
    showSummary(Text::trim(m_supplier->currentText()));
}

// The names of the suppliers in the box's list; its text stays as it is.
void Tfrmgys_bill_info::fillSuppliers() {
    // clear() and addItem change the edit text of the editable box, which would call CmbgysChange.
    // The signals are blocked here and the text is put back at the end.
    const QSignalBlocker block(m_supplier);
    const QString text = m_supplier->currentText();
    m_supplier->clear();
    try {
        // On a failure the list keeps the names read so far.
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select mc from gyszl order by id"));
        while (q.next())
            m_supplier->addItem(q.value(0).toString());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_supplier->setEditText(text);
}

void Tfrmgys_bill_info::showSummary(const QString& name) {
    BusyCursor busy;
    QVariantList params;
    const QString sql = Suppliers::accountSummarySql(name, &params);
    try {
        m_grid->setQuery(DM->ADOC1(), sql, params);
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
    }
}

void Tfrmgys_bill_info::CmbgysChange(const QString& text) {
    const QString name = Text::trim(text);
    // A blank text is ignored, so clearing the box does not reload; 刷新 lists every supplier
    // instead.
    if (!name.isEmpty()) showSummary(name);
}

// Every supplier again, the box emptied.
void Tfrmgys_bill_info::TBtnRefresh2Click() {
    {
        // Blocked so that emptying the box causes no query before fillSuppliers and the full
        // listing.
        const QSignalBlocker block(m_supplier);
        m_supplier->setEditText(QString());
    }
    fillSuppliers();
    showSummary(QString());
}

void Tfrmgys_bill_info::TBtnExport2Click() {
    ExportToExcel(m_grid, listTexts(ListKey));
}

void Tfrmgys_bill_info::TBtnPrint2Click() {
    PrintGridList(m_grid, listTexts(ListKey));
}
