#include "reports/report.h"

#include "db/clock.h"
#include "reports/compactbytes.h"
#include "reports/reportrender.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

// ---------------------------------------------------------------- prepared pages

// A compact page is a 4-byte header (0 = items follow as they are, 1 = the
// items follow compressed by qCompress) and then, per item, a byte of flags
// and only what the flags do not say:
// - the object's index (varint) unless it is the one after the previous
//   item's;
// - the box: nothing when it is the object's own box shifted by the offset
//   of the previous item, the new offset (two doubles) when it is shifted by
//   another, else its edges (four floats);
// - the font size (float) unless it is 0 (not shrunk);
// - the text (varint length, then Latin-1 bytes or, after a byte that
//   brings it to an even place, UTF-16) unless it is the object's own text;
// - the value likewise unless it is empty.
// Most items of a list or a label sheet are a byte or two plus their field's
// text. The buffers live in this process only (native byte order).
namespace {

enum : quint32 { PageRaw = 0, PageCompressed = 1 };
constexpr int PageHeader = 4;
// Compression pays on pages of lists (repeated field texts); a page it does
// not shrink by a tenth is kept as it is.
constexpr int CompressLevel = 1;

// A page item as read from a buffer or a plain page; the views point into
// the page's bytes, the object, the item, a patch or the reader's scratch.
struct ItemView {
    const ReportObject* object = nullptr;
    float box[4] = {}; // left, top, right, bottom
    float fontSize = 0;
    QStringView text;
    QStringView value;
    const PreparedItem* plain = nullptr; // the item itself when the page is kept plain
};

enum ItemFlag : quint8 {
    NextObject = 0x01,  // the object after the previous item's
    SameOffset = 0x02,  // the object's box shifted by the current offset
    NewOffset = 0x04,   // the object's box shifted by the offset that follows
    NoFontSize = 0x08,  // font size 0
    ObjectText = 0x10,  // the object's own text
    EmptyValue = 0x20,  // no value
    Latin1Text = 0x40,  // the text follows as Latin-1
    Latin1Value = 0x80, // the value follows as Latin-1
};

template <class T> T readPod(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void appendPod(QByteArray* out, T v) {
    out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

using CompactBytes::appendVarint;
using CompactBytes::readVarint;

// A text as Latin-1 (when every character fits) or UTF-16 on an even place.
void appendText(QByteArray* out, const QString& text, bool latin1) {
    appendVarint(out, quint32(text.size()));
    if (latin1) {
        out->append(text.toLatin1());
        return;
    }
    if (out->size() % 2) out->append('\0');
    out->append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

QStringView readText(const char*& p, bool latin1, QString* scratch) {
    const qsizetype n = qsizetype(readVarint(p));
    if (latin1) {
        *scratch = QString::fromLatin1(p, n);
        p += n;
        return *scratch;
    }
    // Even places are counted from the start of the items, which is where
    // the buffer (or its unpacked copy) starts allocating.
    if (reinterpret_cast<quintptr>(p) % 2) ++p;
    const QStringView text(reinterpret_cast<const char16_t*>(p), n);
    p += n * qsizetype(sizeof(char16_t));
    return text;
}

// A value as a float holds it. Through a volatile: GCC 12's vectorizer at
// -O2 drops the rounding when a double is converted to float and straight back.
double asFloat(double d) {
    volatile float f = float(d);
    return f;
}

// The stored precision of boxes: their edges as floats (well below a
// printer's dot at any page size). Edges rather than sizes, so boxes that
// touch (the rows of a list, stretched cells) still touch exactly.
QRectF storedRect(const QRectF& r) {
    return QRectF(QPointF(asFloat(r.left()), asFloat(r.top())),
                  QPointF(asFloat(r.right()), asFloat(r.bottom())));
}

// A shrunk font size is kept no larger than the layout found to fit.
float storedSize(double points) {
    const float f = float(points);
    return double(f) > points ? std::nextafter(f, 0.0f) : f;
}

// An edge of an object's box shifted by an offset, as stored.
float shiftedEdge(double edge, double offset) {
    return float(asFloat(edge + offset));
}

PreparedItem decodeItem(const ItemView& v) {
    if (v.plain) return *v.plain;
    PreparedItem it;
    it.object = v.object;
    it.rect = QRectF(QPointF(v.box[0], v.box[1]), QPointF(v.box[2], v.box[3]));
    it.fontSize = v.fontSize;
    it.text = v.text.toString();
    it.value = v.value.toString();
    // Encoding is deterministic: a value that encoded at layout time encodes
    // again, one that failed keeps its error text and no symbol.
    if (v.object->kind == ObjectKind::Barcode && it.text.isEmpty()) {
        QString why;
        it.barcode = encodeBarcode(v.object->barcode, it.value, &why);
    }
    return it;
}

} // namespace

// The layout's access to the pages it writes: pages are encoded as they are
// finished, so only the page being laid out is held item by item.
class PreparedReportWriter {
  public:
    PreparedReportWriter(PreparedReport* out, bool compact, qint64 unpackedBytes)
        : m_out(out), m_unpackedBytes(unpackedBytes) {
        m_out->m_compact = compact;
        for (const ReportBand& b : m_out->source->bands)
            for (const ReportObject& o : b.objects) {
                m_index.insert(&o, quint32(m_out->m_objects.size()));
                m_out->m_objects.push_back(&o);
            }
    }

    int pageCount() const { return m_discarding ? m_discarded : m_out->pageCount(); }

    // From now on pages are only counted: those kept so far are dropped.
    void discardPages() {
        m_discarded = pageCount();
        m_discarding = true;
        m_out->m_pages = {};
        m_out->m_plain = {};
        m_out->m_patches = {};
    }

    void addPage(PreparedPage&& page) {
        if (m_discarding) {
            ++m_discarded;
            return;
        }
        if (!m_out->m_compact) {
            for (PreparedItem& it : page.items) {
                it.rect = storedRect(it.rect);
                it.fontSize = storedSize(it.fontSize);
            }
            m_out->m_plain.push_back(std::move(page));
            return;
        }
        m_raw.resize(PageHeader);
        const quint32 raw = PageRaw;
        std::memcpy(m_raw.data(), &raw, sizeof raw);
        quint32 previous = quint32(-1);
        double offset[2] = {0, 0};
        for (const PreparedItem& it : page.items) {
            const quint32 index = m_index.value(it.object);
            const ReportObject& o = *it.object;
            const float edges[4] = {float(asFloat(it.rect.left())), float(asFloat(it.rect.top())),
                                    float(asFloat(it.rect.right())), float(asFloat(it.rect.bottom()))};
            // The box as the object's own shifted by an offset, when the stored edges come out the same.
            const auto shiftedBy = [&](double dx, double dy) {
                return shiftedEdge(o.rect.left(), dx) == edges[0] &&
                       shiftedEdge(o.rect.top(), dy) == edges[1] &&
                       shiftedEdge(o.rect.right(), dx) == edges[2] &&
                       shiftedEdge(o.rect.bottom(), dy) == edges[3];
            };
            const double dx = it.rect.left() - o.rect.left(), dy = it.rect.top() - o.rect.top();
            const float size = storedSize(it.fontSize);
            const bool latin1Text = CompactBytes::fitsLatin1(it.text),
                       latin1Value = CompactBytes::fitsLatin1(it.value);
            quint8 flags = 0;
            if (index == previous + 1) flags |= NextObject;
            if (shiftedBy(offset[0], offset[1]))
                flags |= SameOffset;
            else if (shiftedBy(dx, dy))
                flags |= NewOffset;
            if (size == 0) flags |= NoFontSize;
            if (it.text == o.text) flags |= ObjectText;
            if (it.value.isEmpty()) flags |= EmptyValue;
            if (latin1Text) flags |= Latin1Text;
            if (latin1Value) flags |= Latin1Value;
            m_raw.append(char(flags));
            if (!(flags & NextObject)) appendVarint(&m_raw, index);
            if (flags & NewOffset) {
                offset[0] = dx;
                offset[1] = dy;
                appendPod(&m_raw, dx);
                appendPod(&m_raw, dy);
            } else if (!(flags & SameOffset)) {
                for (float e : edges)
                    appendPod(&m_raw, e);
            }
            if (!(flags & NoFontSize)) appendPod(&m_raw, size);
            if (!(flags & ObjectText)) appendText(&m_raw, it.text, latin1Text);
            if (!(flags & EmptyValue)) appendText(&m_raw, it.value, latin1Value);
            previous = index;
        }
        // Packing costs time when the pages are painted too: the first
        // pages (a report of a few thousand) stay as they are.
        if (m_rawBytes < m_unpackedBytes) {
            m_rawBytes += m_raw.size();
            m_out->m_pages.emplace_back(m_raw.constData(), m_raw.size());
            return;
        }
        const QByteArray packed = qCompress(reinterpret_cast<const uchar*>(m_raw.constData()) + PageHeader,
                                            m_raw.size() - PageHeader, CompressLevel);
        if (packed.size() < (m_raw.size() - PageHeader) * 9 / 10) {
            QByteArray page(PageHeader + packed.size(), Qt::Uninitialized);
            const quint32 kind = PageCompressed;
            std::memcpy(page.data(), &kind, sizeof kind);
            std::memcpy(page.data() + PageHeader, packed.constData(), size_t(packed.size()));
            m_out->m_pages.push_back(std::move(page));
        } else {
            m_out->m_pages.emplace_back(m_raw.constData(), m_raw.size()); // a copy of its own size
        }
    }

    // A memo's text evaluated after the last page (TotalPages); called in
    // page and item order.
    void setText(int page, int item, const QString& text) {
        if (m_discarding) return;
        if (!m_out->m_compact) {
            m_out->m_plain[size_t(page)].items[size_t(item)].text = text;
            return;
        }
        m_out->m_patches.push_back({page, item, text});
    }

  private:
    PreparedReport* m_out;
    QHash<const ReportObject*, quint32> m_index;
    QByteArray m_raw;       // reused from page to page
    qint64 m_unpackedBytes; // pages kept as they are until they hold this many bytes
    qint64 m_rawBytes = 0;  // held by the pages kept as they are
    bool m_discarding = false;
    int m_discarded = 0; // pages counted
};

// Calls visit(index, item view) for each item of a page in order until it
// returns false. Texts of TotalPages memos come from their patches.
template <class Visit> void PreparedReport::readPage(int page, Visit&& visit) const {
    if (page < 0 || page >= pageCount()) throw std::out_of_range("PreparedReport: no such page");
    if (!m_compact) {
        const std::vector<PreparedItem>& items = m_plain[size_t(page)].items;
        for (size_t i = 0; i < items.size(); ++i) {
            const PreparedItem& it = items[i];
            ItemView v;
            v.object = it.object;
            v.text = it.text;
            v.value = it.value;
            v.plain = &it;
            if (!visit(int(i), v)) return;
        }
        return;
    }
    const QByteArray& stored = m_pages[size_t(page)];
    QByteArray unpacked;
    const char* p = stored.constData() + PageHeader;
    const char* end = stored.constData() + stored.size();
    if (readPod<quint32>(stored.constData()) == PageCompressed) {
        unpacked = qUncompress(reinterpret_cast<const uchar*>(p), end - p);
        p = unpacked.constData();
        end = p + unpacked.size();
    }
    auto patch = std::lower_bound(m_patches.begin(), m_patches.end(), page,
                                  [](const Patch& x, int pg) { return x.page < pg; });
    quint32 previous = quint32(-1);
    double offset[2] = {0, 0};
    QString textScratch, valueScratch;
    for (int i = 0; p < end; ++i) {
        const quint8 flags = quint8(*p++);
        const quint32 index = flags & NextObject ? previous + 1 : readVarint(p);
        previous = index;
        ItemView v;
        v.object = m_objects[index];
        const ReportObject& o = *v.object;
        if (flags & NewOffset) {
            offset[0] = readPod<double>(p);
            offset[1] = readPod<double>(p + sizeof(double));
            p += 2 * sizeof(double);
        }
        if (flags & (SameOffset | NewOffset)) {
            v.box[0] = shiftedEdge(o.rect.left(), offset[0]);
            v.box[1] = shiftedEdge(o.rect.top(), offset[1]);
            v.box[2] = shiftedEdge(o.rect.right(), offset[0]);
            v.box[3] = shiftedEdge(o.rect.bottom(), offset[1]);
        } else {
            for (float& f : v.box) {
                f = readPod<float>(p);
                p += sizeof(float);
            }
        }
        if (!(flags & NoFontSize)) {
            v.fontSize = readPod<float>(p);
            p += sizeof(float);
        }
        v.text = flags & ObjectText ? QStringView(o.text) : readText(p, flags & Latin1Text, &textScratch);
        if (!(flags & EmptyValue)) v.value = readText(p, flags & Latin1Value, &valueScratch);
        if (patch != m_patches.end() && patch->page == page && patch->item == i) v.text = (patch++)->text;
        if (!visit(i, v)) return;
    }
}

PreparedPage PreparedReport::page(int i) const {
    if (!m_compact) return m_plain.at(size_t(i));
    PreparedPage out;
    readPage(i, [&](int, const ItemView& v) {
        out.items.push_back(decodeItem(v));
        return true;
    });
    return out;
}

QStringList PreparedReport::texts(int page) const {
    QStringList out;
    readPage(page, [&](int, const ItemView& v) {
        if (v.object->kind == ObjectKind::Memo || !v.text.isEmpty()) out << v.text.toString();
        return true;
    });
    return out;
}

std::vector<PreparedItem> PreparedReport::items(int page, const QString& objectName) const {
    std::vector<PreparedItem> out;
    readPage(page, [&](int, const ItemView& v) {
        if (v.object->name.compare(objectName, Qt::CaseInsensitive) == 0) out.push_back(decodeItem(v));
        return true;
    });
    return out;
}

int PreparedReport::findText(const QString& needle, int from) const {
    const int n = pageCount();
    for (int k = 0; k < n; ++k) {
        const int page = (from + k) % n;
        bool found = false;
        readPage(page, [&](int, const ItemView& v) {
            found =
                v.text.contains(needle, Qt::CaseInsensitive) || v.value.contains(needle, Qt::CaseInsensitive);
            return !found;
        });
        if (found) return page;
    }
    return -1;
}

qint64 PreparedReport::pageBytes() const {
    qint64 bytes = 0;
    for (const QByteArray& b : m_pages)
        bytes += b.capacity();
    for (const Patch& x : m_patches)
        bytes += qint64(sizeof x) + x.text.capacity() * 2;
    for (const PreparedPage& pg : m_plain) {
        bytes += qint64(pg.items.capacity() * sizeof(PreparedItem));
        for (const PreparedItem& it : pg.items) {
            bytes += (it.text.capacity() + it.value.capacity()) * 2;
            if (!it.barcode) continue;
            bytes += qint64(sizeof(BarcodeSymbol));
            for (const QBitArray& row : it.barcode->rows)
                bytes += row.size() / 8;
        }
    }
    return bytes;
}

// ---------------------------------------------------------------- sections

namespace {

// A data band with the bands that belong to it: the column header before it,
// its group headers (outer first) and its group footers (inner first).
struct Section {
    int columnHeader = -1;
    std::vector<int> headers;
    int data = -1;
    std::vector<int> footers;
};

struct Structure {
    int title = -1, pageHeader = -1, pageFooter = -1, summary = -1;
    std::vector<Section> sections;
};

bool buildStructure(const ReportTemplate& t, Structure* s, QString* error) {
    Section pending;
    for (int i = 0; i < int(t.bands.size()); ++i) {
        const ReportBand& b = t.bands[i];
        auto single = [&](int* slot) {
            if (*slot >= 0) *error = QStringLiteral("区域“%1”重复").arg(b.name);
            *slot = i;
        };
        switch (b.type) {
        case BandType::Title:
            single(&s->title);
            break;
        case BandType::PageHeader:
            single(&s->pageHeader);
            break;
        case BandType::PageFooter:
            single(&s->pageFooter);
            break;
        case BandType::Summary:
            single(&s->summary);
            break;
        case BandType::ColumnHeader:
            pending.columnHeader = i;
            break;
        case BandType::GroupHeader:
            pending.headers.push_back(i);
            break;
        case BandType::Data:
            pending.data = i;
            s->sections.push_back(pending);
            pending = Section();
            break;
        case BandType::GroupFooter:
            if (s->sections.empty() ||
                s->sections.back().footers.size() >= s->sections.back().headers.size() ||
                !pending.headers.empty() || pending.columnHeader >= 0)
                *error = QStringLiteral("分组尾“%1”没有对应的分组头").arg(b.name);
            else
                s->sections.back().footers.push_back(i);
            break;
        }
        if (!error->isEmpty()) return false;
    }
    if (!pending.headers.empty() || pending.columnHeader >= 0) {
        *error = QStringLiteral("分组头或栏头之后缺少数据区域");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- fitting the paper

// The right and bottom edges of a band's visible objects (mm from the
// band's corner; a line by both its ends).
double objectsRight(const ReportBand& b) {
    double right = 0;
    for (const ReportObject& o : b.objects)
        if (o.visible) right = qMax(right, qMax(o.rect.left(), o.rect.right()));
    return right;
}

double objectsBottom(const ReportBand& b) {
    double bottom = b.height;
    for (const ReportObject& o : b.objects)
        if (o.visible) bottom = qMax(bottom, qMax(o.rect.top(), o.rect.bottom()));
    return bottom;
}

// The label columns of a band that fit side by side in a printable width:
// the template's, else as many as fit whole, at least one.
int columnsFitting(const ReportBand& b, double width) {
    const double label = objectsRight(b);
    for (int n = b.columns; n > 1; --n) {
        // With a column width the labels keep their pitch; without, the
        // width is shared out, each column at least a label wide.
        const double needed = b.columnWidth > 0 ? (n - 1) * (b.columnWidth + b.columnGap) + label
                                                : n * label + (n - 1) * b.columnGap;
        if (needed <= width + 1e-6) return n;
    }
    return 1;
}

// The height a page needs for a band of a section to fit on it: the fixed
// bands around it (the title too: the first page has it) and, for a
// section's band, its column header.
double pageHeightNeeded(const ReportTemplate& t, const Structure& s) {
    const auto band = [&](int i) { return i >= 0 ? objectsBottom(t.bands[size_t(i)]) : 0.0; };
    double body = band(s.summary);
    for (const Section& sec : s.sections) {
        const double data = band(sec.data);
        double tallest = data;
        for (int h : sec.headers)
            tallest = qMax(tallest, band(h) + (t.bands[size_t(h)].keepTogether ? data : 0));
        for (int f : sec.footers)
            tallest = qMax(tallest, band(f));
        body = qMax(body, band(sec.columnHeader) + tallest);
    }
    return band(s.title) + band(s.pageHeader) + band(s.pageFooter) + body;
}

PaperFit fitPaper(const ReportTemplate& t, const Structure& s, const PageSetup& paper) {
    PaperFit fit;
    const QRectF printable = paper.printable();
    if (printable.width() <= 0 || printable.height() <= 0) {
        fit.tooSmall = true;
        return fit;
    }
    double width = 0;
    double smallestText = 0;
    for (const ReportBand& b : t.bands) {
        width = qMax(width, objectsRight(b)); // a label column alone
        for (const ReportObject& o : b.objects) {
            // A memo empty in the template is filled by the program (a name, a count).
            const bool text = o.kind == ObjectKind::Memo || (o.kind == ObjectKind::Barcode && o.showText);
            if (o.visible && text && (smallestText == 0 || o.font.size < smallestText))
                smallestText = o.font.size;
        }
    }
    const double height = pageHeightNeeded(t, s);
    if (width > printable.width()) fit.scale = printable.width() / width;
    if (height > printable.height()) fit.scale = qMin(fit.scale, printable.height() / height);
    fit.tooSmall = smallestText * fit.scale < PrintFloor::MinPoints - 1e-9;
    return fit;
}

// The paper turned as the preview's 横向 and 纵向 turn it: width and height
// exchanged, the margins as they are.
PageSetup turnedPaper(const PageSetup& paper) {
    PageSetup turned = paper;
    std::swap(turned.width, turned.height);
    turned.landscape = turned.width > turned.height;
    return turned;
}

// The paper as the layout sees it: divided by the scale the pages are painted at.
PageSetup laidOutPage(const PageSetup& paper, double scale) {
    PageSetup page = paper;
    page.width /= scale;
    page.height /= scale;
    page.margins /= scale;
    return page;
}

// ---------------------------------------------------------------- layout

// Thrown by the layout when its progress asks it to stop.
struct LayoutCancelled {};
// Thrown by the layout when a text would print below PrintFloor::MinPoints,
// once it knows whether the paper turned would print every text at the floor.
struct LayoutTooSmall {
    bool turnedFits = false;
};

// The paper turned (its other orientation, its margins as they are, as the
// preview's 横向 and 纵向 turn it) as far as a layout refused on the paper
// needs to know it: `scale` is its PaperFit's, 0 when its template sizes are
// below the floor. A shrunk or fitted size depends on the text and its box
// only, not on the paper, so a text laid out at `points` prints at points ×
// scale on the turned paper.
struct Turned {
    double scale = 0;
    bool fits(double points) const {
        return scale >= 1 || (scale > 0 && points * scale >= PrintFloor::MinPoints - 1e-9);
    }
};

class Layout : public ExprContext {
  public:
    // Lays `t` out on `page` (the paper as the layout sees it, see
    // laidOutPage) for a paper printed at `scale`, whose turned paper is
    // `turned`.
    Layout(const ReportTemplate& t, const Structure& s, const PageSetup& page, double scale, Turned turned,
           const QHash<QString, std::shared_ptr<ReportDataSource>>& sources, PreparedReportWriter* out,
           std::function<bool(int)> progress = {})
        : m_t(t), m_s(s), m_paper(page), m_scale(scale), m_turned(turned), m_out(out),
          m_progress(std::move(progress)) {
        for (const ReportBand& b : t.bands)
            m_columns.push_back(b.columns > 1 ? columnsFitting(b, contentWidth()) : 1);
        for (auto it = sources.begin(); it != sources.end(); ++it) {
            m_srcIndex.insert(it.key(), int(m_srcs.size()));
            m_srcs.push_back({it.value().get(), 0, {}, -1, {}});
        }
        for (const Section& sec : s.sections) {
            if (m_defaultSrc < 0) m_defaultSrc = sourceIndex(t.bands[sec.data].source);
        }
        if (m_defaultSrc < 0 && !m_srcs.empty()) m_defaultSrc = 0;
    }

    void run() {
        newPage();
        for (const Section& sec : m_s.sections)
            runSection(sec);
        m_sectionSrc = -1;
        if (m_s.summary >= 0) {
            const ReportBand& b = m_t.bands[m_s.summary];
            const int src = fieldSource(b);
            setAggregate(src, 0, src >= 0 ? m_srcs[src].ds->rowCount() - 1 : -1);
            emitBand(b);
        }
        finishPage();
        m_out->addPage(std::move(m_current));
        // Every text laid out: the turned paper prints them all.
        if (m_refused) throw LayoutTooSmall{true};
        fillTotalPages();
    }

    // The smallest text placed, in points on paper (0: none).
    double smallestText() const { return m_smallest; }

    RptValue field(const QString& source, const QString& name) const override {
        const int si = source.isEmpty() ? m_bandSrc : sourceIndex(source);
        if (si < 0) return {};
        const Src& s = m_srcs[si];
        if (s.cursor < 0 || s.cursor >= s.ds->rowCount()) return {};
        auto it = s.fields.constFind(name);
        if (it == s.fields.constEnd()) it = s.fields.insert(name, s.ds->fieldIndex(name));
        if (*it < 0) return {};
        // A row's fields are read several times (groups, memos, sums): each
        // is taken from the source once per row.
        if (s.cachedRow != s.cursor) {
            s.cachedRow = s.cursor;
            for (std::optional<RptValue>& v : s.cached)
                v.reset();
        }
        if (size_t(*it) >= s.cached.size()) s.cached.resize(size_t(*it) + 1);
        std::optional<RptValue>& v = s.cached[size_t(*it)];
        if (!v) v = RptValue::fromVariant(s.ds->value(s.cursor, *it));
        return *v;
    }

    RptValue variable(ExprVar v) const override {
        switch (v) {
        case ExprVar::Page:
            return RptValue::number(Money::fromInt(m_page + 1));
        case ExprVar::TotalPages:
            return RptValue::number(Money::fromInt(m_totalPages));
        case ExprVar::Date:
            return RptValue::text(Clock::todayText());
        case ExprVar::Time:
            return RptValue::text(Clock::now().toString(QStringLiteral("HH:mm:ss")));
        case ExprVar::Line:
            return RptValue::number(Money::fromInt(m_line));
        }
        return {};
    }

    RptValue aggregate(Aggregate kind, const Expr* arg) const override {
        if (m_aggSrc < 0) return RptValue::number(Money());
        Src& s = m_srcs[m_aggSrc];
        const int saved = s.cursor;
        Money total;
        qint64 count = 0;
        for (int r = m_aggFirst; r <= m_aggLast; ++r) {
            s.cursor = r;
            if (!arg) {
                ++count;
                continue;
            }
            const RptValue v = arg->eval(*this);
            Money n;
            if (v.isNull() || (v.type() == RptValue::Text && v.toString().isEmpty())) continue;
            ++count;
            if (!v.toNumber(&n)) continue;
            const std::optional<Money> sum = total.plus(n);
            if (!sum) { // beyond the range of amounts: printed empty rather than wrapped
                s.cursor = saved;
                return RptValue();
            }
            total = *sum;
        }
        s.cursor = saved;
        if (kind == Aggregate::Count) return RptValue::number(Money::fromInt(count));
        if (kind == Aggregate::Avg) return count ? RptValue::number(total.mulDiv(1, count)) : RptValue();
        return RptValue::number(total);
    }

  private:
    struct Src {
        ReportDataSource* ds;
        int cursor;
        mutable QHash<QString, int> fields;                  // field name as written -> index
        mutable int cachedRow = -1;                          // the row `cached` holds values of
        mutable std::vector<std::optional<RptValue>> cached; // by field index
    };
    // A memo that shows TotalPages, evaluated once the page count is known.
    struct Deferred {
        int page;
        size_t item;
        const ReportObject* object;
        int bandSrc;
        int line;
        std::vector<int> cursors;
    };

    int sourceIndex(const QString& name) const { return m_srcIndex.value(name.toLower(), -1); }
    int fieldSource(const ReportBand& b) const {
        if (!b.source.isEmpty()) return sourceIndex(b.source);
        return m_sectionSrc >= 0 ? m_sectionSrc : m_defaultSrc;
    }
    void setAggregate(int src, int first, int last) {
        m_aggSrc = src;
        m_aggFirst = first;
        m_aggLast = last;
    }
    double contentLeft() const { return m_paper.margins.left(); }
    double contentWidth() const { return m_paper.printable().width(); }

    // ---- pages

    // Finishes the page being laid out (its footer), hands it over to be
    // kept compact and begins the next one.
    void newPage() {
        if (m_progress && !m_progress(m_out->pageCount() + (m_begun ? 1 : 0))) throw LayoutCancelled{};
        if (m_begun) {
            finishPage();
            m_out->addPage(std::move(m_current));
            m_current = PreparedPage();
        }
        m_begun = true;
        m_page = m_out->pageCount();
        m_y = m_paper.margins.top();
        const double footer = m_s.pageFooter >= 0 ? m_t.bands[m_s.pageFooter].height : 0;
        m_bottom = m_paper.height - m_paper.margins.bottom() - footer;
        m_col = 0;
        m_inColumns = false;
        if (m_page == 0 && m_s.title >= 0) placeAtCursor(m_t.bands[m_s.title]);
        if (m_s.pageHeader >= 0) placeAtCursor(m_t.bands[m_s.pageHeader]);
        if (m_columnHeader >= 0) placeAtCursor(m_t.bands[m_columnHeader]);
        m_contentTop = m_y;
    }

    void finishPage() {
        if (m_s.pageFooter < 0) return;
        const ReportBand& b = m_t.bands[m_s.pageFooter];
        const int savedSrc = m_aggSrc;
        m_aggSrc = -1;
        place(b, contentLeft(), m_paper.height - m_paper.margins.bottom() - b.height, b.height);
        m_aggSrc = savedSrc;
    }

    bool fits(double h) const { return m_y + h <= m_bottom + 1e-6 || m_y <= m_contentTop + 1e-6; }

    // ---- bands

    void placeAtCursor(const ReportBand& b) { placeAtCursor(b, bandHeight(b)); }
    void placeAtCursor(const ReportBand& b, double h) {
        place(b, contentLeft(), m_y, h);
        m_y += h;
    }

    // A band other than a data row: ends a run of label columns, starts a
    // new page when it does not fit. (Its height depends on its row only.)
    void emitBand(const ReportBand& b) {
        finishColumns();
        const double h = bandHeight(b);
        if (!fits(h)) newPage();
        placeAtCursor(b, h);
    }

    void emitData(const ReportBand& b) {
        if (b.columns <= 1) return emitBand(b);
        const int columns = m_columns[size_t(&b - m_t.bands.data())]; // as many as fit the page
        const double h = bandHeight(b);
        const double gap = b.columnGap;
        const double w = b.columnWidth > 0 ? b.columnWidth : (contentWidth() - gap * (columns - 1)) / columns;
        if (!b.columnsDown) {
            if (m_col == 0) {
                if (!fits(h)) newPage();
                m_rowTop = m_y;
                m_y = m_rowTop + h + b.rowGap; // the row's extent, so other bands come below it
            }
            place(b, contentLeft() + m_col * (w + gap), m_rowTop, h);
            m_col = (m_col + 1) % columns;
            return;
        }
        if (!m_inColumns) {
            m_inColumns = true;
            m_regionTop = m_regionBottom = m_y;
        }
        if (!fits(h)) {
            if (++m_col == columns) {
                newPage();
                m_inColumns = true;
                m_regionTop = m_regionBottom = m_y;
            }
            m_y = m_regionTop;
        }
        place(b, contentLeft() + m_col * (w + gap), m_y, h);
        m_y += h + b.rowGap;
        m_regionBottom = qMax(m_regionBottom, m_y);
    }

    void finishColumns() {
        if (m_inColumns) m_y = m_regionBottom;
        m_col = 0;
        m_inColumns = false;
    }

    // The band's height: stretching memos grow with their wrapped text.
    double bandHeight(const ReportBand& b) {
        if (!b.stretch) return b.height;
        const int saved = m_bandSrc;
        m_bandSrc = fieldSource(b);
        double h = b.height;
        for (const ReportObject& o : b.objects)
            if (o.visible && o.kind == ObjectKind::Memo && o.stretch)
                h = qMax(h, o.rect.top() + stretchedHeight(o, memoText(o)));
        m_bandSrc = saved;
        return h;
    }

    // Measured once per text: the band's height and the placing of its
    // memos ask for the same row's text.
    double stretchedHeight(const ReportObject& o, const QString& text) const {
        Measured& m = m_measured[&o];
        if (m.valid && m.text == text) return m.height;
        const double needed = ReportRender::textHeight(ReportRender::font(o.font, o.font.size),
                                                       ReportRender::textFlags(o) | Qt::TextWordWrap,
                                                       o.rect.width() - 2 * ReportRender::TextInset, text);
        m = {true, text, qMax(o.rect.height(), needed + 0.6)};
        return m.height;
    }

    QString memoText(const ReportObject& o) const {
        return o.compiled.isConstant() ? o.text : o.compiled.eval(*this, o.format);
    }

    void place(const ReportBand& b, double x, double y, double height) {
        m_bandSrc = fieldSource(b);
        auto& items = m_current.items;
        for (const ReportObject& o : b.objects) {
            if (!o.visible) continue;
            PreparedItem it;
            it.object = &o;
            it.rect = o.rect.translated(x, y);
            switch (o.kind) {
            case ObjectKind::Memo:
                it.text = memoText(o);
                if (b.stretch && o.stretch) it.rect.setHeight(stretchedHeight(o, it.text));
                if (height > b.height && o.frame && !o.stretch && o.rect.bottom() >= b.height - 1e-6)
                    it.rect.setBottom(y + height); // frames of a stretched row stay joined
                if (o.shrink) it.fontSize = shrunkSize(o, it.rect.size(), it.text);
                // A code or number wider than its box is never cut: it gets
                // the size at which it fits, which like a shrunk text's may
                // be below the floor (its box allows no more, and no paper
                // can make it larger); a paper smaller than the template's
                // that prints it below the floor refuses the printout.
                if (const double fitted = fittedSize(o, it.rect, it.text, it.fontSize); fitted > 0)
                    it.fontSize = fitted;
                if (!it.text.isEmpty()) printsText(it.fontSize > 0 ? it.fontSize : o.font.size);
                if (o.compiled.usesTotalPages())
                    m_deferred.push_back({m_page, items.size(), &o, m_bandSrc, m_line, cursors()});
                break;
            case ObjectKind::Barcode: {
                it.value = memoText(o);
                QString why;
                it.barcode = encodeBarcode(o.barcode, it.value, &why);
                if (!it.barcode) it.text = QStringLiteral("条码无法生成：%1").arg(it.value);
                // The human-readable line, or the error text in its place.
                if (!it.barcode || o.showText) printsText(o.font.size);
                break;
            }
            default:
                break;
            }
            items.push_back(std::move(it));
        }
    }

    // Notes a text printed at `points` (as laid out). On the template's own
    // paper every text prints: its template sizes hold the floor
    // (paperFit), and a text shrunk or fitted to its box below the floor
    // prints whole at the size its box allows, since no paper makes it
    // larger. On a paper smaller than the template's (a scale below 1) a
    // text below the floor refuses the printout; the layout then goes on
    // without keeping pages only as long as it takes to know whether the
    // turned paper would print every text at the floor (see Turned).
    void printsText(double points) {
        const double printed = points * m_scale;
        if (m_smallest == 0 || printed < m_smallest) m_smallest = printed;
        if (!m_refused && m_scale < 1 && printed < PrintFloor::MinPoints - 1e-9) {
            m_refused = true;
            m_out->discardPages();
        }
        if (!m_refused) return;
        // Texts laid out before the refusal print at the floor on the turned
        // paper when it is larger than this one; when it is not, the text
        // that refused this paper refuses it too.
        if (m_turned.fits(points)) {
            if (m_turned.scale >= 1) throw LayoutTooSmall{true};
            return;
        }
        throw LayoutTooSmall{false};
    }

    // The font size at which the text fits its box: a tenth smaller at each
    // step down to the floor; below it, where only a smaller size shows the
    // whole text, the largest size at which it does (within half a per
    // cent: halving the size until it fits, then halving the ratio between
    // a size that fits and one that does not seven times). Measured and
    // printed at exactly that size (ReportRender). A text that would need
    // less than a thousandth of the floor (a box without room, or tens of
    // thousands of characters on a line) stays at the floor, as far as its
    // box shows it: nothing of it could be read at any size that fits.
    double shrunkSize(const ReportObject& o, QSizeF box, const QString& text) const {
        box.rwidth() -= 2 * ReportRender::TextInset;
        const int flags = ReportRender::textFlags(o);
        const auto fits = [&](double size) {
            return ReportRender::textFits(ReportRender::font(o.font, size), flags, box, text);
        };
        double size = o.font.size;
        while (size > PrintFloor::MinPoints && !fits(size))
            size = qMax(size * 0.9, PrintFloor::MinPoints);
        if (size > PrintFloor::MinPoints || fits(size)) return size;
        if (box.width() <= 0 || box.height() <= 0) return size;
        double small = size, large = size; // `large` does not fit
        bool found = false;
        for (int i = 0; i < 10 && !found; ++i) {
            large = small;
            small /= 2;
            found = fits(small);
        }
        if (!found) return size;
        for (int i = 0; i < 7; ++i) {
            const double middle = std::sqrt(small * large);
            (fits(middle) ? small : large) = middle;
        }
        return small;
    }

    // Numbers and codes are never cut: a memo whose text is one run of
    // Latin letters, digits and signs (an amount, a count, a code, a date)
    // and is wider than its box gets the font size at which it fits on one
    // line. 0 when the text fits as it is (or is other text). `size` is the
    // size already chosen (0: the memo's own).
    double fittedSize(const ReportObject& o, const QRectF& box, const QString& text, double size) const {
        if (!ReportRender::isCodeOrNumber(text)) return 0;
        const double points = size > 0 ? size : o.font.size;
        const bool turned = o.rotation == 90 || o.rotation == 270;
        const double room = (turned ? box.height() : box.width()) - 2 * ReportRender::TextInset;
        Advances& a = m_advances[&o];
        if (a.points != points) a = {points, ReportRender::latinAdvances(o.font, points), {}, 0, 0};
        // A Latin-1 text well inside its box by the sum of its characters'
        // advances fits: the rows of a long list are not shaped one by one.
        // A close call, a wider text or other characters are measured (the
        // last one kept: a column often repeats its value).
        double sum = 0;
        for (const QChar c : text) {
            if (c.unicode() >= a.widths.size()) {
                sum = room;
                break;
            }
            sum += a.widths[c.unicode()];
        }
        if (sum <= room * 0.97) return 0;
        if (a.lastText != text || a.lastRoom != room) {
            a.lastText = text;
            a.lastRoom = room;
            a.lastSize = ReportRender::fittingSize(o.font, points, room, text);
        }
        return a.lastSize;
    }

    std::vector<int> cursors() const {
        std::vector<int> c;
        for (const Src& s : m_srcs)
            c.push_back(s.cursor);
        return c;
    }

    void fillTotalPages() {
        m_totalPages = m_out->pageCount();
        for (const Deferred& d : m_deferred) {
            for (size_t i = 0; i < m_srcs.size(); ++i)
                m_srcs[i].cursor = d.cursors[i];
            m_page = d.page;
            m_bandSrc = d.bandSrc;
            m_line = d.line;
            m_out->setText(d.page, int(d.item), d.object->compiled.eval(*this, d.object->format));
        }
    }

    // ---- data

    void runSection(const Section& sec) {
        const ReportBand& data = m_t.bands[sec.data];
        const int src = data.source.isEmpty() ? -1 : sourceIndex(data.source);
        // A data band without a source prints once; a named source the
        // program did not hand over has no rows.
        const int rows = src >= 0 ? m_srcs[src].ds->rowCount() : (data.source.isEmpty() ? 1 : 0);
        m_sectionSrc = src;
        setAggregate(src, 0, rows - 1);
        if (rows == 0) {
            if (!data.printIfEmpty) return;
            if (src >= 0) m_srcs[src].cursor = -1; // every field prints empty
            if (sec.columnHeader >= 0) emitBand(m_t.bands[sec.columnHeader]);
            emitData(data);
            finishColumns();
            return;
        }
        if (sec.columnHeader >= 0) emitBand(m_t.bands[sec.columnHeader]);
        m_columnHeader = sec.columnHeader;
        const int k = int(sec.headers.size());
        std::vector<QString> keys(k);
        std::vector<int> starts(k, 0);
        for (int r = 0; r < rows; ++r) {
            setRow(src, r);
            int level = k;
            for (int i = 0; i < k; ++i) {
                m_bandSrc = src;
                const QString key = m_t.bands[sec.headers[i]].condition->eval(*this).toString();
                if ((r == 0 || key != keys[i]) && level == k) level = i;
                keys[i] = key;
            }
            if (r > 0 && level < k) {
                setRow(src, r - 1);
                emitFooters(sec, src, starts, level, r - 1);
                setRow(src, r);
            }
            for (int i = level; i < k; ++i) {
                starts[i] = r;
                emitGroupHeader(sec, i, data);
            }
            emitData(data);
            if (data.newPageAfter && r + 1 < rows) {
                finishColumns();
                newPage();
            }
        }
        setRow(src, rows - 1);
        emitFooters(sec, src, starts, 0, rows - 1);
        finishColumns();
        m_columnHeader = -1;
    }

    void setRow(int src, int r) {
        if (src >= 0) m_srcs[src].cursor = r;
        m_line = r + 1;
    }

    void emitGroupHeader(const Section& sec, int i, const ReportBand& data) {
        const ReportBand& h = m_t.bands[sec.headers[i]];
        finishColumns();
        if (h.keepTogether && !fits(bandHeight(h) + bandHeight(data))) newPage();
        emitBand(h);
    }

    // Footers of the groups from the innermost down to `level`, each summing
    // its group's rows.
    void emitFooters(const Section& sec, int src, const std::vector<int>& starts, int level, int last) {
        const int k = int(sec.headers.size());
        for (int i = k - 1; i >= level; --i) {
            const size_t f = size_t(k - 1 - i);
            if (f >= sec.footers.size()) continue;
            setAggregate(src, starts[i], last);
            emitBand(m_t.bands[sec.footers[f]]);
        }
        setAggregate(src, 0, src >= 0 ? m_srcs[src].ds->rowCount() - 1 : 0);
    }

    const ReportTemplate& m_t;
    const Structure& m_s;
    const PageSetup m_paper;
    const double m_scale; // the paper's: what a text's size prints at
    const Turned m_turned;
    double m_smallest = 0;
    bool m_refused = false;     // a text below the floor: no page is kept
    std::vector<int> m_columns; // the label columns of each band printed side by side
    PreparedReportWriter* m_out;
    PreparedPage m_current; // the page being laid out
    bool m_begun = false;
    std::function<bool(int)> m_progress;
    mutable std::vector<Src> m_srcs;
    QHash<QString, int> m_srcIndex;
    int m_defaultSrc = -1;
    int m_sectionSrc = -1;
    int m_bandSrc = -1;
    int m_aggSrc = -1, m_aggFirst = 0, m_aggLast = -1;
    int m_columnHeader = -1;
    int m_page = 0;
    int m_totalPages = 0;
    int m_line = 0;
    double m_y = 0, m_bottom = 0, m_contentTop = 0;
    int m_col = 0;
    bool m_inColumns = false;
    double m_rowTop = 0, m_regionTop = 0, m_regionBottom = 0;
    std::vector<Deferred> m_deferred;
    struct Measured {
        bool valid = false;
        QString text;
        double height = 0;
    };
    mutable QHash<const ReportObject*, Measured> m_measured;
    struct Advances {
        double points = 0;
        std::vector<double> widths; // by character code, Latin-1
        QString lastText;           // the last text measured, its room and size
        double lastRoom = 0;
        double lastSize = 0;
    };
    mutable QHash<const ReportObject*, Advances> m_advances;
};

} // namespace

// ---------------------------------------------------------------- report

Report::Report() : m_tmpl(std::make_shared<ReportTemplate>()) {}

bool Report::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    if (!loadData(f.readAll(), error)) return false;
    m_name = QFileInfo(path).completeBaseName();
    return true;
}

bool Report::loadData(const QByteArray& xml, QString* error) {
    auto t = std::make_shared<ReportTemplate>();
    Structure s;
    if (!ReportTemplate::parse(xml, t.get(), error) || !buildStructure(*t, &s, error)) return false;
    m_tmpl = t;
    return true;
}

bool Report::hasObject(const QString& name) const {
    return m_tmpl->findObject(name) != nullptr;
}

QStringList Report::fieldsRead(const QString& source) const {
    QStringList out;
    for (const ReportTemplate::FieldUse& use : m_tmpl->fieldUses())
        if (use.source.compare(source, Qt::CaseInsensitive) == 0 &&
            !out.contains(use.field, Qt::CaseInsensitive))
            out << use.field;
    return out;
}

void Report::setText(const QString& name, const QString& text) {
    if (ReportObject* o = m_tmpl->findObject(name)) {
        o->text = text;
        o->literal = true;
        o->compiled.setLiteral(text);
    }
}

void Report::setCountText(const QString& name, const QString& source, std::function<QString(int)> text) {
    m_countTexts.push_back({name, source, std::move(text)});
}

void Report::setVisible(const QString& name, bool visible) {
    if (ReportObject* o = m_tmpl->findObject(name)) o->visible = visible;
}

void Report::setDataSource(const QString& name, std::shared_ptr<ReportDataSource> source) {
    m_sources.insert(name.toLower(), std::move(source));
}

std::shared_ptr<ReportDataSource> Report::dataSource(const QString& name) const {
    return m_sources.value(name.toLower());
}

PaperFit Report::paperFit() const {
    Structure s;
    QString unused;
    buildStructure(*m_tmpl, &s, &unused);
    return fitPaper(*m_tmpl, s, m_tmpl->page);
}

PreparedReport Report::prepare() const {
    return prepare({}, nullptr);
}

PreparedReport Report::prepare(const std::function<bool(int pages)>& progress, bool* cancelled) const {
    installReportFontSubstitutions();
    if (cancelled) *cancelled = false;
    Structure s;
    QString unused;
    buildStructure(*m_tmpl, &s, &unused);
    const PaperFit fit = fitPaper(*m_tmpl, s, m_tmpl->page);
    const PageSetup turnedPage = turnedPaper(m_tmpl->page);
    const PaperFit turnedFit = fitPaper(*m_tmpl, s, turnedPage);
    const Turned turned{turnedFit.tooSmall ? 0 : turnedFit.scale};
    PreparedReport none;
    none.pageSetup = m_tmpl->page;
    none.scale = fit.scale;
    none.tooSmall = true;
    // Nothing printed rather than nothing legible. A paper on which the
    // template's own sizes are below the floor is refused before any row is
    // read, and so is the advice decided, unless the turned paper prints
    // those sizes scaled: whether it prints the texts shrunk or fitted to
    // their boxes too is known only by laying them out on it.
    const bool turnedScaled = turned.scale > 0 && turned.scale < 1;
    if (fit.tooSmall && !turnedScaled) {
        none.otherOrientationFits = turned.scale >= 1;
        return none;
    }
    // Rows are read here, on the thread that lays the report out.
    const auto keepGoing = [&] { return !progress || progress(0); };
    for (const auto& source : m_sources)
        if (source && !source->read(keepGoing)) {
            if (cancelled) *cancelled = true;
            return {};
        }
    auto filled = std::make_shared<ReportTemplate>(*m_tmpl);
    for (const CountText& c : m_countTexts)
        if (ReportObject* o = filled->findObject(c.memo)) {
            const std::shared_ptr<ReportDataSource> source = dataSource(c.source);
            o->text = c.text(source ? source->rowCount() : 0);
            o->literal = true;
            o->compiled.setLiteral(o->text);
        }
    std::shared_ptr<const ReportTemplate> snapshot = std::move(filled);
    PreparedReport out;
    out.source = snapshot;
    out.pageSetup = snapshot->page;
    out.scale = fit.scale;
    PreparedReportWriter writer(&out, m_compact, m_unpackedBytes);
    if (fit.tooSmall) {
        // Laid out on the turned paper, keeping no page, up to its first
        // text below the floor.
        writer.discardPages();
        Layout turnedLayout(*snapshot, s, laidOutPage(turnedPage, turned.scale), turned.scale, Turned{},
                            m_sources, &writer, progress);
        try {
            turnedLayout.run();
            none.otherOrientationFits = true;
        } catch (const LayoutCancelled&) {
            if (cancelled) *cancelled = true;
            return {};
        } catch (const LayoutTooSmall&) {
        }
        return none;
    }
    Layout layout(*snapshot, s, laidOutPage(snapshot->page, fit.scale), fit.scale, turned, m_sources, &writer,
                  progress);
    try {
        layout.run();
    } catch (const LayoutCancelled&) {
        if (cancelled) *cancelled = true;
        return {};
    } catch (const LayoutTooSmall& refused) {
        // No page was kept from the first text below the floor on.
        none.smallestText = layout.smallestText();
        none.otherOrientationFits = refused.turnedFits;
        return none;
    }
    out.smallestText = layout.smallestText();
    return out;
}

bool Report::anyThreadSources() const {
    for (const auto& source : m_sources)
        if (source && !source->anyThread()) return false;
    return true;
}
