#pragma once
// Exit handlers: the checks and look-ups a form runs when the user leaves a
// field. One rule for all of them: a handler runs only when the focus leaves
// its field for another control of the same window, never when the field's
// own drop-down or another popup opens, nor when a message box or another
// window takes the focus (a refused save's message would otherwise make the
// field's check speak again, and again after every answer).
#include <functional>

class QEvent;
class QWidget;

namespace FocusExit {
// Whether `event` is a focus loss to another control of the same window,
// other than a button that closes the form (退出, 取消, 关闭, 返回): closing
// never asks for a good value.
bool leftForControl(const QEvent* event);
// Whether `widget` is a button that closes its form without saving, known by
// its caption ("退出(&X)", "取消", "关闭(&C)", "返回(F4)", "取消退出(&X)").
bool isClosingButton(const QWidget* widget);
// Runs `handler` when `event` is such a loss. When the handler spoke (a
// message, a question) and the focus was moved by a mouse press, that press
// and its release do not reach the control clicked: the click that left a
// refused field does not also act (save, close) on what it hit.
void run(const QEvent* event, const std::function<void()>& handler);
// Runs `handler` through run() each time `field` loses the focus.
void onExit(QWidget* field, std::function<void()> handler);
} // namespace FocusExit
