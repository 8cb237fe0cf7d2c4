#pragma once
// Modal forms are opened through this helper so that tests can intercept
// them: record which form opened, drive it, close it.
#include <QDialog>

#include <functional>

namespace Modal {
using Interceptor = std::function<int(QDialog*)>;
// Shows the dialog modally and returns its result.
int exec(QDialog* dialog);
// Tests: every exec() calls the interceptor instead; an empty one restores exec.
void setInterceptor(Interceptor interceptor);
// Hides a window that was shown while the window's thread waited in an
// event loop (its own exec, or work beside it), takes its name (it is not
// found as a window shown) and deletes it later, never at once: a screen
// reader's bridge answers the events the window and its children told it
// when they are delivered, and a window deleted before then would be asked
// for after it is gone. It is deleted once the events posted before are
// delivered, by whatever event loop runs next (a dialog's opened right
// after it included), so it leaves the windows the application lists to a
// screen reader then. A window made as a child of another goes with it
// should that one go first.
void dispose(QWidget* window);
} // namespace Modal
