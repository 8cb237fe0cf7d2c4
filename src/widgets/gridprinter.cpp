#include "gridprinter.h"

#include "core/fonts.h"
#include "core/largeblocks.h"
#include "core/pdftext.h"
#include "core/printfloor.h"
#include "datagrid.h"
#include "db/background.h"
#include "db/sql.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QSqlError>
#include <QSqlQuery>

#include <unicode/ubrk.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr qreal BodyPoints = 9;    // the table's text: 12 screen pixels
constexpr qreal PadPoints = 2;     // between a text and its cell's rules
constexpr qreal MaxUnbrokenEm = 16; // a longer piece (no code, amount or date is) may break anywhere
constexpr qreal MinBodyPoints = 6.5; // a table that wraps may be printed this small to save pages
constexpr qreal ScaleStepPoints = 0.25;
// A column's texts longer than this on one line (a long remark) do not
// claim their whole length: the column asks for this much, or what most of
// its texts need, whichever is more.
constexpr qreal LongTextEm = 20;
// What a short text (a name, a department) gets on one line before longer
// texts are given more room.
constexpr qreal ShortTextEm = 6;
// The rows whose texts the room is shared by: all of a list of fewer than
// twice as many, else an even sample of between this and twice as many;
// fewer where their texts that may wrap would hold more than SampleChars
// characters (long remarks in every row): each of them is wrapped at every
// width its column may take, once for each layout.
constexpr int SampleRows = 4096;
constexpr qsizetype SampleChars = 1 << 17;

// Font heights are given in screen pixels (96 per inch); points go to the device.
QFont songti(qreal pixels, bool bold = false) {
    QFont f(cjkFontFamily(QStringLiteral("宋体")));
    f.setPointSizeF(pixels * 72.0 / 96.0);
    f.setBold(bold);
    return withMappedGlyphs(f);
}

// The body font as measured and drawn: no hinting and no kerning, so that a
// line is as wide as the sum of its characters' advances at every size.
QFont plainBody() {
    QFont f = songti(BodyPoints * 96.0 / 72.0);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// The grid's footer row as shown, or nothing when no column has a footer.
QStringList footerRow(const DataGrid* grid, const QList<GridColumn>& shown) {
    QStringList texts;
    bool any = false;
    for (const GridColumn& c : shown) {
        texts << grid->footerText(c.field);
        any = any || grid->model()->footer(c.field).kind != FooterKind::None;
    }
    return any ? texts : QStringList();
}

// How a character is drawn and measured; where lines may break is left to
// the Unicode line-breaking rules (LineBreaks below).
enum class Cls : quint8 {
    Other,   // drawn and measured
    Space,   // a space or tab: drawn as a space, dropped at the end of a line
    NewLine, // a line feed, carriage return or line separator: neither drawn nor measured
    Ignored, // other controls: neither drawn nor measured
};

Cls classify(char32_t c) {
    if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x0B || c == 0x0C || c == 0x85)
        return Cls::NewLine;
    if (c == ' ' || c == '\t') return Cls::Space;
    if (c < 0x20 || c == 0x7F) return Cls::Ignored;
    return Cls::Other;
}

// Where a line may end in a text, by the Unicode line-breaking algorithm
// (UAX #14) as ICU implements it: between Chinese characters, after a
// space, never inside a number, a date, an amount with its currency sign or
// a code joined by hyphens to the digits after them, never before a closing
// sign or after an opening one. One iterator serves many texts.
class LineBreaks {
  public:
    struct Segment {
        int from = 0;
        int to = 0;   // one past its end: the next segment's start
        bool hard = false; // ends in a line feed: the next segment starts a line
    };

    LineBreaks() {
        UErrorCode status = U_ZERO_ERROR;
        m_it = ubrk_open(UBRK_LINE, "zh", nullptr, 0, &status);
        if (U_FAILURE(status)) m_it = nullptr;
    }
    ~LineBreaks() {
        if (m_it) ubrk_close(m_it);
    }
    LineBreaks(const LineBreaks&) = delete;
    LineBreaks& operator=(const LineBreaks&) = delete;

    // The segments of `text` between its break opportunities, in order.
    void segments(const QString& text, std::vector<Segment>& out) {
        out.clear();
        const int n = int(text.size());
        UErrorCode status = U_ZERO_ERROR;
        if (m_it) ubrk_setText(m_it, reinterpret_cast<const UChar*>(text.utf16()), n, &status);
        if (!m_it || U_FAILURE(status)) { // no iterator: the text as one piece
            out.push_back({0, n, false});
            return;
        }
        int from = 0;
        for (int at = ubrk_next(m_it); at != UBRK_DONE; at = ubrk_next(m_it)) {
            const int rule = ubrk_getRuleStatus(m_it);
            out.push_back({from, at, rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT});
            from = at;
        }
        if (out.empty()) out.push_back({0, n, false});
    }

  private:
    UBreakIterator* m_it = nullptr;
};

// One character of a text: its code point, where it stands and how long it is.
struct CharAt {
    char32_t code;
    int at;
    int length;
};

template <typename F> void forEachChar(const QString& text, int from, int to, F&& f) {
    const QChar* s = text.constData();
    const int n = to;
    for (int i = from; i < n;) {
        char32_t c = s[i].unicode();
        int k = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            k = 2;
        }
        f(CharAt{c, i, k});
        i += k;
    }
}
template <typename F> void forEachChar(const QString& text, F&& f) {
    forEachChar(text, 0, int(text.size()), f);
}

// The pixel size texts of other fonts are measured at, and drawn at under a
// scaling to the printout's size: Qt gives a font whole device pixels, so a
// size in points drawn as such would print at the nearest pixel (4 pt on a
// 1200 dpi PDF, 66⅔ pixels, as 3.96 pt) and a little wider or narrower than
// measured.
constexpr int MeasurePixels = 1000;

// The body font's characters: advance in ems, glyph, class. Each character
// is looked up once; the advances come from the font's design metrics, so
// one measure serves every device and size.
class BodyMetrics {
  public:
    struct Char {
        float advance = -1; // ems; negative: not looked up yet
        quint32 glyph = 0;
        Cls cls = Cls::Other;
        bool inFont = false; // drawn from the body font's own glyphs
    };

    BodyMetrics() : m_font(plainBody()), m_bmp(0x10000) {
        m_raw = QRawFont::fromFont(m_font);
        if (m_raw.isValid()) {
            m_raw.setPixelSize(m_raw.unitsPerEm());
            m_ascent = m_raw.ascent() / m_raw.unitsPerEm();
            m_line = (m_raw.ascent() + m_raw.descent()) / m_raw.unitsPerEm();
        } else {
            QFont f = m_font;
            f.setPixelSize(MeasurePixels);
            const QFontMetricsF fm(f);
            m_ascent = fm.ascent() / MeasurePixels;
            m_line = (fm.ascent() + fm.descent()) / MeasurePixels;
        }
    }

    const Char& at(char32_t c) {
        Char& ch = c < 0x10000 ? m_bmp[c] : m_astral[c];
        if (ch.advance < 0) lookUp(c, ch);
        return ch;
    }
    const QFont& font() const { return m_font; }
    const QRawFont& rawFont() const { return m_raw; }
    LineBreaks& breaks() { return m_breaks; }
    std::vector<LineBreaks::Segment>& segmentBuffer() { return m_segments; }
    qreal ascentEm() const { return m_ascent; }
    qreal lineEm() const { return m_line; }

  private:
    void lookUp(char32_t c, Char& ch) {
        ch.cls = classify(c);
        if (ch.cls == Cls::Ignored || ch.cls == Cls::NewLine) {
            ch.advance = 0;
            return;
        }
        const char32_t drawn = ch.cls == Cls::Space ? U' ' : c; // a tab is drawn as a space
        if (m_raw.isValid() && m_raw.supportsCharacter(uint(drawn))) {
            QChar units[2];
            int n = 0;
            if (QChar::requiresSurrogates(drawn)) {
                units[0] = QChar(QChar::highSurrogate(drawn));
                units[1] = QChar(QChar::lowSurrogate(drawn));
                n = 2;
            } else {
                units[0] = QChar(char16_t(drawn));
                n = 1;
            }
            quint32 glyph = 0;
            int glyphs = 1;
            if (m_raw.glyphIndexesForChars(units, n, &glyph, &glyphs) && glyphs == 1 && glyph != 0) {
                QPointF advance;
                m_raw.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
                ch.glyph = glyph;
                ch.advance = float(advance.x() / m_raw.unitsPerEm());
                ch.inFont = true;
                return;
            }
        }
        // Drawn from another font by the text engine: measured the same way.
        if (!m_fallback) {
            QFont f = m_font;
            f.setPixelSize(MeasurePixels);
            m_fallback = std::make_unique<QFontMetricsF>(f);
        }
        ch.advance = float(m_fallback->horizontalAdvance(QString::fromUcs4(&drawn, 1)) / MeasurePixels);
    }

    QFont m_font;
    QRawFont m_raw;
    std::vector<Char> m_bmp;
    QHash<char32_t, Char> m_astral;
    std::unique_ptr<QFontMetricsF> m_fallback;
    LineBreaks m_breaks;
    std::vector<LineBreaks::Segment> m_segments;
    qreal m_ascent = 0.88, m_line = 1.2;
};

// One printed line of a text: the characters [from, to) and their width in ems.
struct Line {
    int from = 0;
    int to = 0;
    qreal width = 0;
};

// A segment between two break opportunities and its widths in ems: `shown`
// to its last character drawn (its trailing spaces and line feed left out),
// `full` with them; `shownTo` is where its drawn characters end.
struct SegmentWidth {
    LineBreaks::Segment seg;
    qreal shown = 0;
    qreal full = 0;
    int shownTo = 0;
    qreal widestChar = 0;
};
SegmentWidth widthOf(BodyMetrics& m, const QString& text, const LineBreaks::Segment& seg) {
    SegmentWidth w;
    w.seg = seg;
    w.shownTo = seg.from;
    forEachChar(text, seg.from, seg.to, [&](CharAt c) {
        const BodyMetrics::Char& ch = m.at(c.code);
        w.full += ch.advance;
        if (ch.cls == Cls::Other) {
            w.shown = w.full;
            w.shownTo = c.at + c.length;
            w.widestChar = qMax<qreal>(w.widestChar, ch.advance);
        }
    });
    return w;
}

// A text cut where lines may break, each piece measured: what every width
// the text is wrapped to shares.
using Pieces = std::vector<SegmentWidth>;
// The pieces of `text`; in a code (`code`) only its line feeds break it.
void piecesOf(BodyMetrics& m, const QString& text, bool code, Pieces& out) {
    out.clear();
    std::vector<LineBreaks::Segment>& segments = m.segmentBuffer();
    if (code) {
        // A code is one piece a line: a line feed alone ends it.
        segments.clear();
        int from = 0;
        forEachChar(text, [&](CharAt c) {
            if (m.at(c.code).cls != Cls::NewLine) return;
            segments.push_back({from, c.at + c.length, true});
            from = c.at + c.length;
        });
        if (from < text.size() || segments.empty()) segments.push_back({from, int(text.size()), false});
    } else {
        m.breaks().segments(text, segments);
    }
    out.reserve(segments.size());
    for (const LineBreaks::Segment& seg : segments)
        out.push_back(widthOf(m, text, seg));
}

// How wide a text is, in ems: its widest piece no line may break, and its
// widest line when it is not wrapped. A piece longer than MaxUnbrokenEm
// (a pasted model number or address: no code, amount or date is that long)
// is broken between characters in its own cell rather than widening its
// column, so it counts only its widest character; a code column's pieces
// (its whole lines) always count whole.
struct Extent {
    qreal unbroken = 0;
    qreal whole = 0;
    bool lineFeed = false; // a line feed breaks the text
};
// A text's width in ems on one line, `full` and `shown` (to its last drawn
// character, its trailing spaces left out); false when it holds a line feed.
bool oneLine(BodyMetrics& m, const QString& text, qreal* full, qreal* shown) {
    qreal w = 0, drawn = 0;
    bool single = true;
    forEachChar(text, [&](CharAt c) {
        const BodyMetrics::Char& ch = m.at(c.code);
        w += ch.advance;
        if (ch.cls == Cls::Other) drawn = w;
        if (ch.cls == Cls::NewLine) single = false;
    });
    *full = w;
    *shown = drawn;
    return single;
}

// A text no wider on one line than `unbrokenKnown` cannot widen its column's
// widest unbroken piece: its breaks are not looked for (e.unbroken is 0).
Extent extentOf(BodyMetrics& m, const QString& text, bool code, qreal unbrokenKnown = -1) {
    Extent e;
    qreal full = 0, shown = 0;
    if (oneLine(m, text, &full, &shown) && (code || (unbrokenKnown >= 0 && shown <= unbrokenKnown))) {
        e.whole = shown;
        if (code) e.unbroken = shown;
        return e;
    }
    qreal line = 0, lineShown = 0;
    Pieces pieces;
    piecesOf(m, text, code, pieces);
    for (const SegmentWidth& w : pieces) {
        e.unbroken = qMax(e.unbroken, w.shown <= MaxUnbrokenEm || code ? w.shown : w.widestChar);
        if (w.shownTo > w.seg.from) lineShown = line + w.shown; // spaces alone do not widen a line
        line += w.full;
        if (w.seg.hard) {
            e.whole = qMax(e.whole, lineShown);
            line = lineShown = 0;
            e.lineFeed = true;
        }
    }
    e.whole = qMax(e.whole, lineShown);
    return e;
}

qreal withSlack(qreal width) {
    return width + 1e-9 * qMax<qreal>(1, width);
}

// The lines of a text cut into `pieces` within `width` ems (see
// GridPrinter::wrap): as many pieces on a line as fit, a piece wider than a
// line on its own broken between its characters.
void fillLines(BodyMetrics& m, const QString& text, const Pieces& pieces, qreal width, std::vector<Line>& lines) {
    lines.clear();
    const qreal limit = withSlack(width);
    Line line;
    bool started = false; // the line holds a segment
    qreal gap = 0;        // the trailing spaces of the line's last segment
    for (const SegmentWidth& w : pieces) {
        const LineBreaks::Segment& seg = w.seg;
        if (w.shownTo == seg.from) {
            // Spaces alone never start a line, but those at the text's
            // start (its own indent) are kept.
            if (!started) line = Line{seg.from, seg.from, 0};
            gap = started ? gap + w.full : w.full;
            started = true;
        } else if (started && line.width + gap + w.shown <= limit) {
            line.to = w.shownTo;
            line.width += gap + w.shown;
            gap = w.full - w.shown;
        } else {
            if (started && line.to > line.from) lines.push_back(line);
            started = true;
            gap = w.full - w.shown;
            if (w.shown <= limit) {
                line = Line{seg.from, w.shownTo, w.shown};
            } else {
                // Wider than a line on its own: broken between characters.
                Line part{seg.from, seg.from, 0};
                forEachChar(text, seg.from, w.shownTo, [&](CharAt c) {
                    const BodyMetrics::Char& ch = m.at(c.code);
                    if (part.to > part.from && part.width + ch.advance > limit) {
                        lines.push_back(part);
                        part = Line{c.at, c.at, 0};
                    }
                    part.to = c.at + c.length;
                    part.width += ch.advance;
                });
                line = part;
            }
        }
        if (seg.hard) {
            lines.push_back(started ? line : Line{seg.from, seg.from, 0});
            started = false;
            gap = 0;
        }
    }
    if (started || lines.empty()) lines.push_back(started ? line : Line{int(text.size()), int(text.size()), 0});
}

// The lines of a cell's text within a width in ems. Most cells hold one
// line, told from their width alone, without looking for places to break;
// the text is cut into its pieces only when a width needs it wrapped, once
// for every width asked (the layout tries several sizes). A code breaks
// only at its line feeds, its lines as wide as they are: its column is made
// as wide as its widest code. Only where it is wider than the width after
// all (a code longer than any the layout measured: the data changed since)
// is it broken between characters, so that nothing crosses its cell.
class CellLines {
  public:
    void reset(const QString& text, bool code) {
        m_text = &text;
        m_code = code;
        m_measured = m_cut = false;
    }
    // The text's width on one line; infinite when a line feed breaks it.
    qreal oneLineWidth(BodyMetrics& m) {
        measure(m);
        return m_single ? m_full : std::numeric_limits<qreal>::infinity();
    }
    // The lines within `width`, into `lines`; their count.
    int lines(BodyMetrics& m, qreal width, std::vector<Line>& lines) {
        measure(m);
        if (m_single && m_full <= withSlack(width)) {
            lines.assign(1, Line{0, int(m_text->size()), m_full});
            return 1;
        }
        if (!m_cut) {
            piecesOf(m, *m_text, m_code, m_pieces);
            m_cut = true;
        }
        fillLines(m, *m_text, m_pieces, m_code ? std::numeric_limits<qreal>::max() : width, lines);
        if (m_code)
            for (const Line& l : lines)
                if (l.width > withSlack(width)) {
                    fillLines(m, *m_text, m_pieces, width, lines);
                    break;
                }
        return int(lines.size());
    }

  private:
    void measure(BodyMetrics& m) {
        if (m_measured) return;
        m_single = oneLine(m, *m_text, &m_full, &m_shown);
        m_measured = true;
    }

    const QString* m_text = nullptr;
    bool m_code = false;
    bool m_measured = false, m_cut = false, m_single = true;
    qreal m_full = 0, m_shown = 0;
    Pieces m_pieces;
};

// The lines of `text` within `width` ems (see CellLines).
void linesOf(BodyMetrics& m, const QString& text, qreal width, bool code, std::vector<Line>& lines) {
    CellLines cell;
    cell.reset(text, code);
    cell.lines(m, width, lines);
}
} // namespace

GridPrintJob GridPrintJob::fromGrid(const DataGrid* grid, const QString& title, bool pageFooter) {
    GridPrintJob job;
    job.title = title;
    job.pageFooter = pageFooter;
    const SqlGridModel* m = grid->model();
    const QList<GridColumn> shown = grid->visibleColumns();
    QList<int> modelColumns;
    for (const GridColumn& c : shown) {
        job.columns.append({c.caption, c.width, m->alignment(c.field)});
        modelColumns << m->columnOf(c.field);
    }
    grid->model()->waitForTotals(); // every row, not only those counted so far
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c : modelColumns)
            row << m->data(m->index(r, c)).toString();
        job.rows << row;
    }
    job.footer = footerRow(grid, shown);
    return job;
}

GridPrintJob GridPrintJob::forPrinting(const DataGrid* grid, const QString& title, bool pageFooter) {
    const SqlGridModel* m = grid->model();
    if (!m->hasQuery() || !Background::canReadBeside(m->database())) return fromGrid(grid, title, pageFooter);
    GridPrintJob job;
    job.title = title;
    job.pageFooter = pageFooter;
    QStringList fields;
    for (const GridColumn& c : grid->visibleColumns()) {
        job.columns.append({c.caption, c.width, m->alignment(c.field)});
        job.source.formats << m->format(c.field);
        fields << Sql::ident(c.field);
    }
    if (fields.isEmpty()) return job;
    // The counts and totals of the whole list, as its footer shows them.
    grid->model()->waitForTotals();
    job.footer = footerRow(grid, grid->visibleColumns());
    const QSqlDatabase db = m->database();
    job.source.path = db.databaseName();
    job.source.options = db.connectOptions();
    job.source.sql = m->orderedSql(fields.join(QLatin1Char(',')));
    job.source.params = m->params();
    return job;
}

namespace GridPrinter {

QFont titleFont() {
    return songti(19, true);
}
QFont footerFont() {
    return songti(13);
}
QFont bodyFont() {
    return plainBody();
}

QString pageFooterText(int page, int pages, const QDateTime& at) {
    return QStringLiteral("　　　　第%1页      共%2页     打印日期: %3    %4")
        .arg(page)
        .arg(pages)
        .arg(at.date().toString(QStringLiteral("yyyy年M月d日")),
             at.time().toString(QStringLiteral("H:mm:ss")));
}

QStringList wrap(const QString& text, qreal widthEm, bool code) {
    BodyMetrics m;
    std::vector<Line> lines;
    linesOf(m, text, widthEm, code, lines);
    QStringList out;
    for (const Line& l : lines)
        out << text.mid(l.from, l.to - l.from);
    return out;
}

qreal widthEm(const QString& line) {
    BodyMetrics m;
    qreal w = 0;
    forEachChar(line, [&](CharAt c) { w += m.at(c.code).advance; });
    return w;
}

qreal unbrokenEm(const QString& text, bool code) {
    BodyMetrics m;
    return extentOf(m, text, code).unbroken;
}

bool isCodeCaption(const QString& caption) {
    QString c = caption;
    c.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    static const QStringList suffixes{QStringLiteral("编号"), QStringLiteral("编码"), QStringLiteral("代码"),
                                      QStringLiteral("单号"), QStringLiteral("条码"), QStringLiteral("条形码"),
                                      QStringLiteral("账号"), QStringLiteral("帐号"), QStringLiteral("证号"),
                                      QStringLiteral("号码"), QStringLiteral("简码"), QStringLiteral("区号"),
                                      QStringLiteral("邮编")};
    for (const QString& s : suffixes)
        if (c.endsWith(s)) return true;
    return false;
}

namespace {
// Reads the rows of a job's source in order, one QStringList at a time;
// `row` returns false to stop. False when stopped.
bool readSource(QSqlDatabase db, const GridPrintSource& source,
                const std::function<bool(const QStringList&)>& row) {
    QSqlQuery q = Sql::exec(db, source.sql, source.params);
    q.setForwardOnly(true);
    const int n = int(source.formats.size());
    QStringList texts;
    while (q.next()) {
        texts.clear();
        texts.reserve(n);
        for (int c = 0; c < n; ++c)
            texts << SqlGridModel::formatText(source.formats[c], q.value(c));
        if (!row(texts)) return false;
    }
    if (q.lastError().isValid()) throw DbError(q.lastError());
    return true;
}

// A read transaction of its own on the source's file, ended when it goes.
class SourceRead {
  public:
    explicit SourceRead(const GridPrintSource& source) : m_connection(source.path, source.options) {
        QSqlDatabase db = m_connection.db();
        if (!db.transaction()) throw DbError(db.lastError());
    }
    ~SourceRead() { m_connection.db().commit(); }
    QSqlDatabase db() const { return m_connection.db(); }

  private:
    Background::Connection m_connection;
};

// What a pass reads the job's rows through: its source's own read
// transaction, or nothing when the job holds its rows. A pass told to stop
// (`goOn` false) stops its statement at once, a long sort before the first
// row included, and ends as stopped, not failed (run).
struct Snapshot {
    explicit Snapshot(const GridPrintSource& source, std::function<bool()> goOn = {}) {
        if (!source.isSet()) return;
        read.emplace(source);
        db = read->db();
        stop.emplace(*db, std::move(goOn));
    }
    template <class Pass> bool run(const Pass& pass) const {
        try {
            return pass();
        } catch (const DbError&) {
            if (stop && stop->stopped()) return false;
            throw;
        }
    }
    std::optional<SourceRead> read;
    std::optional<QSqlDatabase> db;
    std::optional<Background::StopWhenTold> stop;
};

// The captions as a row of texts.
QStringList captions(const GridPrintJob& job) {
    QStringList texts;
    for (const GridPrintColumn& c : job.columns)
        texts << c.caption;
    return texts;
}

// Per column, whether it holds codes (isCodeCaption).
QList<bool> codeColumns(const GridPrintJob& job) {
    QList<bool> code;
    for (const GridPrintColumn& c : job.columns)
        code << isCodeCaption(c.caption);
    return code;
}

// The job's rows (those it holds, or its source's) with its footer row after
// them, one at a time; false when `row` stopped the reading.
bool forEachRow(const GridPrintJob& job, const std::optional<QSqlDatabase>& db,
                const std::function<bool(const QStringList&)>& row) {
    if (job.source.isSet()) {
        if (!readSource(*db, job.source, row)) return false;
    } else {
        for (const QStringList& r : job.rows)
            if (!row(r)) return false;
    }
    return job.footer.isEmpty() || row(job.footer);
}

// How many of a column's texts need how much width on one line, in steps
// of a quarter em: what most of them need, leaving out the longest few.
class WidthCounts {
  public:
    void add(qreal em) {
        const int bucket = qMin(int(std::ceil(em * PerEm)), Buckets);
        ++m_counts[size_t(bucket)];
        ++m_total;
    }
    // The width within which `share` of the texts fit.
    qreal within(qreal share) const {
        const qint64 wanted = qint64(std::ceil(m_total * share));
        qint64 seen = 0;
        for (int b = 0; b < Buckets; ++b)
            if ((seen += m_counts[size_t(b)]) >= wanted) return qreal(b) / PerEm;
        return std::numeric_limits<qreal>::max();
    }

  private:
    static constexpr int PerEm = 4;
    static constexpr int Buckets = 128 * PerEm; // the last counts all longer texts
    std::vector<qint64> m_counts = std::vector<qint64>(size_t(Buckets) + 1, 0);
    qint64 m_total = 0;
};

bool measureWith(BodyMetrics& m, GridPrintJob& job, const std::optional<QSqlDatabase>& db,
                 const std::function<bool()>& goOn) {
    const int n = int(job.columns.size());
    QList<qreal> widest(n, 0);
    QList<qreal> whole(n, 0);
    std::vector<WidthCounts> counts{size_t(n)};
    const QList<bool> code = codeColumns(job);
    // The texts of the sampled rows that may wrap: every step-th row, the
    // step doubled (and every other sampled row dropped) whenever twice
    // SampleRows rows have been sampled or their texts hold more than
    // SampleChars characters.
    QList<GridPrintJob::WrapCell> wrapping;
    qsizetype sampledChars = 0;
    int step = 1;
    int read = 0;
    const auto take = [&](const QStringList& texts, bool sampled) {
        for (int c = 0; c < n && c < texts.size(); ++c) {
            if (texts[c].isEmpty()) continue;
            const Extent e = extentOf(m, texts[c], code[c], widest[c]);
            widest[c] = qMax(widest[c], e.unbroken);
            whole[c] = qMax(whole[c], e.whole);
            counts[size_t(c)].add(e.whole);
            // No wider than a piece no line may break (and no wider than
            // MaxUnbrokenEm): on one line at any width the column may take.
            if (sampled && (e.lineFeed || (!code[c] && e.whole > qMin(widest[c], MaxUnbrokenEm)))) {
                wrapping.append({read, c, texts[c]});
                sampledChars += texts[c].size();
            }
        }
    };
    take(captions(job), false);
    if (!forEachRow(job, db, [&](const QStringList& texts) {
            take(texts, read % step == 0);
            while (read > 0 && read % step == 0 &&
                   (read / step + 1 >= 2 * SampleRows || sampledChars > SampleChars)) {
                step *= 2;
                wrapping.removeIf([&](const GridPrintJob::WrapCell& w) { return w.row % step != 0; });
                sampledChars = 0;
                for (const GridPrintJob::WrapCell& w : wrapping)
                    sampledChars += w.text.size();
            }
            return ++read % 1000 != 0 || goOn();
        }))
        return false;
    job.unbrokenEm = widest;
    job.wholeEm = whole;
    job.typicalEm.clear();
    for (const WidthCounts& wc : counts)
        job.typicalEm << wc.within(0.95);
    job.rowCount = read;
    job.wrapCells = std::move(wrapping);
    job.sampledRows = read > 0 ? (read - 1) / step + 1 : 0;
    return true;
}

// Breaks rows, each so many lines tall, into pages: a row goes whole on the
// page where it fits, else whole on the next; a row taller than a page
// fills the room left and goes on over the next pages, each part below the
// captions. A page never stays empty. Counting only (`keep` false), it
// holds nothing but the number of pages.
class Pager {
  public:
    Pager(qreal top, qreal bottom, qreal lineHeight, qreal pad, bool keep)
        : m_top(top), m_bottom(bottom), m_lineHeight(lineHeight), m_pad(pad), m_keep(keep), m_y(top) {}

    void add(int lines) {
        const qreal h = heightOf(lines);
        const qreal room = m_bottom - m_top;
        if (m_y + h > m_bottom && m_here > 0 && h <= room) newPage(m_row, 0);
        if (m_y + h <= m_bottom || (m_here == 0 && h <= room)) {
            place(h);
        } else {
            int from = 0;
            while (from < lines) {
                int fit = int((m_bottom - m_y - 2 * m_pad) / m_lineHeight + 1e-9);
                if (fit < 1 && m_here > 0) {
                    newPage(m_row, from);
                    continue;
                }
                fit = qBound(1, fit, lines - from); // at least a line a page, however small the page
                place(heightOf(fit));
                from += fit;
                if (from < lines) {
                    m_current.endLine = from;
                    newPage(m_row, from);
                }
            }
        }
        ++m_row;
    }
    int pageCount() const { return m_pages + 1; }
    QList<GridPrintPage> finish() {
        m_done << m_current;
        return std::move(m_done);
    }

  private:
    qreal heightOf(int lines) const { return lines * m_lineHeight + 2 * m_pad; }
    void place(qreal h) {
        if (m_keep) m_current.rowHeights << h;
        ++m_here;
        m_y += h;
    }
    void newPage(int row, int line) {
        if (m_keep) {
            m_done << m_current;
            m_current = GridPrintPage{row, {}, line, -1, {}};
        }
        ++m_pages;
        m_here = 0;
        m_y = m_top;
    }

    qreal m_top, m_bottom, m_lineHeight, m_pad;
    bool m_keep;
    qreal m_y;
    int m_row = 0;
    int m_pages = 0; // pages finished before the current one
    int m_here = 0;  // rows (or parts) on the current page
    GridPrintPage m_current;
    QList<GridPrintPage> m_done;
};

// The font `base`, or the largest smaller one down to MinLabelPoints, at
// which `text` fits `rect` on the device, on one line or broken where
// Qt's text layout allows (the Unicode rules) with TextWordWrap.
QFont fittedFont(QFont base, const QString& text, const QRectF& rect, QPaintDevice* device) {
    constexpr qreal MinLabelPoints = 5;
    for (qreal points = base.pointSizeF();; points -= 0.25) {
        QFont f = base;
        f.setPointSizeF(qMax(points, MinLabelPoints));
        const QRectF need = QFontMetricsF(f, device).boundingRect(QRectF(0, 0, rect.width(), 1e9),
                                                                  Qt::AlignCenter | Qt::TextWordWrap, text);
        if ((need.width() <= rect.width() && need.height() <= rect.height()) || points <= MinLabelPoints) return f;
    }
}

// A column's least width in ems of the body font, the padding left out: its
// widest piece no line may break; a code column's longest code whatever its
// length.
qreal leastEm(const GridPrintJob& job, int column, bool code) {
    const qreal unbroken = job.unbrokenEm.value(column);
    return code ? unbroken : qMin(unbroken, MaxUnbrokenEm);
}

// The largest scale of the body size at which least widths adding up to
// `leastSum` (at the body size) fit `width`: 1, or less when they need more.
qreal largestScale(qreal leastSum, qreal width) {
    return leastSum > width && leastSum > 0 ? width / leastSum : 1;
}

// The sampled rows' texts that may wrap (GridPrintJob::wrapCells) and the
// columns' captions, each with the widths at which it takes more lines as
// its column narrows from its widest text's width down to its least: what
// the room beyond the least widths is shared by. Widths here are ems of a
// column's text (its width less the padding), the same at every size.
//
// A row is as tall as its tallest cell, so a column's narrowing costs lines
// only in the rows where its text becomes the tallest, and widening one of
// two texts that are as tall saves nothing until the other is widened too.
// So `narrow` starts from every text on one line and narrows the columns
// where that costs the fewest lines for the width it gives up, until the
// widths fit the page: what each column keeps is the width that saves the
// most lines. Between narrowings that cost the same lines for their width,
// the column narrower in the grid gives up its width first.
class SampledLines {
  public:
    // `leastRoom` and `mostRoom`: the narrowest and the widest each column
    // may be at any size.
    SampledLines(BodyMetrics& m, const GridPrintJob& job, const QList<bool>& code,
                 const QList<qreal>& leastRoom, const QList<qreal>& mostRoom)
        : m_least(leastRoom), m_most(mostRoom), m_steps(size_t(leastRoom.size())) {
        // A column's texts repeat (names, departments): each is wrapped once.
        std::vector<QHash<QString, Wrapped>> known(m_steps.size());
        const QStringList heads = captions(job);
        for (int c = 0; c < heads.size(); ++c)
            addCell(m, -1, c, heads[c], code.value(c), known[size_t(c)]);
        for (const GridPrintJob::WrapCell& w : job.wrapCells)
            if (w.column >= 0 && w.column < m_least.size())
                addCell(m, w.row, w.column, w.text, code.value(w.column), known[size_t(w.column)]);
        // Each cell's own steps come widest first; all of a column's too.
        for (std::vector<Step>& steps : m_steps)
            std::stable_sort(steps.begin(), steps.end(),
                             [](const Step& a, const Step& b) { return a.at > b.at; });
    }

    // Narrows the columns from their widest texts' widths (`room`, ems of
    // text, none wider than its column may be) by `excess` ems in all, or
    // as near as their least widths allow, where it costs the fewest lines
    // of the sampled rows. The captions' row is printed on every page: a
    // line of it weighs as many lines as there are pages, told from the
    // sampled rows' heights as they stand (one line of a row takes
    // `pageShare` of a page, a row's padding and its first line
    // `rowShare`). A column whose narrowing costs no line is narrowed as far
    // as that holds, so the widths may add up to less: that width saves no
    // line.
    void narrow(QList<qreal>& room, qreal excess, const QList<qreal>& share, qreal pageShare, qreal rowShare,
                int sampledRows) {
        const int n = int(m_least.size());
        m_cur.resize(m_cells.size());
        for (size_t i = 0; i < m_cells.size(); ++i)
            m_cur[i] = m_cells[i].lines;
        // Each column's first step not crossed: those wider than its width
        // are. The width came from device units and may lie a rounding
        // below the widest text it was made for, which still fits it on
        // one line (as the layout's wrapping allows the same slack).
        std::vector<size_t> pos(size_t(n), 0);
        for (int c = 0; c < n; ++c) {
            const std::vector<Step>& steps = m_steps[size_t(c)];
            for (size_t& s = pos[size_t(c)]; s < steps.size() && steps[s].at > withSlack(room[c]); ++s)
                m_cur[size_t(steps[s].cell)] = steps[s].to;
        }
        m_height.resize(m_rows.size());
        qreal moreLines = 0; // the sampled rows' lines beyond their first
        for (size_t r = 0; r < m_rows.size(); ++r) {
            m_height[r] = othersTallest(int(r), -1);
            if (!m_rows[r].caption) moreLines += m_height[r] - 1;
        }
        const auto weightOf = [&](int row) {
            return m_rows[size_t(row)].caption
                       ? qMax<qreal>(1, rowShare * sampledRows + pageShare * moreLines)
                       : 1;
        };
        constexpr qreal Tiny = 1e-9;
        for (;;) {
            // Every column narrowed as far as it costs no line.
            for (int c = 0; c < n; ++c) {
                const std::vector<Step>& steps = m_steps[size_t(c)];
                size_t& at = pos[size_t(c)];
                qreal to = m_least[c];
                while (at < steps.size()) {
                    const size_t end = groupEnd(steps, at);
                    bool costs = false;
                    for (size_t s = at; s < end && !costs; ++s)
                        costs = steps[s].to > m_height[size_t(m_cells[size_t(steps[s].cell)].row)];
                    if (costs) {
                        to = steps[at].at;
                        break;
                    }
                    for (size_t s = at; s < end; ++s)
                        m_cur[size_t(steps[s].cell)] = steps[s].to;
                    at = end;
                }
                if (to < room[c]) {
                    excess -= room[c] - to;
                    room[c] = to;
                }
            }
            if (excess <= Tiny) return;
            // The narrowing that costs the fewest lines for the width it
            // gives up, no further than the excess.
            int best = -1;
            qreal bestTo = 0, bestCost = 0, bestFreed = 0;
            for (int c = 0; c < n; ++c) {
                if (room[c] <= m_least[c] + Tiny) continue;
                const std::vector<Step>& steps = m_steps[size_t(c)];
                const qreal bound = qMax(m_least[c], room[c] - excess);
                qreal cost = 0;
                for (size_t s = pos[size_t(c)];;) {
                    const qreal at = s < steps.size() ? steps[s].at : -1;
                    const qreal to = qMax(at, bound);
                    const qreal freed = room[c] - to;
                    if (freed > Tiny) {
                        const qreal mine = cost * bestFreed, theirs = bestCost * freed;
                        const bool tie = qAbs(mine - theirs) <= 1e-9 * qMax(qAbs(mine), qAbs(theirs));
                        if (best < 0 || (!tie && mine < theirs) ||
                            (tie &&
                             (share[c] < share[best] || (share[c] == share[best] && freed > bestFreed)))) {
                            best = c;
                            bestTo = to;
                            bestCost = cost;
                            bestFreed = freed;
                        }
                    }
                    if (at <= bound) break;
                    const size_t end = groupEnd(steps, s);
                    for (; s < end; ++s) {
                        const Cell& cell = m_cells[size_t(steps[s].cell)];
                        const int others = othersTallest(cell.row, c);
                        cost +=
                            weightOf(cell.row) * (qMax(steps[s].to, others) - qMax(steps[s].from, others));
                    }
                    // Further on, no narrowing of this column costs less
                    // for its width than the best found.
                    if (best >= 0 && cost > 0 && cost * bestFreed > bestCost * (room[c] - bound)) break;
                }
            }
            if (best < 0) return;
            const std::vector<Step>& steps = m_steps[size_t(best)];
            for (size_t& s = pos[size_t(best)]; s < steps.size() && steps[s].at > bestTo; ++s) {
                const Step& step = steps[s];
                m_cur[size_t(step.cell)] = step.to;
                const int row = m_cells[size_t(step.cell)].row;
                const int height = othersTallest(row, -1);
                if (!m_rows[size_t(row)].caption) moreLines += height - m_height[size_t(row)];
                m_height[size_t(row)] = height;
            }
            excess -= room[best] - bestTo;
            room[best] = bestTo;
        }
    }

  private:
    struct Cell {
        int row = 0; // in m_rows
        int column = 0;
        int lines = 1; // at the widest its column may be
    };
    // Below `at` ems the cell takes `to` lines instead of `from`.
    struct Step {
        qreal at = 0;
        int cell = 0;
        int from = 0, to = 0;
    };
    struct Row {
        int first = 0, count = 0; // its cells in m_cells
        bool caption = false;
    };

    // The steps from `at` on that share its width.
    static size_t groupEnd(const std::vector<Step>& steps, size_t at) {
        size_t end = at + 1;
        while (end < steps.size() && steps[end].at == steps[at].at)
            ++end;
        return end;
    }

    // The most lines a cell of the row other than column `column`'s takes now.
    int othersTallest(int row, int column) const {
        const Row& r = m_rows[size_t(row)];
        int most = 1;
        for (int i = r.first; i < r.first + r.count; ++i)
            if (m_cells[size_t(i)].column != column) most = qMax(most, m_cur[size_t(i)]);
        return most;
    }

    // A text's wrapping in its column: its lines at the widest the column
    // may be (0: one line even at its least width, left out) and its steps,
    // those of the cell it was first wrapped for in the column's list.
    struct Wrapped {
        int lines = 0;
        size_t first = 0, count = 0;
    };

    // The cell of sampled row `row` (-1: the captions) and column `column`:
    // its lines at every width its column may take, from the widest down,
    // found by wrapping it just below the widest line of its last wrapping
    // (the lines stay as they are down to that width), or taken from the
    // same text's wrapping in `known`. A text on one line at its column's
    // least width is left out.
    void addCell(BodyMetrics& m, int row, int column, const QString& text, bool code,
                 QHash<QString, Wrapped>& known) {
        if (text.isEmpty()) return;
        std::vector<Step>& steps = m_steps[size_t(column)];
        const int cell = int(m_cells.size());
        const auto found = known.constFind(text);
        Wrapped w;
        if (found != known.cend()) {
            w = *found;
            for (size_t s = w.first; s < w.first + w.count; ++s) {
                Step step = steps[s];
                step.cell = cell;
                steps.push_back(step);
            }
        } else {
            w = wrap(m, column, text, code, cell);
            known.insert(text, w);
        }
        if (w.lines == 0) return;
        if (m_rows.empty() || m_lastRow != row) {
            m_rows.push_back(Row{cell, 0, row < 0});
            m_lastRow = row;
        }
        m_cells.push_back(Cell{int(m_rows.size()) - 1, column, w.lines});
        ++m_rows.back().count;
    }
    // Wraps `text` at every width its column may take, its steps added to
    // the column's list as cell `cell`'s.
    Wrapped wrap(BodyMetrics& m, int column, const QString& text, bool code, int cell) {
        const qreal least = m_least[column];
        m_lines.reset(text, code);
        if (m_lines.lines(m, least, m_buffer) <= 1) return {};
        std::vector<Step>& steps = m_steps[size_t(column)];
        Wrapped w{m_lines.lines(m, qMax(least, m_most.value(column, least)), m_buffer), steps.size(), 0};
        int lines = w.lines;
        qreal widest = widestLine();
        for (int guard = 0; widest > least && guard < 100000; ++guard) {
            qreal below = widest - 1e-6 * qMax<qreal>(1, widest);
            const bool last = below <= least;
            if (last) below = least;
            const int more = m_lines.lines(m, below, m_buffer);
            if (more != lines) steps.push_back(Step{widest, cell, lines, more});
            lines = more;
            widest = qMin(widestLine(), below);
            if (last) break;
        }
        w.count = steps.size() - w.first;
        return w;
    }
    qreal widestLine() const {
        qreal w = 0;
        for (const Line& l : m_buffer)
            w = qMax(w, l.width);
        return w;
    }

    QList<qreal> m_least, m_most;           // ems of text at each column's least and most width
    std::vector<std::vector<Step>> m_steps; // per column, widest first
    std::vector<Cell> m_cells;              // row by row
    std::vector<Row> m_rows;
    int m_lastRow = -2;
    // The state of a narrowing.
    std::vector<int> m_cur;    // each cell's lines
    std::vector<int> m_height; // each row's lines
    CellLines m_lines;
    std::vector<Line> m_buffer;
};

// Lays out rows one at a time: what the layout of a job's rows and of rows
// read from its source share. The table is fitted at every size it may be
// printed at, each size's rows broken into pages as they come; the size
// that takes the fewest pages is laid out.
class Layouter {
  public:
    Layouter(BodyMetrics& metrics, const GridPrintJob& job, QPaintDevice* device, const QRectF& page)
        : m_m(metrics), m_job(job), m_device(device) {
        GridPrintLayout& l = m_l;
        l.page = page;
        const QFontMetricsF title(titleFont(), device);
        const QFontMetricsF footer(footerFont(), device);
        l.titleRect = QRectF(page.left(), page.top(), page.width(), title.height() * 2);
        l.titleFont = fittedFont(titleFont(), job.title, l.titleRect, device);
        l.footerFont = footerFont();
        if (job.pageFooter)
            l.footerRect =
                QRectF(page.left(), page.bottom() - footer.height() * 2, page.width(), footer.height() * 2);
        m_bottom = job.pageFooter ? l.footerRect.top() : page.bottom();
        m_code = codeColumns(job);

        measureColumns(device->logicalDpiY());
        const QList<qreal> scales = candidateScales();
        // The floor, checked before any row is read: a size below 6.5 pt is
        // only ever the one the least widths allow, and then the only one.
        for (qreal scale : scales)
            if (scale * BodyPoints < PrintFloor::MinPoints - 1e-9) {
                m_tooSmall = true;
                m_l.scale = scale;
                return;
            }
        for (qreal scale : scales)
            m_widestPage = qMax(m_widestPage, m_l.page.width() / scale);
        for (qreal scale : scales) {
            Size saved{fit(scale, !job.shareByNeed), {}, {}};
            const bool shared = saved.fit.bySavings;
            m_sizes.push_back(std::move(saved));
            if (!shared) continue;
            Size byNeed{fit(scale, false), {}, {}};
            if (byNeed.fit.columnW != m_sizes.back().fit.columnW) m_sizes.push_back(std::move(byNeed));
        }
        const bool keep = m_sizes.size() == 1; // a single fitting: laid out as the rows come
        for (Size& s : m_sizes)
            s.pager.emplace(s.fit.top, m_bottom, s.fit.lineHeight, s.fit.pad, keep);
    }

    // Whether the table's text would print below PrintFloor::MinPoints on
    // the page: nothing is laid out then.
    bool tooSmall() const { return m_tooSmall; }

    void add(const QStringList& texts) {
        if (m_tooSmall) return;
        const int n = int(qMin(m_code.size(), texts.size()));
        m_cells.resize(size_t(n));
        m_oneLine.resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            m_cells[size_t(c)].reset(texts[c], m_code[c]);
            m_oneLine[size_t(c)] = m_cells[size_t(c)].oneLineWidth(m_m);
        }
        // Most cells fit their column on one line at every fitting, told
        // from their width alone; the others are wrapped.
        for (Size& s : m_sizes) {
            int lines = 1;
            const qreal* fits = s.fit.oneLineRoom.constData();
            for (int c = 0; c < n; ++c)
                if (m_oneLine[size_t(c)] > fits[c])
                    lines = qMax(lines, m_cells[size_t(c)].lines(m_m, s.fit.room[c], m_lines));
            s.pager->add(lines);
            s.allLines += lines;
            if (m_sizes.size() > 1) s.lines.push_back(lines);
        }
        ++m_rows;
    }

    GridPrintLayout finish() {
        if (m_tooSmall) {
            m_l.tooSmall = true;
            m_l.rows = m_rows;
            return std::move(m_l);
        }
        // At each size, the widths shared by need where they print the rows
        // on fewer pages than the widths that save the most lines of the
        // sample (or on as many in fewer lines): the sample's estimate
        // never costs a page.
        std::vector<size_t> sizes;
        for (size_t i = 0; i < m_sizes.size(); ++i) {
            const Size& s = m_sizes[i];
            if (!s.fit.bySavings && !sizes.empty() && m_sizes[sizes.back()].fit.bySavings &&
                m_sizes[sizes.back()].fit.scale == s.fit.scale) {
                const Size& saved = m_sizes[sizes.back()];
                const int pages = s.pager->pageCount(), savedPages = saved.pager->pageCount();
                if (pages < savedPages || (pages == savedPages && s.allLines < saved.allLines))
                    sizes.back() = i;
                continue;
            }
            sizes.push_back(i);
        }
        // The fewest pages; of sizes that tie, the largest (the first) at
        // which every text is on one line when there is one, else the
        // largest.
        int fewest = std::numeric_limits<int>::max();
        for (size_t i : sizes)
            fewest = qMin(fewest, m_sizes[i].pager->pageCount());
        size_t best = m_sizes.size();
        for (size_t i : sizes) {
            if (m_sizes[i].pager->pageCount() != fewest) continue;
            if (best == m_sizes.size()) best = i;
            if (m_sizes[i].fit.oneLine) {
                best = i;
                break;
            }
        }
        Size& s = m_sizes[best];
        if (m_sizes.size() > 1) {
            Pager pager(s.fit.top, m_bottom, s.fit.lineHeight, s.fit.pad, true);
            for (int lines : s.lines)
                pager.add(lines);
            s.pager.emplace(std::move(pager));
        }
        const Fitting& f = s.fit;
        GridPrintLayout& l = m_l;
        l.scale = f.scale;
        l.em = f.em;
        l.pad = f.pad;
        l.lineHeight = f.lineHeight;
        l.ascent = f.ascent;
        l.columnX = f.columnX;
        l.columnW = f.columnW;
        l.headerHeight = f.headerHeight;
        l.rows = m_rows;
        l.pages = s.pager->finish();
        if (m_job.pageFooter) placeFooters();
        return std::move(m_l);
    }

  private:
    // One size of the table: where its columns go and what its cells hold.
    struct Fitting {
        qreal scale = 1;
        qreal em = 0, pad = 0, lineHeight = 0, ascent = 0;
        QList<qreal> columnX, columnW;
        QList<qreal> room;        // ems of text each column's cells hold on a line
        QList<qreal> oneLineRoom; // the widest text on one line each column holds: its room and the slack
        qreal headerHeight = 0;
        qreal top = 0;          // where the rows start on a page
        bool oneLine = false;   // every column as wide as its widest text on one line
        bool bySavings = false; // the room beyond the least widths went where it saves lines
    };
    // A fitting tried and the pages it breaks the rows into.
    struct Size {
        Fitting fit;
        std::optional<Pager> pager;
        std::vector<int> lines; // each row's lines, while several fittings are tried
        qint64 allLines = 0;    // the rows' lines in all
    };

    // Each column's least width (its widest piece no line may break, and
    // the padding), its most (what its texts need on one line, an odd long
    // text aside), its whole (what its widest text needs on one line) and
    // its share of the grid's width, in device units at the body size. A
    // code column's least width is its longest code, whatever its length.
    void measureColumns(int dpi) {
        m_em1 = BodyPoints * dpi / 72.0;
        m_pad1 = PadPoints * dpi / 72.0;
        const int n = int(m_job.columns.size());
        m_least.resize(n);
        m_most.resize(n);
        m_whole.resize(n);
        m_share.resize(n);
        for (int c = 0; c < n; ++c) {
            const qreal whole = m_job.wholeEm.value(c);
            const qreal most = qMin(whole, qMax(m_job.typicalEm.value(c, whole), LongTextEm));
            m_least[c] = leastEm(m_job, c, m_code[c]) * m_em1 + 2 * m_pad1;
            m_most[c] = qMax(m_least[c], most * m_em1 + 2 * m_pad1);
            m_whole[c] = qMax(m_most[c], whole * m_em1 + 2 * m_pad1);
            m_share[c] = qMax(1, m_job.columns[c].widthPx);
        }
    }

    // The sizes the table may be printed at, largest first: the body size
    // (9 pt) and every quarter point below it down to MinBodyPoints, both
    // ends included. A table whose least widths alone are wider than the
    // page at the body size starts as large as they allow, however small.
    QList<qreal> candidateScales() const {
        qreal leastSum = 0;
        for (qreal least : m_least)
            leastSum += least;
        const qreal largest = largestScale(leastSum, m_l.page.width());
        if (m_job.bodyPoints > 0) return {qMin(largest, m_job.bodyPoints / BodyPoints)};
        QList<qreal> scales{largest};
        for (int step = 0;; ++step) {
            const qreal points = BodyPoints - step * ScaleStepPoints;
            if (points < MinBodyPoints - 1e-9) break;
            const qreal scale = points / BodyPoints;
            if (scale < largest - 1e-9) scales << scale;
        }
        return scales;
    }

    // The columns' widths at `scale`: every column at least its least width;
    // with `bySavings`, the width beyond the least widths goes where it
    // saves the most lines of the sampled rows (SampledLines), the grid's
    // widths deciding between equal savings; without, it is all shared by
    // need as below. The width that saves no line goes first to the short
    // texts (up to ShortTextEm each: a name or a department of six
    // characters on one line), then to the columns whose texts still wrap:
    // up to what most of each column's texts need on one line (an odd long
    // text aside), then up to its widest text on one line, each time in
    // proportion to what each column still needs, weighed by its width in
    // the grid. No column gets more than its texts need on one line while
    // another's texts wrap; only the width left once every text is on one
    // line goes to all columns in the grid's proportions (a column widened
    // in the grid prints wider, a narrowed one narrower). Least widths wider
    // than the page (a scale too large) are scaled down to fit.
    Fitting fit(qreal scale, bool bySavings) {
        Fitting f;
        const int n = int(m_least.size());
        qreal width = m_l.page.width() / scale; // at the body size
        qreal leastSum = 0, shareSum = 0;
        for (int c = 0; c < n; ++c) {
            leastSum += m_least[c];
            shareSum += m_share[c];
        }
        if (leastSum > width && leastSum > 0) {
            scale *= width / leastSum;
            width = leastSum;
        }
        f.scale = scale;
        f.em = m_em1 * scale;
        f.pad = m_pad1 * scale;
        f.lineHeight = m_m.lineEm() * f.em;
        f.ascent = m_m.ascentEm() * f.em;

        QList<qreal> w = m_least;
        qreal left = width - leastSum;
        qreal wholeSum = 0;
        for (int c = 0; c < n; ++c)
            wholeSum += m_whole[c];
        if (left > 0 && wholeSum <= width) {
            w = m_whole; // every text on one line
            left = width - wholeSum;
        } else if (left > 0 && bySavings) {
            f.bySavings = true;
            // The room where it saves the most lines of the rows: from every
            // text on one line, narrowed where that costs the fewest.
            // A column is never wider than the page's width at the
            // smallest size less the other columns' least widths.
            const auto roomWithin = [&](int c, qreal page) {
                return (page - leastSum + m_least[c] - 2 * m_pad1) / m_em1;
            };
            if (!m_sampled) {
                QList<qreal> leastRoom, mostRoom;
                for (int c = 0; c < n; ++c) {
                    leastRoom << (m_least[c] - 2 * m_pad1) / m_em1;
                    mostRoom << roomWithin(c, m_widestPage);
                }
                m_sampled.emplace(m_m, m_job, m_code, leastRoom, mostRoom);
            }
            QList<qreal> room;
            qreal excess = -width / m_em1;
            for (int c = 0; c < n; ++c) {
                room << qMin((m_whole[c] - 2 * m_pad1) / m_em1, roomWithin(c, width));
                excess += room[c] + 2 * m_pad1 / m_em1;
            }
            // A page's room for rows (below a caption of one line), at this
            // size.
            const qreal lineHeight = m_m.lineEm() * m_em1 * scale;
            const qreal rowHeight = lineHeight + 2 * m_pad1 * scale;
            const qreal pageRoom = qMax<qreal>(rowHeight, m_bottom - m_l.titleRect.bottom() - rowHeight);
            m_sampled->narrow(room, excess, m_share, lineHeight / pageRoom, rowHeight / pageRoom,
                              m_job.sampledRows);
            left = width;
            for (int c = 0; c < n; ++c) {
                w[c] = qMax(m_least[c], room[c] * m_em1 + 2 * m_pad1);
                left -= w[c];
            }
            left = qMax<qreal>(0, left);
        }
        // Each column's weight: its grid width against the average.
        QList<qreal> weight(n, 1);
        for (int c = 0; c < n && shareSum > 0; ++c)
            weight[c] = m_share[c] * n / shareSum;
        // Grows the widths towards `target`, each column's part in
        // proportion to what it still needs times its weight, none beyond
        // its target, as far as the width left allows (water-filling: those
        // that reach their target drop out and the rest share what is left).
        const auto grow = [&](const auto& target) {
            for (int round = 0; round <= n && left > 0; ++round) {
                qreal weighed = 0;
                for (int c = 0; c < n; ++c)
                    weighed += qMax<qreal>(0, target(c) - w[c]) * weight[c];
                if (weighed <= 0) return;
                const qreal t = left / weighed;
                bool filled = false;
                for (int c = 0; c < n; ++c) {
                    const qreal need = qMax<qreal>(0, target(c) - w[c]);
                    if (need > 0 && weight[c] * t >= 1) {
                        w[c] += need;
                        left -= need;
                        filled = true;
                    }
                }
                if (filled) continue;
                for (int c = 0; c < n; ++c)
                    w[c] += qMax<qreal>(0, target(c) - w[c]) * weight[c] * t;
                left = 0;
            }
        };
        const qreal shortWidth = ShortTextEm * m_em1 + 2 * m_pad1;
        grow([&](int c) { return qMin(m_most[c], shortWidth); });
        // What most texts need before the widest of any column: one long
        // remark does not take the room of other columns' typical texts.
        grow([&](int c) { return m_most[c]; });
        grow([&](int c) { return m_whole[c]; });
        f.oneLine = true;
        for (int c = 0; c < n; ++c)
            f.oneLine = f.oneLine && w[c] >= m_whole[c] - 1e-6 * m_em1;
        if (left > 0 && shareSum > 0)
            for (int c = 0; c < n; ++c)
                w[c] += left * m_share[c] / shareSum;

        qreal x = m_l.page.left();
        for (int c = 0; c < n; ++c) {
            const qreal cw = w[c] * scale;
            f.columnX << x;
            f.columnW << cw;
            f.room << qMax<qreal>(0, (cw - 2 * f.pad) / f.em);
            f.oneLineRoom << withSlack(f.room.last());
            x += cw;
        }
        int captionLines = 1;
        const QStringList texts = captions(m_job);
        for (int c = 0; c < n && c < texts.size(); ++c) {
            linesOf(m_m, texts[c], f.room[c], m_code[c], m_lines);
            captionLines = qMax(captionLines, int(m_lines.size()));
        }
        f.headerHeight = captionLines * f.lineHeight + 2 * f.pad;
        f.top = m_l.titleRect.bottom() + f.headerHeight;
        return f;
    }

    // Each page's footer, on one line where the widest of them fits the
    // page's width at the footer's font; else on two lines, the footer's
    // font made smaller where even those do not fit (narrow paper).
    void placeFooters() {
        GridPrintLayout& l = m_l;
        const int pages = int(l.pages.size());
        const auto oneLineText = [&](int p) { return pageFooterText(p, pages, m_job.printedAt); };
        const auto twoLineText = [&](int p) {
            return QStringLiteral("第%1页 共%2页\n打印日期: %3 %4")
                .arg(p)
                .arg(pages)
                .arg(m_job.printedAt.date().toString(QStringLiteral("yyyy年M月d日")),
                     m_job.printedAt.time().toString(QStringLiteral("H:mm:ss")));
        };
        const QFontMetricsF fm(footerFont(), m_device);
        const bool oneLineFits = fm.horizontalAdvance(oneLineText(pages)) <= l.footerRect.width();
        l.footerFont = oneLineFits ? footerFont() : fittedFont(footerFont(), twoLineText(pages), l.footerRect, m_device);
        for (int p = 0; p < pages; ++p)
            l.pages[p].footer = oneLineFits ? oneLineText(p + 1) : twoLineText(p + 1);
    }

    BodyMetrics& m_m;
    const GridPrintJob& m_job;
    QPaintDevice* m_device;
    GridPrintLayout m_l;
    QList<bool> m_code;                    // per column: it holds codes
    QList<qreal> m_least, m_most, m_whole, m_share; // device units at the body size
    qreal m_em1 = 0, m_pad1 = 0;           // an em and the padding at the body size
    std::vector<Size> m_sizes;
    std::optional<SampledLines> m_sampled; // made when a size has room to share
    qreal m_widestPage = 0;                // the page's width at the smallest size, at the body size
    std::vector<CellLines> m_cells;
    std::vector<qreal> m_oneLine; // each cell's width on one line (infinite: a line feed breaks it)
    std::vector<Line> m_lines;
    qreal m_bottom = 0;
    int m_rows = 0;
    bool m_tooSmall = false;
};

// Paints pages of a layout. On a PDF device (a file, or a printer, which
// Qt drives through PDF) the table's texts go out as one glyph run a page,
// positioned here from the same advances the layout measured; elsewhere
// (the preview records its pages) each line is drawn as text.
class PagePainter {
  public:
    PagePainter(BodyMetrics& metrics, QPainter& painter, const GridPrintJob& job, const GridPrintLayout& l)
        : m_m(metrics), m_p(painter), m_job(job), m_l(l) {
        m_runs = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf &&
                 metrics.rawFont().isValid();
        if (m_runs) {
            m_raw = metrics.rawFont();
            m_raw.setPixelSize(l.em);
        }
        m_font = metrics.font();
        m_font.setPixelSize(MeasurePixels);
        m_textScale = l.em / MeasurePixels;
        for (int c = 0; c < l.columnW.size(); ++c)
            m_room << qMax<qreal>(0, (l.columnW[c] - 2 * l.pad) / l.em);
        m_code = codeColumns(job);
    }

    void paint(int page, const QList<QStringList>& rows, int firstRow) {
        const GridPrintPage& pg = m_l.pages[page];
        m_p.save();
        m_p.setPen(QPen(Qt::black, 0));
        m_p.setFont(m_l.titleFont);
        m_p.drawText(m_l.titleRect, Qt::AlignCenter | Qt::TextWordWrap, m_job.title);
        PdfText::noteDrawn(m_job.title);
        m_p.drawLine(m_l.titleRect.bottomLeft(), m_l.titleRect.bottomRight());

        m_p.setFont(m_font);
        m_glyphs.clear();
        m_positions.clear();
        qreal y = m_l.titleRect.bottom();
        QList<QLineF> rules;
        const qreal left = m_l.columnX.value(0, m_l.page.left());
        const qreal right = m_l.columnX.isEmpty() ? left : m_l.columnX.last() + m_l.columnW.last();
        rules << QLineF(left, y, right, y);
        paintRow(y, m_l.headerHeight, captions(m_job), true);
        y += m_l.headerHeight;
        rules << QLineF(left, y, right, y);
        for (int i = 0; i < pg.rowHeights.size(); ++i) {
            const int from = i == 0 ? pg.firstLine : 0;
            const int to = i == pg.rowHeights.size() - 1 ? pg.endLine : -1;
            paintRow(y, pg.rowHeights[i], rows.value(pg.firstRow - firstRow + i), false, from, to);
            y += pg.rowHeights[i];
            rules << QLineF(left, y, right, y);
        }
        const qreal top = m_l.titleRect.bottom();
        for (int c = 0; c < m_l.columnX.size(); ++c)
            rules << QLineF(m_l.columnX[c], top, m_l.columnX[c], y);
        rules << QLineF(right, top, right, y);
        m_p.drawLines(rules);
        if (!m_glyphs.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(m_raw);
            run.setGlyphIndexes(m_glyphs);
            run.setPositions(m_positions);
            m_p.drawGlyphRun(QPointF(0, 0), run);
        }

        if (!pg.footer.isEmpty()) {
            m_p.setFont(m_l.footerFont);
            m_p.drawLine(m_l.footerRect.bottomLeft(), m_l.footerRect.bottomRight());
            m_p.drawText(m_l.footerRect, Qt::AlignCenter, pg.footer);
            PdfText::noteDrawn(pg.footer);
        }
        m_p.restore();
    }

  private:
    // Paints a row's lines [from, to) (to -1: to its end). A whole row's
    // texts stand in the middle of its height; the parts of a row split over
    // pages stand at their tops, so that each part goes on where the last
    // one stopped. No line is painted below the row's box: where a text has
    // more lines than the box was laid out for (the data changed since the
    // layout), the lines that fit are painted from its top.
    void paintRow(qreal y, qreal h, const QStringList& texts, bool header, int from = 0, int to = -1) {
        const bool part = from > 0 || to >= 0;
        const int room = qMax(1, int((h - 2 * m_l.pad) / m_l.lineHeight + 1e-6));
        for (int c = 0; c < m_l.columnX.size(); ++c) {
            const QString text = texts.value(c);
            if (text.isEmpty()) continue;
            PdfText::noteDrawn(text); // glyph runs carry no characters
            linesOf(m_m, text, m_room[c], m_code.value(c), m_lines);
            const int first = qMin(from, int(m_lines.size()));
            int end = to < 0 ? int(m_lines.size()) : qMin(to, int(m_lines.size()));
            const bool over = end - first > room;
            if (over) end = first + room;
            const Qt::Alignment a = header ? Qt::AlignHCenter : m_job.columns[c].alignment;
            const qreal x0 = m_l.columnX[c] + m_l.pad;
            const qreal width = m_l.columnW[c] - 2 * m_l.pad;
            qreal base = part || over ? y + m_l.pad + m_l.ascent
                                      : y + (h - m_lines.size() * m_l.lineHeight) / 2 + m_l.ascent;
            for (int i = first; i < end; ++i) {
                const Line& line = m_lines[size_t(i)];
                qreal x = x0;
                if (a & Qt::AlignRight)
                    x += width - line.width * m_l.em;
                else if (a & Qt::AlignHCenter)
                    x += (width - line.width * m_l.em) / 2;
                paintLine(text, line, x, base);
                base += m_l.lineHeight;
            }
        }
    }

    void paintLine(const QString& text, const Line& line, qreal x, qreal base) {
        if (m_runs) {
            const qsizetype mark = m_glyphs.size();
            bool whole = true;
            qreal at = x;
            forEachChar(text, line.from, line.to, [&](CharAt c) {
                const BodyMetrics::Char& ch = m_m.at(c.code);
                if (!ch.inFont && ch.cls != Cls::Ignored && ch.cls != Cls::NewLine) whole = false;
                if (ch.inFont && ch.cls != Cls::Space) {
                    m_glyphs << ch.glyph;
                    m_positions << QPointF(qRound(at), qRound(base));
                }
                at += ch.advance * m_l.em;
            });
            if (whole) return;
            m_glyphs.resize(mark); // a character of another font: the line goes as text
            m_positions.resize(mark);
        }
        QString shown = text.mid(line.from, line.to - line.from);
        shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
        shown.remove(QLatin1Char('\r'));
        const QTransform was = m_p.transform();
        m_p.translate(x, base);
        m_p.scale(m_textScale, m_textScale);
        m_p.drawText(QPointF(0, 0), shown);
        m_p.setTransform(was);
    }

    BodyMetrics& m_m;
    QPainter& m_p;
    const GridPrintJob& m_job;
    const GridPrintLayout& m_l;
    bool m_runs = false;
    QRawFont m_raw;
    QFont m_font; // at MeasurePixels, drawn scaled by m_textScale
    qreal m_textScale = 1;
    QList<qreal> m_room;
    QList<bool> m_code;
    std::vector<Line> m_lines;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

} // namespace

qreal largestPoints(const GridPrintJob& job, QPaintDevice* device, const QRectF& page) {
    const QList<bool> code = codeColumns(job);
    const qreal em1 = BodyPoints * device->logicalDpiY() / 72.0;
    const qreal pad1 = PadPoints * device->logicalDpiY() / 72.0;
    qreal leastSum = 0;
    for (int c = 0; c < job.columns.size(); ++c)
        leastSum += leastEm(job, c, code[c]) * em1 + 2 * pad1;
    const qreal points = largestScale(leastSum, page.width()) * BodyPoints;
    return job.bodyPoints > 0 ? qMin(points, job.bodyPoints) : points;
}

bool measure(GridPrintJob& job, const Progress& progress) {
    BodyMetrics m;
    const auto goOn = [&] { return !progress || progress(0, 0); };
    const Snapshot snapshot(job.source, goOn);
    return snapshot.run([&] { return measureWith(m, job, snapshot.db, goOn); });
}

namespace {
// Lays out the measured job's rows (read through `db` when it has a source).
bool layOut(BodyMetrics& m, const GridPrintJob& job, const std::optional<QSqlDatabase>& db, QPaintDevice* device,
            const QRectF& page, GridPrintLayout* out, const std::function<bool()>& goOn) {
    Layouter layouter(m, job, device, page);
    if (layouter.tooSmall()) { // refused before a row is read
        *out = layouter.finish();
        return false;
    }
    int rowsRead = 0;
    if (!forEachRow(job, db, [&](const QStringList& row) {
            layouter.add(row);
            return ++rowsRead % 1000 != 0 || goOn();
        }))
        return false;
    *out = layouter.finish();
    return true;
}

// The job measured (a copy of `job`, measured first when it is not) and
// laid out, its rows read through `db`.
bool measureAndLayOut(BodyMetrics& m, const GridPrintJob& job, const std::optional<QSqlDatabase>& db,
                      QPaintDevice* device, const QRectF& page, GridPrintJob* measured, GridPrintLayout* out,
                      const std::function<bool()>& goOn) {
    *measured = job;
    return (measured->isMeasured() || measureWith(m, *measured, db, goOn)) &&
           layOut(m, *measured, db, device, page, out, goOn);
}
} // namespace

bool layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page, GridPrintLayout* out,
            const Progress& progress) {
    BodyMetrics m;
    const auto goOn = [&] { return !progress || progress(0, 0); };
    const Snapshot snapshot(job.source, goOn);
    GridPrintJob measured;
    return snapshot.run(
        [&] { return measureAndLayOut(m, job, snapshot.db, device, page, &measured, out, goOn); });
}

GridPrintLayout layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page) {
    GridPrintLayout l;
    layout(job, device, page, &l, {});
    return l;
}

QList<QStringList> pageRows(const GridPrintJob& job, const GridPrintLayout& layout, int page) {
    QList<QStringList> rows;
    if (page < 0 || page >= layout.pages.size()) return rows;
    const GridPrintPage& pg = layout.pages[page];
    const int first = pg.firstRow;
    const int count = pg.rowCount();
    // The footer row, when there is one, is the last row laid out.
    const int bodyRows = job.footer.isEmpty() ? layout.rows : layout.rows - 1;
    const int bodyCount = qBound(0, bodyRows - first, count);
    if (job.source.isSet()) {
        if (bodyCount > 0) {
            SourceRead read(job.source);
            GridPrintSource part = job.source;
            part.sql += QStringLiteral(" LIMIT ? OFFSET ?");
            part.params << bodyCount << first;
            readSource(read.db(), part, [&](const QStringList& row) {
                rows << row;
                return true;
            });
        }
    } else {
        rows = job.rows.mid(first, bodyCount);
    }
    if (!job.footer.isEmpty() && first + count > bodyRows) rows << job.footer;
    return rows;
}

void paintPage(QPainter& painter, const GridPrintJob& job, const GridPrintLayout& layout, int page,
               const QList<QStringList>& rows) {
    if (page < 0 || page >= layout.pages.size()) return;
    BodyMetrics m;
    PagePainter(m, painter, job, layout).paint(page, rows, layout.pages[page].firstRow);
}

bool print(const GridPrintJob& original, QPagedPaintDevice* device, const Progress& progress, int fromPage,
           int toPage, bool* tooSmall) {
    if (tooSmall) *tooSmall = false;
    const QRectF page(0, 0, device->width(), device->height());
    const auto stopped = [&](int done, int total) { return progress && !progress(done, total); };
    const auto goOn = [&] { return !stopped(0, 0); };
    BodyMetrics m;
    // Passes over one snapshot: the rows' heights make the pages (and the
    // page count of the footers), then each page's rows are read again and
    // painted. Only one page of texts is held at a time.
    const Snapshot snapshot(original.source);
    const std::optional<QSqlDatabase>& db = snapshot.db;
    GridPrintJob job;
    GridPrintLayout l;
    if (!measureAndLayOut(m, original, db, device, page, &job, &l, goOn)) {
        if (tooSmall) *tooSmall = l.tooSmall; // nothing painted
        return false;
    }
    const int pages = int(l.pages.size());
    const int first = fromPage > 0 ? qMin(fromPage, pages) - 1 : 0;
    const int last = toPage > 0 ? qBound(first + 1, toPage, pages) : pages; // one past, 0-based
    if (stopped(0, last - first)) return false;

    keepLargeBlocksInHeap();
    QPainter painter;
    if (!painter.begin(device)) return false;
    PagePainter pagePainter(m, painter, job, l);
    int p = 0;
    QList<QStringList> rows;
    // A page's rows run from its first row to its last, the row split over
    // pages read once for each of them.
    const auto lastRowOf = [&](int page) { return l.pages[page].firstRow + l.pages[page].rowCount() - 1; };
    const auto paintCurrent = [&] {
        if (p >= first && p < last) {
            if (p > first) device->newPage();
            pagePainter.paint(p, rows, l.pages[p].firstRow);
        }
        ++p;
        // Keep the rows the next page starts with (a row going on over it).
        if (p < pages) {
            const int keepFrom = l.pages[p].firstRow - l.pages[p - 1].firstRow;
            rows = keepFrom < rows.size() ? rows.mid(keepFrom) : QList<QStringList>();
        } else {
            rows.clear();
        }
        return p >= last || p <= first || !stopped(p - first, last - first);
    };
    int row = 0;
    bool cancelled = false;
    forEachRow(job, db, [&](const QStringList& texts) {
        rows << texts;
        while (!cancelled && p < last && lastRowOf(p) == row)
            cancelled = !paintCurrent();
        ++row;
        return !cancelled && p < last;
    });
    // An empty list still prints its one page of title and captions.
    while (!cancelled && p < last)
        cancelled = !paintCurrent();
    const bool ended = painter.end();
    return !cancelled && ended;
}

} // namespace GridPrinter
