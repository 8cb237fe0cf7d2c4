#pragma once
// The lock screen: the main window stays hidden until the logged-in operator
// types their password again, or the program ends.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class Tfrmlikai : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmlikai(QWidget* parent = nullptr);

  signals:
    // The right password was typed: the main window shows itself again.
    void unlocked();

  public slots:
    void SureBtnClick();
    // "关闭(&C)", Esc and the window manager's close: stamp the log row and end
    // the program. When the row cannot be stamped the lock screen stays.
    void CloseBtnClick();
    void reject() override;

  private:
    QLineEdit* EdtUserName = nullptr;
    QLineEdit* EdtPass = nullptr;
    QLabel* LblHint = nullptr;
};
