#pragma once
// The organisation details form "单位信息修改".
#include <QDialog>

#include <functional>

class QLineEdit;

class Tfrmgsxx : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmgsxx(QWidget* parent = nullptr);

  public slots:
    void SureBtnClick();

  signals:
    // After a save: the main window's new caption.
    void captionChanged(const QString& caption);

  private:
    QLineEdit* addEdit(const QString& name, const QString& label);
    QList<QLineEdit*> m_edits; // in the order of OrgDetails
};

// Main-menu entry: checks the right base_gsxx_set, then shows the form
// modally; setCaption receives the main window's new caption after a save.
void OpenGsxx(const std::function<void(const QString&)>& setCaption);
