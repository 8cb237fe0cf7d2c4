#include "core/progresswindow.h"

#include "core/modal.h"

ProgressWindow::ProgressWindow(QWidget* owner, const QString& objectName, const QString& title,
                               const QString& text) {
    if (!owner) return;
    m_dialog = new QProgressDialog(text, QStringLiteral("取消"), 0, 0, owner);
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

void ProgressWindow::finish() {
    if (!m_dialog) return;
    QProgressDialog* dialog = m_dialog.data();
    m_dialog.clear();
    dialog->reset(); // stops its clock: a dialog not shown yet stays hidden
    Modal::dispose(dialog);
}
