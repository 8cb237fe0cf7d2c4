#include "core/pdftext.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <deque>
#include <map>
#include <optional>
#include <string_view>

namespace PdfText {

namespace {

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

// The UTF-16 text of a CMap target (<hex>).
QList<char16_t> units(std::string_view hexText) {
    QList<char16_t> u;
    for (size_t i = 0; i + 4 <= hexText.size(); i += 4)
        u << char16_t(hexValue(hexText.substr(i, 4)));
    return u;
}

// A code point's UTF-16 units.
QList<char16_t> unitsOf(char32_t c) {
    if (QChar::requiresSurrogates(c)) return {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
    return {char16_t(c)};
}

// The same text with each code point replaced by `choose`'s answer.
QList<char16_t> remapUnits(const QList<char16_t>& in, const std::function<char32_t(char32_t)>& choose) {
    QList<char16_t> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < in.size() && QChar::isLowSurrogate(in[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
        out << unitsOf(choose(c));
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

// White space, control characters and noncharacters: a page shows no
// glyph for them (or one that stands for several), so they are left out
// where the characters drawn are paired with the glyphs shown.
bool leavesNoGlyph(char32_t c) {
    return c < 0x21 || (c >= 0x7F && c <= 0xA0) || (c < 0x10000 && QChar::isSpace(c)) || c == 0xFEFF ||
           (c & 0xFFFE) == 0xFFFE;
}

// Ends each text told in a DrawnText's sequence.
constexpr char16_t TextEnd = 0xFFFF;

// The recording of this thread's painting, if any.
thread_local DrawnText* t_recording = nullptr;

// A paint device that keeps nothing but the texts drawn on it.
class TextCollector : public QPaintEngine {
  public:
    TextCollector() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { noteDrawn(item.text()); }
    Type type() const override { return QPaintEngine::User; }
};

class TextDevice : public QPaintDevice {
  public:
    QPaintEngine* paintEngine() const override { return &m_engine; }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 100000 * 254 / 960;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default: // the resolutions
            return 96;
        }
    }

  private:
    mutable TextCollector m_engine;
};

// Whether a character has a code in GB 2312, the set a Chinese document's
// text is written in; ICU's converter, one a thread.
bool inGb2312(char32_t code) {
    struct Converter {
        UConverter* c = nullptr;
        Converter() {
            UErrorCode status = U_ZERO_ERROR;
            c = ucnv_open("GB2312", &status);
            if (U_FAILURE(status)) c = nullptr;
            status = U_ZERO_ERROR;
            if (c) ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        }
        ~Converter() {
            if (c) ucnv_close(c);
        }
    };
    thread_local Converter gb;
    if (!gb.c || code > 0x10FFFF) return false;
    UChar text[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(text, length, UChar32(code));
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(gb.c);
    return ucnv_fromUChars(gb.c, out, sizeof out, text, length, &status) > 0 && U_SUCCESS(status);
}

// The font's PostScript name from its name table (name 6), as Qt's PDF
// engine writes it into /BaseFont (spaces as '_').
QString postscriptName(const QRawFont& font) {
    const QByteArray table = font.fontTable("name");
    const auto at = [&](qsizetype offset) {
        return offset + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + offset) : quint16(0);
    };
    const int count = at(2);
    const int strings = at(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > table.size()) break;
        if (at(record + 6) != 6) continue;
        const int platform = at(record);
        const QByteArray bytes = table.mid(strings + at(record + 10), at(record + 8));
        QString name;
        if (platform == 0 || platform == 3) { // UTF-16, big-endian
            for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                name += QChar(qFromBigEndian<quint16>(bytes.constData() + k));
        } else {
            name = QString::fromLatin1(bytes);
        }
        return name.replace(QLatin1Char(' '), QLatin1Char('_'));
    }
    return {};
}

// The installed font of that PostScript name: the families whose name
// begins it are tried first ("Noto Sans CJK SC" for NotoSansCJKsc-Bold).
QRawFont installedFont(const QString& name) {
    QStringList families = QFontDatabase::families();
    const auto begins = [&](const QString& family) {
        return name.startsWith(QString(family).remove(QLatin1Char(' ')), Qt::CaseInsensitive);
    };
    std::stable_partition(families.begin(), families.end(), begins);
    for (const QString& family : families)
        for (const QString& style : QFontDatabase::styles(family)) {
            const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
            if (raw.isValid() && postscriptName(raw) == name) return raw;
        }
    return {};
}

} // namespace

void TextSequence::append(const char16_t* from, qsizetype n) {
    while (n > 0) {
        if (m_blocks.empty() || m_blocks.back().size() == size_t(Mask + 1)) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(size_t(Mask + 1));
        }
        std::vector<char16_t>& block = m_blocks.back();
        const qsizetype part = qMin(n, qsizetype(Mask + 1) - qsizetype(block.size()));
        block.insert(block.end(), from, from + part);
        from += part;
        n -= part;
        m_size += part;
    }
}

void DrawnText::add(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    const char16_t* run = p; // characters to keep in the sequence from here
    const auto keep = [&](const char16_t* to) {
        if (to > run) m_sequence.append(run, to - run);
    };
    while (p < end) {
        const char16_t* at = p;
        char32_t c = *p++;
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        const size_t word = c >> 6;
        if (word >= m_bits.size()) m_bits.resize(word + 1);
        m_bits[word] |= quint64(1) << (c & 63);
        const bool plain = (c > 0x20 && c < 0x7F) || (c > 0x3000 && c < 0xFEFF); // the usual ones
        if (!plain && leavesNoGlyph(c)) {
            keep(at);
            run = p;
        }
    }
    keep(end);
    m_sequence.append(char16_t(TextEnd));
}

bool DrawnText::contains(char32_t code) const {
    const size_t word = code >> 6;
    return word < m_bits.size() && (m_bits[word] >> (code & 63) & 1);
}

Recording::Recording(DrawnText* drawn) : m_outer(t_recording) {
    t_recording = drawn;
}

Recording::~Recording() {
    t_recording = m_outer;
}

void noteDrawn(QStringView text) {
    if (t_recording) t_recording->add(text);
}

void noteDrawn(const QPicture& picture) {
    if (!t_recording) return;
    TextDevice device;
    QPainter p(&device);
    p.drawPicture(0, 0, picture);
}

GlyphSharers::GlyphSharers(const QRawFont& font) {
    // Every code point of planes 0 to 2 (the ideographs' supplements and
    // compatibility forms included) but the surrogates, in order.
    QList<QChar> text;
    QList<char32_t> codes;
    for (char32_t c = 0; c < 0x30000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        codes << c;
        if (QChar::requiresSurrogates(c))
            text << QChar(QChar::highSurrogate(c)) << QChar(QChar::lowSurrogate(c));
        else
            text << QChar(char16_t(c));
    }
    // Room for a glyph a UTF-16 unit, as QRawFont asks; it gives one a code point.
    QList<quint32> glyphs(text.size());
    int count = int(glyphs.size());
    if (!font.glyphIndexesForChars(text.constData(), int(text.size()), glyphs.data(), &count) ||
        count != codes.size())
        return;
    std::vector<std::pair<quint32, char32_t>> used;
    for (int i = 0; i < count; ++i)
        if (glyphs[i] != 0) used.emplace_back(glyphs[i], codes[i]);
    std::sort(used.begin(), used.end());
    for (size_t i = 0; i < used.size();) {
        size_t j = i + 1;
        while (j < used.size() && used[j].first == used[i].first)
            ++j;
        if (j - i > 1 && used[i].second < 0x10000) {
            QList<char32_t> group;
            for (size_t k = i; k < j; ++k)
                group << used[k].second;
            m_groups.insert(group.first(), group);
        }
        i = j;
    }
}

const QList<char32_t>* GlyphSharers::group(char32_t written) const {
    const auto it = m_groups.constFind(written);
    return it == m_groups.constEnd() ? nullptr : &*it;
}

std::shared_ptr<const GlyphSharers> GlyphSharers::ofFont(const QString& name) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const GlyphSharers>> known;
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(name);
    if (it != known.constEnd()) return *it;
    const QRawFont font = installedFont(name);
    std::shared_ptr<const GlyphSharers> sharers;
    if (font.isValid()) sharers = std::make_shared<const GlyphSharers>(font);
    known.insert(name, sharers);
    return sharers;
}

char32_t chosenSharer(const QList<char32_t>& sharers, const DrawnText& drawn) {
    QList<char32_t> candidates;
    for (char32_t c : sharers)
        if (drawn.contains(c)) candidates << c;
    if (candidates.isEmpty()) candidates = sharers;
    if (candidates.isEmpty()) return 0;
    // Control characters (a tab beside the space) are never what was seen.
    const auto rank = [](char32_t c) {
        return u_charType(UChar32(c)) == U_CONTROL_CHAR                   ? 3
               : inGb2312(c)                                              ? 0
               : u_hasBinaryProperty(UChar32(c), UCHAR_UNIFIED_IDEOGRAPH) ? 1
                                                                          : 2;
    };
    return *std::min_element(candidates.cbegin(), candidates.cend(), [&](char32_t a, char32_t b) {
        const int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
}

namespace {

// The mapping part of a ToUnicode CMap: each glyph code with the number of
// hex digits it is written with and its target's UTF-16 units.
struct CMapEntries {
    size_t begin = 0, end = 0; // where the mapping sections stand in the map
    std::map<uint, std::pair<int, QList<char16_t>>> map;
};

bool parseCMap(const QByteArray& cmap, CMapEntries* out) {
    const std::string_view s(cmap.constData(), size_t(cmap.size()));
    const size_t firstSection = std::min(s.find("beginbfchar"), s.find("beginbfrange"));
    if (firstSection == std::string_view::npos) return false;
    // The count before the first section's keyword begins the mapping part.
    const size_t lineStart = s.rfind('\n', firstSection);
    const size_t begin = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    const size_t lastChar = s.rfind("endbfchar");
    const size_t lastRange = s.rfind("endbfrange");
    if (lastChar == std::string_view::npos && lastRange == std::string_view::npos) return false;
    const size_t end = lastChar == std::string_view::npos    ? lastRange + 10
                       : lastRange == std::string_view::npos ? lastChar + 9
                                                             : std::max(lastChar + 9, lastRange + 10);
    if (end <= begin) return false;
    auto& map = out->map;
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
            if (hexValue(t[i]) < 0) return false;
            map[uint(hexValue(t[i]))] = {int(t[i].size()), units(t[i + 1])};
            i += 2;
        } else if (section == Ranges && i + 2 < t.size() && isHexToken(t[i]) && isHexToken(t[i + 1])) {
            const qint64 lo = hexValue(t[i]);
            const qint64 hi = hexValue(t[i + 1]);
            if (lo < 0 || hi < lo || hi - lo > 0xFFFF) return false;
            if (t[i + 2] == "[") {
                qsizetype j = i + 3;
                for (qint64 g = lo; g <= hi; ++g, ++j) {
                    if (j >= t.size() || !isHexToken(t[j])) return false;
                    map[uint(g)] = {int(t[i].size()), units(t[j])};
                }
                if (j >= t.size() || t[j] != "]") return false;
                i = j + 1;
            } else if (isHexToken(t[i + 2])) {
                const QList<char16_t> first = units(t[i + 2]);
                if (first.isEmpty()) return false;
                for (qint64 g = lo; g <= hi; ++g) {
                    QList<char16_t> u = first;
                    u.last() = char16_t(u.last() + (g - lo)); // the last unit counts up
                    map[uint(g)] = {int(t[i].size()), u};
                }
                i += 3;
            } else {
                return false;
            }
        } else if (section == None) {
            ++i; // the entry counts before the sections
        } else {
            return false; // not a map this reads
        }
    }
    out->begin = begin;
    out->end = end;
    return true;
}

// The map with its mapping part written anew from `entries`, single
// entries in blocks of at most a hundred.
QByteArray writeCMap(const QByteArray& cmap, const CMapEntries& entries) {
    QByteArray out = cmap.left(qsizetype(entries.begin));
    auto it = entries.map.begin();
    while (it != entries.map.end()) {
        QByteArray block;
        int n = 0;
        for (; it != entries.map.end() && n < 100; ++it, ++n) {
            block += '<' + hex(it->first, it->second.first) + "> <";
            for (char16_t u : it->second.second)
                block += hex(u, 4);
            block += ">\n";
        }
        out += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    out += cmap.mid(qsizetype(entries.end));
    return out;
}

} // namespace

QByteArray remapCMap(const QByteArray& cmap, const std::function<char32_t(char32_t)>& choose, bool* changed) {
    if (changed) *changed = false;
    CMapEntries entries;
    if (!parseCMap(cmap, &entries)) return cmap;
    bool any = false;
    for (auto& [glyph, target] : entries.map) {
        const QList<char16_t> mapped = remapUnits(target.second, choose);
        if (mapped != target.second) {
            target.second = mapped;
            any = true;
        }
    }
    if (!any) return cmap;
    if (changed) *changed = true;
    return writeCMap(cmap, entries);
}

namespace {

// The lexical parts of PDF objects and content streams.
constexpr size_t npos = std::string_view::npos;

// White space (1) and delimiters (2); 0 for the characters of names,
// numbers and keywords.
constexpr std::array<uchar, 256> CharClasses = [] {
    std::array<uchar, 256> classes{};
    for (char c : {' ', '\n', '\r', '\t', '\f', '\0'})
        classes[uchar(c)] = 1;
    for (char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[uchar(c)] = 2;
    return classes;
}();

bool isPdfSpace(char c) {
    return CharClasses[uchar(c)] == 1;
}

bool isDelimiter(char c) {
    return CharClasses[uchar(c)] == 2;
}

// Past white space and comments.
size_t skipBlank(std::string_view s, size_t i) {
    while (i < s.size()) {
        if (isPdfSpace(s[i])) {
            ++i;
        } else if (s[i] == '%') {
            while (i < s.size() && s[i] != '\n' && s[i] != '\r')
                ++i;
        } else {
            break;
        }
    }
    return i;
}

// The end of the object or keyword that begins at i (a reference's three
// parts are three objects); npos when it is not one.
size_t objectEnd(std::string_view s, size_t i, int depth = 0) {
    if (i >= s.size() || depth > 64) return npos;
    const char c = s[i];
    if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
        i += 2;
        for (;;) {
            i = skipBlank(s, i);
            if (i + 1 < s.size() && s[i] == '>' && s[i + 1] == '>') return i + 2;
            if ((i = objectEnd(s, i, depth + 1)) == npos) return npos;
        }
    }
    if (c == '[') {
        ++i;
        for (;;) {
            i = skipBlank(s, i);
            if (i < s.size() && s[i] == ']') return i + 1;
            if ((i = objectEnd(s, i, depth + 1)) == npos) return npos;
        }
    }
    if (c == '(') {
        int open = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == '(')
                ++open;
            else if (s[i] == ')' && --open == 0)
                return i + 1;
        }
        return npos;
    }
    if (c == '<') {
        const size_t e = s.find('>', i);
        return e == npos ? npos : e + 1;
    }
    if (c == '/')
        ++i; // a name goes to the next delimiter
    else if (isDelimiter(c))
        return npos;
    size_t e = i + 1;
    while (e < s.size() && !CharClasses[uchar(s[e])])
        ++e;
    return e;
}

bool isDigits(std::string_view t) {
    return !t.empty() && t.size() < 10 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int toInt(std::string_view t) {
    int v = 0;
    for (char c : t)
        v = v * 10 + (c - '0');
    return v;
}

// The end of a value at v: an object, or a reference "n g R".
size_t valueEnd(std::string_view s, size_t v) {
    const size_t e = objectEnd(s, v);
    if (e == npos || !isDigits(s.substr(v, e - v))) return e;
    const size_t g = skipBlank(s, e);
    const size_t ge = objectEnd(s, g);
    if (ge == npos || !isDigits(s.substr(g, ge - g))) return e;
    const size_t r = skipBlank(s, ge);
    return objectEnd(s, r) == r + 1 && s[r] == 'R' ? r + 1 : e;
}

// The entries of the dictionary `s` begins with, as the key (without its
// slash) and the value's place in `s`; false when it is not one.
bool forEachEntry(std::string_view s,
                  const std::function<void(std::string_view key, size_t from, size_t to)>& entry) {
    size_t i = skipBlank(s, 0);
    if (s.substr(i, 2) != "<<") return false;
    i += 2;
    for (;;) {
        i = skipBlank(s, i);
        if (s.substr(i, 2) == ">>") return true;
        if (i >= s.size() || s[i] != '/') return false;
        const size_t keyEnd = objectEnd(s, i);
        const size_t v = skipBlank(s, keyEnd);
        const size_t e = valueEnd(s, v);
        if (e == npos) return false;
        entry(s.substr(i + 1, keyEnd - i - 1), v, e);
        i = e;
    }
}

// A dictionary's value of `key`, empty when it has none.
std::string_view entry(std::string_view dict, std::string_view key) {
    std::string_view found;
    forEachEntry(dict, [&](std::string_view k, size_t from, size_t to) {
        if (k == key) found = dict.substr(from, to - from);
    });
    return found;
}

// The object numbers of the references in `s` ("n g R"), in order.
QList<int> refsIn(std::string_view s) {
    QList<int> refs;
    std::string_view last[2];
    for (size_t i = skipBlank(s, 0); i < s.size(); i = skipBlank(s, i)) {
        if (s[i] == '[' || s[i] == ']') {
            ++i;
            continue;
        }
        const size_t e = objectEnd(s, i);
        if (e == npos) break;
        const std::string_view t = s.substr(i, e - i);
        if (t == "R" && isDigits(last[0]) && isDigits(last[1])) refs << toInt(last[0]);
        last[0] = last[1];
        last[1] = t;
        i = e;
    }
    return refs;
}

// The object a value refers to, or -1 when it is not a reference.
int refOf(std::string_view value) {
    const QList<int> refs = refsIn(value);
    return refs.size() == 1 && !value.empty() && value.front() != '[' ? refs.front() : -1;
}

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
            m_sections = int(seen.size());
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

    // An object's value (a dictionary, array, number...) as written after
    // its "obj"; empty when there is none.
    std::string_view value(int object) const {
        const qint64 off = m_offsets.value(object, -1);
        if (off < 0 || size_t(off) >= m_s.size()) return {};
        const size_t obj = sub(size_t(off), 32).find("obj");
        if (obj == std::string_view::npos) return {};
        const size_t v = skipBlank(m_s, size_t(off) + obj + 3);
        const size_t e = valueEnd(m_s, v);
        return e == npos ? std::string_view() : m_s.substr(v, e - v);
    }
    // The value, or the object it refers to.
    std::string_view resolved(std::string_view value) const {
        const int ref = refOf(value);
        return ref < 0 ? value : this->value(ref);
    }

    // The raw data of a stream object, decoded when FlateDecode.
    bool streamData(int object, QByteArray* data, qint64* stored = nullptr) const {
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
        if (stored) *stored = length;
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

    // An incremental update with `objects` (object number -> its text from
    // "n 0 obj" to "endobj"), to be appended to the file.
    QByteArray update(const std::map<int, QByteArray>& objects, QString trailer) const {
        const qint64 size = qint64(m_s.size());
        QByteArray out = "\n";
        QByteArray xref = "xref\n";
        for (const auto& [object, text] : objects) {
            xref += QByteArray::number(object) + " 1\n" +
                    QByteArray::number(size + out.size()).rightJustified(10, '0') + " 00000 n \n";
            out += text;
        }
        const qint64 at = size + out.size();
        static const QRegularExpression prev(QStringLiteral("/Prev\\s+\\d+"));
        trailer.remove(prev);
        return out + xref + "trailer\n<<" + trailer.toLatin1() + "\n/Prev " +
               QByteArray::number(m_startxref) + "\n>>\nstartxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    }

    // The file written anew with `objects` in place of the old versions and
    // added behind them: the bytes before the first object, then each
    // object's bytes up to the next one's (or its new text), one
    // cross-reference table and `trailer`. Empty for a file with updates
    // appended already, or objects not where its table says.
    QByteArray rewritten(const std::map<int, QByteArray>& objects, const QString& trailer) const {
        if (m_sections != 1 || m_trailer.contains(QLatin1String("/Prev")) || m_startxref <= 0 ||
            m_offsets.isEmpty())
            return {};
        std::vector<std::pair<qint64, int>> order;
        for (auto it = m_offsets.cbegin(); it != m_offsets.cend(); ++it) {
            const QByteArray number = QByteArray::number(it.key()) + ' ';
            if (it.value() <= 0 || it.value() >= m_startxref ||
                sub(size_t(it.value()), size_t(number.size())) !=
                    std::string_view(number.constData(), number.size()))
                return {};
            order.emplace_back(it.value(), it.key());
        }
        std::sort(order.begin(), order.end());
        QByteArray out;
        out.reserve(qsizetype(m_s.size()) + 65536);
        out.append(m_s.data(), qsizetype(order.front().first));
        std::map<int, qint64> offsets;
        for (size_t k = 0; k < order.size(); ++k) {
            const auto [at, object] = order[k];
            const qint64 end = k + 1 < order.size() ? order[k + 1].first : m_startxref;
            offsets[object] = out.size();
            const auto replaced = objects.find(object);
            if (replaced != objects.end())
                out += replaced->second;
            else
                out.append(m_s.data() + at, qsizetype(end - at));
        }
        for (const auto& [object, text] : objects)
            if (offsets.emplace(object, out.size()).second) out += text;
        static const QRegularExpression sizeEntry(QStringLiteral("/Size\\s+(\\d+)"));
        const int count = qMax(offsets.rbegin()->first + 1, sizeEntry.match(trailer).captured(1).toInt());
        const qint64 xref = out.size();
        out += "xref\n0 " + QByteArray::number(count) + "\n";
        for (int object = 0; object < count; ++object) {
            const auto it = offsets.find(object);
            out += it == offsets.end()
                       ? QByteArray("0000000000 65535 f \n")
                       : QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
        }
        return out + "trailer\n<<" + trailer.toLatin1() + ">>\nstartxref\n" + QByteArray::number(xref) +
               "\n%%EOF\n";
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
    int m_sections = 0; // cross-reference sections read
};

// A page's content streams in order, and its fonts by resource name.
struct Page {
    QList<int> contents;
    QHash<QByteArray, int> fonts;
};

// The pages under the page tree node `node`, in order; `resources` are
// those the node inherits.
void collectPages(const PdfFile& pdf, int node, std::string_view resources, QList<Page>* out,
                  QSet<int>* seen) {
    if (seen->contains(node) || seen->size() > 1000000) return;
    seen->insert(node);
    const std::string_view dict = pdf.value(node);
    const std::string_view own = entry(dict, "Resources");
    if (!own.empty()) resources = own;
    const std::string_view kids = entry(dict, "Kids");
    if (!kids.empty()) {
        for (int kid : refsIn(pdf.resolved(kids)))
            collectPages(pdf, kid, resources, out, seen);
        return;
    }
    if (entry(dict, "Type") != "/Page") return;
    Page page;
    const std::string_view contents = entry(dict, "Contents");
    const int ref = refOf(contents);
    const std::string_view list = ref >= 0 ? pdf.value(ref) : contents;
    page.contents = !list.empty() && list.front() == '[' ? refsIn(list) : QList<int>{ref};
    const std::string_view fonts = pdf.resolved(entry(pdf.resolved(resources), "Font"));
    forEachEntry(fonts, [&](std::string_view name, size_t from, size_t to) {
        const int font = refOf(fonts.substr(from, to - from));
        if (font >= 0) page.fonts.insert(QByteArray(name.data(), qsizetype(name.size())), font);
    });
    out->append(page);
}

// Calls `shown` with each glyph code a content stream shows in hex strings
// (as Qt writes them) in a font of two-byte codes (those `fonts` names), in
// order: the font, the code and where its four hex digits stand in `data`
// (-1 when not written side by side).
template <class Shown>
void scanContent(const QByteArray& data, const QHash<QByteArray, int>& fonts, Shown&& shown) {
    const std::string_view s(data.constData(), size_t(data.size()));
    struct Operand {
        char kind; // '/' name, '<' hex string, '(' literal string, '[' ']', '0' other
        size_t from, to;
    };
    std::vector<Operand> operands;
    std::vector<int> saved; // the font at each q
    int font = -1;
    const auto show = [&](const Operand& o) {
        if (font < 0 || o.kind != '<') return;
        if (o.to - o.from == 6) { // "<hhhh>", as Qt writes each glyph
            const qint64 code = hexValue(s.substr(o.from + 1, 4));
            if (code >= 0) shown(font, uint(code), qsizetype(o.from + 1));
            return;
        }
        {
            size_t digits[4];
            int n = 0;
            for (size_t i = o.from + 1; i + 1 < o.to; ++i) {
                if (!std::isxdigit(uchar(s[i]))) continue;
                digits[n++] = i;
                if (n < 4) continue;
                n = 0;
                char code[4] = {s[digits[0]], s[digits[1]], s[digits[2]], s[digits[3]]};
                shown(font, uint(hexValue(std::string_view(code, 4))),
                      digits[3] == digits[0] + 3 ? qsizetype(digits[0]) : -1);
            }
        }
    };
    const size_t n = s.size();
    for (size_t i = skipBlank(s, 0); i < n; i = skipBlank(s, i)) {
        const char c = s[i];
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') { // a number: no operand looked at
            while (++i < n && !CharClasses[uchar(s[i])]) {
            }
            continue;
        }
        if (c == '[' || c == ']') {
            operands.push_back({c, i, i + 1});
            ++i;
            continue;
        }
        const size_t e = objectEnd(s, i);
        if (e == npos) return; // not a stream this reads further
        const std::string_view t = s.substr(i, e - i);
        if (c == '/' || c == '<' || c == '(') {
            operands.push_back({c == '<' && t.size() > 1 && t[1] == '<' ? '0' : c, i, e});
            i = e;
            continue;
        }
        // An operator (or true, false, null: operands of none looked at).
        if (t.size() == 2 && t[0] == 'T' && t[1] != 'j' && t[1] != 'J' && t[1] != 'f') {
            // Td, Tm, TL...: nothing looked at
        } else if (t == "Tj" || t == "'" || t == "\"") {
            if (!operands.empty()) show(operands.back());
        } else if (t == "TJ") {
            for (const Operand& o : operands)
                show(o);
        } else if (t == "Tf") {
            font = -1;
            for (auto o = operands.rbegin(); o != operands.rend(); ++o)
                if (o->kind == '/') {
                    const auto name =
                        QByteArray::fromRawData(s.data() + o->from + 1, qsizetype(o->to - o->from - 1));
                    font = fonts.value(name, -1);
                    break;
                }
        } else if (t == "q") {
            saved.push_back(font);
        } else if (t == "Q") {
            if (!saved.empty()) {
                font = saved.back();
                saved.pop_back();
            }
        } else if (t == "BI") { // an inline image: its data ends at EI
            size_t at = s.find("ID", e);
            do {
                if (at == npos || (at = s.find("EI", at + 3)) == npos) return;
            } while (!isPdfSpace(s[at - 1]) || (at + 2 < n && !isPdfSpace(s[at + 2])));
            operands.clear();
            i = at + 2;
            continue;
        }
        operands.clear();
        i = e;
    }
}

// The code point a CMap target names, or 0 when it names none or several.
char32_t singleCodePoint(const QList<char16_t>& target) {
    if (target.size() == 1 && !QChar::isSurrogate(target[0])) return target[0];
    if (target.size() == 2 && QChar::isHighSurrogate(target[0]) && QChar::isLowSurrogate(target[1]))
        return QChar::surrogateToUcs4(target[0], target[1]);
    return 0;
}

QByteArray deflated(const QByteArray& data) {
    return qCompress(data).mid(4); // a zlib stream behind Qt's four bytes of size
}

// A font's text layer as the repair changes it: its ToUnicode map, and for
// a Type0 font of two-byte codes (Identity-H) over a CIDFontType2 the codes
// it adds: a second code for a glyph drawn as another code point than the
// one its map names, showing the same glyph (CIDToGIDMap) at the same width.
struct FontFix {
    int toUnicode = -1;
    std::shared_ptr<const GlyphSharers> sharers;
    QHash<char32_t, char32_t> keys; // a code point sharing a glyph -> the one Qt names it by
    QByteArray cmapText;
    CMapEntries cmap;
    bool remapped = false;

    int cidFont = -1; // the descendant font, when codes may be added
    std::string_view cidFontDict;
    QList<quint16> glyphs; // its CIDToGIDMap, empty for /Identity
    std::string_view widthArray;
    struct Widths {
        uint first, last;
        std::string_view width;
    };
    std::vector<Widths> widths;
    int cidSet = -1;
    QByteArray cidSetBits;

    uint next = 0;                // the lowest code no page shows nor any table names
    QSet<uint> seconds;           // codes showing a glyph a lower code shows too
    QSet<uint> shared;            // codes of glyphs the document drew as several code points
    QHash<quint64, uint> codeFor; // glyph and code point -> the code showing that glyph read so
    std::map<uint, uint> added;   // a code added -> the code whose glyph it shows

    uint glyph(uint code) const {
        if (glyphs.isEmpty()) return code;
        return code < uint(glyphs.size()) ? glyphs[code] : 0;
    }
    char32_t reading(uint code) const {
        const auto it = cmap.map.find(code);
        return it == cmap.map.end() ? 0 : singleCodePoint(it->second.second);
    }
    static quint64 key(uint glyph, char32_t c) { return quint64(glyph) << 32 | c; }
    // The code points sharing c's glyph, or nullptr.
    const QList<char32_t>* sharing(char32_t c) const { return sharers->group(keys.value(c, c)); }

    void readSharers(const QString& name) {
        sharers = GlyphSharers::ofFont(name);
        if (!sharers) return;
        for (auto g = sharers->groups().cbegin(); g != sharers->groups().cend(); ++g)
            for (char32_t c : g.value())
                keys.insert(c, g.key());
    }

    // Reads the descendant font `object`: false when codes cannot be added to it.
    bool readCidFont(const PdfFile& pdf, int object) {
        const std::string_view dict = pdf.value(object);
        if (entry(dict, "Subtype") != "/CIDFontType2") return false;
        const std::string_view map = entry(dict, "CIDToGIDMap");
        if (!map.empty() && map != "/Identity") {
            QByteArray data;
            if (refOf(map) < 0 || !pdf.streamData(refOf(map), &data)) return false;
            for (qsizetype i = 0; i + 1 < data.size(); i += 2)
                glyphs << qFromBigEndian<quint16>(data.constData() + i);
            if (glyphs.isEmpty()) return false;
        }
        widthArray = pdf.resolved(entry(dict, "W"));
        if (!widthArray.empty() && widthArray.front() != '[') return false;
        if (!widthArray.empty()) {
            // Entries "c [w1 w2 ...]" and "first last w".
            std::vector<std::string_view> t;
            for (size_t i = 1; i < widthArray.size(); i = skipBlank(widthArray, i)) {
                i = skipBlank(widthArray, i);
                if (i + 1 >= widthArray.size()) break;
                const size_t e = objectEnd(widthArray, i);
                if (e == npos) return false;
                t.push_back(widthArray.substr(i, e - i));
                i = e;
            }
            for (size_t k = 0; k < t.size();) {
                if (!isDigits(t[k]) || k + 1 >= t.size()) return false;
                const uint first = uint(toInt(t[k]));
                if (t[k + 1].front() == '[') {
                    const std::string_view list = t[k + 1];
                    uint code = first;
                    for (size_t i = skipBlank(list, 1); i + 1 < list.size(); i = skipBlank(list, i)) {
                        const size_t e = objectEnd(list, i);
                        if (e == npos) return false;
                        widths.push_back({code, code, list.substr(i, e - i)});
                        ++code;
                        i = e;
                    }
                    k += 2;
                } else {
                    if (k + 2 >= t.size() || !isDigits(t[k + 1])) return false;
                    widths.push_back({first, uint(toInt(t[k + 1])), t[k + 2]});
                    k += 3;
                }
            }
        }
        const int descriptor = refOf(entry(dict, "FontDescriptor"));
        const int set = descriptor < 0 ? -1 : refOf(entry(pdf.value(descriptor), "CIDSet"));
        if (set >= 0 && !pdf.streamData(set, &cidSetBits)) return false;
        cidSet = set;
        cidFont = object;
        cidFontDict = dict;
        for (const auto& [code, target] : cmap.map)
            next = qMax(next, code + 1);
        for (const Widths& w : widths)
            next = qMax(next, w.last + 1);
        next = qMax(next, uint(glyphs.size()));
        for (qsizetype i = cidSetBits.size() - 1; i >= 0; --i)
            if (const uchar bits = uchar(cidSetBits[i])) {
                next = qMax(next, uint(i * 8 + 8 - qCountTrailingZeroBits(bits)));
                break;
            }
        QHash<uint, uint> firstCode;
        for (uint code = 0; code < uint(glyphs.size()); ++code)
            if (firstCode.contains(glyphs[code]))
                seconds.insert(code);
            else
                firstCode.insert(glyphs[code], code);
        return true;
    }

    // The code that shows `code`'s glyph read as `c`, added when there is
    // none; nothing when no code is left.
    std::optional<uint> codeReading(uint code, char32_t c) {
        const uint g = glyph(code);
        const auto it = codeFor.constFind(key(g, c));
        if (it != codeFor.constEnd()) return *it;
        if (next > 0xFFFF) return std::nullopt;
        const uint second = next++;
        added.emplace(second, code);
        cmap.map[second] = {4, unitsOf(c)};
        codeFor.insert(key(g, c), second);
        return second;
    }

    // The descendant font's dictionary with the codes added: its CIDToGIDMap
    // the stream `map`, its widths those of the glyphs they show.
    QByteArray cidFontWith(int map) const {
        QByteArray w;
        if (!widthArray.empty()) {
            w = QByteArray(widthArray.data(), qsizetype(widthArray.size() - 1)); // without its ]
            for (const auto& [second, code] : added)
                for (const Widths& e : widths)
                    if (code >= e.first && code <= e.last) {
                        w += ' ' + QByteArray::number(second) + " [" +
                             QByteArray(e.width.data(), qsizetype(e.width.size())) + ']';
                        break;
                    }
            w += "\n]";
        }
        const std::string_view d = cidFontDict;
        QByteArray out;
        size_t copied = 0;
        bool mapDone = false, widthsDone = false;
        forEachEntry(d, [&](std::string_view key, size_t from, size_t to) {
            if (key == "CIDToGIDMap" || (key == "W" && !w.isEmpty())) {
                out += QByteArray(d.data() + copied, qsizetype(from - copied));
                out += key == "W" ? w : QByteArray::number(map) + " 0 R";
                copied = to;
                (key == "W" ? widthsDone : mapDone) = true;
            }
        });
        const size_t close = d.rfind(">>");
        out += QByteArray(d.data() + copied, qsizetype(close - copied));
        if (!mapDone) out += "/CIDToGIDMap " + QByteArray::number(map) + " 0 R\n";
        if (!widthsDone && !w.isEmpty()) out += "/W " + w + '\n';
        return out + ">>";
    }

    // The CIDToGIDMap with the codes added.
    QByteArray glyphMap() const {
        QByteArray data(qsizetype(next) * 2, '\0');
        for (uint code = 0; code < next; ++code) {
            const auto it = added.find(code);
            qToBigEndian<quint16>(quint16(glyph(it == added.end() ? code : it->second)),
                                  data.data() + code * 2);
        }
        return data;
    }

    QByteArray cidSetWith() const {
        QByteArray bits = cidSetBits;
        for (const auto& [second, code] : added) {
            if (qsizetype(second / 8) >= bits.size()) bits.resize(second / 8 + 1, '\0');
            bits[second / 8] = char(uchar(bits[second / 8]) | (0x80 >> (second % 8)));
        }
        return bits;
    }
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

namespace {

// An element drawn: the character it stands for, and whether it begins a
// text told.
struct DrawnAs {
    char32_t c;
    bool starts;
};

// Pairs the elements of two sequences given in pieces, as pairInOrder
// says, keeping only the elements not passed yet: a long document's pages
// are paired as they are read. Each element comes with what it stands for
// (`drawnAs`, `shownAs`), dropped with it.
template <class ShownAs> class Pairing {
  public:
    static constexpr qsizetype Stretch = 8;            // equal elements that end a difference at the least
    static constexpr qsizetype Enough = 64;            // equal elements no wrong place is expected to show
    static constexpr qsizetype Near = 16;              // elements passed over on both sides at one difference
    static constexpr qsizetype Reach = 16384;          // elements passed over on one side
    static constexpr qsizetype Ahead = Reach + Enough; // elements a difference looks at
    static constexpr qsizetype Held = 16;              // pairs a difference may take back

    std::vector<char32_t> drawn, shown;
    std::vector<DrawnAs> drawnAs;
    std::vector<ShownAs> shownAs;
    qsizetype drawnBase = 0, shownBase = 0; // the index of the first element kept
    bool drawnEnded = false, shownEnded = false;
    bool stopped = false; // too far apart, or past a bound of work: nothing more is paired

    // The elements before these are done with.
    qsizetype drawnPassed() const { return m_held.empty() ? m_i : m_held.front().first; }
    qsizetype shownPassed() const { return m_held.empty() ? m_j : m_held.front().second; }
    // The elements given beyond those paired or passed over.
    qsizetype drawnAhead() const { return drawnBase + qsizetype(drawn.size()) - m_i; }
    qsizetype shownAhead() const { return shownBase + qsizetype(shown.size()) - m_j; }

    // Pairs as far as the elements given allow, calling `paired` with the
    // kept indexes of each pair; the last few pairs are held back until
    // finish() or a further run().
    template <class Paired> void run(Paired&& paired) {
        qsizetype i = m_i - drawnBase, j = m_j - shownBase;
        const qsizetype n = qsizetype(drawn.size()), m = qsizetype(shown.size());
        const qsizetype lastI = drawnEnded ? n : n - Ahead, lastJ = shownEnded ? m : m - Ahead;
        // The differences may cost a few times as much as the elements.
        const qint64 allowed = 64 * (drawnBase + n + shownBase + m) + 4'000'000;
        // How far the two go on alike from (x, y), up to Enough; Enough
        // where both end alike.
        const auto alike = [&](qsizetype x, qsizetype y) {
            qsizetype r = 0;
            while (x + r < n && y + r < m && r < Enough && drawn[size_t(x + r)] == shown[size_t(y + r)])
                ++r;
            m_spent += 1 + r;
            return x + r == n && y + r == m && drawnEnded && shownEnded ? Enough : r;
        };
        while (!stopped && i < n && j < m && i < lastI && j < lastJ) {
            if (drawn[size_t(i)] == shown[size_t(j)]) {
                m_held.push_back({drawnBase + i++, shownBase + j++});
                tell(Held, paired);
                continue;
            }
            // A difference. The pairs just before it may be a chance
            // likeness (a text shown in part ending in what the next text
            // shown begins with): it may have begun up to Held back.
            qsizetype back = 0;
            while (back < qsizetype(m_held.size()) &&
                   m_held[m_held.size() - 1 - size_t(back)] ==
                       std::pair(drawnBase + i - 1 - back, shownBase + j - 1 - back))
                ++back;
            // Where a text told is shown in parts (a row printed over two
            // pages), the rest of it was not shown, or the showing goes on
            // within it: the place in the text, or at its end, from which
            // the two go on alike longest past the difference.
            qsizetype best = 0, bestX = 0, bestY = 0, taken = 0;
            for (qsizetype b = 0; b <= back && best < Enough; ++b) {
                qsizetype end = i - b + 1; // of the text told at i - b
                while (end < n && end - i <= Reach && !drawnAs[size_t(end)].starts)
                    ++end;
                if (end - i > Reach || (end == n && !drawnEnded)) continue;
                for (qsizetype x = i - b + 1; x <= end && best < Enough; ++x) {
                    const qsizetype r = alike(x, j - b) - b;
                    if (r > best) {
                        best = r;
                        bestX = x;
                        bestY = j - b;
                        taken = b;
                    }
                }
            }
            if (best >= Stretch) {
                m_held.resize(m_held.size() - size_t(taken));
                i = bestX;
                j = bestY;
                continue;
            }
            // Else the place nearest to the difference from which the two go
            // on alike longest (a wrong place in repeating text soon stops
            // going alike), passing over a few elements on both sides or
            // many on one (a text shown but not told).
            best = 0;
            for (qsizetype passed = 1; passed <= Reach && best < Enough && m_spent < allowed; ++passed) {
                const auto consider = [&](qsizetype dx, qsizetype dy) {
                    if (i + dx >= n || j + dy >= m) return;
                    const qsizetype r = alike(i + dx, j + dy);
                    if (r > best) {
                        best = r;
                        bestX = i + dx;
                        bestY = j + dy;
                    }
                };
                if (passed <= 2 * Near) {
                    for (qsizetype dx = qMax<qsizetype>(0, passed - Near); dx <= qMin(passed, Near); ++dx)
                        consider(dx, passed - dx);
                }
                if (passed > Near) {
                    consider(passed, 0);
                    consider(0, passed);
                }
            }
            if (best < Stretch) {
                stopped = true;
                break;
            }
            i = bestX;
            j = bestY;
        }
        m_i = drawnBase + i;
        m_j = shownBase + j;
    }

    // Tells the pairs held back.
    template <class Paired> void finish(Paired&& paired) { tell(0, paired); }

    // Drops the elements done with (now and then, the rest moved down).
    void compact() {
        const auto drop = [](auto& v, auto& as, qsizetype& base, qsizetype passed) {
            const qsizetype gone = passed - base;
            if (gone < 65536 || gone < qsizetype(v.size()) / 2) return;
            v.erase(v.begin(), v.begin() + gone);
            as.erase(as.begin(), as.begin() + gone);
            base = passed;
        };
        drop(drawn, drawnAs, drawnBase, drawnPassed());
        drop(shown, shownAs, shownBase, shownPassed());
    }

  private:
    // Tells the pairs held back but the last `keep`.
    template <class Paired> void tell(size_t keep, Paired& paired) {
        while (m_held.size() > keep) {
            const auto [x, y] = m_held.front();
            m_held.pop_front();
            paired(size_t(x - drawnBase), size_t(y - shownBase));
        }
    }

    qsizetype m_i = 0, m_j = 0;                         // the elements paired or passed over
    std::deque<std::pair<qsizetype, qsizetype>> m_held; // pairs not told yet
    qint64 m_spent = 0;                                 // steps taken at differences
};

} // namespace

std::vector<qsizetype> pairInOrder(const std::vector<char32_t>& drawn, const std::vector<char32_t>& shown,
                                   const std::vector<qsizetype>& textStarts) {
    Pairing<char> pairing;
    pairing.drawn = drawn;
    for (char32_t c : drawn)
        pairing.drawnAs.push_back({c, false});
    for (qsizetype start : textStarts)
        if (start >= 0 && start < qsizetype(drawn.size())) pairing.drawnAs[size_t(start)].starts = true;
    pairing.shown = shown;
    pairing.shownAs.resize(shown.size());
    pairing.drawnEnded = pairing.shownEnded = true;
    std::vector<qsizetype> partner(shown.size(), -1);
    const auto paired = [&](size_t i, size_t j) { partner[j] = qsizetype(i); };
    pairing.run(paired);
    pairing.finish(paired);
    return partner;
}

bool repairTextLayer(const QString& path, QString* error, const DrawnText& drawn) {
    const auto fail = [&] {
        if (error) *error = QStringLiteral("无法写入文件“%1”").arg(path);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return fail();
    const qint64 size = file.size();
    uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data) return fail();

    QByteArray out; // what is written: the whole file, or an update appended
    bool whole = false;
    {
        PdfFile pdf(data, size);
        if (!pdf.readXref()) {
            file.unmap(data);
            return true; // not a file this knows; its text stays as it is
        }
        QString trailer = pdf.trailer();
        static const QRegularExpression sizeEntry(QStringLiteral("/Size\\s+(\\d+)"));
        const int objectCount = sizeEntry.match(trailer).captured(1).toInt();
        int nextObject = objectCount;
        std::map<int, QByteArray> objects; // new versions and new objects, each "n 0 obj ... endobj"
        const auto add = [&](int object, const QByteArray& body) {
            objects[object] = QByteArray::number(object) + " 0 obj\n" + body + "\nendobj\n";
        };
        const auto addStream = [&](int object, const QByteArray& content) {
            const QByteArray packed = deflated(content);
            add(object, "<<\n/Length " + QByteArray::number(packed.size()) +
                            "\n/Filter /FlateDecode\n>>\nstream\n" + packed + "\nendstream");
        };

        // The fonts with a ToUnicode map, by object, each with the installed
        // font of its name (a subset's name has a tag of six capitals and
        // '+' before the font's).
        std::map<int, FontFix> fonts;
        for (auto it = pdf.objects().cbegin(); it != pdf.objects().cend(); ++it) {
            if (pdf.head(it.value()).find("/ToUnicode") == std::string_view::npos) continue;
            const std::string_view dict = pdf.value(it.key());
            FontFix f;
            f.toUnicode = refOf(entry(dict, "ToUnicode"));
            if (f.toUnicode < 0 || !pdf.streamData(f.toUnicode, &f.cmapText) ||
                !parseCMap(f.cmapText, &f.cmap))
                continue;
            const std::string_view base = entry(dict, "BaseFont");
            QString name = QString::fromLatin1(base.data(), qsizetype(base.size())).mid(1);
            if (name.size() > 7 && name[6] == QLatin1Char('+')) name = name.mid(7);
            f.readSharers(name);
            if (!f.sharers) continue;
            if (const auto other =
                    std::find_if(fonts.begin(), fonts.end(),
                                 [&](const auto& o) { return o.second.toUnicode == f.toUnicode; });
                other != fonts.end()) {
                other->second.cidFont = -1; // a map of several fonts: repaired once, no code added
                continue;
            }
            const QList<int> descendants = refsIn(pdf.resolved(entry(dict, "DescendantFonts")));
            if (entry(dict, "Subtype") == "/Type0" && entry(dict, "Encoding") == "/Identity-H" &&
                descendants.size() == 1 && !f.readCidFont(pdf, descendants.front()))
                f.cidFont = -1;
            fonts.emplace(it.key(), std::move(f));
        }

        // Each shared glyph named by the code point chosen; a second code
        // keeps what it names.
        QHash<char32_t, char32_t> keyOf; // the same for all the fonts, as the pairing compares
        for (auto& [object, f] : fonts) {
            keyOf.insert(f.keys);
            const auto choose = [&](char32_t c) {
                if (c == 0) return c; // a glyph the engine found no code point for
                const QList<char32_t>* group = f.sharers->group(c);
                return group ? chosenSharer(*group, drawn) : c;
            };
            for (auto& [code, target] : f.cmap.map) {
                if (f.seconds.contains(code)) continue;
                const QList<char16_t> mapped = remapUnits(target.second, choose);
                if (mapped != target.second) {
                    target.second = mapped;
                    f.remapped = true;
                }
            }
            if (f.cidFont < 0) continue;
            for (const auto& [code, target] : f.cmap.map) {
                const char32_t c = singleCodePoint(target.second);
                if (!c) continue;
                if (!f.codeFor.contains(FontFix::key(f.glyph(code), c)))
                    f.codeFor.insert(FontFix::key(f.glyph(code), c), code);
                const QList<char32_t>* group = f.sharing(c);
                if (f.seconds.contains(code) || !group) continue;
                if (std::count_if(group->cbegin(), group->cend(),
                                  [&](char32_t s) { return drawn.contains(s); }) > 1)
                    f.shared.insert(code);
            }
        }

        // Where a document drew several code points of one glyph, the
        // glyphs the pages show are paired in order with the characters
        // drawn, each code point as the one Qt names its glyph by; an
        // occurrence drawn as another code point than its code reads shows
        // a code that reads so. The pages are read, paired and changed one
        // after another.
        QList<int> changedStreams;
        qint64 changedStored = 0; // the bytes their old versions take
        bool unsure = false;      // a page shows a code its font's tables do not know
        const bool several = std::any_of(fonts.cbegin(), fonts.cend(),
                                         [](const auto& f) { return !f.second.shared.isEmpty(); });
        if (several && !drawn.sequence().isEmpty()) {
            // Per font and code: the code points it is paired by (Qt's
            // names), and whether its glyph was drawn as several.
            struct Shown {
                QList<char32_t> keys;
                bool shared = false;
            };
            QHash<int, std::vector<Shown>> shownBy;
            for (auto& [object, f] : fonts) {
                if (f.cidFont < 0) continue;
                std::vector<Shown>& codes = shownBy[object];
                codes.resize(f.next);
                for (const auto& [code, target] : f.cmap.map) {
                    const QList<char16_t>& u = target.second;
                    for (qsizetype i = 0; i < u.size(); ++i) {
                        char32_t c = u[i];
                        if (QChar::isHighSurrogate(c) && i + 1 < u.size() && QChar::isLowSurrogate(u[i + 1]))
                            c = QChar::surrogateToUcs4(char16_t(c), u[++i]);
                        const char32_t key = keyOf.value(c, c);
                        if (!leavesNoGlyph(c) && !leavesNoGlyph(key)) codes[code].keys << key;
                    }
                    codes[code].shared = f.shared.contains(code);
                }
            }
            static const QRegularExpression rootEntry(QStringLiteral("/Root\\s+(\\d+)\\s+\\d+\\s+R"));
            const QRegularExpressionMatch root = rootEntry.match(trailer);
            QList<Page> pages;
            QSet<int> seen;
            if (root.hasMatch())
                collectPages(pdf, refOf(entry(pdf.value(root.captured(1).toInt()), "Pages")), {}, &pages,
                             &seen);

            struct Occurrence { // of a glyph drawn as several code points (else font -1)
                int font = -1;
                uint code = 0;
                int stream = -1;
                qsizetype at = -1;
            };
            Pairing<Occurrence> pairing;
            struct Pending { // a stream showing such glyphs, until the pairing passed it
                int stream;
                QByteArray content;
                qint64 stored;
                qsizetype end; // the index of the element after its last
                bool changed;
            };
            std::deque<Pending> pending;
            const TextSequence& told = drawn.sequence();
            qsizetype toldAt = 0;
            bool startsText = true;
            const auto topUp = [&] { // the characters drawn, as far ahead as the pairing may look
                while (!pairing.drawnEnded &&
                       pairing.drawnAhead() < pairing.shownAhead() + 2 * pairing.Ahead) {
                    for (int k = 0; k < 65536 && toldAt < told.size(); ++k) {
                        char32_t c = told.at(toldAt++);
                        if (c == TextEnd) {
                            startsText = true;
                            continue;
                        }
                        if (QChar::isHighSurrogate(c) && toldAt < told.size() &&
                            QChar::isLowSurrogate(told.at(toldAt)))
                            c = QChar::surrogateToUcs4(char16_t(c), told.at(toldAt++));
                        const char32_t key = keyOf.value(c, c);
                        if (leavesNoGlyph(key)) continue;
                        pairing.drawn.push_back(key);
                        pairing.drawnAs.push_back({c, startsText});
                        startsText = false;
                    }
                    pairing.drawnEnded = toldAt >= told.size();
                }
            };
            const auto paired = [&](size_t i, size_t j) {
                const Occurrence& o = pairing.shownAs[j];
                if (o.font < 0 || o.at < 0) return;
                FontFix& f = fonts[o.font];
                const char32_t c = pairing.drawnAs[i].c;
                const char32_t reads = f.reading(o.code);
                const QList<char32_t>* group = f.sharing(reads);
                if (reads == c || !group || !group->contains(c)) return;
                const std::optional<uint> code = f.codeReading(o.code, c);
                const auto p = std::find_if(pending.rbegin(), pending.rend(),
                                            [&](const Pending& p) { return p.stream == o.stream; });
                if (!code || p == pending.rend()) return;
                p->content.replace(o.at, 4, hex(*code, 4));
                p->changed = true;
            };
            const auto settle = [&](bool all) { // the streams passed, written when changed
                while (!pending.empty() && (all || pending.front().end <= pairing.shownPassed())) {
                    const Pending& p = pending.front();
                    if (p.changed) {
                        addStream(p.stream, p.content);
                        changedStreams << p.stream;
                        changedStored += p.stored;
                    }
                    pending.pop_front();
                }
            };
            for (const Page& page : pages) {
                QHash<QByteArray, int> pageFonts;
                for (auto it = page.fonts.cbegin(); it != page.fonts.cend(); ++it)
                    if (shownBy.contains(it.value())) pageFonts.insert(it.key(), it.value());
                for (int stream : page.contents) {
                    QByteArray content;
                    qint64 stored = 0;
                    if (pageFonts.isEmpty() || stream < 0 || !pdf.streamData(stream, &content, &stored))
                        continue;
                    bool any = false;
                    const std::vector<Shown>* codes = nullptr;
                    int codesOf = -1;
                    scanContent(content, pageFonts, [&](int font, uint code, qsizetype at) {
                        if (font != codesOf) codes = &shownBy[codesOf = font];
                        if (code >= codes->size()) {
                            unsure = true;
                            return;
                        }
                        const Shown& s = (*codes)[code];
                        for (char32_t key : s.keys) {
                            pairing.shown.push_back(key);
                            pairing.shownAs.push_back(s.shared ? Occurrence{font, code, stream, at}
                                                               : Occurrence{});
                        }
                        any = any || s.shared;
                    });
                    if (any)
                        pending.push_back({stream, content, stored,
                                           pairing.shownBase + qsizetype(pairing.shown.size()), false});
                }
                topUp();
                pairing.run(paired);
                settle(false);
                pairing.compact();
                if (pairing.stopped || unsure) break;
            }
            pairing.shownEnded = true;
            const auto state = [&] { return std::pair(pairing.drawnAhead(), pairing.shownAhead()); };
            for (auto before = std::pair<qsizetype, qsizetype>(-1, -1);
                 !pairing.stopped && !unsure && state() != before;) {
                before = state();
                topUp();
                pairing.run(paired);
            }
            pairing.finish(paired);
            settle(true);
        }
        if (unsure) { // not as Qt writes a font: no code is added
            for (int stream : changedStreams)
                objects.erase(stream);
            changedStreams.clear();
            for (auto& [object, f] : fonts) {
                for (const auto& [code, shows] : f.added)
                    f.cmap.map.erase(code);
                f.added.clear();
            }
        }

        for (auto& [object, f] : fonts) {
            if (f.remapped || !f.added.empty()) {
                const QByteArray cmap = writeCMap(f.cmapText, f.cmap);
                add(f.toUnicode, "<<\n/Length " + QByteArray::number(cmap.size()) + "\n>>\nstream\n" + cmap +
                                     "\nendstream");
            }
            if (f.added.empty()) continue;
            const int map = nextObject++;
            addStream(map, f.glyphMap());
            add(f.cidFont, f.cidFontWith(map));
            if (f.cidSet >= 0) addStream(f.cidSet, f.cidSetWith());
        }
        if (objects.empty()) {
            file.unmap(data);
            return true;
        }
        if (nextObject > objectCount) trailer.replace(sizeEntry, QStringLiteral("/Size %1").arg(nextObject));
        // Pages changed that take more than a sixteenth of the file: it is
        // written anew, so that it does not keep their old versions too;
        // else the new versions are appended.
        if (changedStored > size / 16) {
            out = pdf.rewritten(objects, trailer);
            whole = !out.isEmpty();
        }
        if (!whole) out = pdf.update(objects, trailer);
    }
    file.unmap(data);
    if (whole ? !file.seek(0) || file.write(out) != out.size() || !file.resize(out.size()) || !file.flush()
              : !file.seek(size) || file.write(out) != out.size() || !file.flush()) {
        if (!whole) file.resize(size);
        return fail();
    }
    file.close();
    return file.error() == QFileDevice::NoError || fail();
}

} // namespace PdfText
