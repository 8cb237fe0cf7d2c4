#include "core/pdftext.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

namespace PdfText {

namespace {

struct Equivalent {
    char32_t first;
    char32_t last;
    char32_t ideograph;
};
// Generated at configure time from the Unicode Character Database.
constexpr Equivalent equivalents[] = {
#include "equivalentideographs.inc"
};

// A hex string's value, or -1 when it is not one.
qint64 hexValue(std::string_view hex) {
    if (hex.empty() || hex.size() > 8) return -1;
    qint64 v = 0;
    for (char c : hex) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

QByteArray hex(uint value, int digits) {
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// The UTF-16 text of a CMap target (<hex>) with each radical replaced.
QList<char16_t> units(std::string_view hexText) {
    QList<char16_t> u;
    for (size_t i = 0; i + 4 <= hexText.size(); i += 4)
        u << char16_t(hexValue(hexText.substr(i, 4)));
    return u;
}

QList<char16_t> remapUnits(const QList<char16_t>& in) {
    QList<char16_t> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < in.size() && QChar::isLowSurrogate(in[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
        c = unifiedIdeograph(c);
        if (QChar::requiresSurrogates(c)) {
            out << QChar::highSurrogate(c) << QChar::lowSurrogate(c);
        } else {
            out << char16_t(c);
        }
    }
    return out;
}

// The tokens of a CMap's mapping sections: <hex>, [, ], words and numbers.
QList<std::string_view> tokens(std::string_view s) {
    QList<std::string_view> t;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
        } else if (c == '<') {
            const size_t end = s.find('>', i);
            if (end == std::string_view::npos) return {};
            t << s.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            t << s.substr(i, 1);
            ++i;
        } else {
            size_t end = i;
            while (end < s.size() && !QByteArrayView(" \n\r\t<[]").contains(s[end]))
                ++end;
            t << s.substr(i, end - i);
            i = end;
        }
    }
    return t;
}

bool isHexToken(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

} // namespace

char32_t unifiedIdeograph(char32_t code) {
    const auto it = std::upper_bound(std::begin(equivalents), std::end(equivalents), code,
                                     [](char32_t c, const Equivalent& e) { return c < e.first; });
    if (it == std::begin(equivalents)) return code;
    const Equivalent& e = *(it - 1);
    return code <= e.last ? e.ideograph : code;
}

QByteArray remapCMap(const QByteArray& cmap, bool* changed) {
    if (changed) *changed = false;
    const std::string_view s(cmap.constData(), size_t(cmap.size()));
    const size_t firstSection = std::min(s.find("beginbfchar"), s.find("beginbfrange"));
    if (firstSection == std::string_view::npos) return cmap;
    // The count before the first section's keyword begins the mapping part.
    const size_t lineStart = s.rfind('\n', firstSection);
    const size_t begin = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    const size_t lastChar = s.rfind("endbfchar");
    const size_t lastRange = s.rfind("endbfrange");
    if (lastChar == std::string_view::npos && lastRange == std::string_view::npos) return cmap;
    const size_t end = lastChar == std::string_view::npos    ? lastRange + 10
                       : lastRange == std::string_view::npos ? lastChar + 9
                                                             : std::max(lastChar + 9, lastRange + 10);

    if (end <= begin) return cmap;
    // Glyph code (as written, for its width) -> target code units.
    std::map<uint, std::pair<int, QList<char16_t>>> map;
    const QList<std::string_view> t = tokens(s.substr(begin, end - begin));
    enum { None, Chars, Ranges } section = None;
    for (qsizetype i = 0; i < t.size();) {
        if (t[i] == "beginbfchar") {
            section = Chars;
            ++i;
        } else if (t[i] == "beginbfrange") {
            section = Ranges;
            ++i;
        } else if (t[i] == "endbfchar" || t[i] == "endbfrange") {
            section = None;
            ++i;
        } else if (section == Chars && i + 1 < t.size() && isHexToken(t[i]) && isHexToken(t[i + 1])) {
            if (hexValue(t[i]) < 0) return cmap;
            map[uint(hexValue(t[i]))] = {int(t[i].size()), units(t[i + 1])};
            i += 2;
        } else if (section == Ranges && i + 2 < t.size() && isHexToken(t[i]) && isHexToken(t[i + 1])) {
            const qint64 lo = hexValue(t[i]);
            const qint64 hi = hexValue(t[i + 1]);
            if (lo < 0 || hi < lo || hi - lo > 0xFFFF) return cmap;
            if (t[i + 2] == "[") {
                qsizetype j = i + 3;
                for (qint64 g = lo; g <= hi; ++g, ++j) {
                    if (j >= t.size() || !isHexToken(t[j])) return cmap;
                    map[uint(g)] = {int(t[i].size()), units(t[j])};
                }
                if (j >= t.size() || t[j] != "]") return cmap;
                i = j + 1;
            } else if (isHexToken(t[i + 2])) {
                const QList<char16_t> first = units(t[i + 2]);
                if (first.isEmpty()) return cmap;
                for (qint64 g = lo; g <= hi; ++g) {
                    QList<char16_t> u = first;
                    u.last() = char16_t(u.last() + (g - lo)); // the last unit counts up
                    map[uint(g)] = {int(t[i].size()), u};
                }
                i += 3;
            } else {
                return cmap;
            }
        } else if (section == None) {
            ++i; // the entry counts before the sections
        } else {
            return cmap; // not a map this reads
        }
    }

    bool any = false;
    for (auto& [glyph, target] : map) {
        const QList<char16_t> mapped = remapUnits(target.second);
        if (mapped != target.second) {
            target.second = mapped;
            any = true;
        }
    }
    if (!any) return cmap;
    if (changed) *changed = true;

    QByteArray out = cmap.left(qsizetype(begin));
    auto it = map.begin();
    while (it != map.end()) {
        QByteArray block;
        int n = 0;
        for (; it != map.end() && n < 100; ++it, ++n) {
            block += '<' + hex(it->first, it->second.first) + "> <";
            for (char16_t u : it->second.second)
                block += hex(u, 4);
            block += ">\n";
        }
        out += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    out += cmap.mid(qsizetype(end));
    return out;
}

namespace {

// Reads the cross-reference tables and trailer of a PDF written with a
// classic xref table (as Qt's PDF engine writes it).
class PdfFile {
  public:
    PdfFile(const uchar* data, qint64 size) : m_s(reinterpret_cast<const char*>(data), size_t(size)) {}

    bool readXref() {
        const size_t tail = m_s.size() > 2048 ? m_s.size() - 2048 : 0;
        const size_t at = m_s.rfind("startxref");
        if (at == std::string_view::npos || at < tail) return false;
        qint64 offset = number(at + 9);
        m_startxref = offset;
        bool first = true;
        QList<qint64> seen;
        while (offset >= 0) {
            if (seen.contains(offset) || !readSection(size_t(offset), first)) return !seen.isEmpty();
            seen << offset;
            first = false;
            const QRegularExpressionMatch prev =
                QRegularExpression(QStringLiteral("/Prev\\s+(\\d+)")).match(m_lastTrailer);
            offset = prev.hasMatch() ? prev.captured(1).toLongLong() : -1;
        }
        return true;
    }

    // Object numbers and their offsets, the newest version of each.
    const QHash<int, qint64>& objects() const { return m_offsets; }
    const QString& trailer() const { return m_trailer; }
    qint64 startxref() const { return m_startxref; }

    // An object's text from its "obj" up to its stream or end.
    std::string_view head(qint64 offset) const {
        if (offset < 0 || size_t(offset) >= m_s.size()) return {};
        const std::string_view w = sub(size_t(offset), 4096);
        const size_t end = std::min(w.find("stream"), w.find("endobj"));
        return end == std::string_view::npos ? std::string_view() : w.substr(0, end);
    }

    // The raw data of a stream object, decoded when FlateDecode.
    bool streamData(int object, QByteArray* data) const {
        const qint64 off = m_offsets.value(object, -1);
        const std::string_view h = head(off);
        if (h.empty() || sub(size_t(off) + h.size(), 6) != "stream") return false;
        const QString dict = QString::fromLatin1(h.data(), qsizetype(h.size()));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("/Length\\s+(\\d+)(\\s+\\d+\\s+R)?")).match(dict);
        if (!m.hasMatch()) return false;
        qint64 length = m.captured(1).toLongLong();
        if (!m.captured(2).isEmpty()) {
            const std::string_view lh = head(m_offsets.value(int(length), -1));
            const size_t obj = lh.find("obj");
            if (obj == std::string_view::npos) return false;
            length = number(size_t(m_offsets.value(int(length))) + obj + 3);
        }
        size_t start = size_t(off) + h.size() + 6;
        if (sub(start, 2) == "\r\n")
            start += 2;
        else if (start < m_s.size() && m_s[start] == '\n')
            ++start;
        if (length < 0 || start + size_t(length) > m_s.size()) return false;
        const QByteArray raw(m_s.data() + start, qsizetype(length));
        if (dict.contains(QLatin1String("/Filter"))) {
            if (!QRegularExpression(QStringLiteral("/Filter\\s*/FlateDecode\\s*[/>]")).match(dict).hasMatch())
                return false;
            // qUncompress takes zlib data behind its expected size; it grows
            // its buffer when the guess is short.
            const quint32 guess = quint32(qMin<qint64>(length * 8 + 64, 1 << 24));
            QByteArray framed;
            framed.reserve(length + 4);
            framed.append(char(guess >> 24))
                .append(char(guess >> 16))
                .append(char(guess >> 8))
                .append(char(guess));
            framed += raw;
            *data = qUncompress(framed);
            return !data->isEmpty();
        }
        *data = raw;
        return true;
    }

  private:
    // A piece of the file, empty or shorter past its end.
    std::string_view sub(size_t at, size_t length) const {
        return at < m_s.size() ? m_s.substr(at, length) : std::string_view();
    }

    qint64 number(size_t at) const {
        while (at < m_s.size() && std::isspace(uchar(m_s[at])))
            ++at;
        size_t end = at;
        while (end < m_s.size() && std::isdigit(uchar(m_s[end])))
            ++end;
        if (end == at || end - at > 18) return -1;
        qint64 v = 0;
        for (size_t i = at; i < end; ++i)
            v = v * 10 + (m_s[i] - '0');
        return v;
    }

    size_t skipSpace(size_t at) const {
        while (at < m_s.size() && std::isspace(uchar(m_s[at])))
            ++at;
        return at;
    }

    bool readSection(size_t at, bool newest) {
        if (sub(at, 4) != "xref") return false;
        at = skipSpace(at + 4);
        while (at < m_s.size() && std::isdigit(uchar(m_s[at]))) {
            const qint64 first = number(at);
            while (at < m_s.size() && std::isdigit(uchar(m_s[at])))
                ++at;
            const qint64 count = number(at);
            at = skipSpace(at);
            while (at < m_s.size() && std::isdigit(uchar(m_s[at])))
                ++at;
            at = skipSpace(at);
            if (first < 0 || count < 0 || at + size_t(count) * 20 > m_s.size()) return false;
            for (qint64 i = 0; i < count; ++i, at += 20) {
                const std::string_view e = sub(at, 20);
                if (e.size() < 20 || e[17] != 'n') continue;
                const int object = int(first + i);
                if (!m_offsets.contains(object)) m_offsets.insert(object, number(at));
            }
            at = skipSpace(at);
        }
        if (sub(at, 7) != "trailer") return false;
        const size_t open = m_s.find("<<", at);
        if (open == std::string_view::npos) return false;
        int depth = 0;
        size_t i = open;
        for (; i + 1 < m_s.size(); ++i) {
            if (m_s[i] == '<' && m_s[i + 1] == '<') {
                ++depth;
                ++i;
            } else if (m_s[i] == '>' && m_s[i + 1] == '>') {
                ++i;
                if (--depth == 0) break;
            }
        }
        if (depth != 0) return false;
        m_lastTrailer = QString::fromLatin1(m_s.data() + open + 2, qsizetype(i - 1 - open - 2));
        if (newest) m_trailer = m_lastTrailer;
        return true;
    }

    std::string_view m_s;
    QHash<int, qint64> m_offsets;
    QString m_trailer;
    QString m_lastTrailer;
    qint64 m_startxref = -1;
};

} // namespace

bool isWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data) return false;
    const bool whole = PdfFile(data, size).readXref();
    file.unmap(data);
    return whole;
}

bool repairTextLayer(const QString& path, QString* error) {
    const auto fail = [&] {
        if (error) *error = QStringLiteral("无法写入文件“%1”").arg(path);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return fail();
    const qint64 size = file.size();
    uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data) return fail();

    QByteArray update;
    QList<QPair<int, qint64>> written; // object, offset of its new version
    QString trailer;
    qint64 startxref = -1;
    {
        PdfFile pdf(data, size);
        if (!pdf.readXref()) {
            file.unmap(data);
            return true; // not a file this knows; its text stays as it is
        }
        trailer = pdf.trailer();
        startxref = pdf.startxref();
        QList<int> maps;
        static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
        for (auto it = pdf.objects().cbegin(); it != pdf.objects().cend(); ++it) {
            const std::string_view h = pdf.head(it.value());
            if (h.find("/ToUnicode") == std::string_view::npos) continue;
            const QRegularExpressionMatch m =
                toUnicode.match(QString::fromLatin1(h.data(), qsizetype(h.size())));
            if (m.hasMatch() && !maps.contains(m.captured(1).toInt())) maps << m.captured(1).toInt();
        }
        std::sort(maps.begin(), maps.end());
        for (int object : maps) {
            QByteArray cmap;
            if (!pdf.streamData(object, &cmap)) continue;
            bool changed = false;
            const QByteArray fixed = remapCMap(cmap, &changed);
            if (!changed) continue;
            written.append({object, size + 1 + update.size()});
            update += QByteArray::number(object) + " 0 obj\n<<\n/Length " + QByteArray::number(fixed.size()) +
                      "\n>>\nstream\n" + fixed + "\nendstream\nendobj\n";
        }
    }
    file.unmap(data);
    if (written.isEmpty()) return true;

    const qint64 xref = size + 1 + update.size();
    update.prepend('\n');
    update += "xref\n";
    for (const auto& [object, offset] : written)
        update += QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') +
                  " 00000 n \n";
    static const QRegularExpression prev(QStringLiteral("/Prev\\s+\\d+"));
    trailer.remove(prev);
    update += "trailer\n<<" + trailer.toLatin1() + "\n/Prev " + QByteArray::number(startxref) +
              "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    if (!file.seek(size) || file.write(update) != update.size() || !file.flush()) {
        file.resize(size);
        return fail();
    }
    file.close();
    return file.error() == QFileDevice::NoError || fail();
}

} // namespace PdfText
