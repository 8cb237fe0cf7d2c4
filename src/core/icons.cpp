/*
 * Loads action icons and the program icon from compiled-in resources, registering the resources
 * before any lookup, and keeps toolbars from shrinking below their buttons. actionIcon caches each
 * name's icon, null ones for unknown names included, so the files are probed once per name.
 */
#include "icons.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QToolBar>

// The pictures live in the static library kvcore: register them by name
// before the first use.
static void initResource() {
    // The static local's initializer runs once, even when first calls overlap, so each resource is
    // registered once.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        Q_INIT_RESOURCE(program);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
// Follows the toolbar's full width whenever its buttons or their texts change.
class WholeToolBar : public QObject {
  public:
    explicit WholeToolBar(QToolBar* bar) : QObject(bar) { bar->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange: {
            auto* bar = static_cast<QToolBar*>(watched);
            // A vertical toolbar is left alone; a horizontal one takes its size hint's width as
            // minimum after each event that can change it.
            if (bar->orientation() == Qt::Horizontal) bar->setMinimumWidth(bar->sizeHint().width());
            break;
        }
        default:
            break;
        }
        return false;
    }
};
} // namespace

QIcon actionIcon(const QString& action) {
    initResource();
    static QHash<QString, QIcon> cache;
    auto it = cache.find(action);
    if (it != cache.end()) return *it;
    QIcon icon;
    for (const char* size : {"16", "22", "32"}) {
        const QString path = QStringLiteral(":/icons/%1/%2.png").arg(QLatin1String(size), action);
        if (QFile::exists(path)) icon.addFile(path);
    }
    return *cache.insert(action, icon);
}

QStringList actionIconNames() {
    initResource();
    QStringList names;
    // The 22-pixel folder serves as the list of names: chopped(4) drops ".png", so "add.png" gives
    // "add".
    for (const QString& file : QDir(QStringLiteral(":/icons/22")).entryList({QStringLiteral("*.png")}))
        names << file.chopped(4);
    return names;
}

void keepToolBarWhole(QToolBar* bar) {
    new WholeToolBar(bar);
    // Set at once too, since the filter reacts only to later events.
    bar->setMinimumWidth(bar->sizeHint().width());
}

QIcon programIcon() {
    initResource();
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addFile(QStringLiteral(":/program/kvgdzc-%1.png").arg(size), QSize(size, size));
    return icon;
}
