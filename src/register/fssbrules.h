#pragma once
// Attached equipment of an asset (`zc_fssb`): the dialog's checks and the
// writes, rows addressed by their hidden `id`.
#include "assetsave.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Fssb {

// An item as typed in the dialog.
struct Item {
    QString assetCode; // fzcbh
    QString code, name, model, unit;
    QString price, quantity; // as typed
    QDate date;
    QString remark;
};

// The checks of a save in order; storedId is the modified row (0 when adding).
std::optional<AssetSave::Problem> validate(const Item& item, qint64 storedId);

// The total of quantity x price (zero when either does not convert, empty
// when the product leaves the range of amounts).
QString totalText(const QString& quantity, const QString& price);

// Adds (storedId 0) or modifies a validated item; the total is quantity x
// price. Returns the row's id. Throws DbError.
qint64 save(const Item& item, qint64 storedId);
void remove(qint64 id);
// The stored item of a row; std::nullopt when it is gone.
std::optional<Item> load(qint64 id);

} // namespace Fssb
