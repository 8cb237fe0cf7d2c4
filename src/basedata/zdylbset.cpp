/*
 * Shows one DictListPanel tab for each custom list kind, in the order of customListKinds. The
 * first tab is loaded when the form is built; every later tab is reloaded each time it becomes
 * current. panel() maps the one-based list number to its tab, and a close request from any panel
 * rejects the whole form.
 */
#include "zdylbset.h"

#include "core/checkright.h"
#include "core/modal.h"
#include "dictlist.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrmzdylbset::Tfrmzdylbset(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrmzdylbset"));
    setWindowTitle(QStringLiteral("自定义列表设置"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // All four tabs side by side, whole: the window is never narrower than
    // their captions.
    m_pages->tabBar()->setUsesScrollButtons(false);
    m_pages->tabBar()->setElideMode(Qt::ElideNone);
    for (DictKind kind : customListKinds) {
        auto* panel = new DictListPanel(kind, false, m_pages);
        // The count is taken before the tab is added, so the names run TabSheet1, TabSheet2 and so
        // on.
        panel->setObjectName(QStringLiteral("TabSheet%1").arg(m_pages->count() + 1));
        // Each panel's own close button closes the whole form.
        connect(panel, &DictListPanel::closeRequested, this, &QDialog::reject);
        m_pages->addTab(panel, dictConfig(kind).listCaption);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(340, 440);
    // Tab 1 is loaded now; the others when they are selected.
    panel(1)->reload();
    connect(m_pages, &QTabWidget::currentChanged, this, &Tfrmzdylbset::PageControl1Change);
}

DictListPanel* Tfrmzdylbset::panel(int list) const {
    // Converts 1 ... 4 to the tab index 0 ... 3; the cast relies on the constructor adding only
    // DictListPanels.
    return static_cast<DictListPanel*>(m_pages->widget(list - 1));
}

void Tfrmzdylbset::PageControl1Change(int index) {
    // The tab index is zero-based and panel() is one-based: index 2 reloads list 3.
    panel(index + 1)->reload();
}

void OpenZdylbSet() {
    if (!CheckRight(QStringLiteral("base_zdylb_set"))) return;
    Tfrmzdylbset form;
    Modal::exec(&form);
}
