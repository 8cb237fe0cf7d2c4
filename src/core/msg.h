#pragma once
// Every user message goes through this service: caption, text and icon as the
// forms specify them. Tests replace the service with a recorder that keeps
// every message and answers questions from a script.
#include <QMessageBox>
#include <QString>

enum class MsgIcon { None, Information, Warning, Error, Question };

class MessageService {
  public:
    virtual ~MessageService() = default;
    virtual void show(const QString& caption, const QString& text, MsgIcon icon);
    // Returns the button pressed.
    virtual QMessageBox::StandardButton ask(const QString& caption, const QString& text, MsgIcon icon,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);
};

namespace Msg {
// Installs a service (tests); nullptr restores the real message boxes.
void setService(MessageService* service);
MessageService& service();

void show(const QString& caption, const QString& text, MsgIcon icon);
inline void info(const QString& text, const QString& caption = QStringLiteral("提示")) {
    show(caption, text, MsgIcon::Information);
}
inline void warning(const QString& text, const QString& caption = QStringLiteral("提示")) {
    show(caption, text, MsgIcon::Warning);
}
inline void error(const QString& text, const QString& caption = QStringLiteral("错误")) {
    show(caption, text, MsgIcon::Error);
}
// Yes/No question; true for Yes.
bool question(const QString& text, const QString& caption = QStringLiteral("提示"),
              MsgIcon icon = MsgIcon::Question, bool defaultYes = true);
QMessageBox::StandardButton ask(const QString& caption, const QString& text, MsgIcon icon,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton);
// How many messages and questions were shown so far: code that runs a
// handler can tell whether it spoke to the user.
quint64 spoken();
// The application's display of an unexpected error (a database error, say):
// the program's title as caption, the error icon, the error's own text.
void exception(const QString& text);
} // namespace Msg
