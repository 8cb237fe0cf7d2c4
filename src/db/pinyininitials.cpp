#include "pinyininitials.h"

#include "sql.h"
#include "text.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

// The resource lives in the shared core library: register it explicitly.
static void initPinyinResource() {
    Q_INIT_RESOURCE(pinyin);
}

namespace {
// Initial (an ASCII character) of every UTF-16 code unit; 0 = adds nothing.
using InitialTable = std::array<char, 0x10000>;

// Lines "simplified<TAB>traditional forms<TAB>initial" in pinyin order: a
// character takes the initial of the first line it stands on.
InitialTable loadTable() {
    initPinyinResource();
    InitialTable t{};
    QFile f(QStringLiteral(":/pinyin/pinyin.txt"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("pinyin table resource missing");
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() != 3 || cols[2].size() != 1) continue; // header or blank line
        const char code = cols[2].at(0).toLatin1();
        for (QChar c : cols[0] + cols[1])
            if (!t[c.unicode()]) t[c.unicode()] = code;
    }
    return t;
}

const InitialTable& table() {
    static const InitialTable t = loadTable();
    return t;
}

// The earlier table, as the characters where it differs from today's.
struct FormerInitial {
    char16_t code;
    char initial;
};
constexpr FormerInitial FormerInitials[] = {
#include "pinyinformer.inc"
};

const InitialTable& formerTable() {
    static const InitialTable t = [] {
        InitialTable f = table();
        for (const FormerInitial& c : FormerInitials)
            f[c.code] = c.initial;
        return f;
    }();
    return t;
}

QString initials(const InitialTable& t, const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += c;
        else if (const char code = t[u])
            out += QLatin1Char(code);
    }
    return Text::trim(out);
}

// What the initials stored for a name become: the current ones, in the form
// the earlier ones were stored in; nothing when they stay.
std::optional<QString> refreshed(const QString& name, const QString& stored) {
    const QString before = initials(formerTable(), name);
    if (stored == before) return initials(table(), name);
    if (stored == before.toUpper()) return initials(table(), name).toUpper();
    return std::nullopt;
}
} // namespace

QString GetPyjm(const QString& text) {
    return initials(table(), text);
}

namespace PinyinInitials {

QString former(const QString& text) {
    return initials(formerTable(), text);
}

int refreshStored(QSqlDatabase db) {
    static const struct {
        const char* table;
        const char* name;
    } named[] = {{"bmfl", "bm_name"}, {"bgry", "ygxm"},       {"zcfl", "lb_name"},
                 {"dzyhp", "wpmc"},   {"dzyhpfl", "fl_name"}, {"gyszl", "mc"}};
    int changed = 0;
    for (const auto& n : named) {
        const QString table = Sql::ident(QLatin1String(n.table));
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT rowid, %1, pyjm FROM %2 WHERE pyjm<>''")
                                        .arg(Sql::ident(QLatin1String(n.name)), table));
        QList<std::pair<qint64, QString>> updates;
        while (q.next()) {
            const QString stored = q.value(2).toString();
            const std::optional<QString> now = refreshed(q.value(1).toString(), stored);
            if (now && *now != stored) updates.append({q.value(0).toLongLong(), *now});
        }
        q.finish();
        for (const auto& [rowid, now] : updates)
            Sql::exec(db, QStringLiteral("UPDATE %1 SET pyjm=? WHERE rowid=?").arg(table), {now, rowid});
        changed += updates.size();
    }
    return changed;
}

} // namespace PinyinInitials
