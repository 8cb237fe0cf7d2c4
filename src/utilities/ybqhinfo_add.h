#pragma once
// Adds rows to the postcode and area-code list, or modifies one.
#include "utilities/ybqhinfo_rules.h"

#include <QDialog>

class QLineEdit;

class Tfrmybqhinfo_add : public QDialog {
    Q_OBJECT
  public:
    // addMode: the dialog adds any number of rows and stays open; otherwise it
    // modifies `current` and closes after a save.
    explicit Tfrmybqhinfo_add(bool addMode, const YbqhRow& current = {}, QWidget* parent = nullptr);

  signals:
    // A row was written; the list shows it.
    void saved(qint64 id);

  public slots:
    void SaveBtnClick();

  private:
    QLineEdit* addField(class QFormLayout* form, const char* name, const QString& caption,
                        const QString& text);
    YbqhRow typedRow() const;

    bool m_addMode;
    YbqhRow m_current;
    QLineEdit* m_province = nullptr;
    QLineEdit* m_city = nullptr;
    QLineEdit* m_telId = nullptr;
    QLineEdit* m_postId = nullptr;
};
