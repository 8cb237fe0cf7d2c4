#pragma once
// A list as a screen reader is given it (the accessible interface of a
// grid's table) and as the grid shows it, to compare the two; and a screen
// reader at work, hearing what the windows tell it.
#include <QAccessible>
#include <QHash>
#include <QSet>
#include <QList>
#include <QPointer>
#include <QStringList>

class DataGrid;

struct ListAsRead {
    QStringList titles;       // of the columns, in order
    QList<QStringList> rows;  // the cells' texts of the first rows
    QStringList inconsistent; // where the table's answers disagree
};

// Read through the table's interface (column count, descriptions, cellAt)
// and, alike, through its children (the headers, then each row's cells):
// where the two disagree, or a child does not know its own place (its index,
// row and column, its column's header), `inconsistent` says so.
ListAsRead readByScreenReader(DataGrid* grid, int rows);
// The titles of the grid's shown columns in grid order and the texts of its
// first rows' cells in them.
ListAsRead shownByGrid(DataGrid* grid, int rows);

// While alive, a screen reader is at work: Qt's accessibility is active, as
// AT-SPI makes it when a reader runs, so views tell of their changes (model
// resets reach their tables' interfaces), and every event is heard.
class ScreenReaderOn {
  public:
    ScreenReaderOn();
    ~ScreenReaderOn();
    ScreenReaderOn(const ScreenReaderOn&) = delete;
    ScreenReaderOn& operator=(const ScreenReaderOn&) = delete;
    // Whether the platform lets accessibility be turned on (the test skips
    // otherwise).
    bool isOn() const { return m_on; }

    struct Heard {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
        // The interface of the child the event names, taken when it was
        // heard, as AT-SPI takes it (0: the event names no child).
        QAccessible::Id named;
    };
    QList<Heard> heard;
    // The last event of `type` from `object` naming a child, or null.
    const Heard* last(QAccessible::Event type, QObject* object) const;

  private:
    static void hear(QAccessibleEvent* event);
    QAccessible::UpdateHandler m_before = nullptr;
    bool m_on = false;
};

// A screen reader's bridge as AT-SPI runs one: each event it hears is
// answered later, from the event loop, by asking for the interface of the
// object the event named (QAccessible::queryAccessibleInterface), as the
// bridge does when the event's message is delivered. An object destroyed
// before its events were answered is listed in `askedAfterGone` (its class)
// instead of being asked for, which in a real bridge reads freed memory.
// Accessibility is active while it lives.
class QueuedScreenReader {
  public:
    QueuedScreenReader();
    ~QueuedScreenReader();
    QueuedScreenReader(const QueuedScreenReader&) = delete;
    QueuedScreenReader& operator=(const QueuedScreenReader&) = delete;
    bool isOn() const { return m_on; }
    // The events heard, and of those the ones answered so far.
    int heard = 0;
    int answered = 0;
    QStringList askedAfterGone;

  private:
    static void hear(QAccessibleEvent* event);
    void watch(QObject* object);
    QAccessible::UpdateHandler m_before = nullptr;
    bool m_on = false;
    // Per object, how many times an object at its address was destroyed: an
    // answer asks only when that has not moved since the event.
    QHash<const QObject*, quint64> m_deaths;
    QSet<const QObject*> m_watched;
};
