/*
 * Gives screen readers a tab bar whose children are its tabs followed by its two scroll buttons.
 * Each tab is a TabAccessible that holds only the bar and an index, so it describes whatever tab
 * is at that index now and turns invalid once the bar has fewer tabs. The bar's interface makes a
 * tab's interface the first time that index is asked for, registers it and keeps its id, deleting
 * every kept one when it is destroyed. Pressing a tab makes it current, which is also what marks
 * it focused.
 */
#include "tabbaraccessible.h"

#include "mnemonictext.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

namespace {
// A tab's name: the one given for screen readers, else its text.
QString tabName(const QTabBar* bar, int index) {
    const QString name = bar->accessibleTabName(index);
    return name.isEmpty() ? withoutMnemonic(bar->tabText(index)) : name;
}

// One tab, known by its index: valid while the bar has a tab there.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    bool isValid() const override { return m_bar && m_index >= 0 && m_index < m_bar->count(); }
    // A tab has no QObject of its own, so the bar tells its tabs apart from its buttons by type,
    // not by object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
        case QAccessible::Name:
            return tabName(m_bar, m_index);
        case QAccessible::Accelerator:
            return mnemonicKey(m_bar->tabText(m_index));
        case QAccessible::Description:
            return m_bar->tabToolTip(m_index);
        case QAccessible::Help:
            return m_bar->tabWhatsThis(m_index);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // tabRect is in the bar's coordinates; moving it by the bar's screen origin gives the
        // screen rectangle screen readers expect.
        return m_bar->tabRect(m_index).translated(m_bar->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    // The bar's state, focused when current.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // The bar's whole state is copied, then focused is overwritten, so only the current tab
        // reports focus, whatever the bar reports.
        s = parent()->state();
        s.focused = m_index == m_bar->currentIndex();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Pressing selects the tab; a name other than press, or a tab gone since, does nothing.
        if (isValid() && name == pressAction()) m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QTabBar* bar() const { return m_bar; }
    int index() const { return m_index; }

  private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

class TabBarAccessible : public QAccessibleWidget {
  public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    // Each tab interface was registered by child() and is owned by that registry, so it is deleted
    // through it by its id.
    ~TabBarAccessible() override {
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The tabs, then the scroll buttons.
    int childCount() const override { return bar()->count() + 2; }
    QAccessibleInterface* child(int index) const override {
        const int tabs = bar()->count();
        if (index < 0 || index >= tabs + 2) return nullptr;
        // Indexes past the tabs map to the buttons: with 3 tabs, index 3 is the left one and 4 the
        // right one.
        if (index >= tabs) return QAccessible::queryAccessibleInterface(scrollButton(index - tabs));
        // value() gives 0 for an index with no kept interface yet, so 0 means make one. A kept one
        // serves whatever tab is at that index now, even after tabs moved.
        if (const QAccessible::Id id = m_tabs.value(index)) return QAccessible::accessibleInterface(id);
        auto* tab = new TabAccessible(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        for (int i = 0; i < 2; ++i)
            if (child->object() && child->object() == scrollButton(i)) return bar()->count() + i;
        // Only a valid tab of this same bar gives its index; a tab of another bar, or one past the
        // end now, gives -1.
        auto* tab = dynamic_cast<const TabAccessible*>(child);
        return tab && tab->bar() == bar() && tab->isValid() ? tab->index() : -1;
    }
    QAccessibleInterface* focusChild() const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->state().focused) return c;
        return nullptr;
    }
    // The current tab's name and key.
    QString text(QAccessible::Text t) const override {
        // The bar speaks as its current tab does.
        if (t == QAccessible::Name) return tabName(bar(), bar()->currentIndex());
        return t == QAccessible::Accelerator ? mnemonicKey(bar()->tabText(bar()->currentIndex())) : QString();
    }

  private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    // The bar's buttons that scroll its tabs: 0 left, 1 right.
    QToolButton* scrollButton(int which) const {
        // The buttons are found as direct children by object name; when none is found the result
        // is null.
        return bar()->findChild<QToolButton*>(which == 0 ? QStringLiteral("ScrollLeftButton")
                                                         : QStringLiteral("ScrollRightButton"),
                                              Qt::FindDirectChildrenOnly);
    }
    // Tab index -> its interface, made on demand and kept.
    mutable QHash<int, QAccessible::Id> m_tabs;
};
} // namespace

QAccessibleInterface* tabBarAccessible(QTabBar* bar) {
    return new TabBarAccessible(bar);
}
