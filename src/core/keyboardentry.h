#pragma once
// Keyboard entry shared by every window of the program (installed once for
// the application when it starts):
// - Enter on a focused push or tool button presses that button, and only
//   it (a tool button that only drops down a menu shows it). No
//   push button becomes a default by taking the focus, so Enter typed in a
//   field never presses a button hidden elsewhere in the dialog; a button
//   made the default on purpose (`setDefault(true)`) stays so.
// - Tab and Shift+Tab in a date box leave the box at once instead of walking
//   through its year, month and day. F4 and Alt+Down open its calendar and
//   never change the date. In the open calendar the arrow keys move its
//   selection only; Enter or a click takes the day into the box; Escape,
//   F4, Alt+Down and Alt+Up close it and leave the box's date as it was.
// - Tab and Shift+Tab leave a list (a table or tree) for the next or
//   previous control; the arrow keys move within it.
// - Tab reaches a toolbar's buttons as it reaches every other button,
//   unless the toolbar is left to the mouse (leaveToTheMouse).
// - Shift+F10 opens the focused control's pop-up menu as the Menu key does;
//   for a list (a table or tree) both open it at the current row or node.
//   While a menu stands open or the menu bar is active, neither opens any.
#include <functional>

class QAbstractButton;
class QToolBar;
class QWidget;

namespace KeyboardEntry {
// Installs the application-wide handling above; calling it again does nothing.
void install();

// F4 or Alt+Down in `field` runs `open` (the field's picker). A drop-down
// list keeps Alt+Down for its own list. A field filled only through its
// picker (read-only) may open it with Space as well.
enum PickerKeys { F4AltDown, SpaceOpens };
void openPickerOnKey(QWidget* field, std::function<void()> open, PickerKeys keys = F4AltDown);

// The picker button beside `field`: F4 or Alt+Down in the field presses it
// (Space too with SpaceOpens). The button either leaves the tab order
// (ButtonTab::Skipped: Tab and Enter go from the field to the next field;
// the mouse still reaches the button) or is the next stop of Tab after its
// field (ButtonTab::AfterField; Enter still goes on to the next field). A
// drop-down list that keeps F4 for its own list gets no such button: its
// picker button stays in the tab order.
enum class ButtonTab { Skipped, AfterField };
void attachPickerButton(QWidget* field, QAbstractButton* button, PickerKeys keys = F4AltDown,
                        ButtonTab tab = ButtonTab::Skipped);

// The buttons of `bar` stay out of the tab order: a toolbar whose buttons
// repeat menu commands (the main window's), which Alt and the menus reach.
// The mouse clicks them as before.
void leaveToTheMouse(QToolBar* bar);
} // namespace KeyboardEntry
