#pragma once
// Change of operator: logs another operator in without restarting, closing
// the previous operator's row of the log-in log and opening a new one.
#include "admin/login.h"

class Tfrmrelogin : public TLoginForm {
    Q_OBJECT
  public:
    explicit Tfrmrelogin(QWidget* parent = nullptr);

  signals:
    // The current operator changed (the main window updates its status bar).
    void operatorChanged(const QString& czy);

  protected:
    void loginSucceeded(const QString& name) override;
    void tooManyAttempts() override;

  private:
    void FormShow();
    bool SwitchLogSession(const QString& name);
};
