/*
 * Parses a report template from XML into a ReportTemplate and answers questions about the parsed
 * template. TemplateReader walks the tree top-down: the report element holds page and band
 * elements, and each band holds memo, line, rect, picture and barcode elements. Every problem goes
 * through QXmlStreamReader::raiseError. That error ends the readNextStartElement loops, and read
 * turns the first error into a message that includes the line number. Once parsed, findObject and
 * objectNames look up named objects. fieldUses pairs every field reference with its data source
 * and with the object it came from.
 */
#include "reports/reporttemplate.h"

#include "core/fonts.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QImageReader>
#include <QPageSize>
#include <QXmlStreamReader>

namespace {

// Wraps one QXmlStreamReader and holds all the parse state; one instance is used for one document.
class TemplateReader {
  public:
    explicit TemplateReader(const QByteArray& xml) : m_xml(xml) {}

    // A document whose root is "report" but that has no band fails, with a message of its own.
    bool read(ReportTemplate* out, QString* error) {
        if (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("report"))
                m_xml.raiseError(QStringLiteral("根元素应为 report"));
            else
                readReport(out);
        }
        if (!m_xml.hasError() && out->bands.empty()) m_xml.raiseError(QStringLiteral("报表没有任何区域"));
        if (m_xml.hasError()) {
            *error = QStringLiteral("第%1行：%2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
            return false;
        }
        return true;
    }

  private:
    // A missing attribute gives the fallback, but a present empty attribute gives an empty string.
    // The callers below treat empty as missing.
    QString attr(const char* name, const QString& fallback = {}) const {
        const auto a = m_xml.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : fallback;
    }

    // Text that is not a number gives the fallback. A value outside ±10000 is still returned, but
    // the error it raises makes read fail.
    double number(const char* name, double fallback) {
        const QString s = attr(name);
        if (s.isEmpty()) return fallback;
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok || v < -10000 || v > 10000)
            m_xml.raiseError(QStringLiteral("属性 %1 的值“%2”无效").arg(name, s));
        return ok ? v : fallback;
    }

    // "true" or "1" give true, and "false" or "0" give false. Any other word raises an error and
    // gives false. An empty value gives the fallback, which matters for showText, where it is
    // true.
    bool flag(const char* name, bool fallback = false) {
        const QString s = attr(name);
        if (s.isEmpty()) return fallback;
        if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
        if (s != QLatin1String("false") && s != QLatin1String("0"))
            m_xml.raiseError(QStringLiteral("属性 %1 的值“%2”无效").arg(name, s));
        return false;
    }

    // Picks one of a fixed list of words; an unknown word is an error.
    template <class T> T choice(const char* name, const QList<QPair<const char*, T>>& words, T fallback) {
        const QString s = attr(name);
        if (s.isEmpty()) return fallback;
        // The comparison ignores case, so "Center" picks the same value as "center". The first
        // matching word wins.
        for (const auto& [word, value] : words)
            if (s.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return value;
        m_xml.raiseError(QStringLiteral("属性 %1 的值“%2”无效").arg(name, s));
        return fallback;
    }

    // One pair of enclosing brackets is removed, so "[qty>0]" parses "qty>0". A missing attribute,
    // or "[]", gives null without an error.
    std::shared_ptr<const Expr> expression(const char* name) {
        QString s = attr(name);
        if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) s = s.mid(1, s.size() - 2);
        if (s.isEmpty()) return nullptr;
        QString why;
        auto e = Expr::parse(s, &why);
        if (!e) m_xml.raiseError(QStringLiteral("表达式“%1”有误：%2").arg(s, why));
        return e;
    }

    // Any element other than page or band makes the template invalid.
    void readReport(ReportTemplate* out) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page"))
                readPage(&out->page);
            else if (m_xml.name() == QLatin1String("band"))
                out->bands.push_back(readBand());
            else
                m_xml.raiseError(QStringLiteral("未知的元素 %1").arg(m_xml.name()));
        }
    }

    // A named paper sets the size first, and explicit width and height attributes then override
    // it. For example, paper="A4" width="200" gives 200 × 297.
    void readPage(PageSetup* page) {
        const QString paper = attr("paper");
        if (!paper.isEmpty()) {
            static const QHash<QString, QPageSize::PageSizeId> sizes = {
                {QStringLiteral("A3"), QPageSize::A3},
                {QStringLiteral("A4"), QPageSize::A4},
                {QStringLiteral("A5"), QPageSize::A5},
                {QStringLiteral("B5"), QPageSize::B5},
                {QStringLiteral("Letter"), QPageSize::Letter}};
            // This returns early, so an unknown paper leaves width, height, orientation and
            // margins at their defaults.
            if (!sizes.contains(paper)) return m_xml.raiseError(QStringLiteral("未知的纸张“%1”").arg(paper));
            const QSizeF mm = QPageSize::size(sizes.value(paper), QPageSize::Millimeter);
            page->width = mm.width();
            page->height = mm.height();
        }
        page->width = number("width", page->width);
        page->height = number("height", page->height);
        page->landscape = flag("landscape");
        // Landscape means the width is the longer side: A4 at 210 × 297 becomes 297 × 210. A size
        // already wider than tall is left as it is.
        if (page->landscape && page->width < page->height) std::swap(page->width, page->height);
        page->margins =
            QMarginsF(number("left", 10), number("top", 10), number("right", 10), number("bottom", 10));
        if (page->width <= 0 || page->height <= 0) m_xml.raiseError(QStringLiteral("纸张尺寸无效"));
        // Children of the page element are skipped, not checked.
        m_xml.skipCurrentElement();
    }

    // A band without a type counts as a data band.
    ReportBand readBand() {
        ReportBand b;
        b.type = choice<BandType>("type",
                                  {{"title", BandType::Title},
                                   {"pageHeader", BandType::PageHeader},
                                   {"columnHeader", BandType::ColumnHeader},
                                   {"groupHeader", BandType::GroupHeader},
                                   {"data", BandType::Data},
                                   {"groupFooter", BandType::GroupFooter},
                                   {"summary", BandType::Summary},
                                   {"pageFooter", BandType::PageFooter}},
                                  BandType::Data);
        b.name = attr("name");
        b.height = number("height", 0);
        b.source = attr("source");
        b.conditionText = attr("condition");
        b.condition = expression("condition");
        // The hasError check avoids raising a second error when the condition failed to parse, so
        // the expression's own message is reported.
        if (b.type == BandType::GroupHeader && !b.condition && !m_xml.hasError())
            m_xml.raiseError(QStringLiteral("分组头缺少 condition"));
        b.printIfEmpty = flag("printIfEmpty");
        b.keepTogether = flag("keepTogether");
        b.stretch = flag("stretch");
        b.newPageAfter = flag("newPageAfter");
        // The value is truncated and raised to at least 1, so columns="0" gives 1 and "2.7" gives
        // 2.
        b.columns = qMax(1, int(number("columns", 1)));
        b.columnWidth = number("columnWidth", 0);
        b.columnGap = number("columnGap", 0);
        b.rowGap = number("rowGap", 0);
        b.columnsDown = choice<bool>("order", {{"across", false}, {"down", true}}, false);
        if (b.height < 0) m_xml.raiseError(QStringLiteral("区域高度无效"));
        // Each known child element becomes an object in document order; any other element raises
        // an error.
        while (m_xml.readNextStartElement()) {
            static const QList<QPair<const char*, ObjectKind>> kinds = {{"memo", ObjectKind::Memo},
                                                                        {"line", ObjectKind::Line},
                                                                        {"rect", ObjectKind::Rect},
                                                                        {"picture", ObjectKind::Picture},
                                                                        {"barcode", ObjectKind::Barcode}};
            bool known = false;
            for (const auto& [word, kind] : kinds) {
                if (m_xml.name() == QLatin1String(word)) {
                    b.objects.push_back(readObject(kind));
                    known = true;
                }
            }
            if (!known) m_xml.raiseError(QStringLiteral("未知的元素 %1").arg(m_xml.name()));
        }
        return b;
    }

    // Every attribute is read for every kind; attributes that do not apply to a kind are read but
    // have no effect.
    ReportObject readObject(ObjectKind kind) {
        ReportObject o;
        o.kind = kind;
        o.name = attr("name");
        // A line keeps its two points as the rect's corners without normalising them. For example,
        // (0,10) to (50,0) gives a rect with top-left (0,10) and bottom-right (50,0), so the
        // line's direction is kept.
        if (kind == ObjectKind::Line)
            o.rect =
                QRectF(QPointF(number("x1", 0), number("y1", 0)), QPointF(number("x2", 0), number("y2", 0)));
        else
            o.rect = QRectF(number("x", 0), number("y", 0), number("w", 0), number("h", 0));
        o.font.family = attr("font", o.font.family);
        o.font.size = number("size", o.font.size);
        o.font.bold = flag("bold");
        o.font.italic = flag("italic");
        o.font.underline = flag("underline");
        // Horizontal alignment defaults to left and vertical alignment to centre.
        const Qt::Alignment h = choice<Qt::Alignment>(
            "align", {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}},
            Qt::AlignLeft);
        const Qt::Alignment v = choice<Qt::Alignment>(
            "valign", {{"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}},
            Qt::AlignVCenter);
        o.align = h | v;
        o.frame = frameSides(attr("frame"));
        o.lineWidth = number("lineWidth", o.lineWidth);
        o.wrap = flag("wrap");
        o.shrink = flag("shrink");
        o.stretch = flag("stretch");
        o.rotation = choice<int>("rotation", {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}}, 0);
        o.format = attr("format");
        o.barcode = choice<BarcodeType>("type",
                                        {{"code128", BarcodeType::Code128},
                                         {"code39", BarcodeType::Code39},
                                         {"ean13", BarcodeType::Ean13},
                                         {"qr", BarcodeType::Qr}},
                                        BarcodeType::Code128);
        o.showText = flag("showText", true);
        // readElementText reads up to and including the closing tag, so the band loop can go on to
        // the next sibling.
        const QString body = m_xml.readElementText();
        if (kind == ObjectKind::Picture) {
            if (!o.picture.loadFromData(QByteArray::fromBase64(body.toLatin1())))
                m_xml.raiseError(QStringLiteral("图片“%1”无法读取").arg(o.name));
        } else {
            o.text = body;
            QString why;
            if (!o.compiled.compile(body, &why)) m_xml.raiseError(why);
        }
        return o;
    }

    // Space-separated words are OR'd together, so "left top" gives Left|Top. A word outside the
    // list raises an error.
    int frameSides(const QString& s) {
        int sides = 0;
        static const QList<QPair<const char*, int>> words = {{"left", Frame::Left},
                                                             {"top", Frame::Top},
                                                             {"right", Frame::Right},
                                                             {"bottom", Frame::Bottom},
                                                             {"all", Frame::All}};
        for (const QString& w : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool known = false;
            for (const auto& [word, side] : words) {
                if (w == QLatin1String(word)) {
                    sides |= side;
                    known = true;
                }
            }
            if (!known) m_xml.raiseError(QStringLiteral("边框“%1”无效").arg(w));
        }
        return sides;
    }

    QXmlStreamReader m_xml;
};

} // namespace

// Starts from a default template, so nothing of an earlier *out survives. On failure *out may
// still hold whatever was read before the error.
bool ReportTemplate::parse(const QByteArray& xml, ReportTemplate* out, QString* error) {
    *out = ReportTemplate();
    return TemplateReader(xml).read(out, error);
}

// Matching ignores case and takes the first hit in band order. Unnamed objects never match, so an
// empty name finds nothing.
ReportObject* ReportTemplate::findObject(const QString& name) {
    for (ReportBand& b : bands)
        for (ReportObject& o : b.objects)
            if (!o.name.isEmpty() && o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

const ReportObject* ReportTemplate::findObject(const QString& name) const {
    // The non-const overload changes nothing, so calling it through const_cast keeps this method's
    // promise.
    return const_cast<ReportTemplate*>(this)->findObject(name);
}

// Each data band owns the column and group headers directly above it and the group footers
// directly below it. For bands [PageHeader, ColumnHeader, GroupHeader, Data, GroupFooter,
// Summary], indexes 1–4 belong to band 3, while the PageHeader and the Summary have no owner.
std::vector<ReportTemplate::FieldUse> ReportTemplate::fieldUses() const {
    // The data band each band belongs to: headers precede it, footers follow it.
    std::vector<int> owner(bands.size(), -1);
    int firstData = -1;
    for (int i = 0; i < int(bands.size()); ++i) {
        if (bands[i].type != BandType::Data) continue;
        if (firstData < 0) firstData = i;
        owner[i] = i;
        for (int j = i - 1; j >= 0; --j) {
            const BandType t = bands[j].type;
            if (t != BandType::ColumnHeader && t != BandType::GroupHeader) break;
            owner[j] = i;
        }
        for (int j = i + 1; j < int(bands.size()) && bands[j].type == BandType::GroupFooter; ++j)
            owner[j] = i;
    }
    std::vector<FieldUse> out;
    for (int i = 0; i < int(bands.size()); ++i) {
        const ReportBand& b = bands[i];
        QString source = b.source;
        // The source is resolved in this order: the band's own source, then its owning data band's
        // source, then the first data band's source.
        if (source.isEmpty() && owner[i] >= 0) source = bands[owner[i]].source;
        if (source.isEmpty() && firstData >= 0) source = bands[firstData].source;
        std::vector<FieldRef> refs;
        std::vector<QString> objects;
        // This pads `objects` until it is as long as `refs`. Every reference collected since the
        // last call is then labelled with the given name, which pairs refs[k] with objects[k].
        auto take = [&](const QString& object) {
            while (objects.size() < refs.size())
                objects.push_back(object);
        };
        if (b.condition) b.condition->collectFields(&refs);
        take(b.name);
        for (const ReportObject& o : b.objects) {
            if (!o.literal) o.compiled.collectFields(&refs);
            take(o.name.isEmpty() ? b.name : o.name);
        }
        // A reference that names its own source keeps it; the others take the band's resolved
        // source.
        for (size_t k = 0; k < refs.size(); ++k)
            out.push_back({refs[k].source.isEmpty() ? source : refs[k].source, refs[k].name, objects[k]});
    }
    return out;
}

// Names are listed in band order; unnamed objects are skipped and duplicates are kept.
QStringList ReportTemplate::objectNames() const {
    QStringList out;
    for (const ReportBand& b : bands)
        for (const ReportObject& o : b.objects)
            if (!o.name.isEmpty()) out << o.name;
    return out;
}

// These forward to the CJK font helpers, so report fonts use the same family mapping and
// substitutions.
QString reportFontFamily(const QString& family) {
    return cjkFontFamily(family);
}

void installReportFontSubstitutions() {
    installCjkFontSubstitutions();
}
