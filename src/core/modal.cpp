#include "modal.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
Modal::Interceptor g_interceptor;
}

namespace Modal {
int exec(QDialog* dialog) {
    if (g_interceptor) return g_interceptor(dialog);
    return dialog->exec();
}
void setInterceptor(Interceptor interceptor) {
    g_interceptor = std::move(interceptor);
}
void dispose(QWidget* window) {
    if (!window) return;
    window->hide();
    window->setObjectName(QString());
    // Not deleteLater: that waits for the event loop running when it is
    // asked to end, so a window disposed of just before a dialog's exec (a
    // preparation's progress before the preview it prepared) would stay, a
    // hidden window still listed, until that dialog closed. A queued call
    // is delivered by any event loop, after the events posted before it.
    // The window may have gone with its parent by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [window = QPointer<QWidget>(window)] { delete window.data(); },
        Qt::QueuedConnection);
}
} // namespace Modal
