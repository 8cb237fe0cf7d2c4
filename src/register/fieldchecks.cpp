/*
 * Keeps typed numbers readable in two stages: a key filter drops keys that cannot belong to a
 * number, and an exit check reads the whole text when the edit loses the focus, fills a default
 * and refuses what does not convert. The same readers and messages serve the forms' saves.
 * g_running and g_returning make the exit checks take turns, so exits caused by one check's
 * message or focus return are not checked.
 */
#include "fieldchecks.h"

#include "core/focusexit.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>

#include <functional>

namespace FieldCheck {
namespace {

// Returning true from eventFilter consumes a key press that keyPasses refuses; other events reach
// the edit.
class KeyFilter : public QObject {
  public:
    KeyFilter(Keys keys, QObject* parent) : QObject(parent), m_keys(keys) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
        return !keyPasses(static_cast<QKeyEvent*>(e), m_keys);
    }

  private:
    Keys m_keys;
};

// One exit check at a time. While a check runs (its message is up) or a
// refused edit is taking the focus back, the focus moves that this causes
// are no exits of the other edits: two refused edits would otherwise hand the
// focus to each other for ever, a message each time.
int g_running = 0;
QPointer<QLineEdit> g_returning;

class ExitCheck : public QObject {
  public:
    ExitCheck(std::function<bool(QLineEdit*)> check, QLineEdit* edit)
        : QObject(edit), m_check(std::move(check)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!exitChecksWait()) FocusExit::run(e, [&] { m_check(static_cast<QLineEdit*>(watched)); });
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<bool(QLineEdit*)> m_check;
};

// g_returning is set before the message appears. The zero-delay timer is bound to edit, so it does
// not fire for a deleted edit, and the QPointer then reads null by itself; the pointer is cleared
// only if no later refusal replaced it.
void refuse(QLineEdit* edit, const QString& message) {
    g_returning = edit;
    Msg::show(QStringLiteral("提示"), message, MsgIcon::Error);
    // Return the focus once the focus change in progress has finished.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus();
        if (g_returning == edit) g_returning = nullptr;
    });
}

// Runs a check as the one check of the moment.
bool running(const std::function<bool()>& check) {
    // A counter, so a check started inside another keeps the wait on until the outer ends; the
    // guard decrements even when the check throws.
    ++g_running;
    const auto done = qScopeGuard([] { --g_running; });
    return check();
}

// Fills the empty edit with "0", then refuses it with the message `refusal`
// gives for its text (none: the text is valid).
bool checkDecimal(QLineEdit* edit, const std::function<QString(const QString&)>& refusal) {
    // Filling "0" first means an empty edit is never refused.
    return running([&] {
        if (Text::trim(edit->text()).isEmpty()) edit->setText(QStringLiteral("0"));
        const QString message = refusal(edit->text());
        if (message.isEmpty()) return true;
        refuse(edit, message);
        return false;
    });
}

} // namespace

bool exitChecksWait() {
    return g_running > 0 || g_returning;
}

// Editing keys and any Ctrl or Alt combination, such as Ctrl+V, pass. isDigit together with <= '9'
// admits only ASCII digits; a key without text, such as Shift alone, is dropped.
bool keyPasses(const QKeyEvent* k, Keys keys) {
    switch (k->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return true;
    const QString t = k->text();
    if (t.size() == 1 && (t[0].isDigit() && t[0].unicode() <= '9')) return true;
    if (keys == Keys::DigitsAndMinus) return t == QLatin1String("-");
    return keys == Keys::DigitsAndPoint && t == QLatin1String(".");
}

void installKeyFilter(QLineEdit* edit, Keys keys) {
    edit->installEventFilter(new KeyFilter(keys, edit));
}

namespace {
bool asciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// The scan limits the syntax before Money::parse sees it. With the default rule: "12.5" passes;
// "1,5" stops at the comma; "." has no digit; "-3" fails because the minus is skipped only under
// Sign::Any; "1.23456" has five decimals.
bool readAmount(const QString& textIn, Money* out, AmountRule rule) {
    const QString t = Text::trim(textIn);
    int i = rule.sign == Sign::Any && t.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (asciiDigit(t[i])) {
            ++digits;
            if (point) ++decimals;
        } else if (t[i] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || (rule.decimals >= 0 && decimals > rule.decimals)) return false;
    // The text is a plain decimal now; Money reads it and tests the range.
    Money m;
    if (!Money::parse(t, &m)) return false;
    if (out) *out = m;
    return true;
}

QString amountRefusal(const QString& text, AmountRule rule) {
    if (readAmount(text, nullptr, rule)) return {};
    Money m;
    // Re-reading with Sign::Any tells a negative amount such as "-5" from text that is no amount.
    if (rule.sign == Sign::NonNegative && readAmount(text, &m, {rule.decimals, Sign::Any}) && m < Money())
        return NegativeAmountMessage;
    // A field kept in yuan and fen: a number with more decimals is an
    // amount, only too precise, and the message says so.
    if (rule.decimals == 2 && readAmount(text, nullptr, {-1, Sign::Any})) return CentsAmountMessage;
    return MoneyMessage;
}

// toInt() fails beyond 32 bits, e.g. "2147483648", and out is then untouched; "-" alone fails the
// size test.
bool readWhole(const QString& textIn, int* out, Sign sign) {
    const QString t = Text::trim(textIn);
    const int first = sign == Sign::Any && t.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (t.size() == first) return false;
    for (int i = first; i < t.size(); ++i)
        if (!asciiDigit(t[i])) return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok && out) *out = v;
    return ok;
}

QString wholeRefusal(const QString& text, const QString& message) {
    if (readWhole(text, nullptr)) return {};
    int v = 0;
    return readWhole(text, &v, Sign::Any) && v < 0 ? NegativeNumberMessage : message;
}

QString rateRefusal(const QString& text, const QString& caption, AmountRule rule) {
    Money rate;
    if (!readAmount(text, &rate, rule)) return RateMessage;
    // 0 to 100 inclusive; a minus sign already failed under the rule's sign.
    if (rate > Money::fromInt(100)) return QStringLiteral("%1必须在0到100之间！").arg(caption);
    return {};
}

bool isDateText(const QString& text) {
    const QString t = Text::trim(text);
    return t.isEmpty() || Clock::parseDate(t).isValid();
}

QString dateRefusal(const QString& caption) {
    return QStringLiteral("%1不是有效的日期，请按yyyy-mm-dd的格式填写！").arg(caption);
}

bool isMoneyText(const QString& text) {
    return readAmount(text, nullptr);
}

bool isIntText(const QString& text) {
    return readWhole(text, nullptr);
}

bool CheckMoneyEdit(QLineEdit* edit, AmountRule rule) {
    return checkDecimal(edit, [rule](const QString& t) { return amountRefusal(t, rule); });
}
bool CheckRateEdit(QLineEdit* edit, const QString& rateCaption) {
    return checkDecimal(edit, [rateCaption](const QString& t) {
        if (!rateCaption.isEmpty()) return rateRefusal(t, rateCaption);
        return readAmount(t, nullptr, SignedAmount) ? QString() : RateMessage;
    });
}

namespace {
// The default is written into the edit before the text is read. One replaces only the literal "0";
// OneIfZeroValue also replaces "000".
bool checkInt(QLineEdit* edit, IntDefault def, const QString& message) {
    const QString t = Text::trim(edit->text());
    switch (def) {
    case IntDefault::One:
        if (t.isEmpty() || t == QLatin1String("0")) edit->setText(QStringLiteral("1"));
        break;
    case IntDefault::OneIfZeroValue: {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (t.isEmpty() || (ok && v == 0)) edit->setText(QStringLiteral("1"));
        break;
    }
    case IntDefault::Zero:
        if (t.isEmpty()) edit->setText(QStringLiteral("0"));
        break;
    case IntDefault::OneIfEmpty:
        if (t.isEmpty()) edit->setText(QStringLiteral("1"));
        break;
    }
    const QString refusal = wholeRefusal(edit->text(), message);
    if (refusal.isEmpty()) return true;
    refuse(edit, refusal);
    return false;
}
} // namespace

bool CheckIntEdit(QLineEdit* edit, IntDefault def, const QString& message) {
    return running([&] { return checkInt(edit, def, message); });
}

void attachMoneyCheck(QLineEdit* edit, AmountRule rule) {
    installKeyFilter(edit, Keys::DigitsAndPoint);
    edit->installEventFilter(new ExitCheck([rule](QLineEdit* e) { return CheckMoneyEdit(e, rule); }, edit));
}

void attachRateCheck(QLineEdit* edit, const QString& rateCaption) {
    installKeyFilter(edit, Keys::DigitsAndPoint);
    edit->installEventFilter(
        new ExitCheck([rateCaption](QLineEdit* e) { return CheckRateEdit(e, rateCaption); }, edit));
}

void attachIntCheck(QLineEdit* edit, IntDefault def, const QString& message) {
    installKeyFilter(edit, Keys::Digits);
    edit->installEventFilter(
        new ExitCheck([def, message](QLineEdit* e) { return CheckIntEdit(e, def, message); }, edit));
}

QHash<QString, QString> customFieldNames() {
    QHash<QString, QString> names;
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT zd, new_name FROM zdsz"));
    while (q.next())
        names.insert(q.value(0).toString().toLower(), q.value(1).toString());
    return names;
}

void LoadCustomFieldNames(QWidget* form, const QHash<QString, QString>& labelOfColumn) {
    const QHash<QString, QString> names = customFieldNames();
    for (auto it = labelOfColumn.constBegin(); it != labelOfColumn.constEnd(); ++it) {
        if (!names.contains(it.key())) continue;
        if (auto* label = form->findChild<QLabel*>(it.value())) label->setText(names.value(it.key()));
    }
}

} // namespace FieldCheck
