/*
 * Routes every user message and question to the installed MessageService, or to a built-in one
 * that shows a modal QMessageBox over the active window. Msg::show and Msg::ask count each call
 * before passing it on, and info, warning, error, question and exception all go through them, so
 * spoken() grows by one for each message or question.
 */
#include "msg.h"

#include "core/appinfo.h"

#include <QApplication>

namespace {
MessageService g_default;
MessageService* g_service = nullptr;
// Counts only calls made through Msg::show and Msg::ask; calling service()'s members directly
// leaves it unchanged.
quint64 g_spoken = 0;

QMessageBox::Icon toIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    // MsgIcon::None, and any value not listed, gets no icon.
    return QMessageBox::NoIcon;
}
} // namespace

void MessageService::show(const QString& caption, const QString& text, MsgIcon icon) {
    QMessageBox box(toIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QMessageBox::StandardButton MessageService::ask(const QString& caption, const QString& text, MsgIcon icon,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) {
    QMessageBox box(toIcon(icon), caption, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    // The box's exec result is the standard button pressed, cast back to its type.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

namespace Msg {
void setService(MessageService* service) {
    g_service = service;
}
MessageService& service() {
    // A null service falls back to the default message boxes, both at start and after
    // setService(nullptr).
    return g_service ? *g_service : g_default;
}

quint64 spoken() {
    return g_spoken;
}

void show(const QString& caption, const QString& text, MsgIcon icon) {
    ++g_spoken;
    service().show(caption, text, icon);
}

bool question(const QString& text, const QString& caption, MsgIcon icon, bool defaultYes) {
    return ask(caption, text, icon, QMessageBox::Yes | QMessageBox::No,
               defaultYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

QMessageBox::StandardButton ask(const QString& caption, const QString& text, MsgIcon icon,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
    ++g_spoken;
    return service().ask(caption, text, icon, buttons, defaultButton);
}

void exception(const QString& text) {
    show(AppInfo::title(), text, MsgIcon::Error);
}
} // namespace Msg
