#include "reports/reportpreview.h"

#include "core/msg.h"
#include "core/progresswindow.h"
#include "db/background.h"
#include "db/sql.h"
#include "reports/reportrender.h"
#include "reports/templateregistry.h"
#include "reports/reporttemplate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

#include <atomic>

// The prepared pages as the preview's document: laid out again by the
// report engine, painted and printed by ReportRender.
class ReportDocument : public PagedDocument {
  public:
    explicit ReportDocument(ReportPreview* preview) : m_preview(preview) {}

    // The template's caption ("固定资产基本信息表") for the window's title,
    // else its file name.
    QString title() const override {
        if (!m_preview->m_report) return {};
        const QString name = m_preview->m_report->name();
        const TemplateRegistry::Entry* entry = TemplateRegistry::find(name);
        return entry ? QString::fromUtf8(entry->caption) : name;
    }
    int pageCount() const override { return m_preview->m_prepared.pageCount(); }
    QPageLayout pageLayout() const override {
        return ReportPreview::layoutOf(m_preview->m_prepared.pageSetup);
    }
    std::function<QImage()> pageImage(int page, double dpi) const override {
        // Read in place: the preview waits for the painting before the
        // pages change.
        const PreparedReport* pages = &m_preview->m_prepared;
        return [pages, page, dpi] { return ReportRender::pageImage(*pages, page, dpi); };
    }
    bool layOut(const QPageLayout& layout, QWidget* owner) override {
        Report* report = m_preview->m_report;
        const PageSetup before = report->pageSetup();
        report->setPageSetup(ReportPreview::setupOf(layout));
        PreparedReport pages;
        bool done = false;
        try {
            done = ReportPreview::prepare(*report, owner, &pages);
        } catch (const DbError& e) {
            Msg::exception(e.reason());
        }
        if (!done) {
            report->setPageSetup(before); // the pages shown stay, and the set-up they were made for
            return false;
        }
        m_preview->m_prepared = std::move(pages);
        return true;
    }
    bool paint(QPrinter* printer, int fromPage, int toPage, const PrintBeside::Progress& progress) override {
        return ReportRender::print(m_preview->m_prepared, printer, fromPage, toPage, progress);
    }
    PrintBeside::Result writePdf(const QString& path, QWidget* owner,
                                 const std::optional<FileIdentity>& standing, QString* error) override {
        return ReportRender::exportPdf(m_preview->m_prepared, path, owner, standing, error);
    }

  private:
    ReportPreview* m_preview;
};

ReportPreview::ReportPreview(Report* report, PreparedReport prepared, QWidget* parent)
    : PagePreview(parent), m_report(report), m_prepared(std::move(prepared)),
      m_document(std::make_unique<ReportDocument>(this)) {
    setObjectName(QStringLiteral("ReportPreview"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("EdtFind"));
    m_find->setPlaceholderText(QStringLiteral("查找内容"));
    m_find->setAccessibleName(QStringLiteral("查找内容"));
    // Never so narrow that the hint is cut off: the text, the frame's margins
    // and room for the cursor.
    m_find->setMinimumWidth(m_find->fontMetrics().horizontalAdvance(m_find->placeholderText()) +
                            3 * m_find->fontMetrics().averageCharWidth());
    auto* find = new QPushButton(QStringLiteral("查找(&F)"), this);
    find->setObjectName(QStringLiteral("BtnFind"));
    find->setAutoDefault(false);
    addCommands({m_find, find});
    connect(find, &QPushButton::clicked, this, &ReportPreview::BtnFindClick);
    connect(m_find, &QLineEdit::returnPressed, this, &ReportPreview::BtnFindClick);
    setDocument(m_document.get());
}

ReportPreview::~ReportPreview() {
    finishPainting();
}

bool ReportPreview::prepare(const Report& report, QWidget* owner, PreparedReport* out) {
    // A paper too small (the template's sizes, or a text shrunk or fitted
    // to its box, below the floor) is said with the advice the engine found
    // and the arrow rather than a busy cursor the caller may have set.
    const auto printable = [&] {
        if (!out->tooSmall) return true;
        const bool busy = QApplication::overrideCursor();
        if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
        Msg::warning(
            PrintFloor::tooSmallMessage(layoutOf(out->pageSetup).orientation(), out->otherOrientationFits));
        if (busy) QApplication::restoreOverrideCursor();
        return false;
    };
    bool cancelled = false;
    if (!report.anyThreadSources()) {
        *out = report.prepare();
        return printable();
    }
    installReportFontSubstitutions(); // fonts are global: set here, before the other thread lays out
    ProgressWindow progress(owner, QStringLiteral("PrepareProgress"), QStringLiteral("打印预览"),
                            QStringLiteral("正在生成报表，请稍候……"));
    // Its window closed meanwhile (退出 on the preview laying the report
    // out again): stopped at once, as on 取消.
    const PrintBeside::OwnerWatch owned(owner);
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
            if (owned.gone()) stop = true;
            // No page yet while the rows are read.
            if (!progress) return;
            if (pages > 0)
                progress->setLabelText(QStringLiteral("正在生成报表，请稍候……（第%1页）").arg(int(pages)));
            if (progress->wasCanceled()) stop = true;
        });
    progress.finish();
    if (!error.isEmpty()) throw DbError(error);
    return !cancelled && !owned.gone() && printable();
}

PreparedReport ReportPreview::takePrepared() {
    finishPainting();
    return std::exchange(m_prepared, PreparedReport());
}

bool ReportPreview::findText(const QString& text) {
    if (text.isEmpty() || m_prepared.pageCount() == 0) return false;
    const int page = m_prepared.findText(text, (currentPage() + 1) % m_prepared.pageCount());
    if (page < 0) return false;
    setPage(page);
    return true;
}

void ReportPreview::BtnFindClick() {
    if (!findText(m_find->text())) Msg::info(QStringLiteral("没有找到“%1”。").arg(m_find->text()));
}

void ReportPreview::applyPageSetup(const PageSetup& page) {
    applyPageLayout(layoutOf(page));
}

QPageLayout ReportPreview::layoutOf(const PageSetup& page) {
    // The paper as it stands; a square one turned as its set-up says.
    const bool landscape = page.width > page.height || (page.width == page.height && page.landscape);
    return PageSetupDialog::layoutOf(QSizeF(page.width, page.height),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     page.margins);
}

PageSetup ReportPreview::setupOf(const QPageLayout& layout) {
    PageSetup page;
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    page.width = size.width();
    page.height = size.height();
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    page.margins = layout.margins(QPageLayout::Millimeter);
    return page;
}
