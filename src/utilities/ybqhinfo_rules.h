#pragma once
// Rules of the postcode and area-code list (table ybqh): the checks of a row
// before it is saved, and the writes. No widgets.
#include "core/msg.h"

#include <QString>

#include <optional>

struct YbqhRow {
    qint64 id = 0; // the hidden key; 0 for a row not saved yet
    QString province;
    QString city;
    QString telId;
    QString postId;
};

// Why a row cannot be saved, and the field that gets the focus.
struct YbqhRefusal {
    enum Field { Province, City };
    QString text;
    QString caption;
    MsgIcon icon;
    Field field;
};

namespace Ybqh {
// Maximum length of a province in bytes of the GBK encoding.
inline constexpr int ProvinceMaxBytes = 20;
// Length in GBK bytes: one for an ASCII character, two for any other.
int gbkLength(const QString& text);
// Every text of the row trimmed.
YbqhRow trimmed(const YbqhRow& row);
// Checks a trimmed row, in the order the dialog reports them. original is
// the row being modified (nullptr when adding); the duplicate check of a
// modified row runs only when its province or city changed, and never
// counts the row itself.
std::optional<YbqhRefusal> check(const YbqhRow& row, const YbqhRow* original);
// Writes a checked row: a new one is inserted (returns its id), an existing
// one (id set) is updated.
qint64 save(const YbqhRow& row);
void remove(qint64 id);
} // namespace Ybqh
