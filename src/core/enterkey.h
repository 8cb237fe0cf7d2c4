#pragma once
// Enter in an edit or a drop-down list runs an action of the form (move the
// focus on, or press a button) instead of the dialog's default button.
#include <QWidget>

#include <functional>

void OnEnter(QWidget* widget, std::function<void()> action);
