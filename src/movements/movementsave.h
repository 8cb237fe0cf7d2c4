#pragma once
// What every save of a movement shares: one transaction of the main
// connection, refusals raised inside it (the number of the day used up, a
// card no longer there) that roll everything back and reach the form as a
// message, and the check of a write that must touch exactly one card.
#include "core/msg.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

// A save refused for a reason the user can act on. Thrown inside the
// transaction; nothing of the save is kept.
class MovementRefused : public std::runtime_error {
  public:
    explicit MovementRefused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

  private:
    QString m_message;
};

// The result of a save that was not a database failure.
struct SaveOutcome {
    std::optional<QString> refusal; // set: refused, nothing written
    qint64 id = 0;                  // the record written or changed (single saves)
    QString number;                 // the record number written
    bool cardChanged = false;       // the asset's card was rewritten
    explicit operator bool() const { return !refusal; }
};

// An entry refused before anything is written: the message, its icon and
// the control that gets the focus.
struct EntryProblem {
    QString message;
    QString control;
    MsgIcon icon = MsgIcon::Information;
    QString caption = QStringLiteral("提示");
};

// One stored row by column name (lower case), as text.
using RowValues = QHash<QString, QString>;
// The first row of a statement with bound values, empty when there is none.
// Throws DbError.
RowValues ReadRow(const QString& sql, const QVariantList& params);

// Runs the body in one transaction of the main connection. A refusal
// (MovementRefused, RecordNo::ExhaustedError) rolls back and is returned as
// its message; a database error rolls back and throws DbError.
std::optional<QString> RunMovementSave(const std::function<void()>& body);

// A write that must touch exactly one card: anything else refuses the save
// with "资产“<zcbh>”已不在资产资料中，未能保存！".
void ExpectOneCard(int affected, const QString& zcbh);
QString cardGoneMessage(const QString& zcbh);
