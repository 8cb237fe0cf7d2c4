#pragma once
// A scroll area as screen readers (AT-SPI) see it, role Client, as Qt shows
// it: its children are the viewport, the horizontal scroll bar's container
// while that bar shows, the vertical one's while it shows, and the corner
// widget while it shows. They come and go with the scroll bars (a page turned
// from landscape to portrait loses its horizontal bar), so a child's index a
// screen reader learned earlier may be past the end now: it is answered with
// no child. Qt's own interface reads such an index out of its list of
// children and hands what it finds there on as a widget.
class QAbstractScrollArea;
class QAccessibleInterface;

QAccessibleInterface* scrollAreaAccessible(QAbstractScrollArea* area);
