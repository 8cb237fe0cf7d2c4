#include "sqlext.h"

#include "sql.h"

#include <QSqlDriver>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <limits>

namespace SqlExt {
namespace {

// One collator for the program's lifetime; ICU's comparison and key
// functions do not change it.
const UCollator* collator() {
    static const UCollator* c = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open("zh", &status);
        if (U_FAILURE(status)) qFatal("ICU collation zh: %s", u_errorName(status));
        return opened;
    }();
    return c;
}

const UChar* uchars(QStringView s) {
    return reinterpret_cast<const UChar*>(s.utf16());
}

int compareCallback(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const UCollationResult r = ucol_strcoll(collator(), static_cast<const UChar*>(a), lengthA / 2,
                                            static_cast<const UChar*>(b), lengthB / 2);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Writes the key into buffer (grown when short); returns its length without
// the terminating zero byte that ICU appends.
int sortKey(const UChar* text, int length, QByteArray* buffer) {
    if (buffer->size() < 64) buffer->resize(64);
    int n = ucol_getSortKey(collator(), text, length, reinterpret_cast<uint8_t*>(buffer->data()),
                            int(buffer->size()));
    if (n > buffer->size()) {
        buffer->resize(n);
        n = ucol_getSortKey(collator(), text, length, reinterpret_cast<uint8_t*>(buffer->data()), n);
    }
    return n > 0 ? n - 1 : 0;
}

void pinyinKeyFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    static thread_local QByteArray buffer;
    const UChar* text = nullptr;
    int length = 0;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        text = static_cast<const UChar*>(sqlite3_value_text16(argv[0]));
        length = sqlite3_value_bytes16(argv[0]) / 2;
    }
    static const UChar empty[1] = {0};
    const int n = sortKey(text ? text : empty, length, &buffer);
    sqlite3_result_blob(context, buffer.constData(), n, SQLITE_TRANSIENT);
}

struct Total {
    __int128 sum;
};

void sumStep(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* t = static_cast<Total*>(sqlite3_aggregate_context(context, sizeof(Total)));
    if (!t) return sqlite3_result_error_nomem(context);
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER:
        t->sum += sqlite3_value_int64(argv[0]);
        break;
    case SQLITE_FLOAT: // not stored by the program; counted to the nearest whole number
        t->sum += static_cast<__int128>(sqlite3_value_double(argv[0]) +
                                        (sqlite3_value_double(argv[0]) < 0 ? -0.5 : 0.5));
        break;
    default: // NULL, and text that is no number
        break;
    }
}

void sumFinal(sqlite3_context* context) {
    auto* t = static_cast<Total*>(sqlite3_aggregate_context(context, 0));
    const __int128 sum = t ? t->sum : 0;
    if (sum >= std::numeric_limits<qint64>::min() && sum <= std::numeric_limits<qint64>::max())
        return sqlite3_result_int64(context, static_cast<sqlite3_int64>(sum));
    unsigned __int128 a = sum < 0 ? static_cast<unsigned __int128>(-(sum + 1)) + 1 : sum;
    char digits[48];
    int i = sizeof digits;
    digits[--i] = '\0';
    do {
        digits[--i] = char('0' + int(a % 10));
        a /= 10;
    } while (a);
    if (sum < 0) digits[--i] = '-';
    sqlite3_result_text(context, digits + i, -1, SQLITE_TRANSIENT);
}

void check(sqlite3* h, int rc, const char* what) {
    if (rc != SQLITE_OK)
        throw DbError(
            QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(h))));
}

} // namespace

sqlite3* handleOf(const QSqlDatabase& db) {
    if (!db.isOpen()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void install(QSqlDatabase db) {
    sqlite3* h = handleOf(db);
    if (!h) throw DbError(QStringLiteral("数据库连接没有打开：%1").arg(db.connectionName()));
    collator(); // opened now rather than inside a statement
    check(h, sqlite3_create_collation_v2(h, Pinyin, SQLITE_UTF16_ALIGNED, nullptr, compareCallback, nullptr),
          Pinyin);
    check(h,
          sqlite3_create_function_v2(h, PinyinKey, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                     pinyinKeyFunction, nullptr, nullptr, nullptr),
          PinyinKey);
    check(h,
          sqlite3_create_function_v2(h, Sum128, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                     sumStep, sumFinal, nullptr),
          Sum128);
}

QString pinyinKeyVersion() {
    UVersionInfo v;
    ucol_getVersion(collator(), v);
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

int comparePinyin(QStringView a, QStringView b) {
    const UCollationResult r = ucol_strcoll(collator(), uchars(a), int(a.size()), uchars(b), int(b.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

QByteArray pinyinSortKey(QStringView text) {
    QByteArray buffer;
    static const UChar empty[1] = {0};
    const int n = sortKey(text.isEmpty() ? empty : uchars(text), int(text.size()), &buffer);
    buffer.truncate(n);
    return buffer;
}

} // namespace SqlExt
