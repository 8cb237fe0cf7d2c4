#include "reports/reportpreview.h"

#include "core/modal.h"
#include "core/msg.h"
#include "core/savefile.h"
#include "core/screenfit.h"
#include "db/background.h"
#include "db/sql.h"
#include "reports/reportrender.h"
#include "reports/reporttemplate.h"
#include "widgets/printbeside.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <atomic>

namespace {
QPushButton* button(QWidget* parent, QBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// Applies the paper, orientation and margins of a printer's layout.
PageSetup setupFromLayout(const QPageLayout& layout) {
    PageSetup page;
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    page.width = size.width();
    page.height = size.height();
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    page.margins = layout.margins(QPageLayout::Millimeter);
    return page;
}

void setUpPrinter(QPrinter* printer, const PageSetup& page) {
    const QSizeF portrait(qMin(page.width, page.height), qMax(page.width, page.height));
    printer->setPageLayout(
        QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait, page.margins,
                    QPageLayout::Millimeter));
}
} // namespace

ReportPreview::ReportPreview(Report* report, PreparedReport prepared, QWidget* parent)
    : QDialog(parent), m_report(report), m_prepared(std::move(prepared)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    ScreenFit::install(this);

    auto* top = new QHBoxLayout;
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("CmbZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    m_zoomBox->setCurrentIndex(2);
    m_zoomBox->setAccessibleName(QStringLiteral("缩放"));
    top->addWidget(m_zoomBox);
    QPushButton* first = button(this, top, "BtnFirst", QStringLiteral("首页"));
    QPushButton* prior = button(this, top, "BtnPrior", QStringLiteral("上一页"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("SpnPage"));
    m_pageBox->setAccessibleName(QStringLiteral("页码"));
    top->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    top->addWidget(m_pageCount);
    QPushButton* next = button(this, top, "BtnNext", QStringLiteral("下一页"));
    QPushButton* last = button(this, top, "BtnLast", QStringLiteral("末页"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("EdtFind"));
    m_find->setPlaceholderText(QStringLiteral("查找内容"));
    m_find->setAccessibleName(QStringLiteral("查找内容"));
    // Never so narrow that the hint is cut off: the text, the frame's margins
    // and room for the cursor.
    m_find->setMinimumWidth(m_find->fontMetrics().horizontalAdvance(m_find->placeholderText()) +
                            3 * m_find->fontMetrics().averageCharWidth());
    top->addWidget(m_find);
    QPushButton* find = button(this, top, "BtnFind", QStringLiteral("查找(&F)"));
    QPushButton* setup = button(this, top, "BtnPageSetup", QStringLiteral("页面设置(&S)"));
    QPushButton* print = button(this, top, "BtnPrint", QStringLiteral("打印(&P)"));
    QPushButton* pdf = button(this, top, "BtnSavePdf", QStringLiteral("保存为PDF(&D)"));
    QPushButton* close = button(this, top, "BtnClose", QStringLiteral("退出(&X)"));
    top->addStretch();

    m_view = new QLabel(this);
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollPage"));
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_scroll);

    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(m_zoomBox->currentData().toDouble()); });
    connect(first, &QPushButton::clicked, this, [this] { setPage(0); });
    connect(prior, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(next, &QPushButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(last, &QPushButton::clicked, this, [this] { setPage(m_prepared.pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    connect(find, &QPushButton::clicked, this, &ReportPreview::BtnFindClick);
    connect(m_find, &QLineEdit::returnPressed, this, &ReportPreview::BtnFindClick);
    connect(setup, &QPushButton::clicked, this, &ReportPreview::BtnPageSetupClick);
    connect(print, &QPushButton::clicked, this, &ReportPreview::BtnPrintClick);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::BtnSavePdfClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    showPage();
}

bool ReportPreview::prepare(const Report& report, QWidget* owner, PreparedReport* out) {
    bool cancelled = false;
    if (!report.anyThreadSources()) {
        *out = report.prepare();
        return true;
    }
    installReportFontSubstitutions(); // fonts are global: set here, before the other thread lays out
    QProgressDialog progress(QStringLiteral("正在生成报表，请稍候……"), QStringLiteral("取消"), 0, 0, owner);
    progress.setObjectName(QStringLiteral("PrepareProgress"));
    progress.setWindowTitle(QStringLiteral("打印预览"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    std::atomic<int> pages{0};
    std::atomic<bool> stop{false};
    QString error;
    Background::runBeside(
        [&] {
            try {
                *out = report.prepare(
                    [&](int n) {
                        pages = n;
                        return !stop.load();
                    },
                    &cancelled);
            } catch (const DbError& e) {
                error = e.reason();
            }
        },
        [&] {
            // No page yet while the rows are read.
            if (pages > 0)
                progress.setLabelText(QStringLiteral("正在生成报表，请稍候……（第%1页）").arg(int(pages)));
            if (progress.wasCanceled()) stop = true;
        });
    progress.reset();
    if (!error.isEmpty()) throw DbError(error);
    return !cancelled;
}

void ReportPreview::setPage(int page) {
    page = qBound(0, page, qMax(0, m_prepared.pageCount() - 1));
    if (page == m_page && m_pageBox->value() == page + 1) return;
    m_page = page;
    showPage();
}

void ReportPreview::setZoom(double zoom) {
    m_zoom = qBound(0.1, zoom, 8.0);
    showPage();
}

void ReportPreview::showPage() {
    const int count = m_prepared.pageCount();
    m_pageBox->blockSignals(true);
    m_pageBox->setRange(1, qMax(1, count));
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    m_pageCount->setText(QStringLiteral("/ %1").arg(count));
    if (count == 0) return;
    const double dpi = logicalDpiX() * m_zoom;
    QImage img = ReportRender::pageImage(m_prepared, m_page, dpi * devicePixelRatio());
    img.setDevicePixelRatio(devicePixelRatio());
    m_view->setPixmap(QPixmap::fromImage(img));
}

bool ReportPreview::findText(const QString& text) {
    if (text.isEmpty() || m_prepared.pageCount() == 0) return false;
    const int page = m_prepared.findText(text, (m_page + 1) % m_prepared.pageCount());
    if (page < 0) return false;
    setPage(page);
    return true;
}

void ReportPreview::BtnFindClick() {
    if (!findText(m_find->text())) Msg::info(QStringLiteral("没有找到“%1”。").arg(m_find->text()));
}

void ReportPreview::applyPageSetup(const PageSetup& page) {
    m_report->setPageSetup(page);
    PreparedReport pages;
    try {
        if (!prepare(*m_report, this, &pages)) return; // cancelled: the pages shown stay
    } catch (const DbError& e) {
        Msg::exception(e.reason());
        return;
    }
    m_prepared = std::move(pages);
    m_page = qMin(m_page, qMax(0, m_prepared.pageCount() - 1));
    showPage();
}

void ReportPreview::BtnPageSetupClick() {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer, m_prepared.pageSetup);
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    if (Modal::exec(&dialog) == QDialog::Accepted) applyPageSetup(setupFromLayout(printer.pageLayout()));
}

void ReportPreview::BtnPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer, m_prepared.pageSetup);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, qMax(1, m_prepared.pageCount()));
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    print(&printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

bool ReportPreview::print(QPrinter* printer, int fromPage, int toPage) {
    QString error;
    const PrintBeside::Result done = PrintBeside::run(
        printer, this, QStringLiteral("打印"),
        [&](QPrinter* device, const PrintBeside::Progress& progress) {
            return ReportRender::print(m_prepared, device, fromPage, toPage, progress);
        },
        &error);
    if (done == PrintBeside::Result::Failed) PrintBeside::showFailure(error);
    return done == PrintBeside::Result::Printed;
}

bool ReportPreview::savePdf(const QString& path, const std::optional<FileIdentity>& standing) {
    QString error;
    const PrintBeside::Result done = ReportRender::exportPdf(m_prepared, path, this, standing, &error);
    if (done == PrintBeside::Result::Failed) Msg::warning(error);
    return done == PrintBeside::Result::Printed;
}

void ReportPreview::BtnSavePdfClick() {
    const SaveFile::Choice choice = SaveFile::choose(this, SaveFile::pdfDialog());
    if (!choice.isEmpty()) savePdf(choice.path, choice.standing);
}
