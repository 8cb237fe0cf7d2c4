#include "widgets/pagepreview.h"

#include "core/modal.h"
#include "core/msg.h"
#include "core/savefile.h"
#include "core/screenfit.h"
#include "db/sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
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

QPageLayout PageSetupDialog::layoutOf(const QSizeF& size, QPageLayout::Orientation orientation,
                                      const QMarginsF& margins) {
    const QSizeF standing(qMin(size.width(), size.height()), qMax(size.width(), size.height()));
    QPageSize paper(standing, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    for (QPageSize::PageSizeId id : papers())
        if (sameSize(QPageSize::size(id, QPageSize::Millimeter), standing)) paper = QPageSize(id);
    return QPageLayout(paper, orientation, margins, QPageLayout::Millimeter);
}

QPageLayout PageSetupDialog::layoutOf(const QSizeF& size, const QMarginsF& margins) {
    return layoutOf(size, size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                    margins);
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
    // The orientation ticked turns the paper, whichever way round its size
    // was typed: it is printed as 横向 shows it.
    const QMarginsF margins(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(),
                            m_margins[3]->value());
    return layoutOf(QSizeF(m_width->value(), m_height->value()),
                    m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait, margins);
}

void PageSetupDialog::accept() {
    // The room left on the page as it is printed.
    const QSizeF page = pageLayout().fullRect(QPageLayout::Millimeter).size();
    if (page.width() - m_margins[0]->value() - m_margins[2]->value() < LeastPrintable ||
        page.height() - m_margins[1]->value() - m_margins[3]->value() < LeastPrintable) {
        Msg::warning(QStringLiteral("页边距太大，纸张上留下的打印区域不足%1毫米。").arg(LeastPrintable));
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- preview

// The page on the view: a white sheet of the page's size with its picture,
// drawn from the sheet's top left at the zoom asked. The picture is the
// page's at that zoom once painted; until then the one shown before, drawn
// larger or smaller (a zoom chosen) or as it was (a layout made again), or
// none.
class PageView : public QLabel {
  public:
    explicit PageView(QWidget* parent) : QLabel(parent) {}
    // The picture painted at `dpi`, drawn as painted.
    void setPicture(const QPixmap& picture, double dpi) {
        m_paintedAt = m_drawnAt = dpi;
        setPixmap(picture);
    }
    // Draws the picture as a picture at `dpi` would be.
    void drawAt(double dpi) {
        if (m_drawnAt == dpi) return;
        m_drawnAt = dpi;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const QPixmap picture = pixmap();
        if (picture.isNull() || m_paintedAt <= 0) return;
        QPainter painter(this);
        if (m_drawnAt != m_paintedAt) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(m_drawnAt / m_paintedAt, m_drawnAt / m_paintedAt);
        }
        painter.drawPixmap(0, 0, picture);
    }

  private:
    double m_paintedAt = 0;
    double m_drawnAt = 0;
};

namespace {
QPushButton* button(QWidget* parent, QBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The zooms the steps go through, in per cent.
constexpr int ListedZooms[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800};
constexpr int LeastZoom = ListedZooms[0];
constexpr int MostZoom = ListedZooms[std::size(ListedZooms) - 1];

// The zoom in per cent, named for screen readers by its own name (a combo
// box would be named by the item it shows). Its arrows, PageUp and
// PageDown and the wheel go one listed zoom at a time; a zoom may be typed.
class ZoomBox : public QSpinBox {
  public:
    explicit ZoomBox(QWidget* parent) : QSpinBox(parent) {
        setObjectName(QStringLiteral("SpnZoom"));
        setAccessibleName(QStringLiteral("缩放"));
        setRange(LeastZoom, MostZoom);
        setSuffix(QStringLiteral("%"));
        setValue(100);
        setKeyboardTracking(false);
        setAccelerated(false);
    }
    void stepBy(int steps) override {
        setValue(qRound(PagePreview::steppedZoom(value() / 100.0, qBound(-1, steps, 1)) * 100));
        selectAll();
    }
};
} // namespace

double PagePreview::steppedZoom(double zoom, int steps) {
    // Half a per cent either way is the listed zoom itself.
    double percent = zoom * 100;
    for (; steps > 0; --steps) {
        const auto next = std::find_if(std::begin(ListedZooms), std::end(ListedZooms),
                                       [&](int z) { return z > percent + 0.5; });
        if (next == std::end(ListedZooms)) break;
        percent = *next;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::find_if(std::rbegin(ListedZooms), std::rend(ListedZooms),
                                       [&](int z) { return z < percent - 0.5; });
        if (next == std::rend(ListedZooms)) break;
        percent = *next;
    }
    return qBound<double>(LeastZoom, percent, MostZoom) / 100;
}

PagePreview::PagePreview(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    ScreenFit::install(this);

    m_commands = new QHBoxLayout;
    QPushButton* first = button(this, m_commands, "BtnFirst", QStringLiteral("首页(&H)"));
    QPushButton* prior = button(this, m_commands, "BtnPrior", QStringLiteral("上一页(&B)"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("SpnPage"));
    m_pageBox->setAccessibleName(QStringLiteral("页码"));
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->installEventFilter(this);
    m_commands->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("LblPageCount"));
    m_commands->addWidget(m_pageCount);
    QPushButton* next = button(this, m_commands, "BtnNext", QStringLiteral("下一页(&N)"));
    QPushButton* last = button(this, m_commands, "BtnLast", QStringLiteral("末页(&E)"));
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

    m_view = new PageView(this);
    m_view->setObjectName(QStringLiteral("LblPage"));
    // A page whose picture has not come yet shows as a blank white sheet.
    // (Its own role: it would take the scroll area's dark one.)
    m_view->setAutoFillBackground(true);
    m_view->setBackgroundRole(QPalette::Window);
    {
        QPalette sheet = m_view->palette();
        sheet.setColor(QPalette::Window, Qt::white);
        m_view->setPalette(sheet);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollPage"));
    m_scroll->setWidget(m_view);
    // The picture sets the page's size, centred while it is smaller than
    // the view; the scroll bars follow at once when it changes.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    // The status line: what the preview has to say, and the zoom.
    auto* status = m_status = new QHBoxLayout;
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("LblNotice"));
    status->addWidget(m_notice, 1);
    m_zoomBox = new ZoomBox(this);
    auto* zoomLabel = new QLabel(QStringLiteral("缩放(&Z)"), this);
    zoomLabel->setObjectName(QStringLiteral("LblZoom"));
    zoomLabel->setBuddy(m_zoomBox);
    status->addWidget(zoomLabel);
    status->addWidget(m_zoomBox);
    QPushButton* zoomOut = button(this, status, "BtnZoomOut", QStringLiteral("缩小(&U)"));
    QPushButton* zoomIn = button(this, status, "BtnZoomIn", QStringLiteral("放大(&I)"));
    QPushButton* fitWidth = button(this, status, "BtnFitWidth", QStringLiteral("适合宽度(&W)"));
    QPushButton* fitPage = button(this, status, "BtnFitPage", QStringLiteral("整页(&A)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_commands);
    layout->addWidget(m_scroll);
    layout->addLayout(status);

    connect(m_zoomBox, &QSpinBox::valueChanged, this, [this](int percent) { setZoom(percent / 100.0); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(steppedZoom(m_zoom, -1)); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(steppedZoom(m_zoom, 1)); });
    connect(fitWidth, &QPushButton::clicked, this, [this] { fit(Fit::Width); });
    connect(fitPage, &QPushButton::clicked, this, [this] { fit(Fit::Page); });
    // Ctrl+plus (Ctrl+= on keyboards where plus needs Shift) and Ctrl+minus
    // anywhere in the preview.
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        connect(new QShortcut(keys, this), &QShortcut::activated, zoomIn, &QPushButton::click);
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, zoomOut, &QPushButton::click);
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
    // The page, not a command, has the focus first: PageDown and PageUp go
    // through the pages, the arrows move over it.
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
    // Along the command row, the page, then the status line.
    QList<QWidget*> order;
    const auto along = [&](QLayout* row) {
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget(); w && (w->focusPolicy() & Qt::TabFocus)) order << w;
    };
    along(m_commands);
    order << m_scroll;
    along(m_status);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void PagePreview::setDocument(PagedDocument* document) {
    finishPainting();
    m_doc = document;
    ++m_generation;
    m_page = 0;
    m_viewPage = -1;
    m_from = From::Top;
    m_picture = QPixmap();
    m_pictureOf = {};
    const QString title = m_doc ? m_doc->title() : QString();
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览: %1").arg(title));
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
    turnTo(page, From::Top);
}

void PagePreview::turnTo(int page, From from) {
    page = qBound(0, page, qMax(0, pageCount() - 1));
    m_from = from;
    if (page == m_page && m_pageBox->value() == page + 1) {
        // The page the view holds: read from where asked.
        QScrollBar* bar = m_scroll->verticalScrollBar();
        bar->setValue(from == From::Top ? bar->minimum() : bar->maximum());
        return;
    }
    m_page = page;
    refresh();
}

void PagePreview::scrollBy(int pages) {
    // Through the page a view's height at a time, then on to the next page
    // (read from its top) or the one before (from its bottom). A page whose
    // picture has not come yet is gone through the same way (its place is
    // held at its size), so keys pressed faster than pages are painted end
    // where the same keys pressed slowly do.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (pages > 0) {
        if (bar->value() < bar->maximum())
            bar->setValue(bar->value() + bar->pageStep());
        else if (m_page + 1 < pageCount())
            turnTo(m_page + 1, From::Top);
    } else {
        if (bar->value() > bar->minimum())
            bar->setValue(bar->value() - bar->pageStep());
        else if (m_page > 0)
            turnTo(m_page - 1, From::Bottom);
    }
}

void PagePreview::setZoom(double zoom) {
    m_fit = Fit::None;
    setZoomShown(zoom);
    refresh();
}

void PagePreview::setZoomShown(double zoom) {
    m_zoom = qBound(LeastZoom / 100.0, zoom, MostZoom / 100.0);
    const QSignalBlocker quiet(m_zoomBox);
    m_zoomBox->setValue(qRound(m_zoom * 100));
}

void PagePreview::fit(Fit how) {
    m_fit = how;
    refresh();
}

void PagePreview::applyFit() {
    if (m_fit == Fit::None || !m_doc) return;
    // The page at 100% in the window's pixels, and the room of the view
    // without scroll bars; half a pixel spare, so rounding never adds one.
    const QSizeF page = pageLayout().fullRect(QPageLayout::Inch).size() * logicalDpiX();
    if (page.isEmpty()) return;
    const QSize room = m_scroll->maximumViewportSize();
    double zoom = (room.width() - 0.5) / page.width();
    if (m_fit == Fit::Page) {
        zoom = qMin(zoom, (room.height() - 0.5) / page.height());
    } else if (page.height() * zoom > room.height()) {
        // Taller than the view: the vertical scroll bar takes its width.
        zoom = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width() - 0.5) / page.width();
    }
    setZoomShown(zoom);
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
    applyFit();
    holdPlace();
    requestPage();
}

void PagePreview::holdPlace() {
    if (!m_doc || pageCount() == 0) return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (m_viewPage == m_page) {
        // The page takes its size at the zoom and layout now asked at once,
        // so keys pressed before its new picture comes move over it as they
        // will once it has come; the picture shown stays until then, drawn
        // at that zoom.
        m_view->drawAt(wanted().dpi);
        placeView(placeSize());
        return;
    }
    // Another page, read from its top, or from its bottom when PageUp
    // turned back to it. The picture it replaces is kept with where the
    // view stood on it. Its place is held by a blank sheet of its size, or
    // by its own picture when that is the one kept (turned back to before
    // another was shown).
    if (!m_view->pixmap().isNull()) m_pictureAt = bar->value();
    m_viewPage = m_page;
    if (!m_picture.isNull() && m_pictureOf == wanted()) {
        putPicture();
    } else {
        m_shown = {};
        m_view->clear();
        resizeView(placeSize());
    }
    bar->setValue(m_from == From::Top ? bar->minimum() : bar->maximum());
}

void PagePreview::putPicture() {
    m_shown = m_pictureOf;
    m_view->setPicture(m_picture, m_pictureOf.dpi);
    resizeView(m_picture.deviceIndependentSize().toSize());
}

QSize PagePreview::placeSize() const {
    const Wanted w = wanted();
    // Every page of a layout has the one paper: a picture painted for this
    // layout at this zoom has the size exactly.
    if (!m_picture.isNull() && m_pictureOf.generation == w.generation && m_pictureOf.dpi == w.dpi)
        return m_picture.deviceIndependentSize().toSize();
    // Else the paper at the zoom, rounded as a page's picture is.
    const QSizeF inches = pageLayout().fullRect(QPageLayout::Inch).size();
    const QSizeF pixels(qMax(1, qRound(inches.width() * w.dpi)), qMax(1, qRound(inches.height() * w.dpi)));
    return (pixels / devicePixelRatio()).toSize();
}

void PagePreview::placeView(const QSize& size) {
    // A view at the page's bottom stays at its bottom as the size changes.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const bool atBottom = bar->maximum() > 0 && bar->value() == bar->maximum();
    resizeView(size);
    if (atBottom) bar->setValue(bar->maximum());
}

void PagePreview::resizeView(const QSize& size) {
    if (m_view->size() == size) return;
    m_view->resize(size);
    // The scroll bars the new size asks for show or hide now, not from the
    // event loop (the scroll area queues that): keys already queued then
    // step by the view's height as it will be.
    QCoreApplication::sendPostedEvents(m_scroll, QEvent::MetaCall);
}

bool PagePreview::backToPicture() {
    // The page turned to was not shown: the page whose picture is kept (of
    // this layout) is shown again where the view was left on it.
    if (m_picture.isNull() || m_pictureOf.generation != m_generation || m_pictureOf.page == m_page ||
        m_pictureOf.page >= pageCount())
        return false;
    m_page = m_viewPage = m_pictureOf.page;
    putPicture();
    m_scroll->verticalScrollBar()->setValue(m_pictureAt);
    return true;
}

QString PagePreview::notice() const {
    return m_notice->text();
}

void PagePreview::say(const QString& text) {
    // Shown in the status line; a screen reader hears it as the page's
    // description changes (the page has the focus as the pages are turned)
    // and as the status line's name (QLabel tells it).
    m_notice->setText(text);
    m_scroll->setAccessibleDescription(text);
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
    if (outOfDate()) return; // laid out again before any page is painted over changed data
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
    // The rows may have changed while the page was read: the picture is
    // shown only when nothing changed since the layout (the page read then
    // what the layout read), else the pages are laid out again first.
    if (outOfDate()) return;
    if (m_painting != wanted()) return; // another page or zoom is wanted now
    m_shown = m_pictureOf = m_painting;
    m_picture = QPixmap::fromImage(image);
    m_picture.setDevicePixelRatio(devicePixelRatio());
    // In the place the page holds, where the keys left the view.
    m_viewPage = m_shown.page;
    m_view->setPicture(m_picture, m_shown.dpi);
    placeView(m_picture.deviceIndependentSize().toSize());
    emit pageShown();
}

void PagePreview::finishPainting() {
    if (m_thread) collectPainting();
}

bool PagePreview::outOfDate() {
    if (m_doc->isCurrent()) return false;
    // Laid out again from the event loop, not from within whatever asked
    // for the page (a key, a button, a painting that ended): the layout
    // runs under its progress. Once cancelled, asked again only for
    // another page or zoom.
    if (!m_layOutQueued && !(m_declined == wanted())) {
        m_layOutQueued = true;
        QMetaObject::invokeMethod(this, &PagePreview::layOutForChangedData, Qt::QueuedConnection);
    }
    return true;
}

void PagePreview::layOutForChangedData() {
    m_layOutQueued = false;
    if (!m_doc || m_busy || !isVisible() || m_declined == wanted()) return;
    if (m_doc->isCurrent()) return requestPage();
    if (applyPageLayout(pageLayout())) {
        m_declined = {};
        say(QStringLiteral("数据已更改，已重新排版：共%1页").arg(pageCount()));
    } else {
        // Cancelled: the page box and the page's name go back with the
        // picture still shown; asked again when another page or zoom is
        // wanted.
        const bool back = backToPicture();
        m_declined = wanted();
        refresh();
        if (back && isPageShown()) emit pageShown();
        say(QStringLiteral("数据已更改，未重新排版"));
    }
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
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fit != Fit::None) {
        refresh(); // the zoom fitted to the view's new size
    } else if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & Qt::ControlModifier;
        QScrollBar* bar = m_scroll->verticalScrollBar();
        switch (key->key()) {
        case Qt::Key_PageDown:
            scrollBy(1);
            return true;
        case Qt::Key_PageUp:
            scrollBy(-1);
            return true;
        case Qt::Key_Home:
            if (control)
                turnTo(0, From::Top);
            else
                bar->setValue(bar->minimum());
            return true;
        case Qt::Key_End:
            if (control)
                turnTo(pageCount() - 1, From::Bottom);
            else
                bar->setValue(bar->maximum());
            return true;
        default:
            break;
        }
    } else if (watched == m_pageBox && event->type() == QEvent::KeyPress) {
        // PageUp and PageDown in the page number turn one page, as on the
        // page itself (a number box would step by ten, up to the last page).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            setPage(m_page + (key == Qt::Key_PageDown ? 1 : -1));
            m_pageBox->selectAll();
            return true;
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
        say({}); // what was said of the pages before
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
    requestPage(); // a page that waited for the printout
    if (done == PrintBeside::Result::Failed) PrintBeside::showFailure(error);
    return done == PrintBeside::Result::Printed;
}

bool PagePreview::savePdf(const QString& path, const std::optional<FileIdentity>& standing) {
    if (!m_doc || m_busy) return false;
    m_busy = true;
    QString error;
    const PrintBeside::Result done = m_doc->writePdf(path, this, standing, &error);
    m_busy = false;
    requestPage();
    if (done == PrintBeside::Result::Failed) Msg::warning(error);
    return done == PrintBeside::Result::Printed;
}

void PagePreview::BtnSavePdfClick() {
    if (!m_doc || m_busy) return;
    const SaveFile::Choice choice = SaveFile::choose(this, SaveFile::pdfDialog());
    if (!choice.isEmpty()) savePdf(choice.path, choice.standing);
}
