#pragma once
// The total of a printed note in Chinese capital numerals (大写金额), put into
// the memo Meo_Hj of the note templates. Pure: no database, no state.
#include "db/money.h"

#include <QString>

// The first text when the flag is set, else the second.
inline QString ChooseText(bool flag, const QString& whenSet, const QString& otherwise) {
    return flag ? whenSet : otherwise;
}

// The amount rounded to cents half away from zero (as every "###0.00" figure
// beside it), written in capitals: "壹仟贰佰叁拾肆元伍角陆分", "壹拾元整".
// An amount that rounds to 0.00 gives "零元整"; a negative one "负" and the
// capitals of its absolute value. Places beyond the 13th have no unit.
QString AmountToChineseCapitals(Money amount);
