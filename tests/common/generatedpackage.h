#pragma once
// Zip packages (workbooks) whose parts are generated while the package is
// written, so that a part that unpacks to gigabytes is never whole in
// memory; and the peak memory of this process over a stretch of work.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A part made of a head, a unit repeated `repeat` times and a tail.
struct GeneratedPart {
    QString name;
    QByteArray head;
    QByteArray unit = {};
    qint64 repeat = 0;
    QByteArray tail = {};
};

// Writes the package with every part deflated at the highest level.
bool writeGeneratedPackage(const QString& path, const QList<GeneratedPart>& parts);

// The workbook part and its relationships naming the sheet
// "xl/worksheets/sheet1.xml" and the shared strings "xl/sharedStrings.xml".
extern const QByteArray GeneratedWorkbookXml;
extern const QByteArray GeneratedWorkbookRels;

// A workbook whose first sheet is `sheet` (with perhaps shared strings).
bool writeGeneratedWorkbook(const QString& path, const GeneratedPart& sheet,
                            const QList<GeneratedPart>& more = {});

// A workbook of the title row, then `rows` rows of `columns` inline-string
// cells each holding `text` (no cell or row references, as some writers
// leave them out): a sheet of millions of cells packs into a few hundred KB.
bool writeInlineWorkbook(const QString& path, const QStringList& titles, qint64 rows, int columns,
                         const QString& text);

// How far the resident memory of this process rose above its level at the
// start (the kernel's high-water mark is reset then), in KiB.
class PeakMemory {
  public:
    PeakMemory();
    bool valid() const { return m_valid; }
    long growthKb() const;
    // The high-water mark itself: the process's whole resident memory at
    // its peak since the start.
    long peakKb() const;

  private:
    bool m_valid = false;
    long m_startKb = 0;
};
