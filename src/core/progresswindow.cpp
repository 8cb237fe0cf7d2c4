#include "core/progresswindow.h"

#include "core/modal.h"

#include <QApplication>
#include <QEvent>

// Notes, as the progress shows, the widget that has the keyboard focus (the
// progress is about to take it). A child of the dialog, so it goes with it.
class ProgressFocus : public QObject {
  public:
    explicit ProgressFocus(QWidget* dialog) : QObject(dialog) { dialog->installEventFilter(this); }
    QPointer<QWidget> before;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            QWidget* focus = QApplication::focusWidget();
            before = focus && focus->window() != watched ? focus : nullptr;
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
    const QPointer<QWidget> before = dialog->isVisible() && m_focus ? m_focus->before : nullptr;
    dialog->reset(); // stops its clock: a dialog not shown yet stays hidden
    Modal::dispose(dialog);
    // Back to the widget that had the focus, its window asked to become
    // the active one: the window manager may make none active as the
    // progress goes (the offscreen platform has none to choose).
    if (before && before->isVisible()) {
        before->setFocus(Qt::ActiveWindowFocusReason);
        before->activateWindow();
    }
}
