#pragma once
// The logged-in operator changes their own password.
#include <QDialog>

class QLineEdit;

class Tfrmsetquanxian_edit : public QDialog {
    Q_OBJECT
  public:
    // czy: the operator whose password changes (the opener passes CurrentCzy).
    explicit Tfrmsetquanxian_edit(const QString& czy, QWidget* parent = nullptr);

  public slots:
    void BtnOkClick();

  private:
    QLineEdit* EdtName = nullptr;
    QLineEdit* Edtoldpass = nullptr;
    QLineEdit* Edtnewpass1 = nullptr;
    QLineEdit* Edtnewpass2 = nullptr;
};
