/*
 * An application-wide event filter names widgets for screen readers when they receive
 * QEvent::Polish, before they are first shown. Calendars get fixed names on their Qt-internal
 * children, item views a caption found from labels and ancestors, and buttons without text their
 * tooltip or a fixed name. Every setter acts only on an empty accessible name, so a name set
 * elsewhere wins.
 */
#include "accessnames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTabWidget>

namespace {
// The text loses its & marks and any run of trailing fullwidth or ASCII colons, then its spaces:
// "供应商名称：" gives "供应商名称". A space after the colon stops the chopping, so "名称： " keeps its colon.
QString caption(QString text) {
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QChar(0xFF1A)) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The layout that holds `w` as one of its own items, below `layout`.
QLayout* layoutHolding(QLayout* layout, QWidget* w) {
    if (!layout) return nullptr;
    if (layout->indexOf(w) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), w)) return found;
    return nullptr;
}

// The caption of the field a picker button stands beside: the label whose
// buddy is the widget laid out just before the button.
QString fieldCaptionBefore(QWidget* button) {
    QWidget* parent = button->parentWidget();
    QLayout* layout = parent ? layoutHolding(parent->layout(), button) : nullptr;
    if (!layout) return {};
    QWidget* field = nullptr;
    // The walk goes back from the button to the nearest item that is a widget, skipping spacers
    // and nested layouts.
    for (int i = layout->indexOf(button) - 1; i >= 0 && !field; --i)
        field = layout->itemAt(i)->widget();
    if (!field) return {};
    for (QLabel* label : button->window()->findChildren<QLabel*>())
        if (label->buddy() == field) return caption(label->text());
    return field->accessibleName();
}

// A list is named by its own caption (the label whose buddy it is), else by
// the caption it stands under (a named container, the group box round it,
// the tab it is the page of), else by its window.
QString listCaption(QWidget* view) {
    // Only a label with a non-empty caption counts, and any label of the window may be the buddy.
    // A tab page is tested against its grandparent because the code expects the tab widget two
    // levels up. The window's title is returned even when empty.
    for (QLabel* label : view->window()->findChildren<QLabel*>())
        if (label->buddy() == view && !caption(label->text()).isEmpty()) return caption(label->text());
    for (QWidget* p = view->parentWidget(); p; p = p->parentWidget()) {
        if (!p->accessibleName().isEmpty()) return p->accessibleName();
        if (auto* group = qobject_cast<QGroupBox*>(p); group && !caption(group->title()).isEmpty())
            return caption(group->title());
        if (auto* tabs =
                qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
            if (const int page = tabs->indexOf(p); page >= 0 && !caption(tabs->tabText(page)).isEmpty())
                return caption(tabs->tabText(page));
        if (p->isWindow()) return p->windowTitle();
    }
    return {};
}

class AccessibleNamer : public QObject {
  public:
    using QObject::QObject;

  protected:
    // The filter always returns false, so every event goes on unchanged. Views in popup windows
    // keep no caption.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
        if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
            nameCalendarControls(calendar);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
            if (view->accessibleName().isEmpty() && view->window()->windowType() != Qt::Popup)
                view->setAccessibleName(listCaption(view));
        } else if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            // A "…" picker button: the caption of its field, then 选择.
            const QString text = caption(button->text());
            if ((text == QStringLiteral("…") || text == QStringLiteral("...")) &&
                button->accessibleName().isEmpty())
                if (const QString field = fieldCaptionBefore(button); !field.isEmpty())
                    button->setAccessibleName(field + QStringLiteral("选择"));
            // After the picker naming, a button that has a name or visible text is left alone.
            // Otherwise the tooltip comes first, then the table's corner button, then the menu
            // bar's extension button.
            if (!button->accessibleName().isEmpty() ||
                !button->text().remove(QLatin1Char('&')).trimmed().isEmpty())
                return false;
            if (!button->toolTip().isEmpty())
                button->setAccessibleName(button->toolTip());
            else if (button->inherits("QTableCornerButton")) // selects the whole table
                button->setAccessibleName(QStringLiteral("全选"));
            else if (button->objectName() == QLatin1String("qt_menubar_ext_button"))
                button->setAccessibleName(QStringLiteral("更多菜单"));
        }
        return false;
    }
};

// The child is found by Qt's internal object name; a missing child is skipped.
void nameChild(QCalendarWidget* calendar, const char* objectName, const QString& name) {
    if (auto* w = calendar->findChild<QWidget*>(QLatin1String(objectName)))
        if (w->accessibleName().isEmpty()) w->setAccessibleName(name);
}
} // namespace

void nameCalendarControls(QCalendarWidget* calendar) {
    nameChild(calendar, "qt_calendar_prevmonth", QStringLiteral("上个月"));
    nameChild(calendar, "qt_calendar_nextmonth", QStringLiteral("下个月"));
    nameChild(calendar, "qt_calendar_monthbutton", QStringLiteral("月份"));
    nameChild(calendar, "qt_calendar_yearbutton", QStringLiteral("年份"));
    nameChild(calendar, "qt_calendar_yearedit", QStringLiteral("年份"));
    nameChild(calendar, "qt_calendar_calendarview", QStringLiteral("日期"));
}

void installAccessibleNames() {
    // The QPointer empties when the namer dies with its application, so a later application can
    // install a new one; with no application nothing is installed.
    static QPointer<AccessibleNamer> namer;
    if (namer || !qApp) return;
    namer = new AccessibleNamer(qApp);
    qApp->installEventFilter(namer);
}
