#pragma once
// The report template: our own declarative XML format, kept in files named
// report/<name>.rmf. A template holds the page set-up and a list of bands;
// each band holds objects (memo, line, rectangle, picture, barcode) placed in
// millimetres relative to the band. Memo texts may hold expressions in
// square brackets (see reportexpr.h). A template can only show the data
// sources the program hands it: it has no SQL, scripts or file access.
#include "reports/reportexpr.h"

#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum class BandType { Title, PageHeader, ColumnHeader, GroupHeader, Data, GroupFooter, Summary, PageFooter };
enum class ObjectKind { Memo, Line, Rect, Picture, Barcode };
enum class BarcodeType { Code128, Code39, Ean13, Qr };

namespace Frame {
enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
}

struct ReportFont {
    QString family = QStringLiteral("宋体");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    QRectF rect; // mm, relative to the band; a line runs from topLeft to bottomRight
    // Memo text or barcode value, with [expressions] unless `literal`.
    QString text;
    bool literal = false; // set by the program: printed as is
    bool visible = true;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = 0;          // Frame::Side bits
    double lineWidth = 0.2; // mm, for frames, lines and rectangles
    bool wrap = false;      // word wrap inside the box
    bool shrink = false;    // smaller font until the text fits
    bool stretch = false;   // box grows with its wrapped text (in a stretching band)
    int rotation = 0;       // 0, 90, 180 or 270 degrees, counter-clockwise
    QString format;         // display format of expression values ("###0.00", "yyyy-MM-dd")
    QImage picture;         // embedded picture
    BarcodeType barcode = BarcodeType::Code128;
    bool showText = true;  // human-readable line under a linear barcode
    CompiledText compiled; // `text` parsed once
};

struct ReportBand {
    BandType type = BandType::Data;
    QString name;
    double height = 0; // mm
    QString source;    // data source of a data band; field source of the others
    // Group header: the expression whose change starts a new group, and its
    // text as written ("[sybm]").
    std::shared_ptr<const Expr> condition;
    QString conditionText;
    bool printIfEmpty = false; // data band: printed once with empty fields when there are no rows
    bool keepTogether = false; // group header: kept on one page with its first row
    bool stretch = false;      // memos with stretch grow, the band with them
    bool newPageAfter = false; // data band: each row ends its page (cards)
    // Data band in label columns.
    int columns = 1;
    double columnWidth = 0; // mm; 0 = page width / columns
    double columnGap = 0;
    double rowGap = 0;
    bool columnsDown = false; // fill columns top to bottom instead of across
    std::vector<ReportObject> objects;
};

struct PageSetup {
    double width = 210; // mm, as the paper is turned (orientation applied)
    double height = 297;
    QMarginsF margins{10, 10, 10, 10}; // mm
    bool landscape = false;
    // The printable area: the paper within its margins (mm).
    QRectF printable() const {
        return QRectF(margins.left(), margins.top(), width - margins.left() - margins.right(),
                      height - margins.top() - margins.bottom());
    }
};

class ReportTemplate {
  public:
    // Parses a template; false with a reason on any error.
    static bool parse(const QByteArray& xml, ReportTemplate* out, QString* error);

    // The template as a file: what parse() reads back to an equal template
    // (templatewriter.cpp). Comments of a hand-written file are not kept.
    QByteArray toXml() const;

    // Objects are looked up by name, case-insensitively, over all bands.
    ReportObject* findObject(const QString& name);
    const ReportObject* findObject(const QString& name) const;

    // Every field the template reads, with the data source it reads it
    // from as the layout resolves it: the qualifier, else the band's source,
    // else the source of the data band the band belongs to (its column and
    // group headers and footers), else the first data band's source.
    struct FieldUse {
        QString source;
        QString field;
        QString object; // the object's name, or its band's when unnamed
    };
    std::vector<FieldUse> fieldUses() const;
    // Every named object.
    QStringList objectNames() const;

    PageSetup page;
    std::vector<ReportBand> bands;
};

// The installed font family that stands for a Windows font name ("宋体").
QString reportFontFamily(const QString& family);
// Installs the same mapping as Qt font substitutions (idempotent), so widgets
// and reports of programs that do not run the start-up agree.
void installReportFontSubstitutions();
