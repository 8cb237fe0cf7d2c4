#include "gridprinter.h"

#include "core/fonts.h"
#include "core/largeblocks.h"
#include "core/pdftext.h"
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

#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr qreal BodyPoints = 9;    // the table's text: 12 screen pixels
constexpr qreal PadPoints = 2;     // between a text and its cell's rules
constexpr qreal MaxUnbrokenEm = 30; // a longer piece (no code, amount or date is) may break anywhere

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

// How a character takes part in breaking lines.
enum class Cls : quint8 {
    Other,        // letters, digits and the rest: no break between two of them
    Space,        // a break after it; dropped at the end of a line
    NewLine,      // a forced break
    Ideograph,    // Chinese (and other CJK) characters: a break on either side
    OpenPunct,    // （《「“ …: no break after
    ClosePunct,   // ，。）》」” …: no break before, a break after
    NoBreakBefore, // , . ; : ! ? ) ] } %: no break before (as in 0.00% or 产,)
    Ignored,      // carriage returns and other controls: neither drawn nor measured
};

Cls classify(char32_t c) {
    if (c == '\n' || c == 0x2028 || c == 0x2029) return Cls::NewLine;
    if (c == ' ' || c == '\t') return Cls::Space;
    if (c < 0x20 || c == 0x7F) return Cls::Ignored;
    switch (c) {
    case ',': case '.': case ';': case ':': case '!': case '?': case ')': case ']': case '}': case '%':
        return Cls::NoBreakBefore;
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF01:
    case 0xFF1F: case 0xFF09: case 0xFF3D: case 0xFF5D: case 0x3009: case 0x300B: case 0x300D:
    case 0x300F: case 0x3011: case 0x3015: case 0x3017: case 0x3019: case 0x301B: case 0x201D:
    case 0x2019: case 0x2026: case 0xFF05: case 0x2030:
        return Cls::ClosePunct;
    case 0xFF08: case 0xFF3B: case 0xFF5B: case 0x3008: case 0x300A: case 0x300C: case 0x300E:
    case 0x3010: case 0x3014: case 0x3016: case 0x3018: case 0x301A: case 0x201C: case 0x2018:
        return Cls::OpenPunct;
    default:
        break;
    }
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
        (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF))
        return Cls::Ideograph;
    return Cls::Other;
}

// Whether a line may break between a character of class `a` and the next of class `b`.
bool mayBreak(Cls a, Cls b) {
    if (b == Cls::Space || b == Cls::NewLine) return false;
    if (a == Cls::Space) return true;
    if (b == Cls::ClosePunct || b == Cls::NoBreakBefore) return false;
    if (a == Cls::OpenPunct) return false;
    if (a == Cls::Ideograph || a == Cls::ClosePunct) return true;
    return b == Cls::Ideograph || b == Cls::OpenPunct;
}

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
            f.setPixelSize(1000);
            const QFontMetricsF fm(f);
            m_ascent = fm.ascent() / 1000;
            m_line = (fm.ascent() + fm.descent()) / 1000;
        }
    }

    const Char& at(char32_t c) {
        Char& ch = c < 0x10000 ? m_bmp[c] : m_astral[c];
        if (ch.advance < 0) lookUp(c, ch);
        return ch;
    }
    const QFont& font() const { return m_font; }
    const QRawFont& rawFont() const { return m_raw; }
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
            f.setPixelSize(1000);
            m_fallback = std::make_unique<QFontMetricsF>(f);
        }
        ch.advance = float(m_fallback->horizontalAdvance(QString::fromUcs4(&drawn, 1)) / 1000);
    }

    QFont m_font;
    QRawFont m_raw;
    std::vector<Char> m_bmp;
    QHash<char32_t, Char> m_astral;
    std::unique_ptr<QFontMetricsF> m_fallback;
    qreal m_ascent = 0.88, m_line = 1.2;
};

// One printed line of a text: the characters [from, to) and their width in ems.
struct Line {
    int from = 0;
    int to = 0;
    qreal width = 0;
};

// How wide a text is, in ems: its widest piece no line may break, and its
// widest line when it is not wrapped.
struct Extent {
    qreal unbroken = 0;
    qreal whole = 0;
};
Extent extentOf(BodyMetrics& m, const QString& text) {
    Extent e;
    qreal run = 0, line = 0;
    Cls prev = Cls::NewLine;
    forEachChar(text, [&](CharAt c) {
        const BodyMetrics::Char& ch = m.at(c.code);
        if (ch.cls == Cls::Ignored) return;
        if (ch.cls == Cls::Space || ch.cls == Cls::NewLine || mayBreak(prev, ch.cls)) {
            e.unbroken = qMax(e.unbroken, run);
            run = 0;
        }
        if (ch.cls == Cls::NewLine) {
            e.whole = qMax(e.whole, line);
            line = 0;
        } else {
            line += ch.advance;
        }
        if (ch.cls != Cls::Space && ch.cls != Cls::NewLine) run += ch.advance;
        prev = ch.cls;
    });
    e.unbroken = qMax(e.unbroken, run);
    e.whole = qMax(e.whole, line);
    return e;
}

// The lines of `text` within `width` ems (see GridPrinter::wrap).
void wrapLines(BodyMetrics& m, const QString& text, qreal width, std::vector<Line>& lines) {
    lines.clear();
    const qreal limit = width + 1e-9 * qMax<qreal>(1, width);
    Line line;
    bool started = false;   // the line holds a piece
    qreal spaces = 0;       // spaces since the line's last piece
    Line piece;             // the piece being read
    bool inPiece = false;
    Cls prev = Cls::NewLine;

    const auto startLine = [&](const Line& p) {
        line = p;
        started = true;
    };
    // Puts a piece on the line, or on a new one; a piece wider than a line
    // on its own is broken between its characters.
    const auto place = [&](const Line& p) {
        if (started && line.width + spaces + p.width <= limit) {
            line.to = p.to;
            line.width += spaces + p.width;
            return;
        }
        if (started) lines.push_back(line);
        started = false;
        if (p.width <= limit) {
            startLine(p);
            return;
        }
        Line part{p.from, p.from, 0};
        forEachChar(text, p.from, p.to, [&](CharAt c) {
            const BodyMetrics::Char& ch = m.at(c.code);
            if (part.to > part.from && part.width + ch.advance > limit) {
                lines.push_back(part);
                part = Line{c.at, c.at, 0};
            }
            part.to = c.at + c.length;
            part.width += ch.advance;
        });
        startLine(part);
    };
    const auto endPiece = [&] {
        if (!inPiece) return;
        place(piece);
        spaces = 0;
        inPiece = false;
    };

    forEachChar(text, [&](CharAt c) {
        const BodyMetrics::Char& ch = m.at(c.code);
        switch (ch.cls) {
        case Cls::Ignored:
            if (inPiece) piece.to = c.at + c.length;
            return;
        case Cls::NewLine:
            endPiece();
            lines.push_back(started ? line : Line{c.at, c.at, 0});
            started = false;
            spaces = 0;
            prev = ch.cls;
            return;
        case Cls::Space:
            endPiece();
            if (started) spaces += ch.advance;
            prev = ch.cls;
            return;
        default:
            break;
        }
        if (inPiece && !mayBreak(prev, ch.cls)) {
            piece.to = c.at + c.length;
            piece.width += ch.advance;
        } else {
            endPiece();
            piece = Line{c.at, c.at + c.length, ch.advance};
            inPiece = true;
        }
        prev = ch.cls;
    });
    endPiece();
    if (started || lines.empty()) lines.push_back(started ? line : Line{int(text.size()), int(text.size()), 0});
}

// The lines of `text` within `width` ems: most cells hold one line, told
// from their width alone, without looking for places to break.
void linesOf(BodyMetrics& m, const QString& text, qreal width, std::vector<Line>& lines) {
    qreal w = 0;
    bool single = true;
    forEachChar(text, [&](CharAt c) {
        const BodyMetrics::Char& ch = m.at(c.code);
        if (ch.cls == Cls::NewLine) single = false;
        w += ch.advance;
    });
    if (single && w <= width + 1e-9 * qMax<qreal>(1, width)) {
        lines.assign(1, Line{0, int(text.size()), w});
        return;
    }
    wrapLines(m, text, width, lines);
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

QStringList wrap(const QString& text, qreal widthEm) {
    BodyMetrics m;
    std::vector<Line> lines;
    wrapLines(m, text, widthEm, lines);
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

qreal unbrokenEm(const QString& text) {
    BodyMetrics m;
    return extentOf(m, text).unbroken;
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

// The captions as a row of texts.
QStringList captions(const GridPrintJob& job) {
    QStringList texts;
    for (const GridPrintColumn& c : job.columns)
        texts << c.caption;
    return texts;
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

bool measureWith(BodyMetrics& m, GridPrintJob& job, const std::optional<QSqlDatabase>& db,
                 const std::function<bool()>& goOn) {
    QList<qreal> widest(job.columns.size(), 0);
    QList<qreal> whole(job.columns.size(), 0);
    const auto take = [&](const QStringList& texts) {
        for (int c = 0; c < widest.size() && c < texts.size(); ++c) {
            if (texts[c].isEmpty()) continue;
            const Extent e = extentOf(m, texts[c]);
            widest[c] = qMax(widest[c], e.unbroken);
            whole[c] = qMax(whole[c], e.whole);
        }
        return true;
    };
    take(captions(job));
    int read = 0;
    if (!forEachRow(job, db, [&](const QStringList& texts) {
            take(texts);
            return ++read % 1000 != 0 || goOn();
        }))
        return false;
    job.unbrokenEm = widest;
    job.wholeEm = whole;
    return true;
}

// Lays out rows one at a time: what the layout of a job's rows and of rows
// read from its source share.
class Layouter {
  public:
    Layouter(BodyMetrics& metrics, const GridPrintJob& job, QPaintDevice* device, const QRectF& page)
        : m_m(metrics), m_job(job) {
        GridPrintLayout& l = m_l;
        l.page = page;
        const QFontMetricsF title(titleFont(), device);
        const QFontMetricsF footer(footerFont(), device);
        l.titleRect = QRectF(page.left(), page.top(), page.width(), title.height() * 2);
        if (job.pageFooter)
            l.footerRect =
                QRectF(page.left(), page.bottom() - footer.height() * 2, page.width(), footer.height() * 2);
        m_bottom = job.pageFooter ? l.footerRect.top() : page.bottom();

        fitColumns(device->logicalDpiY());
        l.headerHeight = rowHeight(captions(job));
        m_top = l.titleRect.bottom() + l.headerHeight;
        m_y = m_top;
    }

    void add(const QStringList& texts) {
        const qreal h = rowHeight(texts);
        // A new page when the row does not fit; a page never stays empty.
        if (m_y + h > m_bottom && !m_current.rowHeights.isEmpty()) {
            m_l.pages << m_current;
            m_current = GridPrintPage{m_row, {}, {}};
            m_y = m_top;
        }
        m_current.rowHeights << h;
        m_y += h;
        ++m_row;
    }

    GridPrintLayout finish() {
        m_l.pages << m_current;
        if (m_job.pageFooter)
            for (int p = 0; p < m_l.pages.size(); ++p)
                m_l.pages[p].footer = pageFooterText(p + 1, int(m_l.pages.size()), m_job.printedAt);
        return std::move(m_l);
    }

  private:
    // Every column at least as wide as its widest unbroken text and the
    // padding; the rest of the page's width shared in the grid's
    // proportions, no column getting more than its widest text needs on one
    // line until every column has that. When the least widths alone are
    // wider than the page, the table is scaled down to fit.
    void fitColumns(int dpi) {
        GridPrintLayout& l = m_l;
        const qreal width = l.page.width();
        const qreal em = BodyPoints * dpi / 72.0;
        const qreal pad = PadPoints * dpi / 72.0;
        const int n = int(m_job.columns.size());
        QList<qreal> least(n), most(n), share(n);
        qreal leastSum = 0, mostSum = 0, shareSum = 0;
        for (int c = 0; c < n; ++c) {
            least[c] = qMin(m_job.unbrokenEm.value(c), MaxUnbrokenEm) * em + 2 * pad;
            most[c] = qMax(least[c], m_job.wholeEm.value(c) * em + 2 * pad);
            share[c] = qMax(1, m_job.columns[c].widthPx);
            leastSum += least[c];
            mostSum += most[c];
            shareSum += share[c];
        }
        l.scale = leastSum > width && leastSum > 0 ? width / leastSum : 1;
        l.em = em * l.scale;
        l.pad = pad * l.scale;
        l.lineHeight = m_m.lineEm() * l.em;
        l.ascent = m_m.ascentEm() * l.em;
        QList<qreal> w(n);
        if (l.scale < 1) {
            for (int c = 0; c < n; ++c)
                w[c] = least[c] * l.scale;
        } else if (mostSum <= width) {
            for (int c = 0; c < n; ++c)
                w[c] = most[c] + (width - mostSum) * share[c] / shareSum;
        } else {
            // The factor f at which the columns' shares f * share, each
            // kept between its least and most, fill the width.
            const auto fill = [&](qreal f) {
                qreal sum = 0;
                for (int c = 0; c < n; ++c)
                    sum += w[c] = qBound(least[c], f * share[c], most[c]);
                return sum;
            };
            qreal low = 0, high = width;
            for (int c = 0; c < n; ++c)
                high = qMax(high, most[c] / share[c]);
            for (int i = 0; i < 64; ++i) {
                const qreal mid = (low + high) / 2;
                (fill(mid) < width ? low : high) = mid;
            }
            // The last fraction of a unit goes to the columns still growing.
            const qreal left = width - fill(high);
            qreal growing = 0;
            for (int c = 0; c < n; ++c)
                if (w[c] < most[c]) growing += share[c];
            for (int c = 0; c < n && growing > 0; ++c)
                if (w[c] < most[c]) w[c] += left * share[c] / growing;
        }
        qreal x = l.page.left();
        for (int c = 0; c < n; ++c) {
            l.columnX << x;
            l.columnW << w[c];
            m_room << qMax<qreal>(0, (w[c] - 2 * l.pad) / l.em);
            x += w[c];
        }
    }

    qreal rowHeight(const QStringList& texts) {
        int lines = 1;
        for (int c = 0; c < m_room.size() && c < texts.size(); ++c) {
            linesOf(m_m, texts[c], m_room[c], m_lines);
            lines = qMax(lines, int(m_lines.size()));
        }
        return lines * m_l.lineHeight + 2 * m_l.pad;
    }

    BodyMetrics& m_m;
    const GridPrintJob& m_job;
    GridPrintLayout m_l;
    GridPrintPage m_current;
    QList<qreal> m_room; // ems of text each column's cells hold on a line
    std::vector<Line> m_lines;
    qreal m_top = 0, m_bottom = 0, m_y = 0;
    int m_row = 0;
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
        m_font.setPointSizeF(l.em * 72.0 / painter.device()->logicalDpiY());
        for (int c = 0; c < l.columnW.size(); ++c)
            m_room << qMax<qreal>(0, (l.columnW[c] - 2 * l.pad) / l.em);
    }

    void paint(int page, const QList<QStringList>& rows, int firstRow) {
        const GridPrintPage& pg = m_l.pages[page];
        m_p.save();
        m_p.setPen(QPen(Qt::black, 0));
        m_p.setFont(titleFont());
        m_p.drawText(m_l.titleRect, Qt::AlignCenter, m_job.title);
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
            paintRow(y, pg.rowHeights[i], rows.value(pg.firstRow - firstRow + i), false);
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
            m_p.setFont(footerFont());
            m_p.drawLine(m_l.footerRect.bottomLeft(), m_l.footerRect.bottomRight());
            m_p.drawText(m_l.footerRect, Qt::AlignCenter, pg.footer);
            PdfText::noteDrawn(pg.footer);
        }
        m_p.restore();
    }

  private:
    void paintRow(qreal y, qreal h, const QStringList& texts, bool header) {
        for (int c = 0; c < m_l.columnX.size(); ++c) {
            const QString text = texts.value(c);
            if (text.isEmpty()) continue;
            PdfText::noteDrawn(text); // glyph runs carry no characters
            linesOf(m_m, text, m_room[c], m_lines);
            const Qt::Alignment a = header ? Qt::AlignHCenter : m_job.columns[c].alignment;
            const qreal x0 = m_l.columnX[c] + m_l.pad;
            const qreal room = m_l.columnW[c] - 2 * m_l.pad;
            qreal base = y + (h - m_lines.size() * m_l.lineHeight) / 2 + m_l.ascent;
            for (const Line& line : m_lines) {
                qreal x = x0;
                if (a & Qt::AlignRight)
                    x += room - line.width * m_l.em;
                else if (a & Qt::AlignHCenter)
                    x += (room - line.width * m_l.em) / 2;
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
        m_p.drawText(QPointF(x, base), shown);
    }

    BodyMetrics& m_m;
    QPainter& m_p;
    const GridPrintJob& m_job;
    const GridPrintLayout& m_l;
    bool m_runs = false;
    QRawFont m_raw;
    QFont m_font;
    QList<qreal> m_room;
    std::vector<Line> m_lines;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

} // namespace

bool measure(GridPrintJob& job, const Progress& progress) {
    BodyMetrics m;
    const auto goOn = [&] { return !progress || progress(0, 0); };
    if (!job.source.isSet()) return measureWith(m, job, std::nullopt, goOn);
    SourceRead read(job.source);
    return measureWith(m, job, read.db(), goOn);
}

GridPrintLayout layout(const GridPrintJob& job, QPaintDevice* device, const QRectF& page) {
    BodyMetrics m;
    GridPrintJob measured = job;
    std::optional<SourceRead> read;
    std::optional<QSqlDatabase> db;
    if (job.source.isSet()) {
        read.emplace(job.source);
        db = read->db();
    }
    if (!measured.isMeasured()) measureWith(m, measured, db, [] { return true; });
    Layouter layouter(m, measured, device, page);
    forEachRow(measured, db, [&](const QStringList& row) {
        layouter.add(row);
        return true;
    });
    return layouter.finish();
}

bool print(const GridPrintJob& original, QPagedPaintDevice* device, const Progress& progress) {
    const QRectF page(0, 0, device->width(), device->height());
    const auto stopped = [&](int done, int total) { return progress && !progress(done, total); };
    BodyMetrics m;
    GridPrintJob job = original;
    std::optional<SourceRead> read;
    std::optional<QSqlDatabase> db;
    if (!job.isMeasured()) {
        if (job.source.isSet()) {
            SourceRead measuring(job.source);
            if (!measureWith(m, job, measuring.db(), [&] { return !stopped(0, 0); })) return false;
        } else if (!measureWith(m, job, std::nullopt, [&] { return !stopped(0, 0); })) {
            return false;
        }
    }
    // Two passes over the same snapshot: the rows' heights make the pages
    // (and the page count of the footers), then each page's rows are read
    // again and painted. Only one page of texts is held at a time.
    if (job.source.isSet()) {
        read.emplace(job.source);
        db = read->db();
    }
    Layouter layouter(m, job, device, page);
    int rowsRead = 0;
    if (!forEachRow(job, db, [&](const QStringList& row) {
            layouter.add(row);
            return ++rowsRead % 1000 != 0 || !stopped(0, 0);
        }))
        return false;
    const GridPrintLayout l = layouter.finish();
    const int pages = int(l.pages.size());
    if (stopped(0, pages)) return false;

    keepLargeBlocksInHeap();
    QPainter painter;
    if (!painter.begin(device)) return false;
    PagePainter pagePainter(m, painter, job, l);
    int p = 0;
    QList<QStringList> rows;
    const auto paintCurrent = [&] {
        if (p > 0) device->newPage();
        pagePainter.paint(p, rows, l.pages[p].firstRow);
        rows.clear();
        ++p;
        return p >= pages || !stopped(p, pages);
    };
    bool complete = forEachRow(job, db, [&](const QStringList& row) {
        rows << row;
        return p >= pages || rows.size() < l.pages[p].rowHeights.size() || paintCurrent();
    });
    // An empty list still prints its one page of title and captions.
    while (complete && p < pages)
        complete = paintCurrent();
    const bool ended = painter.end();
    return complete && ended;
}

} // namespace GridPrinter
