// Writes a template in the format ReportTemplate::parse reads: every setting
// that differs from the reader's default, numbers in their shortest form,
// pictures as base64 PNG. Parsing the result gives back an equal template.
#include "reports/reporttemplate.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace {

// For example, 210 gives "210" and 25.4 gives "25.4". The sum 0.1 + 0.2, stored as
// 0.30000000000000004, gives "0.3", and 'g' drops trailing zeros.
QString number(double v) {
    // Millimetres and points: ten significant digits hold every value a
    // template or the designer's 1 mm grid produces, without binary noise.
    return QString::number(v, 'g', 10);
}

// Maps each band type to its attribute word. A value outside the enumerators falls through the
// switch and is written as "data".
const char* bandWord(BandType t) {
    switch (t) {
    case BandType::Title:
        return "title";
    case BandType::PageHeader:
        return "pageHeader";
    case BandType::ColumnHeader:
        return "columnHeader";
    case BandType::GroupHeader:
        return "groupHeader";
    case BandType::Data:
        return "data";
    case BandType::GroupFooter:
        return "groupFooter";
    case BandType::Summary:
        return "summary";
    case BandType::PageFooter:
        return "pageFooter";
    }
    return "data";
}

// Same pattern as bandWord: a kind outside the enumerators is written as "memo".
const char* objectWord(ObjectKind k) {
    switch (k) {
    case ObjectKind::Memo:
        return "memo";
    case ObjectKind::Line:
        return "line";
    case ObjectKind::Rect:
        return "rect";
    case ObjectKind::Picture:
        return "picture";
    case ObjectKind::Barcode:
        return "barcode";
    }
    return "memo";
}

// A barcode type outside the enumerators is written as "code128".
const char* barcodeWord(BarcodeType t) {
    switch (t) {
    case BarcodeType::Code128:
        return "code128";
    case BarcodeType::Code39:
        return "code39";
    case BarcodeType::Ean13:
        return "ean13";
    case BarcodeType::Qr:
        return "qr";
    }
    return "code128";
}

// A frame with every side bit set writes "all". Otherwise the set sides are written in the fixed
// order left, top, right, bottom, so Left|Bottom gives "left bottom". A frame of zero gives an
// empty string, which object never writes.
QString frameWords(int frame) {
    if ((frame & Frame::All) == Frame::All) return QStringLiteral("all");
    QStringList w;
    if (frame & Frame::Left) w << QStringLiteral("left");
    if (frame & Frame::Top) w << QStringLiteral("top");
    if (frame & Frame::Right) w << QStringLiteral("right");
    if (frame & Frame::Bottom) w << QStringLiteral("bottom");
    return w.join(QLatin1Char(' '));
}

class Writer {
  public:
    // The buffer writes straight into the caller's array and stays open for the Writer's lifetime.
    explicit Writer(QByteArray* out) : m_buffer(out) {
        m_buffer.open(QIODevice::WriteOnly);
        m_xml.setDevice(&m_buffer);
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    // The page element comes before the bands, and bands and their objects keep their list order.
    void write(const ReportTemplate& t) {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("report"));
        page(t.page);
        for (const ReportBand& b : t.bands)
            band(b);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

  private:
    void attr(const char* name, const QString& value) { m_xml.writeAttribute(QLatin1String(name), value); }
    void num(const char* name, double v) { attr(name, number(v)); }
    // Only true is written, so an absent attribute stands for false.
    void flag(const char* name, bool on) {
        if (on) attr(name, QStringLiteral("true"));
    }

    void page(const PageSetup& p) {
        m_xml.writeStartElement(QStringLiteral("page"));
        // The page size and all four margins are always written, whatever their value.
        num("width", p.width);
        num("height", p.height);
        flag("landscape", p.landscape);
        num("left", p.margins.left());
        num("top", p.margins.top());
        num("right", p.margins.right());
        num("bottom", p.margins.bottom());
        m_xml.writeEndElement();
    }

    void band(const ReportBand& b) {
        m_xml.writeStartElement(QStringLiteral("band"));
        attr("type", QLatin1String(bandWord(b.type)));
        if (!b.name.isEmpty()) attr("name", b.name);
        num("height", b.height);
        if (!b.source.isEmpty()) attr("source", b.source);
        if (!b.conditionText.isEmpty()) attr("condition", b.conditionText);
        flag("printIfEmpty", b.printIfEmpty);
        flag("keepTogether", b.keepTogether);
        flag("stretch", b.stretch);
        flag("newPageAfter", b.newPageAfter);
        // A count of one or less writes no columns attribute, and a zero width or gap writes
        // nothing.
        if (b.columns > 1) attr("columns", QString::number(b.columns));
        if (b.columnWidth != 0) num("columnWidth", b.columnWidth);
        if (b.columnGap != 0) num("columnGap", b.columnGap);
        if (b.rowGap != 0) num("rowGap", b.rowGap);
        if (b.columnsDown) attr("order", QStringLiteral("down"));
        for (const ReportObject& o : b.objects)
            object(o);
        m_xml.writeEndElement();
    }

    void object(const ReportObject& o) {
        // A default-constructed object supplies the comparison values, so lineWidth and the font
        // are written only where they differ from it.
        static const ReportObject defaults;
        m_xml.writeStartElement(QLatin1String(objectWord(o.kind)));
        if (!o.name.isEmpty()) attr("name", o.name);
        // A line's ends are the rectangle's corners: left/top is one end and right/bottom the
        // other.
        if (o.kind == ObjectKind::Line) {
            num("x1", o.rect.left());
            num("y1", o.rect.top());
            num("x2", o.rect.right());
            num("y2", o.rect.bottom());
        } else {
            num("x", o.rect.x());
            num("y", o.rect.y());
            num("w", o.rect.width());
            num("h", o.rect.height());
        }
        if (o.lineWidth != defaults.lineWidth) num("lineWidth", o.lineWidth);
        if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::Barcode) {
            if (o.font.family != defaults.font.family) attr("font", o.font.family);
            if (o.font.size != defaults.font.size) num("size", o.font.size);
        }
        if (o.kind == ObjectKind::Memo) {
            flag("bold", o.font.bold);
            flag("italic", o.font.italic);
            flag("underline", o.font.underline);
            // Horizontal centring wins over right, and left alignment writes no attribute. For
            // example, AlignRight|AlignBottom writes align="right" and valign="bottom".
            if (o.align & Qt::AlignHCenter)
                attr("align", QStringLiteral("center"));
            else if (o.align & Qt::AlignRight)
                attr("align", QStringLiteral("right"));
            // Only top and bottom are written; any other vertical alignment writes nothing.
            if (o.align & Qt::AlignTop)
                attr("valign", QStringLiteral("top"));
            else if (o.align & Qt::AlignBottom)
                attr("valign", QStringLiteral("bottom"));
            if (o.frame) attr("frame", frameWords(o.frame));
            flag("wrap", o.wrap);
            flag("shrink", o.shrink);
            flag("stretch", o.stretch);
            if (o.rotation) attr("rotation", QString::number(o.rotation));
            if (!o.format.isEmpty()) attr("format", o.format);
        }
        if (o.kind == ObjectKind::Barcode) {
            attr("type", QLatin1String(barcodeWord(o.barcode)));
            // The type is always written, while showText appears only when it is off.
            if (!o.showText) attr("showText", QStringLiteral("false"));
        }
        if (o.kind == ObjectKind::Picture) {
            // The image is encoded as PNG in memory and written as base64 element text. Lines and
            // rects get no text at all.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            o.picture.save(&buffer, "PNG");
            m_xml.writeCharacters(QString::fromLatin1(png.toBase64()));
        } else if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::Barcode) {
            m_xml.writeCharacters(o.text);
        }
        m_xml.writeEndElement();
    }

    QBuffer m_buffer;
    QXmlStreamWriter m_xml;
};

} // namespace

QByteArray ReportTemplate::toXml() const {
    QByteArray out;
    {
        Writer w(&out);
        w.write(*this);
    }
    return out;
}
