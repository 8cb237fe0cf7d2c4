#pragma once
// Windows that fit small screens. A form taller or wider than a 1366×768
// laptop screen leaves part of itself (often its buttons) off the screen;
// these helpers open such a form no larger than the screen and let a form
// scroll what does not fit.
#include <QScrollArea>
#include <QSize>

class QWidget;

namespace ScreenFit {
// The size a window's inside may take on its screen: the screen's free area
// less the window's title bar and borders (and less a task bar where the
// desktop reports none, as it does for auto-hidden panels).
QSize usableSize(const QWidget* window);
// Opens the window at its own size or its size hint, no larger than
// usableSize, from its first show on.
void install(QWidget* window);
} // namespace ScreenFit

// A frameless scroll area that asks for the whole size of its page, so the
// form opens showing everything the screen has room for and scrolls the
// rest; its minimum is small, so the form's buttons outside it stay visible.
class FitScrollArea : public QScrollArea {
    Q_OBJECT
  public:
    explicit FitScrollArea(QWidget* page, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
