#pragma once
// The value boxes of the searches' number criteria: checked on leaving as
// the field they search is, and read by the same rule when the search runs,
// so that a text that is no value of the field ("1,5", "15.00001") is
// refused rather than searched as another number.
#include <QString>

#include <functional>

class QLineEdit;

namespace SearchValue {

enum class Kind {
    Whole,      // counts and years: digits, 32 bits; left empty, "1" (a
                // typed 0 is searched as 0)
    Amount,     // money: no sign, four decimals at most; left empty, "0"
    FreeNumber, // rates and custom numbers: four decimals at most, a sign
                // allowed; left empty, "0"
};

// Installs the key filter and the exit check of the kind.
void attachCheck(QLineEdit* value, Kind kind);
// The refusal of a text as a value of the kind, in the exit check's words;
// empty when it is one (SearchCriterion::valueRefusal).
QString refusal(Kind kind, const QString& text);
std::function<QString(const QString& text)> reader(Kind kind);

} // namespace SearchValue
