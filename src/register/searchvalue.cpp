/*
 * Maps each search-criterion kind to the same check its card field uses. attachCheck installs the
 * FieldCheck filter on a value box. refusal returns the exit check's message for a text, or an
 * empty string when the text is a value of the kind. reader binds refusal to one kind so the
 * search can apply it to the text later.
 */
#include "searchvalue.h"

#include "fieldchecks.h"

namespace SearchValue {

void attachCheck(QLineEdit* value, Kind kind) {
    switch (kind) {
    case Kind::Whole:
        // A criterion searches the number typed, 0 too; only an emptied
        // value gets the field's initial "1" back.
        FieldCheck::attachIntCheck(value, FieldCheck::IntDefault::OneIfEmpty);
        break;
    case Kind::Amount:
        FieldCheck::attachMoneyCheck(value);
        break;
    case Kind::FreeNumber:
        FieldCheck::attachRateCheck(value);
        break;
    }
}

QString refusal(Kind kind, const QString& text) {
    switch (kind) {
    case Kind::Whole:
        return FieldCheck::wholeRefusal(
            text, QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"));
    case Kind::Amount:
        return FieldCheck::amountRefusal(text);
    case Kind::FreeNumber:
        break;
    }
    // FreeNumber has no refusal helper of its own: any text that reads as a signed amount is
    // accepted, and any other text gets the rate message.
    return FieldCheck::readAmount(text, nullptr, FieldCheck::SignedAmount) ? QString()
                                                                           : FieldCheck::RateMessage;
}

std::function<QString(const QString& text)> reader(Kind kind) {
    return [kind](const QString& text) { return refusal(kind, text); };
}

} // namespace SearchValue
