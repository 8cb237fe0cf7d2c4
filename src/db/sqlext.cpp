#include "sqlext.h"

#include "sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <utility>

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

// The running total of SUM128. Whole numbers add up exactly in `whole`;
// floating values (computed amounts) add their whole part there and their
// fraction, in units of 2^-64, to `fraction`, so a sum of many floating
// amounts keeps every cent. A floating value too large for that (or not a
// number) turns the result into the plain floating sum `approx`.
// SQLite aligns aggregate memory to 8 bytes only: the state is copied in and
// out of it rather than used in place.
struct Total {
    __int128 whole = 0;
    __int128 fraction = 0;
    double approx = 0;
    bool floating = false;
    bool inexact = false;
};

constexpr double FractionScale = 18446744073709551616.0; // 2^64
constexpr double FloatLimit = 1e24;                      // so that no total leaves 128 bits

Total loadTotal(const void* memory) {
    Total t;
    if (memory) std::memcpy(static_cast<void*>(&t), memory, sizeof t);
    return t;
}

// Decimal digits with an optional minus, as SUM128 writes a whole total:
// its value, or false for any other text (and past 38 digits, beyond 128 bits).
bool wholeDigits(std::string_view text, __int128* out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 38) return false;
    __int128 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = negative ? -v : v;
    return true;
}

QByteArray decimalDigits(unsigned __int128 a) {
    char digits[48];
    int i = sizeof digits;
    do {
        digits[--i] = char('0' + int(a % 10));
        a /= 10;
    } while (a);
    return QByteArray(digits + i, int(sizeof digits) - i);
}

bool fits64(__int128 v) {
    return v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

QByteArray wideDigits(__int128 v) {
    const bool negative = v < 0;
    QByteArray text = decimalDigits(negative ? static_cast<unsigned __int128>(-(v + 1)) + 1
                                             : static_cast<unsigned __int128>(v));
    if (negative) text.prepend('-');
    return text;
}

// A whole result: an integer while it fits in 64 bits, else its digits.
void resultWide(sqlite3_context* context, __int128 v) {
    if (fits64(v)) return sqlite3_result_int64(context, static_cast<sqlite3_int64>(v));
    const QByteArray text = wideDigits(v);
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// A whole value as SUM128 gives it (an integer, or its digits as text).
bool wideArgument(sqlite3_value* v, __int128* out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *out = sqlite3_value_int64(v);
        return true;
    case SQLITE_TEXT:
        return wholeDigits(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                            size_t(sqlite3_value_bytes(v))),
                           out);
    default:
        return false;
    }
}

void shareFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    __int128 part = 0, total = 0;
    // Anything else reads as SQLite reads a number (NULL as 0).
    if (!wideArgument(argv[0], &part)) part = sqlite3_value_int64(argv[0]);
    if (!wideArgument(argv[1], &total)) total = sqlite3_value_int64(argv[1]);
    resultWide(context, share(part, total));
}

void sumStep(sqlite3_context* context, int, sqlite3_value** argv) {
    void* memory = sqlite3_aggregate_context(context, sizeof(Total));
    if (!memory) return sqlite3_result_error_nomem(context);
    // Fresh aggregate memory is zeroed, which is the empty total.
    Total t = loadTotal(memory);
    // A total of its own past 64 bits (text) counts as the number it is,
    // where SQLite would read it as a rounded floating value.
    __int128 whole = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && wideArgument(argv[0], &whole)) {
        t.whole += whole;
        t.approx += double(whole);
        std::memcpy(memory, static_cast<const void*>(&t), sizeof t);
        return;
    }
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        t.whole += v;
        t.approx += double(v);
        break;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(argv[0]);
        t.floating = true;
        t.approx += v;
        if (!std::isfinite(v) || std::fabs(v) >= FloatLimit) {
            t.inexact = true;
            break;
        }
        const double whole = std::trunc(v);
        t.whole += static_cast<__int128>(whole);
        // |v - whole| < 1 is exact in a double, and so is its scaling by 2^64.
        t.fraction += static_cast<__int128>((v - whole) * FractionScale);
        break;
    }
    default: // NULL, and text that is no number
        break;
    }
    std::memcpy(memory, static_cast<const void*>(&t), sizeof t);
}

void sumFinal(sqlite3_context* context) {
    const Total t = loadTotal(sqlite3_aggregate_context(context, 0));
    if (t.inexact) return sqlite3_result_double(context, t.approx);
    // The exact value is whole + fraction / 2^64; split it into a whole part
    // and a fraction 0 <= rest < 2^64 (floor division).
    __int128 sum = t.whole + (t.fraction >> 64);
    unsigned __int128 rest = static_cast<unsigned __int128>(t.fraction) & ~static_cast<std::uint64_t>(0);
    if (rest == 0) return resultWide(context, sum);
    // A fraction: the magnitude as decimal text, its fraction cut (not
    // rounded) after 20 digits, so that rounding it to fewer decimals later
    // gives what rounding the exact value would.
    const bool negative = sum < 0;
    if (negative) { // -(sum + rest/2^64) = (-sum - 1) + (2^64 - rest)/2^64
        sum = -(sum + 1);
        rest = (static_cast<unsigned __int128>(1) << 64) - rest;
    }
    QByteArray text = decimalDigits(static_cast<unsigned __int128>(sum));
    text += '.';
    for (int i = 0; i < 20 && rest; ++i) {
        rest *= 10;
        text += char('0' + int(rest >> 64));
        rest &= ~static_cast<std::uint64_t>(0);
    }
    if (negative) text.prepend('-');
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void check(sqlite3* h, int rc, const char* what) {
    if (rc != SQLITE_OK)
        throw DbError(
            QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(h))));
}

// Two names of one file: both exist and are the same file.
bool sameFile(const QByteArray& a, const char* b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Whether the file the connection has open is the one its name leads to now.
// SQLite opens the file its name leads to once symbolic links are resolved
// and itself notices only a file moved or removed under that resolved name;
// a link on the way re-pointed elsewhere (the data folder given as a link
// to a folder, and the link then aimed at a copy) is caught by comparing the
// name the connection was given with the file it has open.
bool inPlace(sqlite3* h, const QByteArray& givenName) {
    const char* file = sqlite3_db_filename(h, "main");
    if (!file || !*file) return true; // in memory: nothing to lose track of
    int moved = 0;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) return false;
    return givenName.isEmpty() || givenName == file || sameFile(givenName, file);
}

// The name a connection was given, as an absolute path ('' for a database in
// memory or named by a URI, which are not followed).
QByteArray givenNameOf(const QSqlDatabase& db) {
    const QString name = db.databaseName();
    if (name.isEmpty() || name == QLatin1String(":memory:") || name.startsWith(QLatin1String("file:")))
        return {};
    return QFile::encodeName(QFileInfo(name).absoluteFilePath());
}

// What the commit check of one connection needs. It lives as long as the
// connection, as the user data of the function OPENED_AS() (SQLite frees it
// when the connection closes or the function is registered again).
struct OpenedAs {
    sqlite3* handle;
    QByteArray name;
};

void openedAsFunction(sqlite3_context* context, int, sqlite3_value**) {
    const auto* o = static_cast<const OpenedAs*>(sqlite3_user_data(context));
    sqlite3_result_text(context, o->name.constData(), int(o->name.size()), SQLITE_TRANSIENT);
}

void deleteOpenedAs(void* p) {
    delete static_cast<OpenedAs*>(p);
}

// Before each commit of a write: a database file moved or removed since the
// connection opened it (its folder renamed or deleted while the program
// runs), or no longer the file the connection's name leads to, would take
// the writes where nobody finds them again, so the commit is refused
// instead (SQLITE_CONSTRAINT_COMMITHOOK, which DbError names).
int refuseMovedFile(void* p) {
    const auto* o = static_cast<const OpenedAs*>(p);
    return inPlace(o->handle, o->name) ? 0 : 1;
}

// SQLite's default file system with two additions. While the calling
// thread opens a connection through openExisting(), a missing database file
// is not created (the flag is per thread: connections open on several
// threads). And each file is opened through a thin wrapper of the system's
// file that passes every call on, noting the file of a write refused for
// want of room (SQLITE_FULL) for the thread that asked for it, so that the
// message names the folder whose disk is full; tests make writes fail so.
thread_local bool t_openExisting = false;
thread_local std::optional<RefusedWrite> t_refused;
sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_fileSystem;

std::atomic<bool> g_refusing{false};
std::mutex g_refuseLock;
std::function<bool(const RefusedWrite&)> g_refuse;

// The wrapper: the system's file follows it in the same block.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    const char* name; // as SQLite gave it, valid until closed; null for a nameless temporary file
};
constexpr int RealOffset = int((sizeof(File) + 7) & ~size_t(7));

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// The file as the notes and the tests' refusal name it: its path; for a
// nameless temporary file, a name SQLite would give one in its folder.
RefusedWrite describe(sqlite3_file* f) {
    const File* file = reinterpret_cast<File*>(f);
    if (file->name) return {QFile::decodeName(file->name), false};
    RefusedWrite w{QString(), true};
    char* name = nullptr;
    if (file->real->pMethods->xFileControl(file->real, SQLITE_FCNTL_TEMPFILENAME, &name) == SQLITE_OK && name)
        w.file = QFile::decodeName(name);
    sqlite3_free(name);
    return w;
}

bool refusedByTest(sqlite3_file* f) {
    if (!g_refusing.load(std::memory_order_acquire)) return false;
    const RefusedWrite w = describe(f);
    const std::lock_guard hold(g_refuseLock);
    return g_refuse && g_refuse(w);
}

int writeFile(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realOf(f);
    const int rc = refusedByTest(f) ? SQLITE_FULL : real->pMethods->xWrite(real, data, amount, offset);
    if ((rc & 0xff) == SQLITE_FULL) t_refused = describe(f);
    return rc;
}

// Every other call goes to the system's file as it is.
template <auto Method> struct Forwarded;
template <class R, class... A, R (*sqlite3_io_methods::*Method)(sqlite3_file*, A...)>
struct Forwarded<Method> {
    static R call(sqlite3_file* f, A... a) {
        sqlite3_file* real = realOf(f);
        return (real->pMethods->*Method)(real, a...);
    }
};

// The wrapper's calls for a system file of `version` (1 to 3): no call the
// system's file does not have.
const sqlite3_io_methods* wrapperMethods(int version) {
    static const auto table = [](int v) {
        sqlite3_io_methods m{};
        m.iVersion = v;
        m.xClose = Forwarded<&sqlite3_io_methods::xClose>::call;
        m.xRead = Forwarded<&sqlite3_io_methods::xRead>::call;
        m.xWrite = writeFile;
        m.xTruncate = Forwarded<&sqlite3_io_methods::xTruncate>::call;
        m.xSync = Forwarded<&sqlite3_io_methods::xSync>::call;
        m.xFileSize = Forwarded<&sqlite3_io_methods::xFileSize>::call;
        m.xLock = Forwarded<&sqlite3_io_methods::xLock>::call;
        m.xUnlock = Forwarded<&sqlite3_io_methods::xUnlock>::call;
        m.xCheckReservedLock = Forwarded<&sqlite3_io_methods::xCheckReservedLock>::call;
        m.xFileControl = Forwarded<&sqlite3_io_methods::xFileControl>::call;
        m.xSectorSize = Forwarded<&sqlite3_io_methods::xSectorSize>::call;
        m.xDeviceCharacteristics = Forwarded<&sqlite3_io_methods::xDeviceCharacteristics>::call;
        if (v >= 2) {
            m.xShmMap = Forwarded<&sqlite3_io_methods::xShmMap>::call;
            m.xShmLock = Forwarded<&sqlite3_io_methods::xShmLock>::call;
            m.xShmBarrier = Forwarded<&sqlite3_io_methods::xShmBarrier>::call;
            m.xShmUnmap = Forwarded<&sqlite3_io_methods::xShmUnmap>::call;
        }
        if (v >= 3) {
            m.xFetch = Forwarded<&sqlite3_io_methods::xFetch>::call;
            m.xUnfetch = Forwarded<&sqlite3_io_methods::xUnfetch>::call;
        }
        return m;
    };
    static const sqlite3_io_methods tables[3] = {table(1), table(2), table(3)};
    return &tables[qBound(1, version, 3) - 1];
}

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (t_openExisting && (flags & SQLITE_OPEN_MAIN_DB)) flags &= ~SQLITE_OPEN_CREATE;
    auto* wrapper = reinterpret_cast<File*>(file);
    wrapper->base.pMethods = nullptr;
    wrapper->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealOffset);
    wrapper->name = name;
    std::memset(static_cast<void*>(wrapper->real), 0, size_t(g_system->szOsFile));
    const int rc = g_system->xOpen(g_system, name, wrapper->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    if (wrapper->real->pMethods) wrapper->base.pMethods = wrapperMethods(wrapper->real->pMethods->iVersion);
    return rc;
}

} // namespace

void installFileSystem() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_system = sqlite3_vfs_find(nullptr);
        g_fileSystem = *g_system;
        g_fileSystem.zName = "kvgdzc";
        g_fileSystem.szOsFile = RealOffset + g_system->szOsFile;
        g_fileSystem.xOpen = openFile;
        // The default for every connection opened from now on.
        sqlite3_vfs_register(&g_fileSystem, 1);
    });
}

std::optional<RefusedWrite> takeRefusedWrite() {
    return std::exchange(t_refused, std::nullopt);
}

void setWritesRefused(std::function<bool(const RefusedWrite& file)> refuse) {
    const std::lock_guard hold(g_refuseLock);
    g_refuse = std::move(refuse);
    g_refusing.store(bool(g_refuse), std::memory_order_release);
}

bool openExisting(QSqlDatabase db) {
    installFileSystem();
    t_openExisting = true;
    const bool opened = db.open();
    t_openExisting = false;
    return opened;
}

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
    check(h,
          sqlite3_create_function_v2(h, Share, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, shareFunction,
                                     nullptr, nullptr, nullptr),
          Share);
    // The name is kept with the connection first (a context registered
    // before replaces and frees the one of an earlier install), then the
    // check before each commit reads it.
    auto* opened = new OpenedAs{h, givenNameOf(db)};
    check(h,
          sqlite3_create_function_v2(h, OpenedAsName, 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, opened,
                                     openedAsFunction, nullptr, nullptr, deleteOpenedAs),
          OpenedAsName);
    sqlite3_commit_hook(h, refuseMovedFile, opened);
}

QVariant wideValue(__int128 v) {
    if (fits64(v)) return QVariant(qint64(v));
    return QString::fromLatin1(wideDigits(v));
}

bool wideWhole(const QVariant& v, __int128* out) {
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        *out = v.toLongLong();
        return true;
    case QMetaType::QString: {
        const QString text = v.toString();
        if (text.isEmpty()) {
            *out = 0;
            return true;
        }
        const QByteArray latin = text.toLatin1();
        return wholeDigits(std::string_view(latin.constData(), size_t(latin.size())), out);
    }
    default:
        return false;
    }
}

bool beyond64Bits(const QVariant& v, __int128* out) {
    __int128 whole = 0;
    if (v.typeId() != QMetaType::QString || !wideWhole(v, &whole) || fits64(whole)) return false;
    *out = whole;
    return true;
}

__int128 share(__int128 part, __int128 total) {
    if (total == 0) return 0;
    // Hundredths of a percent first, rounded once; then ten-thousandths.
    // Magnitudes: no argument is the most negative 128-bit number (38
    // digits at most, or 64 bits).
    const bool negative = (part < 0) != (total < 0);
    const __int128 a = part < 0 ? -part : part;
    const __int128 d = total < 0 ? -total : total;
    // A share past 10^34 percent (a part over 10^34 times a total near 0)
    // reads as the largest one 128 bits hold, rather than wrapping.
    const __int128 most = static_cast<__int128>(~static_cast<unsigned __int128>(0) >> 1);
    __int128 n = 0;
    if (__builtin_mul_overflow(a, __int128(10000), &n)) return negative ? -most : most;
    __int128 q = n / d;
    const __int128 r = n % d;
    if (r >= d - r) ++q; // half away from zero
    if (__builtin_mul_overflow(q, __int128(100), &q)) return negative ? -most : most;
    return negative ? -q : q;
}

bool fileInPlace(const QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    return !h || inPlace(h, givenNameOf(db));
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
