#include "modal.h"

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
    window->deleteLater();
}
} // namespace Modal
