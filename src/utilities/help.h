#pragma once
// The help window: the program's short manual, compiled into the program.
#include <QDialog>

class TfrmHelp : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmHelp(QWidget* parent = nullptr);
};
