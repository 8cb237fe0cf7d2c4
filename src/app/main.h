#pragma once
// The main window: the frame of every command.
#include <QMainWindow>

class TfrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmMain(QWidget* parent = nullptr);

  public slots:
    // A second start of the program asks the running one to come forward.
    void bringToFront();
};
