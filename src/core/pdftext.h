#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

class QPicture;
class QRawFont;

// The text layer of the PDF files the program writes. Qt's PDF engine maps
// each glyph back to the lowest code point the font gives it. The CJK fonts
// share one glyph among several code points: a Kangxi or supplementary
// radical and its ideograph ("⻔" and "门"), a compatibility ideograph and
// its unified one, in a font for simplified Chinese a radical and the
// simplified character it looks like ("⼾" and "户", where the Unicode
// Character Database names "戶" as the radical's equivalent), so "用户"
// would be searched and copied as "⽤⼾". The repair names each shared
// glyph by the code point the document drew, the font itself telling which
// code points share a glyph. A document that draws several code points of
// one glyph ("⼾" and "户" on one page) gets a second code for that glyph
// in the font (an extra CID mapped to the same glyph through the
// CIDToGIDMap, with its own width and ToUnicode entry), and the pages show
// it where the other code point was drawn: the painting's order tells
// which occurrence was which.
namespace PdfText {

// Characters kept in blocks of a fixed size: a long printout's tens of
// millions never move once written (one growing string is copied again at
// every doubling, and its largest copies fall outside a thread's heap,
// mapped and unmapped by the system each time).
class TextSequence {
  public:
    void append(const char16_t* from, qsizetype n);
    void append(char16_t c) { append(&c, 1); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    char16_t at(qsizetype i) const { return m_blocks[size_t(i >> Shift)][size_t(i & Mask)]; }

  private:
    static constexpr int Shift = 16; // 65,536 characters a block
    static constexpr qsizetype Mask = (qsizetype(1) << Shift) - 1;
    std::vector<std::vector<char16_t>> m_blocks;
    qsizetype m_size = 0;
};

// The characters a document drew, as the code that paints it tells them:
// which ones, and all of them in the order they were drawn (white space and
// control characters left out, as they leave no glyph to name).
class DrawnText {
  public:
    void add(QStringView text);
    bool contains(char32_t code) const;
    bool isEmpty() const { return m_bits.empty(); }
    // The texts told, in order, as UTF-16, each followed by U+FFFF.
    const TextSequence& sequence() const { return m_sequence; }

  private:
    std::vector<quint64> m_bits; // a bit a code point
    TextSequence m_sequence;
};

// While alive, what is told by noteDrawn on this thread goes into `drawn`:
// the painting of one PDF (PrintBeside runs it so).
class Recording {
  public:
    explicit Recording(DrawnText* drawn);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

  private:
    DrawnText* m_outer;
};
// Tells the recording of this thread, if any, a text being drawn. Every
// routine that paints text on a printout calls it with that text.
void noteDrawn(QStringView text);
// The same for every text a picture draws when played.
void noteDrawn(const QPicture& picture);

// The code points a font maps to one glyph, read from the font itself
// (planes 0 to 2): each group in ascending order, known by its lowest
// member of the Basic Multilingual Plane, the one Qt's PDF engine names the
// glyph by.
class GlyphSharers {
  public:
    explicit GlyphSharers(const QRawFont& font);
    // The group of a glyph named `written`, or nullptr when the font gives
    // that glyph no other code point.
    const QList<char32_t>* group(char32_t written) const;
    const QHash<char32_t, QList<char32_t>>& groups() const { return m_groups; }

    // The groups of the installed font whose PostScript name is `name` (as
    // a PDF's /BaseFont names it), read once per process; nullptr when no
    // installed font has that name.
    static std::shared_ptr<const GlyphSharers> ofFont(const QString& name);

  private:
    QHash<char32_t, QList<char32_t>> m_groups;
};

// The code point a shared glyph's entry names, from the code points the
// font gives it: the one the document drew; where it drew several or none
// (a document whose writer told nothing), among those the one of GB 2312,
// else a unified ideograph (not a radical or compatibility form), else the
// lowest; a control character (a tab sharing the space's glyph) last.
char32_t chosenSharer(const QList<char32_t>& sharers, const DrawnText& drawn);

// A ToUnicode CMap with each target code point replaced by `choose`'s
// answer for it; `cmap` itself when nothing changes (then *changed is
// false).
QByteArray remapCMap(const QByteArray& cmap, const std::function<char32_t(char32_t)>& choose,
                     bool* changed = nullptr);

// Whether the PDF file at `path` is whole: the cross-reference table its end
// names is where it says. A file cut short (a full disk) or with bytes lost
// on the way is not.
bool isWhole(const QString& path);

// Pairs the elements of `shown` with equal ones of `drawn` in order, as a
// difference of the two would: for each element of `shown` the index of its
// partner in `drawn`, or -1. `drawn` is made of texts told, beginning at
// `textStarts`. Equal stretches are followed. At a difference within a
// text told, the pairing goes on from the place in that text, or at its
// end, from which the two go on alike longest (a text told whole but shown
// in parts, as a row printed over two pages); else from the place nearest
// to the difference from which they go on alike longest, passing over up
// to 16 elements on both sides or up to 16,384 on one (a text shown but not
// told). 64 elements alike are enough, 8 the least: a wrong place in
// repeating text soon stops going alike. About linear time where the two
// mostly agree; past a bound of work, or where no place within reach goes
// on alike, the rest stays unpaired.
std::vector<qsizetype> pairInOrder(const std::vector<char32_t>& drawn, const std::vector<char32_t>& shown,
                                   const std::vector<qsizetype>& textStarts = {});

// Rewrites the ToUnicode maps of the fonts of the PDF file at `path`, each
// shared glyph named as chosenSharer says among the sharers of the font
// that map belongs to (the installed font of its name; a map of a font not
// found stays as it is). Where `drawn` holds several code points of one
// glyph, the pages' glyph codes are paired in order with the characters
// drawn (pairInOrder), and an occurrence drawn as another code point than
// its glyph is named by shows a second code of that glyph (an extra CID of
// a Type0 font with Identity-H encoding) that names it. Appended as an
// incremental update; where the pages changed take more than a sixteenth
// of the file, the file is written anew in place (a failure then leaves it
// damaged: the caller discards it). False with *error set when the file
// cannot be read or written; a file whose structure it does not know is
// left as it is.
bool repairTextLayer(const QString& path, QString* error = nullptr, const DrawnText& drawn = DrawnText());

} // namespace PdfText
