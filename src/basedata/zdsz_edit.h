#pragma once
// The rename dialog of one custom asset column.
#include <QDialog>

class QLineEdit;

class Tfrmzdsz_edit : public QDialog {
    Q_OBJECT
  public:
    Tfrmzdsz_edit(const QString& zd, const QString& oldName, const QString& newName,
                  QWidget* parent = nullptr);

  public slots:
    void SureBtnClick();

  private:
    QString m_zd;
    QLineEdit* m_edit;
};
