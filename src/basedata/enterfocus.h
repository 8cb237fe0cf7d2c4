#pragma once
// Enter in an edit moves the focus instead of pressing a default button.
class QWidget;

// Enter in `from` gives the focus to `to`; with no target, to the next
// control in tab order (as Tab would).
void MoveFocusOnEnter(QWidget* from, QWidget* to = nullptr);
