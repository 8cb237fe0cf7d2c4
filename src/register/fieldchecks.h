#pragma once
// Key filters and exit checks of amount, rate and whole-number edits, shared
// by every form that types numbers, and the captions of the custom asset
// columns.
#include <QHash>
#include <QString>

class Money;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace FieldCheck {

enum class Keys { Digits, DigitsAndPoint, DigitsAndMinus };
// Lets through only digits (and the decimal point, or the minus sign of a
// signed quantity), Backspace and Esc; other
// keys are discarded. Paste is not stopped: the exit checks catch it.
void installKeyFilter(QLineEdit* edit, Keys keys);
// The filter's test of one key press: true when it passes.
bool keyPasses(const QKeyEvent* key, Keys keys);

enum class IntDefault {
    One,            // empty or "0" becomes "1"
    OneIfZeroValue, // empty or any text reading as 0 ("00") becomes "1"
    Zero,           // empty becomes "0"
    OneIfEmpty,     // empty becomes "1"; a typed "0" stays (search values)
};

// Exit checks: fill the default, then refuse text that does not convert with
// the message, caption "提示", error icon, and the focus back on the edit.
// Return true when the text is valid afterwards.
// Typed values. Every amount, whole number, rate and date typed into a form is
// read by these, whatever way the text arrived (keys, paste, drop, set by
// code): at the exit check and again when the form saves. A typed amount is a
// plain decimal: digits with at most one point and no more decimals than the
// field keeps; a leading minus only where the field may be negative; no
// thousands separators ("1,5" is refused, not read as 15), no plus sign, no
// exponent. Money::parse, which also reads stored and exported text, is not
// the reader of typed text.
enum class Sign { NonNegative, Any };
struct AmountRule {
    int decimals = 4; // -1: any number, rounded to four (numbers of a workbook)
    Sign sign = Sign::NonNegative;
};
// Free numbers (the custom number columns) may be negative.
inline constexpr AmountRule SignedAmount{4, Sign::Any};
// A number cell of an imported workbook, written with all its digits.
inline constexpr AmountRule WorkbookAmount{-1, Sign::NonNegative};

bool readAmount(const QString& text, Money* out, AmountRule rule = {});
// The message refusing a typed amount (a negative one for its sign, any
// other text as no amount), empty when the text is an amount of the rule.
QString amountRefusal(const QString& text, AmountRule rule = {});
// A 32-bit whole number, digits only (and a leading minus where allowed).
bool readWhole(const QString& text, int* out, Sign sign = Sign::NonNegative);
// The message refusing a typed whole number that may not be negative: a
// negative one for its sign, any other text with `message`; empty when valid.
QString wholeRefusal(const QString& text, const QString& message);
// A percentage rate typed into a field captioned `caption`: the message that
// refuses it, empty when it is an amount from 0 to 100.
QString rateRefusal(const QString& text, const QString& caption, AmountRule rule = {});
// A typed date: empty (no date) or a real date written yyyy-MM-dd.
bool isDateText(const QString& text);
// The refusal of a date field that holds something else than a real date.
QString dateRefusal(const QString& caption);

bool CheckMoneyEdit(QLineEdit* edit, AmountRule rule = {});
// A free number; with a caption, a percentage rate from 0 to 100 whose
// refusal names the field.
bool CheckRateEdit(QLineEdit* edit, const QString& rateCaption = {});
bool CheckIntEdit(
    QLineEdit* edit, IntDefault def,
    const QString& message = QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"));

// True while an exit check runs (its message is up) or a refused edit is
// taking the focus back: exits caused by that are not checked, so two
// refused edits cannot hand the focus to each other for ever. Forms with exit
// handlers of their own test it first.
bool exitChecksWait();

// Runs the check each time the edit loses the focus (and installs the key
// filter); not while exitChecksWait().
void attachMoneyCheck(QLineEdit* edit, AmountRule rule = {});
void attachRateCheck(QLineEdit* edit, const QString& rateCaption = {});
void attachIntCheck(
    QLineEdit* edit, IntDefault def,
    const QString& message = QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"));

// Whether a typed text converts: an amount that is not negative (up to four
// decimals), a whole number that is not negative (32 bits).
bool isMoneyText(const QString& text);
bool isIntText(const QString& text);

inline const QString MoneyMessage = QStringLiteral("输入的不是货币型数据！请检查。");
inline const QString RateMessage = QStringLiteral("输入的数据不合法！请检查。");
// An amount of a field kept to the fen typed with more decimals.
inline const QString CentsAmountMessage = QStringLiteral("输入的金额最多保留两位小数！请检查。");
inline const QString NegativeAmountMessage = QStringLiteral("输入的金额不能为负数！请检查。");
inline const QString NegativeNumberMessage = QStringLiteral("输入的数值不能为负数！请检查。");

// `zdsz`: column name (zdylb1 ...) -> caption in use (`new_name`).
QHash<QString, QString> customFieldNames();
// Sets the text of each label whose objectName the map gives for a custom
// column (for example "zdylb1" -> "lblzdylb1"); a column without a row keeps
// its design caption.
void LoadCustomFieldNames(QWidget* form, const QHash<QString, QString>& labelOfColumn);

} // namespace FieldCheck
