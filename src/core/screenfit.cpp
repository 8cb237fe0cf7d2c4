#include "screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace {
// Room kept for what the desktop puts around a window.
constexpr int TitleBar = 32;
constexpr int Border = 8;
constexpr int TaskBar = 40;

class FitFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(watched);
            const QSize own = w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint();
            const QSize fitted = own.boundedTo(ScreenFit::usableSize(w)).expandedTo(w->minimumSizeHint());
            if (fitted != w->size()) w->resize(fitted);
            w->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};
} // namespace

namespace ScreenFit {
QSize usableSize(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QRect free = screen->availableGeometry();
    const int taskBar = free == screen->geometry() ? TaskBar : 0;
    return {free.width() - 2 * Border, free.height() - taskBar - TitleBar - Border};
}

void install(QWidget* window) {
    window->installEventFilter(new FitFilter(window));
}
} // namespace ScreenFit

FitScrollArea::FitScrollArea(QWidget* page, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setWidget(page);
    // A field reached by Tab or Enter is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && widget() && widget()->isAncestorOf(now)) ensureWidgetVisible(now);
    });
}

// The page's whole size, with room for the vertical scroll bar so that a
// window cut short in height does not need a horizontal one too.
QSize FitScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const QSize page = widget()->sizeHint();
    return {page.width() + frame + bar, page.height() + frame};
}

QSize FitScrollArea::minimumSizeHint() const {
    if (!widget()) return QScrollArea::minimumSizeHint();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // As wide as the page needs; a few rows high.
    return {widget()->minimumSizeHint().width() + 2 * frameWidth() + bar, 120};
}
