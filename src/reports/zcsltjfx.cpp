#include "reports/zcsltjfx.h"

#include "core/modal.h"
#include "core/msg.h"
#include "core/screenfit.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

const QString ListKey = QStringLiteral("Tfrmzcsltjfx.DBGridEh1");

QFont titleFont() {
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(11);
    f.setBold(true);
    return f;
}

// The colour of the n-th group, the same in both charts.
QColor groupColour(int n) {
    static const QColor colours[] = {
        QColor(0xE0, 0x4A, 0x3F), QColor(0x3F, 0x7F, 0xE0), QColor(0x4C, 0xB0, 0x50),
        QColor(0xF0, 0xA0, 0x20), QColor(0x8E, 0x44, 0xAD), QColor(0x16, 0xA0, 0x85),
        QColor(0xD3, 0x54, 0x00), QColor(0x2C, 0x3E, 0x50), QColor(0xC0, 0x39, 0x8B),
        QColor(0x7F, 0x8C, 0x0D), QColor(0x34, 0x98, 0xDB), QColor(0x95, 0x5A, 0x2C)};
    const int size = int(std::size(colours));
    // Past the table, the colours come round again a shade lighter.
    return colours[n % size].lighter(100 + 15 * (n / size % 4));
}

} // namespace

Tfrmzcsltjfx::Tfrmzcsltjfx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmzcsltjfx"));
    setWindowTitle(QStringLiteral("资产统计图表分析"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 600);
    ScreenFit::install(this);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    buildCharts();
    auto* tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    (new QVBoxLayout(tab1))->addWidget(m_pieView);
    auto* tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    (new QVBoxLayout(tab2))->addWidget(m_barView);
    auto* tab3 = new QWidget;
    tab3->setObjectName(QStringLiteral("TabSheet3"));
    m_grid = new DataGrid(tab3);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    (new QVBoxLayout(tab3))->addWidget(m_grid);
    m_pages->addTab(tab1, QStringLiteral(" 饼状图 "));
    m_pages->addTab(tab2, QStringLiteral(" 柱状图 "));
    m_pages->addTab(tab3, QStringLiteral(" 统计表 "));

    auto* groupBox = new QGroupBox(QStringLiteral("统计选项"), this);
    groupBox->setObjectName(QStringLiteral("GroupBox2"));
    m_list = new QListWidget(groupBox);
    m_list->setObjectName(QStringLiteral("ListBox"));
    m_list->setAccessibleName(QStringLiteral("统计选项"));
    (new QVBoxLayout(groupBox))->addWidget(m_list);

    auto* measureBox = new QGroupBox(QStringLiteral("统计数值"), this);
    measureBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* measureLayout = new QVBoxLayout(measureBox);
    const char* names[] = {"Rdo_zcsl", "Rdo_yzzyl", "Rdo_jzzyl"};
    const QString texts[] = {QStringLiteral("资产数量"), QStringLiteral("原值占有率"),
                             QStringLiteral("净值占有率")};
    for (int i = 0; i < 3; ++i) {
        m_measures[i] = new QRadioButton(texts[i], measureBox);
        m_measures[i]->setObjectName(QLatin1String(names[i]));
        measureLayout->addWidget(m_measures[i]);
        connect(m_measures[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) MeasureClick(ChartMeasure(i));
        });
    }

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_export = button("CmdExport", QStringLiteral("保存图片(&S)"));
    m_excel = button("ExcelBtn", QStringLiteral("导出EXCEL(&E)"));
    m_print = button("BtnPrint", QStringLiteral("打印(&P)"));
    QPushButton* exit = button("ExitBtn", QStringLiteral("退出(&X)"));

    auto* side = new QVBoxLayout;
    side->addWidget(groupBox, 1);
    side->addWidget(measureBox);
    for (QPushButton* b : {m_export, m_excel, m_print, exit})
        side->addWidget(b);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(side);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ListBoxClick();
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(m_export, &QPushButton::clicked, this, [this] { CmdExportClick(); });
    connect(m_excel, &QPushButton::clicked, this, &Tfrmzcsltjfx::ExcelBtnClick);
    connect(m_print, &QPushButton::clicked, this, &Tfrmzcsltjfx::BtnPrintClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    FormShow();
}

void Tfrmzcsltjfx::buildCharts() {
    auto* pie = new QChart;
    pie->setTitleBrush(Qt::blue);
    pie->setTitleFont(titleFont());
    pie->legend()->setAlignment(Qt::AlignRight);
    pie->setAnimationOptions(QChart::NoAnimation);
    m_pie = new QPieSeries(pie);
    pie->addSeries(m_pie);
    m_pieView = new QChartView(pie, this);
    m_pieView->setObjectName(QStringLiteral("DBChart1"));
    m_pieView->setRenderHint(QPainter::Antialiasing);

    auto* bar = new QChart;
    bar->setTitleBrush(Qt::blue);
    bar->setTitleFont(titleFont());
    bar->legend()->setAlignment(Qt::AlignRight);
    bar->setAnimationOptions(QChart::NoAnimation);
    m_bars = new QBarSeries(bar);
    m_bars->setLabelsVisible(true);
    bar->addSeries(m_bars);
    auto* x = new QBarCategoryAxis(bar);
    x->setTitleText(QStringLiteral("统计选项"));
    x->append(QStringLiteral(" "));
    bar->addAxis(x, Qt::AlignBottom);
    m_bars->attachAxis(x);
    auto* y = new QValueAxis(bar);
    y->setLabelFormat(QStringLiteral("%.0f"));
    bar->addAxis(y, Qt::AlignLeft);
    m_bars->attachAxis(y);
    m_barView = new QChartView(bar, this);
    m_barView->setObjectName(QStringLiteral("DBChart2"));
    m_barView->setRenderHint(QPainter::Antialiasing);
}

QChart* Tfrmzcsltjfx::pieChart() const {
    return m_pieView->chart();
}

QChart* Tfrmzcsltjfx::barChart() const {
    return m_barView->chart();
}

QString Tfrmzcsltjfx::valueText(qint64 sum) const {
    return ChartStats::measure(m_measure).money ? Money::fromUnits(sum).toText() : QString::number(sum);
}

void Tfrmzcsltjfx::FormShow() {
    BusyCursor busy;
    m_excel->setEnabled(false);
    m_export->setEnabled(true);
    m_pages->blockSignals(true);
    m_pages->setCurrentIndex(0);
    m_pages->blockSignals(false);
    m_totals = ChartTotals();
    m_statement.clear();
    m_column.clear();
    QList<ChartGrouping> groupings;
    try {
        m_totals = ChartStats::readTotals(DM->ADOC1());
        groupings = ChartStats::groupings(DM->ADOC1());
    } catch (const DbError& e) {
        busy.release();
        Msg::exception(e.message());
        return;
    }
    m_list->blockSignals(true);
    m_list->clear();
    for (const ChartGrouping& g : groupings) {
        auto* item = new QListWidgetItem(g.caption, m_list);
        item->setData(Qt::UserRole, g.column);
    }
    m_list->setCurrentRow(-1);
    m_list->blockSignals(false);
    // The quantity measure with no grouping chosen sets only the titles.
    m_measures[0]->blockSignals(true);
    m_measures[0]->setChecked(true);
    m_measures[0]->blockSignals(false);
    MeasureClick(ChartMeasure::Quantity);
    m_list->blockSignals(true);
    m_list->setCurrentRow(0);
    m_list->blockSignals(false);
    busy.release();
    ListBoxClick();
}

void Tfrmzcsltjfx::ListBoxClick() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item) return;
    m_column = item->data(Qt::UserRole).toString();
    m_caption = item->text();
    m_statement = ChartStats::statement(m_column, m_measure);
    FillCharts();
    if (m_pages->currentIndex() == 2) refreshTable();
}

void Tfrmzcsltjfx::MeasureClick(ChartMeasure m) {
    m_measure = m;
    if (!m_list->currentItem()) return;
    m_column = m_list->currentItem()->data(Qt::UserRole).toString();
    m_caption = m_list->currentItem()->text();
    m_statement = ChartStats::statement(m_column, m_measure);
    FillCharts();
    if (m_pages->currentIndex() == 2) refreshTable();
}

bool Tfrmzcsltjfx::FillCharts() {
    if (m_statement.trimmed().isEmpty()) return false;
    QList<ChartRow> rows;
    {
        BusyCursor busy;
        try {
            rows = ChartStats::fill(DM->ADOC1(), m_column, m_measure, m_totals);
        } catch (const DbError& e) {
            // The charts keep what they showed, titles included.
            busy.release();
            Msg::exception(e.message());
            return false;
        }
    }
    m_rows = rows;
    // The series are filled away from their charts and put back whole: a
    // chart lays itself out again at every point added to a shown series.
    QChart* pie = pieChart();
    QChart* bar = barChart();
    const QList<QAbstractAxis*> axes = bar->axes();
    bar->removeSeries(m_bars);
    pie->removeSeries(m_pie);
    m_bars->clear();
    m_pie->clear();
    const bool money = ChartStats::measure(m_measure).money;
    double max = 0;
    QList<QBarSet*> sets;
    QList<QPieSlice*> slices;
    for (int i = 0; i < rows.size(); ++i) {
        const ChartRow& r = rows[i];
        const double value = money ? double(r.sum) / Money::Scale : double(r.sum);
        max = qMax(max, value);
        const QString text = r.label + QLatin1Char(' ') + valueText(r.sum);
        auto* set = new QBarSet(text);
        *set << value;
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, groupColour(i).lighter(150));
        gradient.setColorAt(1, groupColour(i).darker(120));
        set->setBrush(gradient);
        set->setLabelColor(Qt::black);
        sets << set;
        auto* slice = new QPieSlice(text, value);
        slice->setBrush(groupColour(i));
        slice->setLabelVisible(true);
        slices << slice;
    }
    m_bars->append(sets);
    m_pie->append(slices);
    pie->addSeries(m_pie);
    bar->addSeries(m_bars);
    for (QAbstractAxis* axis : axes)
        m_bars->attachAxis(axis);
    // Values axis "0.#": whole ticks without decimals, others with one.
    if (auto* y = qobject_cast<QValueAxis*>(barChart()->axes(Qt::Vertical).value(0))) {
        y->setRange(0, max > 0 ? max : 1);
        y->applyNiceNumbers();
        const double step = (y->max() - y->min()) / qMax(1, y->tickCount() - 1);
        y->setLabelFormat(step == std::floor(step) ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    }
    const QString title = ChartStats::title(m_caption, m_measure);
    pieChart()->setTitle(title);
    barChart()->setTitle(title);
    return true;
}

void Tfrmzcsltjfx::PageControl1Change() {
    const bool table = m_pages->currentIndex() == 2;
    m_excel->setEnabled(table);
    m_export->setEnabled(!table);
    if (table) refreshTable();
}

void Tfrmzcsltjfx::refreshTable() {
    const ChartMeasureInfo& m = ChartStats::measure(m_measure);
    SqlGridModel* model = m_grid->model();
    const QString caption = m_caption.isEmpty() ? QStringLiteral("统计选项") : m_caption;
    m_grid->setColumns(
        {{m_column, caption, 250}, {m.sumAlias, m.sumTitle, 90}, {m.percentAlias, m.percentTitle, 150}});
    for (const ChartMeasureInfo& other :
         {ChartStats::measure(ChartMeasure::Quantity), ChartStats::measure(ChartMeasure::Cost),
          ChartStats::measure(ChartMeasure::Net)})
        model->setFooter(other.sumAlias, {});
    model->setFormat(m_column, GridFormat::Text);
    model->setAlignment(m_column, Qt::AlignCenter);
    model->setFormat(m.sumAlias, m.money ? GridFormat::Money : GridFormat::Integer);
    model->setAlignment(m.sumAlias, Qt::AlignCenter);
    model->setFormat(m.percentAlias, GridFormat::Percent);
    model->setFooter(m_column, {FooterKind::Count, QStringLiteral("记录数合计：%1"), Qt::AlignCenter});
    model->setFooter(m.sumAlias, {FooterKind::Sum, QString(), Qt::AlignCenter});
    if (m_statement.isEmpty()) return;
    BusyCursor busy;
    ChartStats::installShareFunction(DM->ADOC1());
    m_grid->setQuery(DM->ADOC1(), m_statement, ChartStats::params(m_totals, m_measure));
}

QChartView* Tfrmzcsltjfx::currentChartView() const {
    return m_pages->currentIndex() == 0 ? m_pieView : m_barView;
}

bool Tfrmzcsltjfx::CmdExportClick() {
    if (m_pages->currentIndex() == 2) return false;
    QFileDialog dialog(this, QStringLiteral("保存图片"), QString(), QStringLiteral("Bitmaps (*.bmp)"));
    dialog.setObjectName(QStringLiteral("SavePictureDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    QString path = dialog.selectedFiles().constFirst();
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".bmp");
    QChartView* view = currentChartView();
    QSize size = view->size();
    if (!view->isVisible() || size.width() < 100 || size.height() < 100) size = QSize(640, 480);
    view->resize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        view->render(&p);
    }
    if (!image.save(path, "BMP")) {
        Msg::warning(QStringLiteral("图片无法保存到“%1”。").arg(path));
        return false;
    }
    return true;
}

void Tfrmzcsltjfx::BtnPrintClick() {
    if (m_pages->currentIndex() == 2) {
        PrintGridList(m_grid, listTexts(ListKey),
                      windowTitle() + QStringLiteral("——") + ChartStats::title(m_caption, m_measure));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    QChartView* view = currentChartView();
    QPainter p;
    if (!p.begin(&printer)) {
        Msg::warning(QStringLiteral("打印失败，请检查打印机设置。"));
        return;
    }
    // The chart fills the page's width, keeping its proportions.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    QSize size = view->size();
    if (!view->isVisible() || size.width() < 100) size = QSize(640, 480);
    view->resize(size);
    const double scale = page.width() / size.width();
    view->render(&p, QRectF(0, 0, page.width(), size.height() * scale), view->rect());
    p.end();
}

void Tfrmzcsltjfx::ExcelBtnClick() {
    if (m_pages->currentIndex() != 2) return;
    ExportToExcel(m_grid, listTexts(ListKey));
}
