#pragma once
// The log-in dialog and, sharing its controls and its count of wrong
// passwords, the change of operator.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The look shared with the lock screen: a banner across the top, two
// captioned fields, a hint line and the two buttons at the bottom right.
namespace LoginLayout {
QLabel* banner(QDialog* dialog, const QString& text);
void arrange(QDialog* dialog, QLabel* banner, QLabel* label1, QWidget* field1, QLabel* label2,
             QWidget* field2, QLabel* hint, QPushButton* ok, QPushButton* cancel);
} // namespace LoginLayout

// Controls and password check shared by Tfrmlogin and Tfrmrelogin: the
// banner, the operator list, the password and the two buttons. Three wrong
// passwords in one showing end the program.
class TLoginForm : public QDialog {
    Q_OBJECT
  public:
    static QString tooManyAttemptsText();

  signals:
    // The banner picture was clicked (it opens the maker's web site).
    void bannerClicked();

  public slots:
    void SureBtnClick();

  protected:
    TLoginForm(const QString& objectName, const QString& caption, QWidget* parent);
    // Fills UserCmb in list order and selects the first operator.
    void fillOperators();
    virtual void loginSucceeded(const QString& name) = 0;
    // The third wrong password: the message is shown; end the program.
    virtual void tooManyAttempts() = 0;

    QLabel* Image2 = nullptr;
    QComboBox* UserCmb = nullptr;
    QLineEdit* PasswordEdt = nullptr;
    QLabel* Lblhint = nullptr;
    QPushButton* SureBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    int m_failCount = 0;
};

// Opened by the main window's first show. Ends the program on cancel, on
// close and on the third wrong password.
class Tfrmlogin : public TLoginForm {
    Q_OBJECT
  public:
    explicit Tfrmlogin(QWidget* parent = nullptr);
    bool loginOk() const { return m_loginOk; }
    static QString hintText();

  public slots:
    void reject() override;

  protected:
    void loginSucceeded(const QString& name) override;
    void tooManyAttempts() override;

  private:
    void FormShow();
    bool m_loginOk = false;
};
