#pragma once
// The one way the program ends outside the main window's shut-down: the
// log-in dialog (cancel, close, third wrong password), the lock screen's close
// and the change of operator's third wrong password. Tests install a handler
// and observe the request instead of leaving the event loop.
#include <functional>

namespace AppExit {
// Asks the application to end: every running event loop (the main one and a
// modal dialog's) returns. Callers return at once after this.
void terminate();
// True once terminate() was called: code resuming after a modal dialog checks
// it before going on.
bool requested();
// Tests: the handler runs instead of leaving the event loop; an empty one
// restores the default. Also clears requested().
void setHandler(std::function<void()> handler);
} // namespace AppExit
