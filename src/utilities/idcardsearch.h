#pragma once
// The ID-card number lookup of the tools menu: decodes a typed number and
// shows its region, birthday, sex, kind and check result.
#include <QDialog>

class QLineEdit;

class Tfrmshengfenidsearch : public QDialog {
    Q_OBJECT
  public:
    // Loads the region table from regionFile (the compiled-in one by default).
    explicit Tfrmshengfenidsearch(const QString& regionFile = QString(), QWidget* parent = nullptr);

  public slots:
    void BtnokClick();

  private:
    QLineEdit* addResultField(class QFormLayout* form, const QString& name, const QString& caption);
    void showResult(const QStringList& values);

    QLineEdit* m_number = nullptr;
    QList<QLineEdit*> m_results;
};
