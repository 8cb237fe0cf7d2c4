/*
 * Shows the designable report templates with three blank lines after them. Design opens the chosen
 * template in the template designer. Preview builds AssetReportData from the two grids and queues
 * checks on a PrintFromTemplate job, in an order set by the item's Kind, then lets the template's
 * preparer fill the job and runs it. Grouped reports skip the job and go through GroupedReport
 * over the whole register.
 */
#include "reports/reportdesigner.h"

#include "core/msg.h"
#include "core/txn.h"
#include "reports/assetprints.h"
#include "reports/groupedreport.h"
#include "reports/templatedesigner.h"
#include "widgets/datagrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// How an item's preview runs its checks: as its print command, with the
// differences of the design management.
enum class Kind {
    List,       // labels, cards 1 and 2: list, template
    SingleCard, // cards 3 and 4: list, selection, template, attached items
    Register,   // base-information table: list, template
    DueDate,    // expired assets, template (no list test)
    Detail,     // detail reports: list, template, related rows
    Grouped,    // grouped reports: list, template, the whole register
};

// A null `noData` means the item has no list test; only the due-date entry uses it.
struct Item {
    const char* caption;
    const char* templateName;
    Kind kind;
    const char* noData; // the list test's message
};

const char* const NoLabels = "表格内没有要预览标签的资产数据！";
const char* const NoBarcodes = "表格内没有要预览条码标签的资产数据！";
const char* const NoCards = "表格内没有要预览档案卡的资产数据！";
const char* const NoAssets = "表格内没有要预览的资产数据！";

// The order matches the list rows: row n previews and designs items[n] through templateOf().
const Item items[] = {
    {"固定资产标签(无条码)", "zcbq_wtm", Kind::List, NoLabels},
    {"固定资产条码标签①", "zcbq_barcode1", Kind::List, NoBarcodes},
    {"固定资产条码标签②", "zcbq_barcode2", Kind::List, NoBarcodes},
    {"固定资产条码标签③", "zcbq_barcode3", Kind::List, NoBarcodes},
    {"固定资产档案卡①", "zcdak1", Kind::List, NoCards},
    {"固定资产档案卡②", "zcdak2", Kind::List, NoCards},
    {"固定资产档案卡③(含附属资产)", "zcdak3", Kind::SingleCard, NoCards},
    {"固定资产档案卡④(含附属资产)", "zcdak4", Kind::SingleCard, NoCards},
    {"固定资产基本信息表", "baseinfo", Kind::Register, NoAssets},
    {"固定资产到期档案表", "zcdqinfo", Kind::DueDate, nullptr},
    {"当前固定资产详细报表①", "current_zc1", Kind::Detail, NoAssets},
    {"当前固定资产详细报表②", "current_zc2", Kind::Detail, NoAssets},
    {"固定资产按“使用部门”分组统计报表", "zcfz_sybm", Kind::Grouped, NoAssets},
    {"固定资产按“资产分类”分组统计报表", "zcfz_zcfl", Kind::Grouped, NoAssets},
    {"固定资产按“存放地点”分组统计报表", "zcfz_cfdd", Kind::Grouped, NoAssets},
    {"固定资产按“使用情况”分组统计报表", "zcfz_syqk", Kind::Grouped, NoAssets},
    {"固定资产按“增加方式”分组统计报表", "zcfz_zjfs", Kind::Grouped, NoAssets},
    {"固定资产按“折旧方法”分组统计报表", "zcfz_zjff", Kind::Grouped, NoAssets},
    {"固定资产按“保管人员”分组统计报表", "zcfz_bgry", Kind::Grouped, NoAssets},
    {"固定资产按“资产名称”分组统计报表", "zcfz_zcmc", Kind::Grouped, NoAssets},
};
constexpr int ItemCount = int(std::size(items));
// The blank rows after the items can be selected, but both buttons ignore them without a message.
constexpr int EmptyLines = 3;

} // namespace

Tfrmreportdesigner::Tfrmreportdesigner(DataGrid* assets, DataGrid* equipment, QWidget* parent)
    : QDialog(parent), m_assets(assets), m_equipment(equipment) {
    setObjectName(QStringLiteral("frmreportdesigner"));
    setWindowTitle(QStringLiteral("报表设计管理"));
    auto* label = new QLabel(QStringLiteral("可设计的报表："), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setAccessibleName(QStringLiteral("可设计的报表"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(m_list);
    for (const Item& i : items)
        m_list->addItem(QString::fromUtf8(i.caption));
    for (int i = 0; i < EmptyLines; ++i)
        m_list->addItem(QString());
    // Starts with no current row, so pressing a button before choosing one shows the prompt.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Keeps the buttons from becoming the dialog default when they take focus, so Enter does
        // not press them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* design = button("BtnDesigner", QStringLiteral("设计报表(&D)"));
    QPushButton* preview = button("BtnPreview", QStringLiteral("报表预览(&P)"));
    QPushButton* exit = button("BtnExit", QStringLiteral("退出(&X)"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(design);
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(m_list);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(460, 420);

    connect(design, &QPushButton::clicked, this, [this] { BtnDesignerClick(); });
    connect(preview, &QPushButton::clicked, this, [this] { BtnPreviewClick(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Out-of-range lines, the blank rows included, give an empty name.
QString Tfrmreportdesigner::templateOf(int line) {
    return line >= 0 && line < ItemCount ? QLatin1String(items[line].templateName) : QString();
}

bool Tfrmreportdesigner::BtnDesignerClick() {
    const int line = m_list->currentRow();
    // Both tests are needed because a current row can remain while the selection is cleared.
    if (line < 0 || m_list->selectedItems().isEmpty()) {
        Msg::info(QStringLiteral("请在列表内选择要设计的报表！"), QStringLiteral("提醒"));
        return false;
    }
    if (line >= ItemCount) return false; // the empty lines
    return OpenTemplateDesigner(templateOf(line));
}

bool Tfrmreportdesigner::BtnPreviewClick() {
    const int line = m_list->currentRow();
    if (line < 0 || m_list->selectedItems().isEmpty()) {
        Msg::info(QStringLiteral("请在列表内选择要预览的报表！"), QStringLiteral("提醒"));
        return false;
    }
    if (line >= ItemCount) return false;
    return preview(line);
}

bool Tfrmreportdesigner::preview(int line) {
    const Item& item = items[line];
    const QString name = QLatin1String(item.templateName);
    auto data = std::make_shared<AssetReportData>(m_assets, m_equipment);
    if (item.kind == Kind::Grouped) {
        // Grouped template names start with the five characters "zcfz_", so "zcfz_sybm" looks up
        // "sybm". An unknown grouping returns false.
        const Grouping* g = GroupedReport::byColumn(name.mid(5));
        return g && GroupedReport::previewWholeRegister(*g, [data] { return data->hasAssets(); });
    }
    PrintFromTemplate job(name);
    // A refusal after the busy cursor comes with the default cursor.
    auto refuse = [&job](std::function<bool()> holds, QString message, bool warning = false,
                         QString caption = QStringLiteral("提示")) {
        return [&job, holds = std::move(holds), message, warning, caption] {
            if (holds()) return true;
            job.releaseCursor();
            warning ? Msg::warning(message, caption) : Msg::info(message, caption);
            return false;
        };
    };
    const QString noData = item.noData ? QString::fromUtf8(item.noData) : QString();
    // The list test is built once and reused by every kind except DueDate and Grouped.
    const auto listed = refuse([data] { return data->hasAssets(); }, noData);
    // Set before the checks are queued, so any refusal in `refuse` has a cursor to release.
    job.busyCursor();
    switch (item.kind) {
    case Kind::List:
    case Kind::Register:
        job.check(listed).checkTemplate();
        break;
    case Kind::SingleCard:
        // The template before the attached-equipment count, unlike the print.
        job.check(listed)
            .check(refuse([data] { return data->selectedAssets() < 2; },
                          QStringLiteral("请选取单个资产进行预览！")))
            .checkTemplate()
            .check(refuse([data] { return data->equipmentCount() > 0; },
                          QStringLiteral("该资产没有附属设备资产信息，不能预览！")));
        break;
    case Kind::DueDate:
        // The expired assets before the template, unlike the print.
        job.check(refuse([data] { return data->expiredCount() > 0; },
                         QStringLiteral("没有到期资产，不能预览！"), false, QStringLiteral("提醒")))
            .checkTemplate();
        break;
    case Kind::Detail:
        job.check(listed).checkTemplate().check(
            refuse([data] { return data->relatedCount() > 0; },
                   QStringLiteral("该资产没有其它关联数据，无法预览详细报表！"), true));
        break;
    case Kind::Grouped:
        break;
    }
    // The template's preparer adds its data to the job, and run() gives the result this method
    // returns.
    AssetPrints::preparer(name)(job, data);
    return job.run();
}
