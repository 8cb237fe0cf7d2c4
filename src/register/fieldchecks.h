#pragma once
// Key filters and exit checks of amount, rate and whole-number edits, shared
// by every form that types numbers, and the captions of the custom asset
// columns.
#include <QHash>
#include <QString>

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
};

// Exit checks: fill the default, then refuse text that does not convert with
// the message, caption "提示", error icon, and the focus back on the edit.
// Return true when the text is valid afterwards.
bool CheckMoneyEdit(QLineEdit* edit);
bool CheckRateEdit(QLineEdit* edit);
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
void attachMoneyCheck(QLineEdit* edit);
void attachRateCheck(QLineEdit* edit);
void attachIntCheck(
    QLineEdit* edit, IntDefault def,
    const QString& message = QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"));

// Whether a text converts: a currency amount (up to four decimals), a signed
// 32-bit whole number.
bool isMoneyText(const QString& text);
bool isIntText(const QString& text);

// `zdsz`: column name (zdylb1 ...) -> caption in use (`new_name`).
QHash<QString, QString> customFieldNames();
// Sets the text of each label whose objectName the map gives for a custom
// column (for example "zdylb1" -> "lblzdylb1"); a column without a row keeps
// its design caption.
void LoadCustomFieldNames(QWidget* form, const QHash<QString, QString>& labelOfColumn);

} // namespace FieldCheck
