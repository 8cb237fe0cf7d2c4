#include "enterfocus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
class EnterFilter : public QObject {
  public:
    EnterFilter(QWidget* from, QWidget* to) : QObject(from), m_to(to) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (m_to) {
            m_to->setFocus(Qt::TabFocusReason);
        } else {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(watched, &tab);
        }
        return true;
    }

  private:
    QWidget* m_to;
};
} // namespace

void MoveFocusOnEnter(QWidget* from, QWidget* to) {
    from->installEventFilter(new EnterFilter(from, to));
}
