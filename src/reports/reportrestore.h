#pragma once
// Report restore ("报表恢复管理"): puts chosen templates back to their
// initial state by copying each one's reserve copy (report/BackReport/) over
// the working template (report/). Four tabs of check boxes from the template
// registry; only the active tab is restored, in the registry's order.
#include "reports/templateregistry.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QTabWidget;

namespace ReportRestore {

// Copies the reserve copy of a template over its working template: written
// to a temporary file beside it, renamed into place, then read back and
// compared. A working template that is write-protected (its owner may not
// write it) is left alone. False with the reason. The reserve copy must exist.
bool restoreOne(const QString& name, QString* why);

} // namespace ReportRestore

class Tfrmreportrestore : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmreportrestore(QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QCheckBox* box(const QString& objectName) const;

  public slots:
    void BtnSelectAllClick();
    void BtnUnSelectAllClick();
    // Restores the ticked templates of the active tab. True when every one
    // was restored (the success message was shown).
    bool BtnRetoreClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TemplateRegistry::Tab activeTab() const;
    QList<QCheckBox*> boxesOf(TemplateRegistry::Tab tab) const;

    QTabWidget* m_pages;
    QList<QList<QCheckBox*>> m_boxes; // per tab, in the registry's order
};
