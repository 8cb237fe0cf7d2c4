#include "core/progresswindow.h"

#include "core/modal.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QWindow>

#include <algorithm>

namespace {
// The progress windows that showed and have not finished, the newest last.
QList<QPointer<QProgressDialog>>& shownProgresses() {
    static QList<QPointer<QProgressDialog>> shown;
    return shown;
}

// The newest progress on screen, if any.
QProgressDialog* newestVisible() {
    QList<QPointer<QProgressDialog>>& shown = shownProgresses();
    shown.removeAll(nullptr);
    for (qsizetype i = shown.size() - 1; i >= 0; --i)
        if (shown[i]->isVisible()) return shown[i];
    return nullptr;
}

// Makes the progress the active window with the keyboard focus (on its
// 取消): in the application at once, so that no key typed from now on goes
// to the window it stands over, and asked of the window system.
void holdFocus(QProgressDialog* progress) {
    QApplication::setActiveWindow(progress);
    progress->activateWindow();
}

// The window system made `now` the active window. A window the newest
// progress stands over (its owner's, or one that window stands over) is
// blocked while the progress shows, and keys typed there go nowhere: the
// progress takes the activation back. The window manager does this when it
// carries out a request made before the progress showed (the focus given
// back as an earlier progress closed) or gives the focus back to the
// window under a newly shown one.
void keepNewestActive(QWindow* now) {
    QProgressDialog* newest = newestVisible();
    QWindow* own = newest ? newest->windowHandle() : nullptr;
    if (!own || !now || now == own) return;
    for (QWindow* under = own->transientParent(); under; under = under->transientParent())
        if (under == now) return holdFocus(newest);
}
} // namespace

// Notes, as the progress shows, the widget that has the keyboard focus (the
// progress takes it). A child of the dialog, so it goes with it.
class ProgressFocus : public QObject {
  public:
    explicit ProgressFocus(QProgressDialog* dialog) : QObject(dialog) {
        dialog->installEventFilter(this);
        static const bool watching =
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, &keepNewestActive);
        Q_UNUSED(watching);
    }
    QPointer<QWidget> before;
    bool showed = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* dialog = static_cast<QProgressDialog*>(watched);
            QWidget* focus = QApplication::focusWidget();
            before = focus && focus->window() != dialog ? focus : nullptr;
            showed = true;
            shownProgresses().append(dialog);
            holdFocus(dialog);
        }
        return false;
    }
};

ProgressWindow::ProgressWindow(QWidget* owner, const QString& objectName, const QString& title,
                               const QString& text) {
    if (!owner) return;
    m_dialog = new QProgressDialog(text, QStringLiteral("取消"), 0, 0, owner);
    m_focus = new ProgressFocus(m_dialog);
    m_dialog->setObjectName(objectName);
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoReset(false); // a busy range (0 to 0) would reset it, forgetting a cancel
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(500);
    // Its clock starts now: it shows half a second from here however late
    // the work reports (a dialog never given a value waits four seconds).
    m_dialog->setValue(0);
}

ProgressWindow::ProgressWindow(QProgressDialog* dialog) : m_dialog(dialog) {
    if (dialog) m_focus = new ProgressFocus(dialog);
}

void ProgressWindow::finish() {
    if (!m_dialog) return;
    QProgressDialog* dialog = m_dialog.data();
    m_dialog.clear();
    // A progress that showed (also one its 取消, Esc or close box hid
    // already) gives the focus back, unless a newer one shows: that one
    // holds the focus until it closes in turn.
    const QPointer<QWidget> before = m_focus && m_focus->showed ? m_focus->before : nullptr;
    QList<QPointer<QProgressDialog>>& shown = shownProgresses();
    const qsizetype at = shown.indexOf(dialog);
    const bool newerShows = at >= 0 && std::any_of(shown.cbegin() + at + 1, shown.cend(),
                                                   [](const auto& p) { return p && p->isVisible(); });
    shown.removeAll(dialog);
    dialog->reset(); // stops its clock: a dialog not shown yet stays hidden
    Modal::dispose(dialog);
    // Back to the widget that had the focus, its window asked to become
    // the active one: the window manager may make none active as the
    // progress goes (the offscreen platform has none to choose).
    if (before && before->isVisible() && !newerShows) {
        before->setFocus(Qt::ActiveWindowFocusReason);
        before->activateWindow();
    }
}
