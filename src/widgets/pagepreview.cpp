#include "widgets/pagepreview.h"

#include "core/modal.h"
#include "core/msg.h"
#include "core/savefile.h"
#include "core/screenfit.h"
#include "db/sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <iterator>

// ---------------------------------------------------------------- document

PrintBeside::Result PagedDocument::writePdf(const QString& path, QWidget* owner,
                                            const std::optional<FileIdentity>& standing, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("kvgdzc"));
    printer.setDocName(title());
    printer.setPageLayout(pageLayout());
    return PrintBeside::run(
        &printer, owner, SaveFile::pdfDialog().title,
        [this](QPrinter* device, const PrintBeside::Progress& progress) {
            return paint(device, 0, 0, progress);
        },
        error, standing);
}

// ---------------------------------------------------------------- page set-up

namespace {
// Sizes within half a millimetre are the same paper.
bool sameSize(const QSizeF& a, const QSizeF& b) {
    return qAbs(a.width() - b.width()) < 0.5 && qAbs(a.height() - b.height()) < 0.5;
}

// The printable area left by margins at least this large each way (mm).
constexpr double LeastPrintable = 20;
} // namespace

QDoubleSpinBox* PageSetupDialog::millimetreBox(QWidget* parent, const char* name, double value, double min) {
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(min, 1000);
    b->setDecimals(1);
    b->setSuffix(QStringLiteral(" mm"));
    b->setValue(value);
    b->setKeyboardTracking(false);
    return b;
}

QList<QPageSize::PageSizeId> PageSetupDialog::papers() {
    return {QPageSize::A3, QPageSize::A4,     QPageSize::A5,   QPageSize::B4,
            QPageSize::B5, QPageSize::Letter, QPageSize::Legal};
}

QPageLayout PageSetupDialog::layoutOf(const QSizeF& size, const QMarginsF& margins) {
    const bool landscape = size.width() > size.height();
    const QSizeF standing(qMin(size.width(), size.height()), qMax(size.width(), size.height()));
    QPageSize paper(standing, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    for (QPageSize::PageSizeId id : papers())
        if (sameSize(QPageSize::size(id, QPageSize::Millimeter), standing)) paper = QPageSize(id);
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Millimeter);
}

PageSetupDialog::PageSetupDialog(const QPageLayout& layout, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    auto* form = new QFormLayout;
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("CmbPaper"));
    const QList<QPageSize::PageSizeId> listed = papers();
    int current = int(listed.size());
    const QSizeF standing(qMin(size.width(), size.height()), qMax(size.width(), size.height()));
    for (int i = 0; i < listed.size(); ++i) {
        m_paper->addItem(QPageSize::name(listed[i]));
        if (sameSize(QPageSize::size(listed[i], QPageSize::Millimeter), standing)) current = i;
    }
    m_paper->addItem(QStringLiteral("自定义"));
    m_paper->setCurrentIndex(current);
    form->addRow(QStringLiteral("纸张"), m_paper);
    m_width = millimetreBox(this, "SpnWidth", size.width(), 1);
    m_height = millimetreBox(this, "SpnHeight", size.height(), 1);
    form->addRow(QStringLiteral("宽度"), m_width);
    form->addRow(QStringLiteral("高度"), m_height);
    m_landscape = new QCheckBox(QStringLiteral("横向"), this);
    m_landscape->setObjectName(QStringLiteral("ChkLandscape"));
    m_landscape->setChecked(landscape);
    form->addRow(QString(), m_landscape);
    const char* names[] = {"SpnLeft", "SpnTop", "SpnRight", "SpnBottom"};
    const QString labels[] = {QStringLiteral("左边距"), QStringLiteral("上边距"), QStringLiteral("右边距"),
                              QStringLiteral("下边距")};
    const double values[] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetreBox(this, names[i], values[i], 0);
        form->addRow(labels[i], m_margins[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
    connect(m_landscape, &QCheckBox::toggled, this, [this](bool on) {
        // The paper turns: width and height trade places.
        const double w = m_width->value(), h = m_height->value();
        if ((on && w < h) || (!on && w > h)) {
            m_width->setValue(h);
            m_height->setValue(w);
        }
    });
    paperChanged();
}

void PageSetupDialog::paperChanged() {
    const QList<QPageSize::PageSizeId> listed = papers();
    const int i = m_paper->currentIndex();
    const bool custom = i >= listed.size();
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    if (custom) return;
    const QSizeF s = QPageSize::size(listed[i], QPageSize::Millimeter);
    const bool landscape = m_landscape->isChecked();
    m_width->setValue(landscape ? s.height() : s.width());
    m_height->setValue(landscape ? s.width() : s.height());
}

QPageLayout PageSetupDialog::pageLayout() const {
    const QMarginsF margins(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(),
                            m_margins[3]->value());
    QPageLayout layout = layoutOf(QSizeF(m_width->value(), m_height->value()), margins);
    // A square paper turns only when asked.
    if (qFuzzyCompare(m_width->value(), m_height->value()))
        layout.setOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    return layout;
}

void PageSetupDialog::accept() {
    if (m_width->value() - m_margins[0]->value() - m_margins[2]->value() < LeastPrintable ||
        m_height->value() - m_margins[1]->value() - m_margins[3]->value() < LeastPrintable) {
        Msg::warning(QStringLiteral("页边距太大，纸张上留下的打印区域不足%1毫米。").arg(LeastPrintable));
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- preview

namespace {
QPushButton* button(QWidget* parent, QBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}
} // namespace

PagePreview::PagePreview(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    ScreenFit::install(this);

    m_commands = new QHBoxLayout;
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("CmbZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    m_zoomBox->setCurrentIndex(2);
    m_zoomBox->setAccessibleName(QStringLiteral("缩放"));
    m_commands->addWidget(m_zoomBox);
    QPushButton* first = button(this, m_commands, "BtnFirst", QStringLiteral("首页"));
    QPushButton* prior = button(this, m_commands, "BtnPrior", QStringLiteral("上一页"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("SpnPage"));
    m_pageBox->setAccessibleName(QStringLiteral("页码"));
    m_pageBox->setKeyboardTracking(false);
    m_commands->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("LblPageCount"));
    m_commands->addWidget(m_pageCount);
    QPushButton* next = button(this, m_commands, "BtnNext", QStringLiteral("下一页"));
    QPushButton* last = button(this, m_commands, "BtnLast", QStringLiteral("末页"));
    m_insertAt = m_commands->count();
    m_portrait = button(this, m_commands, "BtnPortrait", QStringLiteral("纵向(&O)"));
    m_landscape = button(this, m_commands, "BtnLandscape", QStringLiteral("横向(&L)"));
    // Checkable, each showing whether it is the page's orientation; not an
    // exclusive group, so that Tab reaches both.
    for (QPushButton* b : {m_portrait, m_landscape})
        b->setCheckable(true);
    QPushButton* setup = button(this, m_commands, "BtnPageSetup", QStringLiteral("页面设置(&S)"));
    QPushButton* print = button(this, m_commands, "BtnPrint", QStringLiteral("打印(&P)"));
    QPushButton* pdf = button(this, m_commands, "BtnSavePdf", QStringLiteral("保存为PDF(&D)"));
    QPushButton* close = button(this, m_commands, "BtnClose", QStringLiteral("退出(&X)"));
    m_commands->addStretch();

    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("LblPage"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollPage"));
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_commands);
    layout->addWidget(m_scroll);

    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(m_zoomBox->currentData().toDouble()); });
    connect(first, &QPushButton::clicked, this, [this] { setPage(0); });
    connect(prior, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(next, &QPushButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(last, &QPushButton::clicked, this, [this] { setPage(pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    // Toggled, not clicked: a screen reader's toggle action checks the
    // button without a click. Unchecking the orientation shown changes
    // nothing: the button shows it again.
    for (QPushButton* b : {m_portrait, m_landscape})
        connect(b, &QPushButton::toggled, this, [this, b](bool on) {
            if (on)
                orientationChosen(b == m_portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
            else
                showOrientation();
        });
    connect(setup, &QPushButton::clicked, this, &PagePreview::BtnPageSetupClick);
    connect(print, &QPushButton::clicked, this, &PagePreview::BtnPrintClick);
    connect(pdf, &QPushButton::clicked, this, &PagePreview::BtnSavePdfClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The page, not a command, has the focus first: PageDown and PageUp turn
    // the pages, the arrows move over it.
    m_scroll->setFocus();
}

PagePreview::~PagePreview() {
    if (m_thread) m_thread->wait();
}

void PagePreview::addCommands(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        m_commands->insertWidget(m_insertAt++, w);
    orderTabs();
}

void PagePreview::orderTabs() {
    // Along the command row, then the page.
    QList<QWidget*> order;
    for (int i = 0; i < m_commands->count(); ++i)
        if (QWidget* w = m_commands->itemAt(i)->widget(); w && (w->focusPolicy() & Qt::TabFocus)) order << w;
    order << m_scroll;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void PagePreview::setDocument(PagedDocument* document) {
    finishPainting();
    m_doc = document;
    ++m_generation;
    m_page = 0;
    orderTabs();
    refresh();
}

int PagePreview::pageCount() const {
    return m_doc ? m_doc->pageCount() : 0;
}

QPageLayout PagePreview::pageLayout() const {
    return m_doc ? m_doc->pageLayout() : QPageLayout();
}

void PagePreview::setPage(int page) {
    page = qBound(0, page, qMax(0, pageCount() - 1));
    if (page == m_page && m_pageBox->value() == page + 1) return;
    m_page = page;
    refresh();
}

void PagePreview::setZoom(double zoom) {
    m_zoom = qBound(0.1, zoom, 8.0);
    {
        const QSignalBlocker quiet(m_zoomBox);
        const int listed = m_zoomBox->findData(m_zoom);
        if (listed >= 0) m_zoomBox->setCurrentIndex(listed);
    }
    refresh();
}

bool PagePreview::isPageShown() const {
    return pageCount() == 0 || m_shown == wanted();
}

PagePreview::Wanted PagePreview::wanted() const {
    return {m_page, logicalDpiX() * m_zoom * devicePixelRatio(), m_generation};
}

void PagePreview::refresh() {
    const int count = pageCount();
    {
        const QSignalBlocker quiet(m_pageBox);
        m_pageBox->setRange(1, qMax(1, count));
        m_pageBox->setValue(m_page + 1);
    }
    m_pageCount->setText(QStringLiteral("/ %1").arg(count));
    m_scroll->setAccessibleName(QStringLiteral("第%1页 共%2页").arg(m_page + 1).arg(count));
    showOrientation();
    requestPage();
}

void PagePreview::showOrientation() {
    const bool landscape = pageLayout().orientation() == QPageLayout::Landscape;
    const QSignalBlocker quietPortrait(m_portrait);
    const QSignalBlocker quietLandscape(m_landscape);
    m_portrait->setChecked(!landscape);
    m_landscape->setChecked(landscape);
}

// ---- painting the shown page beside the window

void PagePreview::requestPage() {
    // A preview never shown (a test's) paints nothing.
    if (!isVisible() || !m_doc || pageCount() == 0 || m_shown == wanted()) return;
    if (!m_thread) startPainting(); // else the page follows when the one painted ends
}

void PagePreview::startPainting() {
    if (m_holding || !m_doc || pageCount() == 0) return;
    m_painting = wanted();
    std::function<QImage()> work = m_doc->pageImage(m_painting.page, m_painting.dpi);
    const int id = ++m_paintingId;
    m_thread.reset(QThread::create([this, work = std::move(work), id] {
        // The result is read on the window's thread once this thread ended.
        try {
            m_image = work();
        } catch (const DbError& e) {
            m_error = e.reason();
        }
        QMetaObject::invokeMethod(
            this, [this, id] { paintingEnded(id); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void PagePreview::paintingEnded(int id) {
    if (!m_thread || id != m_paintingId) return; // collected already
    collectPainting();
    requestPage();
}

void PagePreview::collectPainting() {
    m_thread->wait();
    m_thread.reset();
    const QImage image = std::exchange(m_image, QImage());
    const QString error = std::exchange(m_error, QString());
    if (!error.isEmpty()) {
        // Shown as it was; said once, not again for every page asked.
        m_shown = m_painting;
        if (error != m_errorSaid) {
            m_errorSaid = error;
            Msg::exception(error);
        }
        return;
    }
    if (m_painting.generation != m_generation) return; // a layout no longer shown
    m_shown = m_painting;
    if (m_shown != wanted()) return; // another page or zoom is wanted now
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio());
    m_view->setPixmap(pixmap);
    // Another page is read from its top.
    if (m_shown.page != m_viewPage) {
        m_viewPage = m_shown.page;
        m_scroll->verticalScrollBar()->setValue(0);
    }
    emit pageShown();
}

void PagePreview::finishPainting() {
    if (m_thread) collectPainting();
}

void PagePreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    requestPage();
}

void PagePreview::done(int result) {
    finishPainting();
    QDialog::done(result);
}

bool PagePreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
        case Qt::Key_PageDown:
            setPage(m_page + 1);
            return true;
        case Qt::Key_PageUp:
            setPage(m_page - 1);
            return true;
        case Qt::Key_Home:
            if (!control) break;
            setPage(0);
            return true;
        case Qt::Key_End:
            if (!control) break;
            setPage(pageCount() - 1);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- commands

bool PagePreview::applyPageLayout(const QPageLayout& layout) {
    if (!m_doc || m_busy) {
        showOrientation();
        return false;
    }
    finishPainting();
    m_busy = m_holding = true;
    const bool done = m_doc->layOut(layout, this);
    m_busy = m_holding = false;
    if (done) {
        ++m_generation;
        m_page = qMin(m_page, qMax(0, pageCount() - 1));
    }
    refresh(); // a cancel shows the orientation it keeps
    return done;
}

void PagePreview::orientationChosen(QPageLayout::Orientation orientation) {
    QPageLayout layout = pageLayout();
    if (layout.orientation() == orientation) return showOrientation();
    layout.setOrientation(orientation);
    applyPageLayout(layout);
}

void PagePreview::BtnPageSetupClick() {
    if (!m_doc || m_busy) return;
    PageSetupDialog dialog(pageLayout(), this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    const QPageLayout chosen = dialog.pageLayout();
    if (!chosen.isEquivalentTo(pageLayout())) applyPageLayout(chosen);
}

QPageLayout PagePreview::afterPrintDialog(const QPageLayout& preview, const QPrinter& printer) {
    QPageLayout chosen = printer.pageLayout();
    bool listed = preview.pageSize().id() != QPageSize::Custom;
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        listed = false;
        for (const QPageSize& size : QPrinterInfo(printer).supportedPageSizes())
            listed = listed || size.isEquivalentTo(preview.pageSize());
    }
    if (!listed) {
        chosen.setPageSize(preview.pageSize());
        chosen.setMargins(preview.margins(chosen.units()));
    }
    return chosen;
}

void PagePreview::BtnPrintClick() {
    if (!m_doc || m_busy) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    // Paper, orientation or margins chosen in the print dialog: the pages
    // are laid out for them first, so what is printed is what was shown.
    const QPageLayout chosen = afterPrintDialog(pageLayout(), printer);
    if (!chosen.isEquivalentTo(pageLayout()) && !applyPageLayout(chosen)) return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    print(&printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

bool PagePreview::print(QPrinter* printer, int fromPage, int toPage) {
    if (!m_doc || m_busy) return false;
    printer->setPageLayout(pageLayout());
    if (!m_doc->title().isEmpty()) printer->setDocName(m_doc->title());
    m_busy = true;
    QString error;
    PagedDocument* doc = m_doc;
    const PrintBeside::Result done = PrintBeside::run(
        printer, this, QStringLiteral("打印"),
        [doc, fromPage, toPage](QPrinter* device, const PrintBeside::Progress& progress) {
            return doc->paint(device, fromPage, toPage, progress);
        },
        &error);
    m_busy = false;
    if (done == PrintBeside::Result::Failed) PrintBeside::showFailure(error);
    return done == PrintBeside::Result::Printed;
}

bool PagePreview::savePdf(const QString& path, const std::optional<FileIdentity>& standing) {
    if (!m_doc || m_busy) return false;
    m_busy = true;
    QString error;
    const PrintBeside::Result done = m_doc->writePdf(path, this, standing, &error);
    m_busy = false;
    if (done == PrintBeside::Result::Failed) Msg::warning(error);
    return done == PrintBeside::Result::Printed;
}

void PagePreview::BtnSavePdfClick() {
    if (!m_doc || m_busy) return;
    const SaveFile::Choice choice = SaveFile::choose(this, SaveFile::pdfDialog());
    if (!choice.isEmpty()) savePdf(choice.path, choice.standing);
}
