#pragma once
// The print preview every printout shares (a report's pages, a list's
// table): page navigation, zoom (by steps, to the page's width, the whole
// page), portrait or landscape, page set-up that lays the pages out again,
// print through the print dialog with a page range, 保存为PDF, Esc or 退出
// closes. What it shows is a `PagedDocument`; the preview holds one page's
// picture at a time, painted when the page is shown, on a thread of its
// own, so a document of thousands of pages holds no more than its layout
// and the window never waits for a page. A page turned to holds its place
// until its picture comes: a blank sheet of the page's size at the zoom,
// scrolled through by the keys like any page, the picture then shown where
// the keys left the view. A new zoom (or layout) gives the page shown its
// new size at once, its picture drawn at the new zoom until the new one
// comes, so keys pressed meanwhile move over the page as they do once it
// has come. A document whose data changed since its layout
// (isCurrent) is laid out again before a page of it is shown, and the
// preview says so; that layout cancelled, the preview goes back to the page
// whose picture it still holds.
#include "db/partialfile.h"
#include "widgets/printbeside.h"

#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QThread;
class PageView;

// What a preview shows: pages laid out on a page layout (paper,
// orientation, margins), each painted on demand.
class PagedDocument {
  public:
    virtual ~PagedDocument() = default;
    // The document's name: the printer's document name, the progress's
    // title, and the preview's title after "打印预览: ".
    virtual QString title() const { return {}; }
    virtual int pageCount() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    // The work that paints page `page` (0-based) as a white sheet of the
    // whole paper at `dpi`. It runs on a thread of its own and may throw
    // DbError; what it reads it holds, or the preview waits for it before
    // the document changes (layOut).
    virtual std::function<QImage()> pageImage(int page, double dpi) const = 0;
    // Lays the pages out again on `layout` with a progress and 取消 over
    // `owner`. False when cancelled or failed (said in a message): the
    // pages and the layout stay as they were.
    virtual bool layOut(const QPageLayout& layout, QWidget* owner) = 0;
    // Whether the pages laid out still show the data they were laid out
    // over: false once another connection changed what the document reads.
    // Asked on the window's thread before a page is painted and again once
    // its picture is ready; a picture painted after a change is not shown.
    virtual bool isCurrent() const { return true; }
    // Paints pages `fromPage` to `toPage` (1-based; 0 for all) on a printer
    // set up with the page layout; runs on the printing thread
    // (PrintBeside::run). False when cancelled or failed.
    virtual bool paint(QPrinter* printer, int fromPage, int toPage,
                       const PrintBeside::Progress& progress) = 0;
    // Writes every page to a PDF file as every printout to a file is
    // written (PrintBeside::run over `owner`); by default on a PDF printer
    // set up with the page layout.
    virtual PrintBeside::Result writePdf(const QString& path, QWidget* owner,
                                         const std::optional<FileIdentity>& standing, QString* error);
};

// The page set-up: paper (the usual sizes or 自定义 with its width and
// height in millimetres), orientation and margins (mm). The page is the
// paper turned as 横向 says: a size typed the other way round is the same
// paper (80 x 120 with 横向 ticked prints 120 wide and 80 high).
class PageSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PageSetupDialog(const QPageLayout& layout, QWidget* parent = nullptr);
    QPageLayout pageLayout() const;
    // The papers offered before 自定义, in their order.
    static QList<QPageSize::PageSizeId> papers();
    // A page layout of a paper `size` (mm, either way round) turned to
    // `orientation` (landscape: its longer side across), and margins (mm):
    // a listed paper by its name, any other size exactly.
    static QPageLayout layoutOf(const QSizeF& size, QPageLayout::Orientation orientation,
                                const QMarginsF& margins);
    // The same for a size as the paper stands: landscape when wider than
    // high.
    static QPageLayout layoutOf(const QSizeF& size, const QMarginsF& margins);
    // A box of millimetres (one decimal, from `min` to 1000), its value
    // taken when typing ends.
    static QDoubleSpinBox* millimetreBox(QWidget* parent, const char* name, double value, double min);

  protected:
    void accept() override;

  private:
    void paperChanged();
    QComboBox* m_paper;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QCheckBox* m_landscape;
    QDoubleSpinBox* m_margins[4];
};

class PagePreview : public QDialog {
    Q_OBJECT
  public:
    explicit PagePreview(QWidget* parent = nullptr);
    ~PagePreview() override;

    // The document shown (kept by the caller); shows its first page.
    void setDocument(PagedDocument* document);
    PagedDocument* document() const { return m_doc; }
    int pageCount() const;
    QPageLayout pageLayout() const;

    int currentPage() const { return m_page; } // 0-based
    void setPage(int page);
    // The zoom: 1 shows the page at its size on the screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom that follows `zoom` by `steps` of the listed zooms (10%,
    // 25%, 50%, 75%, 100% ... 800%; negative steps go down), staying
    // within the first and the last.
    static double steppedZoom(double zoom, int steps);
    // Whether the picture shown is the current page at the zoom (a page is
    // painted beside the window, so it comes a moment after the page
    // changed; meanwhile a blank sheet of its size holds its place).
    bool isPageShown() const;

    // Lays the pages out again on a new page layout (progress with 取消);
    // false when cancelled or failed, the pages shown then staying.
    bool applyPageLayout(const QPageLayout& layout);
    // Prints the pages (1-based range; 0 = all) on a printer set up with the
    // preview's page layout, painted on a thread of its own with the
    // progress; a cancel prints no further page and leaves no file of a
    // PDF printer. Says why it failed. False when cancelled or failed.
    bool print(QPrinter* printer, int fromPage = 0, int toPage = 0);
    // Writes every page to a PDF file of the preview's page layout,
    // replacing only `standing` (what stood there when the user agreed;
    // when not given, what stands there now). Says why it failed; false when
    // cancelled, refused or failed.
    bool savePdf(const QString& path, const std::optional<FileIdentity>& standing = std::nullopt);

    // The page layout to print on after the print dialog: what the dialog
    // shows, but the preview's paper where the dialog could not show it (a
    // custom size, a paper the printer does not list: the dialog then falls
    // back to its first paper, which nobody chose).
    static QPageLayout afterPrintDialog(const QPageLayout& preview, const QPrinter& printer);

    // What the preview last said in its status line (a layout made again
    // for changed data); empty when nothing.
    QString notice() const;

  signals:
    // The picture of the current page is shown (isPageShown()).
    void pageShown();

  protected:
    // Puts controls into the command row after the page navigation (a find
    // box), in their order.
    void addCommands(const QList<QWidget*>& widgets);
    // Waits for the page being painted, so the document may change.
    void finishPainting();
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Wanted {
        int page = -1;
        double dpi = 0;
        int generation = 0;
        bool operator==(const Wanted&) const = default;
    };
    // The zoom kept fitted to the view as it changes size.
    enum class Fit { None, Width, Page };
    // Where a page turned to is read from.
    enum class From { Top, Bottom };
    void BtnPageSetupClick();
    void BtnPrintClick();
    void BtnSavePdfClick();
    void orientationChosen(QPageLayout::Orientation orientation);
    void turnTo(int page, From from);
    void scrollBy(int pages);
    void fit(Fit how);
    void applyFit();
    void setZoomShown(double zoom);
    void refresh();
    void holdPlace();
    QSize placeSize() const;
    void placeView(const QSize& size);
    void resizeView(const QSize& size);
    void putPicture();
    bool backToPicture();
    void say(const QString& text);
    bool outOfDate();
    void layOutForChangedData();
    void showOrientation();
    void requestPage();
    void startPainting();
    void paintingEnded(int id);
    void collectPainting();
    void orderTabs();
    Wanted wanted() const;

    PagedDocument* m_doc = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_generation = 0;    // counts the layouts shown
    bool m_busy = false;     // laying out, printing: no second command meanwhile
    bool m_holding = false;  // laying out: no page painted meanwhile
    Wanted m_shown;          // what the picture on the view shows
    int m_viewPage = -1;     // the page whose place the view holds (its picture or a blank sheet)
    From m_from = From::Top; // where the page asked for is read from
    // The last picture put on the view, kept while a blank sheet holds the
    // place of the page turned to (shown again when that page's layout is
    // cancelled), and where the view stood on it when it was left.
    QPixmap m_picture;
    Wanted m_pictureOf;
    int m_pictureAt = 0;
    Fit m_fit = Fit::None;
    // The data changed and the layout made again for it was cancelled for
    // this page at this zoom: asked again only for another page or zoom.
    Wanted m_declined;
    bool m_layOutQueued = false;
    // The page painted beside the window: its thread, what it paints, and
    // what it gave.
    std::unique_ptr<QThread> m_thread;
    int m_paintingId = 0;
    Wanted m_painting;
    QImage m_image;
    QString m_error;
    QString m_errorSaid; // a page that cannot be read is said once

    QBoxLayout* m_commands;
    QBoxLayout* m_status;
    int m_insertAt = 0;
    QSpinBox* m_zoomBox;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QPushButton* m_portrait;
    QPushButton* m_landscape;
    QScrollArea* m_scroll;
    PageView* m_view;
    QLabel* m_notice;
};
