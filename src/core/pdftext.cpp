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
#include <QtEndian>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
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

// The same text with each code point replaced by `choose`'s answer.
QList<char16_t> remapUnits(const QList<char16_t>& in, const std::function<char32_t(char32_t)>& choose) {
    QList<char16_t> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < in.size() && QChar::isLowSurrogate(in[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
        c = choose(c);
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

void DrawnText::add(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        const size_t word = c >> 6;
        if (word >= m_bits.size()) m_bits.resize(word + 1);
        m_bits[word] |= quint64(1) << (c & 63);
    }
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

QByteArray remapCMap(const QByteArray& cmap, const std::function<char32_t(char32_t)>& choose, bool* changed) {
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
        const QList<char16_t> mapped = remapUnits(target.second, choose);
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
        // Each ToUnicode map with the font it belongs to (its /BaseFont).
        QMap<int, QString> maps;
        static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
        static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/\\[\\]<>()]+)"));
        for (auto it = pdf.objects().cbegin(); it != pdf.objects().cend(); ++it) {
            const std::string_view h = pdf.head(it.value());
            if (h.find("/ToUnicode") == std::string_view::npos) continue;
            const QString head = QString::fromLatin1(h.data(), qsizetype(h.size()));
            const QRegularExpressionMatch m = toUnicode.match(head);
            if (!m.hasMatch()) continue;
            // A subset's name has a tag of six capitals and '+' before the font's.
            QString font = baseFont.match(head).captured(1);
            if (font.size() > 7 && font[6] == QLatin1Char('+')) font = font.mid(7);
            maps.insert(m.captured(1).toInt(), font);
        }
        for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
            const int object = it.key();
            QByteArray cmap;
            if (!pdf.streamData(object, &cmap)) continue;
            const std::shared_ptr<const GlyphSharers> sharers = GlyphSharers::ofFont(it.value());
            const auto choose = [&](char32_t c) {
                if (c == 0) return c; // a glyph the engine found no code point for
                const QList<char32_t>* group = sharers ? sharers->group(c) : nullptr;
                return group ? chosenSharer(*group, drawn) : c;
            };
            bool changed = false;
            const QByteArray fixed = remapCMap(cmap, choose, &changed);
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
