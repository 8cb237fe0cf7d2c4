#pragma once
// Stock count notes (盘点单) without widgets. Each line keeps what was true
// when its item was picked: the cost price (to two decimals) and the book
// stock, with the counted quantity, the difference (counted − book) and its
// value. Saving adds every line's recorded difference to its item's stock,
// rekeys the lines to the note's number and writes the header, in one
// transaction; it does not set the stock to the counted quantity, so what
// moved between picking and saving stays counted.
#include "consumables/pendinglines.h"
#include "db/money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Count {

// The count dialog's refusal of a negative count and its hint.
inline const QString NegativeRefused = QStringLiteral("实盘数量不能为负数，请输入实际清点的数量！");
inline const QString CountedHint = QStringLiteral("请输入实际清点的数量！");
inline const QString NoCounter = QStringLiteral("请选择盘点人！");
inline const QString NoLines = QStringLiteral("表格内还没有选择盘点明细物品！");

struct NoteHeader {
    QString pddh;         // the proposed count number (PD…)
    QString computerName; // the pending lines' key is pddh + computerName
    QDate pdrq;
    QString pdr, bz, czy;
};

inline QString lineKey(const QString& pddh, const QString& computerName) {
    return PendingKey{pddh, computerName}.key();
}

struct SaveResult {
    bool ok = false;
    QString pddh; // the number saved under
    QString error;
};

QString proposeNumber(const QDate& date, const QString& computerName);
bool rekeyPending(const QString& oldNumber, const QString& newNumber, const QString& computerName,
                  QString* error);

// Refuses a note without a counting person or without lines; otherwise saves.
// A failure at any step writes nothing.
SaveResult save(const NoteHeader& note);

} // namespace Count
