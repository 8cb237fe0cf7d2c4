#pragma once
// The add/modify dialog of a dictionary or custom list: one edit, 保存 and 退出.
// Adding keeps the dialog open for the next value; modifying closes it.
#include "dictrules.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

class Tfrmdict_set_add : public QDialog {
    Q_OBJECT
  public:
    // modifyId: the row to modify with its stored value; none to add.
    Tfrmdict_set_add(DictKind kind, std::optional<qint64> modifyId = std::nullopt,
                     const QString& currentValue = {}, QWidget* parent = nullptr);

  public slots:
    void BtnSaveClick();

  signals:
    // A row was added or modified; the list reloads and selects it.
    void saved(qint64 id);

  private:
    DictKind m_kind;
    std::optional<qint64> m_modifyId;
    QString m_currentValue;
    QLineEdit* m_edit;
    QPushButton* m_save;
};
