/*
 * Decodes resident ID numbers and names their regions from a table read from a GBK text file.
 * ParseIDNum checks the shape and the birthday, and for 18-character numbers it also checks the
 * check character. The region is named separately by FillRegionName, which looks up the
 * process-wide table that LoadRegionCodes fills. Lookups binary-search that table by numeric code,
 * so they need the file's entries in ascending order. The compiled-in resources are registered on
 * the first load.
 */
#include "idcard.h"

#include <QFile>
#include <QStringDecoder>

// The compiled-in resources live in a static library: register them before
// the first read, since nothing else references them.
static void initToolsResources() {
    // The function-local static runs the registration once, however many loads follow.
    static const bool done = [] {
        Q_INIT_RESOURCE(tools);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
// The program's region table, filled by LoadRegionCodes.
TRegionCodeTransArray& regionTable() {
    static TRegionCodeTransArray table;
    return table;
}

// Names of the groups of a municipality's districts and counties: they are
// left out of a composed name.
bool isGroupName(const QString& name) {
    return name == QStringLiteral("市辖区") || name == QStringLiteral("县");
}

int digitsValue(const QString& text, int from, int length) {
    return QStringView(text).mid(from, length).toInt();
}
} // namespace

bool IsDigitChar(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!IsDigitChar(c)) return false;
    return true;
}

QChar IDCheckChar(const QString& number) {
    // Example: 17 digits whose weighted sum is 145 give 145 % 11 = 2, which selects the check
    // character 'X'.
    static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char checkChars[] = "10X98765432";
    // Any other length, or a non-digit among the first 17 characters, gives a blank, which
    // ParseIDNum then rejects as a mismatch.
    if (number.size() != 18 || !IsAllDigits(number.left(17))) return QLatin1Char(' ');
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (number.at(i).unicode() - '0') * weights[i];
    return QLatin1Char(checkChars[sum % 11]);
}

bool ParseIDNum(const QString& number, TIDNumInfo& info) {
    // The record is reset first, so no values from an earlier decoding remain.
    info = TIDNumInfo();
    const bool old = number.size() == 15;
    if (old) {
        if (!IsAllDigits(number)) return false;
    } else if (number.size() == 18) {
        const QChar last = number.at(17);
        if (!IsAllDigits(number.left(17)) ||
            !(IsDigitChar(last) || last == QLatin1Char('X') || last == QLatin1Char('x')))
            return false;
        info.kind = 1;
    } else {
        return false;
    }
    info.regionCode = number.left(6);
    // The old form holds a two-digit year read as 19xx: digits 650102 at offset 6 give 2 January
    // 1965. QDate rejects impossible days such as 30 February.
    const QDate birthday =
        old ? QDate(1900 + digitsValue(number, 6, 2), digitsValue(number, 8, 2), digitsValue(number, 10, 2))
            : QDate(digitsValue(number, 6, 4), digitsValue(number, 10, 2), digitsValue(number, 12, 2));
    if (!birthday.isValid()) return false;
    info.birthday = birthday;
    // The parity of the sequence digit gives the sex: odd is male, even is female. That digit is
    // the last one of the old form and the 17th of the new form.
    const int sequence = number.at(old ? 14 : 16).unicode() - '0';
    info.sex = sequence % 2 == 1 ? 1 : 2;
    if (!old) {
        // The last character is compared in upper case so that a typed 'x' is accepted. On a
        // mismatch the record is reset so no partial result is left.
        if (IDCheckChar(number) != number.at(17).toUpper()) {
            info = TIDNumInfo();
            return false;
        }
        info.check = 2;
    }
    return true;
}

int SplitStr(const QString& text, QChar separator, TStrArray& pieces) {
    // An empty text gives no pieces rather than one empty piece, while "a,,b" gives three.
    pieces = text.isEmpty() ? TStrArray() : text.split(separator);
    return pieces.size();
}

bool LoadRegionCodeFile(const QString& fileName, TRegionCodeTransArray& table) {
    initToolsResources();
    table.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The file is decoded as GBK whatever the system locale is.
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(file.readAll());
    TStrArray pieces;
    // Lines may end in LF or CRLF, so a trailing CR is dropped before the checks.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // Exactly two fields are required, so a name containing a comma makes the line be skipped.
        if (SplitStr(line, QLatin1Char(','), pieces) != 2) continue;
        if (pieces[0].size() != 6 || !IsAllDigits(pieces[0]) || pieces[1].isEmpty()) continue;
        table.append({pieces[0], pieces[1]});
    }
    // A file that opens but has no valid line counts as a failure and leaves the table empty.
    return !table.isEmpty();
}

bool LoadRegionCodes(const QString& fileName) {
    return LoadRegionCodeFile(fileName, regionTable());
}

QString FindRegionName(const QString& code, const TRegionCodeTransArray& table) {
    // Codes are compared as numbers, so the table must be in ascending numeric order. A
    // non-numeric code is looked up as 0.
    const int value = code.toInt();
    qsizetype low = 0;
    qsizetype high = table.size() - 1;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        const int current = table.at(middle).code.toInt();
        if (value == current) return table.at(middle).name;
        if (value < current)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return QString();
}

QString FindRegionName(const QString& code) {
    return FindRegionName(code, regionTable());
}

// Province + city + county, leaving out the group names of municipalities.
// Codes of provinces 10 and below do not exist and give nothing; a city that
// is not listed gives the province alone. A province's or city's own code
// (CC or DD "00") names it once rather than repeating it as city or county.
QString RegionCodeToName(const QString& code, const TRegionCodeTransArray& table) {
    // Example: 110101 looks up 110000 as the province, then 110100 as the city (left out if it is
    // a group name), then 110101 as the county.
    if (code.size() != 6 || !IsAllDigits(code) || table.isEmpty()) return QString();
    const QString pp = code.left(2);
    const QString cc = code.mid(2, 2);
    if (pp.toInt() <= 10) return QString();
    const QString zero = QStringLiteral("00");
    QString result = FindRegionName(pp + QStringLiteral("0000"), table);
    if (result.isEmpty() || cc == zero) return result;
    const QString city = FindRegionName(pp + cc + QStringLiteral("00"), table);
    if (city.isEmpty()) return result;
    if (!isGroupName(city)) result += city;
    if (code.endsWith(zero)) return result;
    const QString county = FindRegionName(code, table);
    if (!county.isEmpty() && !isGroupName(county)) result += county;
    return result;
}

QString GetRegionName(const QString& code) {
    return RegionCodeToName(code, regionTable());
}

bool FillRegionName(TIDNumInfo& info) {
    // regionCode comes from ParseIDNum. Without a loaded table, this gives an empty name and
    // false.
    info.regionName = GetRegionName(info.regionCode);
    return !info.regionName.isEmpty();
}
