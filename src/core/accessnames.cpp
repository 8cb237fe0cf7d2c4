#include "accessnames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QPointer>

namespace {
class AccessibleNamer : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
        if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
            nameCalendarControls(calendar);
        } else if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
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
    static QPointer<AccessibleNamer> namer;
    if (namer || !qApp) return;
    namer = new AccessibleNamer(qApp);
    qApp->installEventFilter(namer);
}
