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
} // namespace Modal
