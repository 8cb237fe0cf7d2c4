#include "reports/zcsltjfx.h"

#include "core/fonts.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/pdftext.h"
#include "core/savefile.h"
#include "core/screenfit.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/partialfile.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"
#include "widgets/printbeside.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPicture>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtMath>

#include <cmath>
#include <functional>
#include <numeric>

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

// The share of the category width the bars take, all groups side by side.
constexpr double BarWidth = 0.9;
// Groups named on the bar chart's axis; past this the legend names them.
constexpr int MaxAxisGroups = 200;
// Labels tried for a place, the largest values first.
constexpr int MaxLabels = 400;

QFont labelFont() {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    return withMappedGlyphs(f);
}

// The middle of the n-th of `count` bars, in the value axis' units.
double barCentre(int n, int count) {
    return -BarWidth / 2 + (n + 0.5) * BarWidth / count;
}

// A place a label may take: its rectangle in chart coordinates, the text
// read upwards when turned.
struct Spot {
    QRectF rect;
    bool turned = false;
};

// Shows the labels of the largest values at the first of their spots that
// covers no other label, hiding the rest. `spots` gives the places of label
// n for its unturned size.
void showLabels(QChart* chart, QList<QGraphicsSimpleTextItem*>& items, const QStringList& texts,
                const QList<ChartRow>& rows, const QRectF& bounds,
                const std::function<QList<Spot>(int, QSizeF)>& spots) {
    QList<int> order(texts.size()); // label n shows the value of rows[n]
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rows[a].sum > rows[b].sum; });
    order.resize(qMin<qsizetype>(order.size(), MaxLabels));
    while (items.size() < order.size()) {
        auto* item = new QGraphicsSimpleTextItem(chart);
        item->setFont(labelFont());
        item->setZValue(10);
        items << item;
    }
    while (items.size() > order.size())
        delete items.takeLast();
    QList<QList<Spot>> places;
    QList<QList<QRectF>> candidates;
    QList<qint64> tried; // the order above, as weights
    for (int i = 0; i < order.size(); ++i) {
        QGraphicsSimpleTextItem* item = items[i];
        item->setText(texts[order[i]]);
        places << spots(order[i], item->boundingRect().size());
        QList<QRectF> rects;
        for (const Spot& spot : places.last())
            rects << spot.rect;
        candidates << rects;
        tried << qint64(order.size() - i);
    }
    const QList<int> chosen = ChartStats::placeLabels(candidates, tried, bounds);
    for (int i = 0; i < order.size(); ++i) {
        QGraphicsSimpleTextItem* item = items[i];
        item->setVisible(chosen[i] >= 0);
        if (chosen[i] < 0) continue;
        const Spot& spot = places[i][chosen[i]];
        item->setRotation(spot.turned ? -90 : 0);
        item->setPos(spot.turned ? spot.rect.bottomLeft() : spot.rect.topLeft());
    }
}

QPixmap swatch(const QColor& colour) {
    QPixmap p(12, 12);
    p.fill(colour);
    return p;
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
    m_legend = new QListWidget(this);
    m_legend->setObjectName(QStringLiteral("ChartLegend"));
    m_legend->setAccessibleName(QStringLiteral("图例"));
    m_legend->setSelectionMode(QAbstractItemView::NoSelection);
    m_legend->setFocusPolicy(Qt::NoFocus);
    m_legend->setFixedWidth(170);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_legend);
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
    pie->legend()->hide(); // the legend list beside the charts names every group
    pie->setAnimationOptions(QChart::NoAnimation);
    m_pie = new QPieSeries(pie);
    m_pie->setPieSize(0.6); // room for the labels around it
    pie->addSeries(m_pie);
    m_pieView = new QChartView(pie, this);
    m_pieView->setObjectName(QStringLiteral("DBChart1"));
    m_pieView->setRenderHint(QPainter::Antialiasing);

    auto* bar = new QChart;
    bar->setTitleBrush(Qt::blue);
    bar->setTitleFont(titleFont());
    bar->legend()->hide();
    bar->setAnimationOptions(QChart::NoAnimation);
    m_bars = new QBarSeries(bar);
    m_bars->setBarWidth(BarWidth);
    m_bars->setLabelsVisible(false); // labelled in the list's number format, see placeBarLabels
    bar->addSeries(m_bars);
    // Every group is one bar of the one category at 0; the axis names the
    // stretch of each bar.
    m_groupAxis = new QCategoryAxis(bar);
    m_groupAxis->setTitleText(QStringLiteral("统计选项"));
    m_groupAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    m_groupAxis->setLabelsAngle(-90);
    m_groupAxis->setGridLineVisible(false);
    m_groupAxis->setRange(-0.5, 0.5);
    bar->addAxis(m_groupAxis, Qt::AlignBottom);
    m_bars->attachAxis(m_groupAxis);
    auto* y = new QValueAxis(bar);
    y->setLabelFormat(QStringLiteral("%.0f"));
    bar->addAxis(y, Qt::AlignLeft);
    m_bars->attachAxis(y);
    m_barView = new QChartView(bar, this);
    m_barView->setObjectName(QStringLiteral("DBChart2"));
    m_barView->setRenderHint(QPainter::Antialiasing);
    connect(pie, &QChart::plotAreaChanged, this, [this] { placePieLabels(); });
    connect(bar, &QChart::plotAreaChanged, this, [this] { placeBarLabels(); });
}

QChart* Tfrmzcsltjfx::pieChart() const {
    return m_pieView->chart();
}

QChart* Tfrmzcsltjfx::barChart() const {
    return m_barView->chart();
}

QString Tfrmzcsltjfx::valueText(ChartSum sum) const {
    const GridFormat format = ChartStats::measure(m_measure).money ? GridFormat::Money : GridFormat::Integer;
    return SqlGridModel::formatText(format, SqlExt::wideValue(sum));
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
        Msg::exception(e.reason());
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
            Msg::exception(e.reason());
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
    m_legend->clear();
    const bool money = ChartStats::measure(m_measure).money;
    double max = 0;
    QList<QBarSet*> sets;
    QList<QPieSlice*> slices;
    for (int i = 0; i < rows.size(); ++i) {
        const ChartRow& r = rows[i];
        // Drawn from doubles, near enough for a picture at any size; the
        // texts beside them are exact.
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
        // A pie has no room for a negative group (Qt would draw its size as
        // if positive): it gets no slice, the legend still names it.
        auto* slice = new QPieSlice(text, qMax(0.0, value));
        slice->setBrush(groupColour(i));
        slice->setLabelVisible(false); // labelled where there is room, see placePieLabels
        slices << slice;
        auto* entry = new QListWidgetItem(QIcon(swatch(groupColour(i))), text, m_legend);
        entry->setToolTip(text); // a long name is cut in the list
    }
    m_bars->append(sets);
    m_pie->append(slices);
    pie->addSeries(m_pie);
    bar->addSeries(m_bars);
    for (QAbstractAxis* axis : axes)
        m_bars->attachAxis(axis);
    // The axis names each bar while their names can be told apart; labels
    // are unique on the axis, so a repeated one (NULL and '' both show
    // empty) gets zero-width spaces.
    for (const QString& label : m_groupAxis->categoriesLabels())
        m_groupAxis->remove(label);
    if (rows.size() <= MaxAxisGroups) {
        QSet<QString> used;
        m_groupAxis->setStartValue(-BarWidth / 2);
        for (int i = 0; i < rows.size(); ++i) {
            QString label = rows[i].label;
            while (used.contains(label))
                label += QChar(0x200B);
            used << label;
            m_groupAxis->append(label, -BarWidth / 2 + (i + 1) * BarWidth / rows.size());
        }
    }
    m_groupAxis->setRange(-0.5, 0.5);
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
    placeValueLabels();
    return true;
}

void Tfrmzcsltjfx::placeValueLabels() {
    placeBarLabels();
    placePieLabels();
}

// Over each bar its value, in the list's number format; turned upwards where
// bars are narrow, inside the bar's top where the plot ends above it.
void Tfrmzcsltjfx::placeBarLabels() {
    QChart* chart = barChart();
    const QList<QBarSet*> sets = m_bars->barSets();
    QStringList texts;
    for (int i = 0; i < sets.size() && i < m_rows.size(); ++i)
        texts << valueText(m_rows[i].sum);
    const int count = int(texts.size());
    const QRectF plot = chart->plotArea();
    showLabels(chart, m_barLabels, texts, m_rows, plot, [&](int n, QSizeF size) {
        const QPointF top = chart->mapToPosition(QPointF(barCentre(n, count), sets[n]->at(0)), m_bars);
        const double w = size.width();
        const double h = size.height();
        const double y = qMin(top.y(), plot.bottom()); // negative values: at the axis
        return QList<Spot>{{QRectF(top.x() - w / 2, y - h - 2, w, h), false},
                           {QRectF(top.x() - h / 2, y - w - 2, h, w), true},
                           {QRectF(top.x() - w / 2, y + 2, w, h), false},
                           {QRectF(top.x() - h / 2, y + 2, h, w), true}};
    });
}

// Outside each slice, by its middle, the group and its value; further out
// when nearer places are taken; none for a slice with no room left.
void Tfrmzcsltjfx::placePieLabels() {
    QChart* chart = pieChart();
    const QList<QPieSlice*> slices = m_pie->slices();
    QStringList texts;
    for (int i = 0; i < slices.size() && i < m_rows.size(); ++i)
        texts << slices[i]->label();
    // The pie's place in its plot area, as the chart draws it.
    const QRectF plot = chart->plotArea();
    const QPointF centre(plot.left() + plot.width() * m_pie->horizontalPosition(),
                         plot.top() + plot.height() * m_pie->verticalPosition());
    const double radius = qMin(plot.width(), plot.height()) / 2 * m_pie->pieSize();
    showLabels(chart, m_pieLabels, texts, m_rows, plot, [&](int n, QSizeF size) {
        const double angle = qDegreesToRadians(slices[n]->startAngle() + slices[n]->angleSpan() / 2);
        const double sin = std::sin(angle);
        const double cos = std::cos(angle); // angles run clockwise from twelve o'clock
        QList<Spot> spots;
        for (int ring = 0; ring < 4; ++ring) {
            const double r = radius + 6 + ring * size.height();
            const QPointF at(centre.x() + sin * r, centre.y() - cos * r);
            // Beside the point on the pie's side, or over or under it at the top and bottom.
            QRectF rect(QPointF(), size);
            if (std::abs(sin) < 0.3) {
                rect.moveCenter(at);
                rect.moveTop(cos > 0 ? at.y() - size.height() : at.y());
            } else {
                rect.moveCenter(at);
                if (sin > 0)
                    rect.moveLeft(at.x());
                else
                    rect.moveRight(at.x());
            }
            spots.append({rect, false});
        }
        return spots;
    });
}

void Tfrmzcsltjfx::PageControl1Change() {
    const bool table = m_pages->currentIndex() == 2;
    m_excel->setEnabled(table);
    m_export->setEnabled(!table);
    m_legend->setVisible(!table);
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
    m_grid->setQuery(DM->ADOC1(), m_statement, ChartStats::params(m_totals, m_measure));
}

QChartView* Tfrmzcsltjfx::currentChartView() const {
    return m_pages->currentIndex() == 0 ? m_pieView : m_barView;
}

namespace {
const SaveFile::Dialog& pictureDialog() {
    static const SaveFile::Dialog dialog{QStringLiteral("SavePictureDialog1"), QStringLiteral("保存图片"),
                                         QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("bmp")};
    return dialog;
}

// Writes every byte into the file at `path` (made beforehand): false when
// the system takes any of them back (a full disk).
bool writeWhole(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) return false;
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

// The chart view at the size it is shown (640 × 480 while hidden or too
// small), laid out for that size.
QSize chartSize(QChartView* view) {
    QSize size = view->size();
    if (!view->isVisible() || size.width() < 100 || size.height() < 100) size = QSize(640, 480);
    view->resize(size);
    return size;
}
} // namespace

bool Tfrmzcsltjfx::CmdExportClick() {
    if (m_pages->currentIndex() == 2) return false;
    SaveFile::Choice choice = SaveFile::choose(this, pictureDialog());
    if (choice.isEmpty() || !SaveFile::mayWrite(choice.path)) return false;
    QChartView* view = currentChartView();
    const QSize size = chartSize(view);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        view->render(&p);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    // Written beside the target and renamed over what stood there when the
    // user agreed, once whole: a failed save leaves the file that was there
    // as it was.
    PartialFile partial(choice.path);
    const SaveFile::Placed placed = partial.isValid() && !bytes.isEmpty() && writeWhole(partial.path(), bytes)
                                        ? SaveFile::place(this, pictureDialog(), partial, choice)
                                        : SaveFile::Placed::Failed;
    if (placed == SaveFile::Placed::Failed)
        Msg::warning(SaveFile::writeFailed(
            QStringLiteral("图片无法保存到“%1”。").arg(QDir::toNativeSeparators(choice.path)),
            partial.whyNotWritten()));
    return placed == SaveFile::Placed::Yes;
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
    // A chart view paints on the window's thread only: it is recorded here,
    // and the printout (PrintBeside, as every printout) plays the recording.
    QChartView* view = currentChartView();
    const QSize size = chartSize(view);
    QPicture chart;
    {
        QPainter p(&chart);
        view->render(&p, QRectF(QPointF(0, 0), size), view->rect());
    }
    QString error;
    const PrintBeside::Result done = PrintBeside::run(
        &printer, this, QStringLiteral("打印"),
        [&](QPrinter* device, const PrintBeside::Progress& progress) {
            QPainter p;
            if (!progress(0, 1) || !p.begin(device)) return false;
            // The chart fills the page's width, keeping its proportions (its
            // height where it is taller than the page). A picture plays at
            // its own size on the page (scaled by the resolutions of the
            // two): that is taken out.
            const QRectF page = device->pageLayout().paintRectPixels(device->resolution());
            const double scale = qMin(page.width() / size.width(), page.height() / size.height());
            p.scale(scale * chart.logicalDpiX() / device->logicalDpiX(),
                    scale * chart.logicalDpiY() / device->logicalDpiY());
            p.drawPicture(0, 0, chart);
            PdfText::noteDrawn(chart);
            return p.end();
        },
        &error);
    if (done == PrintBeside::Result::Failed) PrintBeside::showFailure(error);
}

void Tfrmzcsltjfx::ExcelBtnClick() {
    if (m_pages->currentIndex() != 2) return;
    ExportToExcel(m_grid, listTexts(ListKey));
}
