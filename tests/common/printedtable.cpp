/*
 * Reads back a PDF the grid printer made: pdftoppm renders each page as a grey image and pdftotext
 * -bbox gives each word's box. readPage finds the table's vertical rules as the longest dark
 * vertical runs and its horizontal rules as lines dark across the table. It then puts each word in
 * the cell whose rule centres surround its centre and records the words that lie outside the cells
 * or over rules. bodyRows joins the pages' rows, breaksWhereAReaderBreaks checks line starts
 * against ICU's line breaks, and writtenTextSizes reads font sizes straight from the content
 * streams. The last two functions rerun GridPrinter::layout at body sizes from 9pt down to 6.5pt
 * to compare page counts.
 */
#include "printedtable.h"

#include "widgets/gridprinter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/ubrk.h>

namespace {

struct Word {
    // Converted from pdftotext's points with the rendering's dpi.
    qreal x0, y0, x1, y1; // pixels of the rendered page
    QString text;
};

// A rule found on the page: the pixels it covers across, and its centre.
struct Rule {
    int from, to; // first and last pixel
    // A rule over pixels 10 and 11 covers [10, 12), so its centre is 11.0.
    qreal centre() const { return (from + to + 1) / 2.0; }
};

bool dark(const uchar* line, int x) {
    // Grey values run from 0 to 255, and anything under 200 counts as ink.
    return line[x] < 200; // a thin rule may be drawn grey
}

// Consecutive marked positions as one rule each.
QList<Rule> bands(const QList<int>& marked) {
    QList<Rule> out;
    // Positions must come in ascending order. Adjacent or repeated positions extend the last rule,
    // and any gap starts a new one: 3, 4, 5, 9 give rules 3-5 and 9-9.
    for (int p : marked) {
        if (!out.isEmpty() && out.last().to + 1 >= p)
            out.last().to = p;
        else
            out << Rule{p, p};
    }
    return out;
}

QString unescape(QString s) {
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// The words of every page, in pixels at `dpi`.
QList<QList<Word>> wordsOf(const QString& pdf, int dpi, bool* ok) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    *ok = p.waitForFinished(300000) && p.exitCode() == 0;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*?)</word>"));
    // Points are 1/72 inch, so at 150 dpi a 72-point span becomes 150 pixels.
    const qreal k = dpi / 72.0;
    QList<QList<Word>> pages;
    const QStringList parts = html.split(page);
    // Part 0 is the text before the first page tag, so page n of the PDF is parts[n].
    for (int i = 1; i < parts.size(); ++i) {
        QList<Word> words;
        auto it = word.globalMatch(parts[i]);
        while (it.hasNext()) {
            const auto m = it.next();
            words << Word{m.captured(1).toDouble() * k, m.captured(2).toDouble() * k, m.captured(3).toDouble() * k,
                          m.captured(4).toDouble() * k, unescape(m.captured(5))};
        }
        pages << words;
    }
    return pages;
}

// Reads one rendered page: its table's rules, then its words into cells.
PrintedPage readPage(const QImage& image, const QList<Word>& words, int number, QStringList* faults) {
    PrintedPage page;
    const int w = image.width(), h = image.height();
    const auto fault = [&](const QString& what) { *faults << QStringLiteral("page %1: %2").arg(number).arg(what); };

    // The table's vertical rules: the longest vertical strokes on the page,
    // all as long as the table is high (a character's strokes are shorter
    // than a row).
    QList<int> runTop(w, 0), runLength(w, 0);
    // For each pixel column, the longest unbroken dark run and where it starts.
    for (int x = 0; x < w; ++x) {
        int best = 0, bestTop = 0, length = 0;
        for (int y = 0; y < h; ++y) {
            if (dark(image.constScanLine(y), x)) {
                if (++length > best) {
                    best = length;
                    bestTop = y - length + 1;
                }
            } else {
                length = 0;
            }
        }
        runTop[x] = bestTop;
        runLength[x] = best;
    }
    const int longest = *std::max_element(runLength.cbegin(), runLength.cend());
    int top = -1;
    // Top is taken from the leftmost column that has the longest run.
    for (int x = 0; x < w && top < 0; ++x)
        if (runLength[x] == longest) top = runTop[x];
    QList<int> verticalAt;
    for (int x = 0; x < w; ++x)
        if (runLength[x] >= longest - 2 && qAbs(runTop[x] - top) <= 2) verticalAt << x;
    const QList<Rule> columns = bands(verticalAt);
    // At least two rules are needed to bound one column. A longest run under 8 pixels means no
    // table.
    if (columns.size() < 2 || longest < 8) {
        fault(QStringLiteral("no table rules found"));
        return page;
    }
    const int bottom = top + longest - 1;
    const int left = columns.first().from, right = columns.last().to;

    // The horizontal rules: rows dark across the whole table.
    QList<int> horizontalAt;
    // Scans 2 pixels beyond the vertical rules' ends, so horizontal rules that lie just outside
    // them are still found.
    for (int y = qMax(0, top - 2); y <= qMin(h - 1, bottom + 2); ++y) {
        const uchar* line = image.constScanLine(y);
        int darkCount = 0;
        for (int x = left; x <= right; ++x)
            darkCount += dark(line, x) ? 1 : 0;
        // For a table 401 pixels wide, 401 * 95 / 100 = 380 dark pixels are needed.
        if (darkCount >= (right - left + 1) * 95 / 100) horizontalAt << y;
    }
    const QList<Rule> rows = bands(horizontalAt);
    if (rows.size() < 2) {
        fault(QStringLiteral("no row rules found"));
        return page;
    }
    // n rules bound n - 1 columns or rows. The first row is the one between the first two
    // horizontal rules.
    page.columns = int(columns.size()) - 1;
    page.rows = QList<QStringList>(rows.size() - 1, QStringList(page.columns));

    // Each word inside one cell, clear of its rules (a quarter pixel for
    // the rendering's rounding), in the cell's reading order.
    QList<QList<QList<Word>>> cells(rows.size() - 1, QList<QList<Word>>(page.columns));
    const qreal tableTop = rows.first().centre(), tableBottom = rows.last().centre();
    for (const Word& word : words) {
        if (word.y1 <= tableTop || word.y0 >= tableBottom) continue; // the title, the page footer
        const qreal cx = (word.x0 + word.x1) / 2, cy = (word.y0 + word.y1) / 2;
        int c = -1, r = -1;
        // The centre must lie strictly between the centres of two neighbouring rules; a centre
        // exactly on a rule's centre gets no cell.
        for (int i = 0; i + 1 < columns.size(); ++i)
            if (cx > columns[i].centre() && cx < columns[i + 1].centre()) c = i;
        for (int i = 0; i + 1 < rows.size(); ++i)
            if (cy > rows[i].centre() && cy < rows[i + 1].centre()) r = i;
        const QString where = QStringLiteral("\"%1\" at %2,%3-%4,%5")
                                  .arg(word.text)
                                  .arg(word.x0, 0, 'f', 1)
                                  .arg(word.y0, 0, 'f', 1)
                                  .arg(word.x1, 0, 'f', 1)
                                  .arg(word.y1, 0, 'f', 1);
        if (c < 0 || r < 0) {
            fault(where + QStringLiteral(" lies outside the table's cells"));
            continue;
        }
        const qreal slack = 0.25;
        // With a left rule over 100-101 and a right rule starting at 200, the word must lie within
        // 101.75 to 200.25.
        if (word.x0 < columns[c].to + 1 - slack || word.x1 > columns[c + 1].from + slack ||
            word.y0 < rows[r].to + 1 - slack || word.y1 > rows[r + 1].from + slack)
            fault(where + QStringLiteral(" runs over its cell's rules (%1-%2, %3-%4)")
                              .arg(columns[c].to + 1)
                              .arg(columns[c + 1].from)
                              .arg(rows[r].to + 1)
                              .arg(rows[r + 1].from));
        // A word that runs over its cell's rules is still put in the cell, so its text is read.
        cells[r][c] << word;
    }
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < page.columns; ++c) {
            QList<Word>& in = cells[r][c];
            std::sort(in.begin(), in.end(), [](const Word& a, const Word& b) {
                // Words whose tops differ by at most half a pixel count as one line and are
                // ordered left to right.
                if (qAbs(a.y0 - b.y0) > 0.5) return a.y0 < b.y0;
                return a.x0 < b.x0;
            });
            QString text;
            for (int i = 0; i < in.size(); ++i) {
                // A new line is started whenever the top moves by more than half a pixel. Words on
                // one line are joined with no space.
                if (i > 0 && qAbs(in[i].y0 - in[i - 1].y0) > 0.5) text += QLatin1Char('\n');
                text += in[i].text;
            }
            page.rows[r][c] = text;
        }
    return page;
}

} // namespace

// Drops each page's first row. On a page whose index is in continued, its first body row carries
// on the previous page's last row, and each non-empty cell is added to that row after a newline:
// ["A", "foo"] followed by ["", "bar"] gives ["A", "foo\nbar"]. An index of 0 has no effect
// because there is no earlier row to extend.
QList<QStringList> PrintedTable::bodyRows(const QSet<int>& continued) const {
    QList<QStringList> out;
    for (int p = 0; p < pages.size(); ++p) {
        QList<QStringList> rows = pages[p].rows.mid(1);
        if (continued.contains(p) && !rows.isEmpty() && !out.isEmpty()) {
            QStringList& last = out.last();
            const QStringList& first = rows.takeFirst();
            for (int c = 0; c < last.size() && c < first.size(); ++c)
                if (!first[c].isEmpty()) last[c] += (last[c].isEmpty() ? QString() : QStringLiteral("\n")) + first[c];
        }
        out += rows;
    }
    return out;
}

QString printedForm(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Removes every kind of whitespace, line breaks included.
    return text.remove(space);
}

bool breaksWhereAReaderBreaks(const QString& text, const QString& printed) {
    // Where in the text each printed line after the first starts.
    QList<int> starts;
    int j = 0;
    // Walks the printed text against the text while skipping whitespace in the text. Each newline
    // records the position in the text where the next printed line starts.
    for (const QChar p : printed) {
        if (p == QLatin1Char('\n')) {
            while (j < text.size() && text[j].isSpace())
                ++j;
            starts << j;
            continue;
        }
        while (j < text.size() && text[j].isSpace())
            ++j;
        if (j >= text.size() || text[j] != p) return false; // not the text at all
        ++j;
    }
    if (starts.isEmpty()) return true;
    UErrorCode status = U_ZERO_ERROR;
    // QChar and UChar are both 16-bit units, so the string's buffer can be given to ICU as it is.
    // Breaks follow ICU's rules for the "zh" locale.
    UBreakIterator* it = ubrk_open(UBRK_LINE, "zh", reinterpret_cast<const UChar*>(text.utf16()),
                                   int32_t(text.size()), &status);
    if (U_FAILURE(status)) return false;
    bool ok = true;
    for (int at : starts) {
        // A start at either end of the text, or at a break opportunity, needs no further check.
        if (at <= 0 || at >= text.size() || ubrk_isBoundary(it, at)) continue;
        // Not a break opportunity: allowed only inside a piece far longer
        // than any code, amount or date, which breaks between characters.
        const int from = qMax(0, ubrk_preceding(it, at));
        int to = ubrk_following(it, at);
        if (to == UBRK_DONE) to = int(text.size());
        // A piece no wider than 16 em that is broken where ICU sees no opportunity fails the whole
        // check.
        if (GridPrinter::widthEm(text.mid(from, to - from).trimmed()) <= 16) {
            ok = false;
            break;
        }
    }
    ubrk_close(it);
    return ok;
}

PrintedTable readPrintedTable(const QString& pdf, int dpi) {
    PrintedTable table;
    QTemporaryDir dir;
    QProcess render;
    render.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf,
                  dir.filePath(QStringLiteral("page"))});
    // pdftoppm writes each page as a page-*.pgm file in the temporary folder and gets up to 600 s.
    // On any failure, read stays false and pages stays empty.
    if (!render.waitForFinished(600000) || render.exitCode() != 0) return table;
    bool ok = false;
    const QList<QList<Word>> words = wordsOf(pdf, dpi, &ok);
    if (!ok) return table;
    QStringList images = QDir(dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    // Each page image must pair with one page of words.
    if (images.size() != words.size()) return table;
    for (int i = 0; i < images.size(); ++i) {
        QImage image(dir.filePath(images[i]));
        image = image.convertToFormat(QImage::Format_Grayscale8);
        table.pages << readPage(image, words[i], i + 1, &table.faults);
    }
    // Set once every page has been read, even when faults were recorded.
    table.read = true;
    return table;
}

// Like wordsOf, but it keeps each word's box in points, unscaled, and takes each page's size from
// its page tag. The words of page i are those between the end of its tag and the end of the next
// one.
QList<PrintedWordsPage> readPrintedWords(const QString& pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*?)</word>"));
    QList<PrintedWordsPage> pages;
    auto pagesFound = page.globalMatch(html);
    QList<qsizetype> starts;
    while (pagesFound.hasNext()) {
        const auto m = pagesFound.next();
        pages << PrintedWordsPage{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}};
        starts << m.capturedEnd();
    }
    for (int i = 0; i < pages.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : html.size();
        auto it = word.globalMatch(html.mid(starts[i], end - starts[i]));
        while (it.hasNext()) {
            const auto m = it.next();
            pages[i].words << PrintedWord{QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                          unescape(m.captured(5))};
        }
    }
    return pages;
}

QList<double> writtenTextSizes(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    QList<double> sizes;
    // The lookbehind keeps "endstream" from counting as the start of a stream.
    static const QRegularExpression streamStart(QStringLiteral("(?<!end)stream\\r?\\n"));
    static const QRegularExpression token(QStringLiteral("[^\\s\\[\\]<>()/]+|/[^\\s\\[\\]<>()/]+"));
    // Latin-1 maps each byte to one character, so offsets found in the string are also offsets
    // into the bytes.
    const QString latin = QString::fromLatin1(data);
    auto streams = streamStart.globalMatch(latin);
    while (streams.hasNext()) {
        const auto m = streams.next();
        const qsizetype from = m.capturedEnd();
        const qsizetype to = data.indexOf("endstream", from);
        if (to < 0) break;
        // Flate data (a zlib stream, 0x78 first) or plain; qUncompress wants
        // the expected size in front (a guess: it grows the buffer as needed).
        QByteArray packed = data.mid(from, to - from);
        QByteArray content = packed;
        if (packed.startsWith('\x78')) {
            // The guess is 8 times the packed size plus 1024. If inflating fails, qUncompress
            // gives empty content, which lacks " Tf" and is skipped.
            const quint32 guess = quint32(packed.size()) * 8 + 1024;
            packed.prepend(char(guess & 0xff))
                .prepend(char((guess >> 8) & 0xff))
                .prepend(char((guess >> 16) & 0xff))
                .prepend(char(guess >> 24));
            content = qUncompress(packed);
        }
        if (!content.contains(" Tf")) continue;
        QTransform ctm;
        QList<QTransform> saved;
        QStringList operands;
        qsizetype lastSize = -1;
        auto tokens = token.globalMatch(QString::fromLatin1(content));
        while (tokens.hasNext()) {
            const QString t = tokens.next().captured();
            // q saves the current matrix and Q restores it; a Q with nothing saved is ignored.
            if (t == QLatin1String("q")) {
                saved << ctm;
            } else if (t == QLatin1String("Q")) {
                if (!saved.isEmpty()) ctm = saved.takeLast();
            } else if (t == QLatin1String("cm") && operands.size() >= 6) {
                const QStringList o = operands.mid(operands.size() - 6);
                // The new matrix is applied before the current one, which is the order in which
                // PDF combines cm matrices.
                ctm = QTransform(o[0].toDouble(), o[1].toDouble(), o[2].toDouble(), o[3].toDouble(),
                                 o[4].toDouble(), o[5].toDouble()) *
                      ctm;
            } else if (t == QLatin1String("Tf") && !operands.isEmpty()) {
                // The size is scaled by the square root of the matrix's area factor. For example,
                // 10 Tf under cm 0.5 0 0 0.5 gives 10 * 0.5 = 5.
                sizes << operands.last().toDouble() * std::sqrt(std::abs(ctm.determinant()));
                lastSize = sizes.size() - 1;
            } else if (t == QLatin1String("Tm") && operands.size() >= 6 && lastSize >= 0) {
                const QStringList o = operands.mid(operands.size() - 6);
                // A later Tm in the same text object scales the last size again: with Tm 2 0 0 2,
                // the 5 above becomes 10.
                sizes[lastSize] *= std::sqrt(
                    std::abs(o[0].toDouble() * o[3].toDouble() - o[1].toDouble() * o[2].toDouble()));
            } else if (t == QLatin1String("ET")) {
                // Outside a text object, a Tm no longer changes any recorded size.
                lastSize = -1;
            }
            const bool operand = t.startsWith(QLatin1Char('/')) || t.front().isDigit() ||
                                 t.front() == QLatin1Char('-') || t.front() == QLatin1Char('.');
            // Numbers and names pile up as operands until the next operator, and any other token
            // clears them.
            if (operand)
                operands << t;
            else
                operands.clear();
        }
    }
    return sizes;
}

FewestPages fewestPagesOfEverySize(const GridPrintJob& job, QPaintDevice* device, const QRectF& page) {
    FewestPages best;
    best.pages = std::numeric_limits<int>::max();
    bool bestOneLine = false;
    // Eleven body sizes, from 9pt down to 6.5pt in steps of 0.25.
    for (int step = 0; step <= 10; ++step) {
        GridPrintJob fixed = job;
        fixed.bodyPoints = 9 - 0.25 * step;
        const GridPrintLayout l = GridPrinter::layout(fixed, device, page);
        // Every column as wide as its widest text on one line.
        bool oneLine = true;
        for (int c = 0; c < l.columnW.size(); ++c)
            oneLine = oneLine && (l.columnW[c] - 2 * l.pad) / l.em >= job.wholeEm.value(c) - 1e-6;
        // Each size is appended as " <size>pt:<pages>", with "=" added when every text fits on one
        // line.
        best.counts += QStringLiteral(" %1pt:%2%3").arg(l.scale * 9).arg(l.pages.size()).arg(oneLine ? "=" : "");
        // The fewest pages; of sizes that tie, the largest with every text
        // on one line when there is one, else the largest.
        if (l.pages.size() < best.pages || (l.pages.size() == best.pages && oneLine && !bestOneLine)) {
            best.pages = int(l.pages.size());
            best.scale = l.scale;
            bestOneLine = oneLine;
        }
    }
    return best;
}

QString sizesCostingPages(const GridPrintJob& job, QPaintDevice* device, const QRectF& page) {
    QStringList costing;
    for (int step = 0; step <= 10; ++step) {
        GridPrintJob fixed = job;
        fixed.bodyPoints = 9 - 0.25 * step;
        const int pages = int(GridPrinter::layout(fixed, device, page).pages.size());
        fixed.shareByNeed = true;
        const int byNeed = int(GridPrinter::layout(fixed, device, page).pages.size());
        // Lists only the sizes where sharing width by need takes fewer pages, as in "8.5pt: 4 > 3
        // pages".
        if (pages > byNeed)
            costing << QStringLiteral("%1pt: %2 > %3 pages").arg(fixed.bodyPoints).arg(pages).arg(byNeed);
    }
    return costing.join(QStringLiteral(", "));
}
