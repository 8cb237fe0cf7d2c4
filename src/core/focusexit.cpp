#include "focusexit.h"

#include "core/msg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QRegularExpression>

namespace FocusExit {
namespace {

// Swallows the press that moved the focus and its release, both on the
// control the press went to. Any other press ends it: the press may already
// have been delivered (a modal message box ran inside the focus change, and
// the user released the button on the box).
class ClickDrop : public QObject {
  public:
    explicit ClickDrop(QWidget* target) : QObject(qApp), m_target(target) { qApp->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease &&
            t != QEvent::MouseButtonDblClick)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        const bool onTarget = w && m_target && (w == m_target || m_target->isAncestorOf(w));
        if (!onTarget) {
            if (t != QEvent::MouseButtonRelease) deleteLater();
            return false;
        }
        if (t == QEvent::MouseButtonRelease) {
            deleteLater();
        } else if (m_pressed) { // a new click on the same control
            deleteLater();
            return false;
        }
        m_pressed = true;
        return true;
    }

  private:
    QPointer<QWidget> m_target;
    bool m_pressed = false;
};

} // namespace

bool isClosingButton(const QWidget* widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button) return false;
    // The caption without its mnemonic and key hint: "退出(&X)", "取消(F4)".
    static const QRegularExpression hint(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    QString caption = button->text();
    caption.remove(hint).remove(QLatin1Char('&'));
    static const QStringList closing{QStringLiteral("退出"), QStringLiteral("取消"), QStringLiteral("关闭"),
                                     QStringLiteral("返回"), QStringLiteral("取消退出")};
    return closing.contains(caption.trimmed());
}

bool leftForControl(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(event)->reason();
    if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason) return false;
    // During the focus change the control taking the focus is already the
    // application's focus widget. A button that only closes the form saves
    // nothing, so there is nothing to check on the way to it (every save
    // reads its fields again).
    return !isClosingButton(QApplication::focusWidget());
}

void run(const QEvent* event, const std::function<void()>& handler) {
    if (!leftForControl(event)) return;
    const QPointer<QWidget> taking = QApplication::focusWidget();
    const bool byMouse = static_cast<const QFocusEvent*>(event)->reason() == Qt::MouseFocusReason &&
                         QGuiApplication::mouseButtons() != Qt::NoButton;
    const quint64 before = Msg::spoken();
    handler();
    if (byMouse && taking && Msg::spoken() != before) new ClickDrop(taking);
}

namespace {
class ExitFilter : public QObject {
  public:
    ExitFilter(QWidget* field, std::function<void()> handler)
        : QObject(field), m_handler(std::move(handler)) {
        field->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        run(event, m_handler);
        return false;
    }

  private:
    std::function<void()> m_handler;
};
} // namespace

void onExit(QWidget* field, std::function<void()> handler) {
    new ExitFilter(field, std::move(handler));
}

} // namespace FocusExit
