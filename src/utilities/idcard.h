#pragma once
// Decoding and checking of Chinese resident identity card numbers (the old
// 15-character and the current 18-character form, GB 11643), and the region
// table that names the first six digits (GB/T 2260 codes).
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The result of one decoding.
struct TIDNumInfo {
    quint8 kind = 0;    // 0 = 15-character number, 1 = 18-character number
    QString regionCode; // the first six characters
    QString regionName; // composed from the region table; empty when not found
    QDate birthday;
    quint8 sex = 0;   // 1 = male, 2 = female, 0 = not set
    quint8 check = 0; // 0 = no check character (15 characters), 2 = correct
};

struct TRegionCodeTransRec {
    QString code; // six digits
    QString name;
};
using TRegionCodeTransArray = QList<TRegionCodeTransRec>;
using TStrArray = QStringList;

// The region table compiled into the program.
inline constexpr const char RegionCodeResource[] = ":/regioncode.dat";

bool IsDigitChar(QChar c);
// True when the text is not empty and holds digits only.
bool IsAllDigits(const QString& text);
// The check character of an 18-character number (ISO 7064 MOD 11-2 over the
// first 17 digits), or a blank for any other input.
QChar IDCheckChar(const QString& number);
// Decodes the number exactly as typed; true when it is valid.
bool ParseIDNum(const QString& number, TIDNumInfo& info);
// Splits at every separator, keeping empty pieces; returns their number.
int SplitStr(const QString& text, QChar separator, TStrArray& pieces);

// Reads a region file (GBK text, "code,name" lines in ascending code order;
// empty lines, "#" comments and lines of another shape are skipped). True
// when at least one entry was read.
bool LoadRegionCodeFile(const QString& fileName, TRegionCodeTransArray& table);
// Empties the program's region table and loads it from the file.
bool LoadRegionCodes(const QString& fileName);
// Binary search by the code's numeric value; empty when not found.
QString FindRegionName(const QString& code, const TRegionCodeTransArray& table);
QString FindRegionName(const QString& code);
// Province, city and county names joined, or empty (see the .cpp).
QString RegionCodeToName(const QString& code, const TRegionCodeTransArray& table);
QString GetRegionName(const QString& code);
// Puts the composed name into the record; true when one was found.
bool FillRegionName(TIDNumInfo& info);
