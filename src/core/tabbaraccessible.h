#pragma once
// A tab bar as screen readers (AT-SPI) see it, as Qt shows it (role
// PageTabList, named by its current tab): its children are its tabs (role
// PageTab, each named by its text without the mnemonic's '&', pressed to
// make it current), then its two scroll buttons. The bar tells screen readers
// of the tab made current by its index, so a tab's child index is its own.
// An index out of range (negative, at or past the count) is answered with no
// child, where Qt's own interface makes a tab for a negative one.
class QAccessibleInterface;
class QTabBar;

QAccessibleInterface* tabBarAccessible(QTabBar* bar);
