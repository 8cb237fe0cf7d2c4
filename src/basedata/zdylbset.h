#pragma once
// The custom-lists form: the four lists zdy1 ... zdy4, one per tab. A tab's
// list is read again from its table every time the tab is selected.
#include <QDialog>

class DictListPanel;
class QTabWidget;

class Tfrmzdylbset : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmzdylbset(QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    DictListPanel* panel(int list) const; // 1 ... 4

  public slots:
    void PageControl1Change(int index);

  private:
    QTabWidget* m_pages;
};

// Main-menu entry: checks the right base_zdylb_set, then shows the form modally.
void OpenZdylbSet();
