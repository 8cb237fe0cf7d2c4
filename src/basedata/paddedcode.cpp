/*
 * Proposes the next code for a staff, supplier or item row. source maps the kind to its table, its
 * code column and its width column in baseset. NextPaddedCode reads that width, then the code of
 * the row with the largest id, and returns that number plus one, padded with zeros.
 */
#include "paddedcode.h"

#include "db/kvdata.h"
#include "db/sql.h"

namespace {
struct CodeSource {
    const char* table;
    const char* column;
    const char* widthColumn;
};

CodeSource source(PaddedCode kind) {
    switch (kind) {
    case PaddedCode::Supplier:
        return {"gyszl", "bh", "gysid_length"};
    case PaddedCode::Item:
        return {"dzyhp", "wpbh", "wpid_length"};
    case PaddedCode::Staff:
        break;
    }
    // Staff leaves the switch and reaches this return, and so does any value that is neither
    // Supplier nor Item, so those read bgry.
    return {"bgry", "ygbh", "ygid_length"};
}
} // namespace

std::optional<QString> NextPaddedCode(PaddedCode kind) {
    const CodeSource s = source(kind);
    const QSqlDatabase db = DM->ADOC1();
    const int width =
        Sql::scalar(db,
                    QStringLiteral("select %1 from baseset").arg(Sql::ident(QLatin1String(s.widthColumn))))
            .toInt();
    const QVariant last =
        Sql::scalar(db, QStringLiteral("select %1 from %2 order by id desc")
                            .arg(Sql::ident(QLatin1String(s.column)), Sql::ident(QLatin1String(s.table))));
    if (!last.isValid()) {
        if (width < 1 || width > 10) return std::nullopt;
        return QStringLiteral("1").rightJustified(width, QLatin1Char('0'));
    }
    bool ok = false;
    // A last code "0041" parses to 41, so width 4 gives "0042". A width shorter than the digits
    // pads nothing: width 1 gives "42".
    const int n = last.toString().toInt(&ok);
    if (!ok) return std::nullopt;
    // One past the largest 32-bit number is still a valid proposal.
    return QString::number(qint64(n) + 1).rightJustified(width, QLatin1Char('0'));
}
