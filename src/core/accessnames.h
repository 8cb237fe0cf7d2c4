#pragma once
// Names for screen readers where a control has no caption of its own: a
// button that shows only an icon is named by its tooltip, and the controls of
// every calendar (the date pickers' pop-ups included) by what they do, a
// list (table or tree) by its label, the group box or tab it stands in, or
// else its window's title, and a "…" picker button by its field's caption
// and "选择".
class QCalendarWidget;

// Watches every widget of the application as it is first shown; safe to
// call more than once.
void installAccessibleNames();
// Names the month/year buttons, the year box and the arrows of a calendar.
void nameCalendarControls(QCalendarWidget* calendar);
