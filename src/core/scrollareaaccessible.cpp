/*
 * Answers screen readers' questions about a scroll area's children from a list built afresh on
 * each call. The count, the child at an index and the index of a child therefore agree with which
 * scroll bars show at that moment. An index past the current end gets no child.
 */
#include "scrollareaaccessible.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace {
class ScrollAreaAccessible : public QAccessibleWidget {
  public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }
    int childCount() const override { return int(shownParts().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList parts = shownParts();
        return index >= 0 && index < parts.size() ? QAccessible::queryAccessibleInterface(parts[index])
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        // A child that is not a widget, or is no longer listed (its bar hidden since), gives -1.
        return int(shownParts().indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!area()->isVisible()) return nullptr;
        // x and y are screen coordinates, so each part's rectangle is moved from its own origin to
        // the screen before the test.
        for (QWidget* part : shownParts())
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        return nullptr;
    }

  private:
    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }
    // The children as they stand now, in their order.
    QWidgetList shownParts() const {
        QWidgetList parts;
        if (QWidget* viewport = area()->viewport()) parts << viewport;
        for (const QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar && bar->isVisible()) parts << bar->parentWidget();
        if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible()) parts << corner;
        return parts;
    }
};
} // namespace

QAccessibleInterface* scrollAreaAccessible(QAbstractScrollArea* area) {
    return new ScrollAreaAccessible(area);
}
