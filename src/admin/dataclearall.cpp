/*
 * Clears chosen tables of the main database. DataClear describes each item as a Step: the object
 * name of its check box, its caption and the SQL to run. periodSteps deletes rows dated within a
 * range, and baseSteps empties reference tables. The form builds one tab of check boxes per list,
 * each box named after its step. BtnSureClick turns the ticked names of the current tab into a
 * set, and run matches that set against the steps, executing every ticked statement inside one
 * DM->transaction call. Clearing the asset table emits assetsCleared so the caller can reload its
 * list.
 */
#include "dataclearall.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "core/msg.h"
#include "core/txn.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace DataClear {

namespace {
// A record table cleared by its date column.
Step dated(const char* box, const char* caption, const char* table, const char* dateColumn) {
    // Example: dated("Chk_zcqlinfo", …, "zc_ql", "qlrq") gives the single statement "DELETE FROM
    // zc_ql WHERE qlrq BETWEEN ? AND ?"; the caption is read as UTF-8 because it holds Chinese
    // text, and the names as Latin-1.
    return {QString::fromLatin1(box),
            QString::fromUtf8(caption),
            {QStringLiteral("DELETE FROM %1 WHERE %2 BETWEEN ? AND ?")
                 .arg(QLatin1String(table), QLatin1String(dateColumn))}};
}

// A note table cleared by its date column, its lines first (one statement).
Step notes(const char* box, const char* caption, const char* table, const char* numberColumn,
           const char* dateColumn, const char* lineTable) {
    Step s = dated(box, caption, table, dateColumn);
    // The line delete goes first because it finds its rows through the note table; if the notes
    // were gone already, the subquery would match nothing and the lines would stay. For pdd this
    // gives "DELETE FROM pdinfo WHERE pddh IN (SELECT pddh FROM pdd WHERE pdrq BETWEEN ? AND ?)",
    // and run binds the same range to both statements.
    s.statements.prepend(
        QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 BETWEEN ? AND ?)")
            .arg(QLatin1String(lineTable), QLatin1String(numberColumn), QLatin1String(table),
                 QLatin1String(dateColumn)));
    return s;
}

// These statements carry no placeholder, so run binds no values to them.
Step table(const char* box, const char* caption, std::initializer_list<const char*> statements) {
    Step s{QString::fromLatin1(box), QString::fromUtf8(caption), {}};
    for (const char* st : statements)
        s.statements << QString::fromLatin1(st);
    return s;
}
} // namespace

const QList<Step>& periodSteps() {
    // The list is built on the first call only; its order is both the order the statements run in
    // and the order the boxes appear on the tab.
    static const QList<Step> s{
        dated("Chk_gysyfk", "清除低值易耗品供应商应付款数据", "gysyfkinfo", "fkrq"),
        dated("Chk_gysytk", "清除低值易耗品供应商应退款数据", "gysytkinfo", "tkrq"),
        notes("Chk_dzyhppd", "清除低值易耗品盘点单数据", "pdd", "pddh", "pdrq", "pdinfo"),
        notes("Chk_dzyhprk", "清除低值易耗品入库数据", "rkd", "rkdh", "rkrq", "rkinfo"),
        notes("Chk_dzyhpck", "清除低值易耗品出库数据", "ckd", "ckdh", "ckrq", "ckinfo"),
        dated("Chk_zcqlinfo", "清除资产清理数据", "zc_ql", "qlrq"),
        dated("Chk_zcjcinfo", "清除资产借出数据", "zc_jc", "jcrq"),
        dated("Chk_zcghinfo", "清除资产归还数据", "zc_gh", "ghrq"),
        dated("Chk_zcdbinfo", "清除资产调拨数据", "zc_db", "dbrq"),
        dated("Chk_zcwxinfo", "清除资产维修数据", "zc_wx", "xlrq"),
    };
    return s;
}

// BtnSureClick looks for the box name Chk_zcinfo in particular: clearing it emits assetsCleared.
const QList<Step>& baseSteps() {
    // The three tree tables keep their roots (pid -1).
    static const QList<Step> s{
        table("Chk_dzyhpinfo", "清除低值易耗品资料数据", {"DELETE FROM dzyhp"}),
        table("Chk_dzyhprklx", "清除入库类型数据", {"DELETE FROM rklx_set"}),
        table("Chk_dzyhpgyszl", "清除易耗品供应商资料数据", {"DELETE FROM gyszl"}),
        table("Chk_bgry", "清除保管人员数据", {"DELETE FROM bgry"}),
        table("Chk_zcfl", "清除资产分类数据", {"DELETE FROM zcfl WHERE pid>=0"}),
        table("Chk_syqk", "清除使用情况数据", {"DELETE FROM syqk_set"}),
        table("Chk_jldw", "清除计量单位数据", {"DELETE FROM jldw_set"}),
        table("Chk_zdylb1", "清除自定义列表一数据", {"DELETE FROM zdy1"}),
        table("Chk_zdylb3", "清除自定义列表三数据", {"DELETE FROM zdy3"}),
        table("Chk_qlzcinfo", "清除历史清理资产数据", {"DELETE FROM qlzcinfo"}),
        table("Chk_zcinfo", "清除资产资料数据", {"DELETE FROM zcinfo", "DELETE FROM zctp"}),
        table("Chk_dzyhpfl", "清除易耗品分类数据", {"DELETE FROM dzyhpfl WHERE pid>=0"}),
        table("Chk_dzyhpcklx", "清除出库类型数据", {"DELETE FROM cklx_set"}),
        table("Chk_dzyhpgysbill", "清除供应商账务信息数据", {"DELETE FROM gysyfyt"}),
        table("Chk_bmfl", "清除部门分类数据", {"DELETE FROM bmfl WHERE pid>=0"}),
        table("Chk_cfdd", "清除存放地点数据", {"DELETE FROM cfdd_set"}),
        table("Chk_zjfs", "清除增加方式数据", {"DELETE FROM zjfs_set"}),
        table("Chk_qlfs", "清除清理方式数据", {"DELETE FROM qlfs_set"}),
        table("Chk_zdylb2", "清除自定义列表二数据", {"DELETE FROM zdy2"}),
        table("Chk_zdylb4", "清除自定义列表四数据", {"DELETE FROM zdy4"}),
        table("Chk_zcmc", "清除资产名称数据", {"DELETE FROM zcmc_set"}),
        table("Chk_fszc", "清除附属资产设备数据", {"DELETE FROM zc_fssb"}),
    };
    return s;
}

bool run(const QList<Step>& steps, const QSet<QString>& ticked, const QDate& from, const QDate& to,
         const std::function<void(int)>& progress, QString* error) {
    // The two dates are turned into text once, and the same pair is bound to every statement that
    // has placeholders.
    const QVariantList range{Clock::dateText(from), Clock::dateText(to)};
    return DM->transaction(
        [&] {
            for (int i = 0; i < steps.size(); ++i) {
                // Unticked steps are skipped but still counted: progress gets i + 1 after every
                // step, so with the 10 period steps the bar reaches 10 whatever was ticked,
                // matching the range BtnSureClick set.
                if (ticked.contains(steps[i].box))
                    for (const QString& sql : steps[i].statements)
                        Sql::exec(DM->ADOC1(), sql, sql.contains(QLatin1Char('?')) ? range : QVariantList());
                if (progress) progress(i + 1);
            }
        },
        error);
}

} // namespace DataClear

Tfrmdataclearall::Tfrmdataclearall(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdataclearall"));
    setWindowTitle(QStringLiteral("数据清除    (请谨慎使用！)"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    auto* range = new QWidget(this);
    m_start = new QDateEdit(range);
    m_start->setObjectName(QStringLiteral("DTStart"));
    m_end = new QDateEdit(range);
    m_end->setObjectName(QStringLiteral("DTEnd"));
    auto* rangeRow = new QHBoxLayout(range);
    auto* fromLabel = new QLabel(QStringLiteral("时间段从"), range);
    fromLabel->setBuddy(m_start);
    auto* toLabel = new QLabel(QStringLiteral("到"), range);
    toLabel->setBuddy(m_end);
    rangeRow->addWidget(fromLabel);
    rangeRow->addWidget(m_start);
    rangeRow->addWidget(toLabel);
    rangeRow->addWidget(m_end);
    rangeRow->addStretch();
    for (QDateEdit* d : {m_start, m_end}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    addPage(QStringLiteral("TabSheet1"), QStringLiteral("按时间段清除数据"), DataClear::periodSteps(), range);
    addPage(QStringLiteral("TabSheet2"), QStringLiteral("清除基础数据"), DataClear::baseSteps(), nullptr);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();
    auto* sure = new QPushButton(QStringLiteral("数据清除(&C)"), this);
    sure->setObjectName(QStringLiteral("BtnSure"));
    auto* invert = new QPushButton(QStringLiteral("反选(&S)"), this);
    invert->setObjectName(QStringLiteral("BtnSelect"));
    auto* exit = new QPushButton(QStringLiteral("取消退出(&X)"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {sure, invert, exit})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(sure);
    buttons->addWidget(invert);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    connect(sure, &QPushButton::clicked, this, &Tfrmdataclearall::BtnSureClick);
    connect(invert, &QPushButton::clicked, this, &Tfrmdataclearall::BtnSelectClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* Tfrmdataclearall::addPage(const QString& name, const QString& title,
                                   const QList<DataClear::Step>& steps, QWidget* header) {
    auto* page = new QWidget(m_pages);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    if (header) {
        // The date-range widget moves onto the period page so it sits above the boxes; the base
        // page passes none.
        header->setParent(page);
        layout->addWidget(header);
    }
    auto* grid = new QGridLayout;
    // Boxes fill the first column top to bottom, then the second. With 10 period steps perColumn
    // is 5, so step 7 lands at row 2, column 1; with 22 base steps each column holds 11. The +1
    // puts the extra box of an odd count in the first column.
    const int perColumn = (steps.size() + 1) / 2;
    for (int i = 0; i < steps.size(); ++i) {
        auto* box = new QCheckBox(steps[i].caption, page);
        box->setObjectName(steps[i].box);
        grid->addWidget(box, i % perColumn, i / perColumn);
    }
    layout->addLayout(grid);
    layout->addStretch();
    m_pages->addTab(page, title);
    return page;
}

void Tfrmdataclearall::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrmdataclearall::FormShow() {
    m_pages->setCurrentIndex(0);
    // The default range runs from 30 days before today through today.
    m_start->setDate(Clock::today().addDays(-30));
    m_end->setDate(Clock::today());
}

bool Tfrmdataclearall::onPeriodPage() const {
    return m_pages->currentIndex() == 0;
}

QList<QCheckBox*> Tfrmdataclearall::pageBoxes() const {
    // Only the visible tab's boxes are returned; the date widget on the period page holds no check
    // boxes, so this is exactly that tab's step boxes.
    return m_pages->currentWidget()->findChildren<QCheckBox*>();
}

void Tfrmdataclearall::BtnSelectClick() {
    // Inverts the boxes of the current tab only; the other tab keeps its ticks.
    for (QCheckBox* b : pageBoxes())
        b->setChecked(!b->isChecked());
}

void Tfrmdataclearall::BtnSureClick() {
    const bool period = onPeriodPage();
    QSet<QString> ticked;
    // Ticks on the hidden tab are ignored, so the tab that is showing decides which list runs.
    for (QCheckBox* b : pageBoxes())
        if (b->isChecked()) ticked.insert(b->objectName());
    if (ticked.isEmpty()) {
        Msg::warning(period ? QStringLiteral("没有选择按时间段清除数据的项目！")
                            : QStringLiteral("没有选择要清理的基础数据的项目！"));
        return;
    }
    // A reversed range would match nothing and still report success.
    if (period && m_start->date() > m_end->date()) {
        Msg::warning(QStringLiteral("时间段的开始日期不能晚于结束日期！"));
        m_start->setFocus();
        return;
    }
    if (!Msg::question(period ? QStringLiteral("确实要清除所选择项目的指定时间段内的数据吗？")
                              : QStringLiteral("确实要清除所选择项目的基础数据吗？")))
        return;

    const QList<DataClear::Step>& steps = period ? DataClear::periodSteps() : DataClear::baseSteps();
    BusyCursor busy;
    // The range equals the step count because run reports after every step, ticked or not.
    m_progress->setRange(0, int(steps.size()));
    m_progress->setValue(0);
    m_progress->show();
    QString error;
    const bool ok = DataClear::run(
        steps, ticked, m_start->date(), m_end->date(),
        [this](int step) {
            m_progress->setValue(step);
            // Repaints the bar between steps without taking user input while the transaction is
            // running.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        &error);
    m_progress->setValue(0);
    busy.release();
    if (!ok) {
        Msg::exception(error);
        return;
    }
    // assetsCleared goes out only after the base list ran with Chk_zcinfo ticked and run returned
    // true; none of the period steps touches zcinfo.
    if (!period && ticked.contains(QStringLiteral("Chk_zcinfo"))) emit assetsCleared();
    Msg::info(period ? QStringLiteral("选择的指定时间段内的数据清除成功！")
                     : QStringLiteral("选择的基础数据清除成功！"));
}
