/*
 * Compares what an accessibility client reads from a DataGrid's table with what the grid itself
 * shows, and simulates screen readers by installing a Qt accessibility update handler.
 * readByScreenReader walks the table two ways: through QAccessibleTableInterface and through the
 * flat child list. It records every point where the two disagree. shownByGrid reads the same first
 * rows straight from the grid's model, in visible-column order, so a test can compare the two
 * ListAsRead results entry by entry. Each reader class registers itself in a file-level pointer
 * while alive, swaps in its static hear as the update handler, activates platform accessibility,
 * and undoes all three on destruction.
 */
#include "accessibletable.h"

#include "widgets/datagrid.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTableView>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace {
// Static handlers get no user data, so hear reaches the live instance only through these pointers;
// each stays null when no instance has registered.
ScreenReaderOn* listening = nullptr;
QueuedScreenReader* queuedReader = nullptr;

// Null when there is no platform integration or it offers no accessibility; the constructors then
// register nothing and isOn stays false.
QPlatformAccessibility* platformAccessibility() {
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    return platform ? platform->accessibility() : nullptr;
}
} // namespace

ListAsRead readByScreenReader(DataGrid* grid, int rows) {
    ListAsRead out;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    QAccessibleTableInterface* t = table ? table->tableInterface() : nullptr;
    if (!t) {
        out.inconsistent << QStringLiteral("no table interface");
        return out;
    }
    // The flat child list is expected to hold one header row plus rowCount data rows, each
    // `columns` wide; e.g. 3 rows and 4 columns give 16 children.
    const int columns = t->columnCount();
    const auto disagree = [&](const QString& what) { out.inconsistent << what; };
    if (table->childCount() != (t->rowCount() + 1) * columns)
        disagree(QStringLiteral("child count %1").arg(table->childCount()));
    // Headers must be children 0..columns-1, carry the ColumnHeader role, and be named like the
    // interface's column description, so the two paths agree.
    for (int c = 0; c < columns; ++c) {
        out.titles << t->columnDescription(c);
        QAccessibleInterface* header = table->child(c);
        if (!header || header->role() != QAccessible::ColumnHeader ||
            header->text(QAccessible::Name) != out.titles.last() || table->indexOfChild(header) != c)
            disagree(QStringLiteral("header %1").arg(c));
    }
    // Reads at most `rows` rows and stops early when the table has fewer.
    for (int r = 0; r < qMin(rows, t->rowCount()); ++r) {
        QStringList texts;
        for (int c = 0; c < columns; ++c) {
            QAccessibleInterface* cell = t->cellAt(r, c);
            QAccessibleTableCellInterface* ci = cell ? cell->tableCellInterface() : nullptr;
            // A missing cell still adds an empty text, so each row keeps one entry per column and
            // lines up with shownByGrid's row.
            if (!ci) {
                disagree(QStringLiteral("no cell %1,%2").arg(r).arg(c));
                texts << QString();
                continue;
            }
            texts << cell->text(QAccessible::Name);
            // Cells follow the header row in the child list: with 4 columns, cell (0,2) is child
            // (0+1)*4+2 = 6.
            const int index = (r + 1) * columns + c;
            const QList<QAccessibleInterface*> headers = ci->columnHeaderCells();
            // The cell must be found at its index both ways, name the table as parent, know its
            // own row and column, and report exactly one header, the same object as header child
            // c.
            if (table->child(index) != cell || table->indexOfChild(cell) != index ||
                cell->parent() != table || ci->rowIndex() != r || ci->columnIndex() != c ||
                headers.size() != 1 || headers.first() != table->child(c))
                disagree(QStringLiteral("cell %1,%2").arg(r).arg(c));
        }
        out.rows << texts;
    }
    return out;
}

ListAsRead shownByGrid(DataGrid* grid, int rows) {
    ListAsRead out;
    const QList<GridColumn> shown = grid->visibleColumns();
    for (const GridColumn& c : shown)
        out.titles << c.caption;
    const QList<GridColumn> all = grid->columns();
    for (int r = 0; r < qMin(rows, grid->rowCount()); ++r) {
        QStringList texts;
        for (const GridColumn& c : shown) {
            // The model column is the position of the shown column's field among all columns; a
            // shown field at position 3 of columns() reads model column 3.
            int column = 0;
            while (all[column].field != c.field)
                ++column;
            texts << grid->model()->index(r, column).data().toString();
        }
        out.rows << texts;
    }
    return out;
}

ScreenReaderOn::ScreenReaderOn() {
    QPlatformAccessibility* a = platformAccessibility();
    // Declines when no platform accessibility exists or another ScreenReaderOn is already
    // registered; isOn then stays false.
    if (!a || listening) return;
    listening = this;
    // The previous handler is kept so the destructor can put it back.
    m_before = QAccessible::installUpdateHandler(&ScreenReaderOn::hear);
    a->setActive(true);
    // Activation may not take; isOn reports what QAccessible says afterwards.
    m_on = QAccessible::isActive();
}

ScreenReaderOn::~ScreenReaderOn() {
    // An instance that declined to register leaves the registered one and its handler untouched.
    if (listening != this) return;
    if (QPlatformAccessibility* a = platformAccessibility()) a->setActive(false);
    QAccessible::installUpdateHandler(m_before);
    listening = nullptr;
}

// Only events naming a child are resolved: resolving one about a widget
// still being made would make (and keep) an interface for what it is so far.
void ScreenReaderOn::hear(QAccessibleEvent* event) {
    if (!listening) return;
    QAccessible::Id named = 0;
    // A negative child means the event names no child; only then is `named` left at 0.
    if (event->child() >= 0 && event->object())
        if (QAccessibleInterface* child = event->accessibleInterface()) named = QAccessible::uniqueId(child);
    // The object is held by QPointer, so a later destroyed object reads as null instead of
    // dangling.
    listening->heard.append({event->type(), event->object(), event->child(), named});
}

const ScreenReaderOn::Heard* ScreenReaderOn::last(QAccessible::Event type, QObject* object) const {
    // Searches from the newest event back, so the most recent match wins; events without a child
    // are skipped.
    for (auto it = heard.crbegin(); it != heard.crend(); ++it)
        if (it->type == type && it->object == object && it->child >= 0) return &*it;
    return nullptr;
}

QueuedScreenReader::QueuedScreenReader() {
    QPlatformAccessibility* a = platformAccessibility();
    // Declines as well while a ScreenReaderOn is registered, since only one update handler can be
    // installed.
    if (!a || queuedReader || listening) return;
    queuedReader = this;
    m_before = QAccessible::installUpdateHandler(&QueuedScreenReader::hear);
    a->setActive(true);
    m_on = QAccessible::isActive();
}

QueuedScreenReader::~QueuedScreenReader() {
    if (queuedReader != this) return;
    // What is still queued is answered while this is alive.
    QCoreApplication::sendPostedEvents();
    if (QPlatformAccessibility* a = platformAccessibility()) a->setActive(false);
    QAccessible::installUpdateHandler(m_before);
    queuedReader = nullptr;
    // Drops the destroyed connections made in watch, all of which use qApp as context, so no
    // counting lambda outlives this reader.
    for (const QObject* o : std::as_const(m_watched))
        QObject::disconnect(o, &QObject::destroyed, qApp, nullptr);
}

void QueuedScreenReader::watch(QObject* object) {
    // Each object is connected once; later events from it reuse that connection.
    if (m_watched.contains(object)) return;
    m_watched.insert(object);
    // Deaths are counted per address, so a new object that reuses a freed address is told apart
    // from the one an event named.
    QObject::connect(object, &QObject::destroyed, qApp, [object] {
        if (!queuedReader) return;
        queuedReader->m_watched.remove(object);
        // E.g. an event is heard with deaths 0; the object is destroyed and its count becomes 1;
        // the queued answer then sees 1 ≠ 0 and lists the class.
        ++queuedReader->m_deaths[object];
    });
}

void QueuedScreenReader::hear(QAccessibleEvent* event) {
    QueuedScreenReader* r = queuedReader;
    QObject* object = event->object();
    // A destruction is taken at once: the bridge forgets the object then.
    if (!r || !object || event->type() == QAccessible::ObjectDestroyed) return;
    ++r->heard;
    r->watch(object);
    // Snapshot of the death count at hearing time, compared when the answer runs.
    const quint64 deaths = r->m_deaths.value(object);
    // The class name is taken now, because by the time of the answer the object may be gone.
    const QString kind = QString::fromLatin1(object->metaObject()->className());
    // Queued on qApp, so the answer runs from the event loop after the code that emitted the event
    // has returned.
    QMetaObject::invokeMethod(
        qApp,
        [object, deaths, kind] {
            QueuedScreenReader* r = queuedReader;
            if (!r) return;
            ++r->answered;
            // The object was destroyed after the event was heard, so it is listed and not queried.
            if (r->m_deaths.value(object) != deaths) {
                r->askedAfterGone << kind;
                return;
            }
            // The result is not used; the query itself, as a bridge makes it, is what is
            // exercised.
            QAccessible::queryAccessibleInterface(object);
        },
        Qt::QueuedConnection);
}
