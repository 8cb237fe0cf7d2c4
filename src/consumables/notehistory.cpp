/*
 * Builds the configuration of each of the four history lists and passes it to the THistoryList
 * constructor: the select statement with the note number as its only bound value, the schema
 * table, the columns with captions and widths, the footers and the yuan formats. A few small
 * helpers turn compact column tables into GridColumn and GridFooter values. The payment and refund
 * lists share one builder chosen by a flag. The two line lists join a line table to its note
 * header and take the line's rowid, named `line`, as the key.
 */
#include "notehistory.h"

#include "db/text.h"

namespace {
// One column as written in the tables below: the field name (Latin-1), its caption (UTF-8) and its
// width.
struct Col {
    const char* field;
    const char* caption;
    int width;
};
// Keeps the order of `list`; the fourth member of each GridColumn is false exactly when the field
// is named in `hidden`, so with the default empty list every column gets true.
QList<GridColumn> columns(std::initializer_list<Col> list, const QStringList& hidden = {}) {
    QList<GridColumn> out;
    for (const Col& c : list)
        out << GridColumn{QLatin1String(c.field), QString::fromUtf8(c.caption), c.width,
                          !hidden.contains(QLatin1String(c.field))};
    return out;
}
// A label footer, right-aligned unless another alignment is given, such as the centred "合计：" of
// the outbound line list.
GridFooter text(const char* t, Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter) {
    return {FooterKind::Text, QString::fromUtf8(t), a};
}
GridFooter sum() {
    return {FooterKind::Sum, QString(), Qt::AlignRight | Qt::AlignVCenter};
}
// The count footer carries "%1" as its text, the same text ItemLineColumns gives its count footer.
GridFooter count() {
    return {FooterKind::Count, QStringLiteral("%1"), Qt::AlignCenter};
}

// The payments or refunds of one note.
HistoryListConfig records(bool payments, const QString& number) {
    HistoryListConfig c;
    // One flag picks every member together: payments read gysyfkinfo by rkdh (an inbound note),
    // refunds read gysytkinfo by ckdh (an outbound note).
    c.objectName = payments ? QStringLiteral("Tfrmdzyhp_rkinfo_fkhistory")
                            : QStringLiteral("Tfrmdzyhp_ckinfo_tkhistory");
    c.caption = payments ? QStringLiteral("向供应商付款记录") : QStringLiteral("供应商退款记录");
    c.select = payments ? QStringLiteral("select * from gysyfkinfo where rkdh=?")
                        : QStringLiteral("select * from gysytkinfo where ckdh=?");
    // The number fills the single `?` of the statement above.
    c.params = {number};
    c.schemaTable = payments ? QStringLiteral("gysyfkinfo") : QStringLiteral("gysytkinfo");
    if (payments) {
        c.columns = columns({{"fkdh", "付款单号", 110},
                             {"fkrq", "付款日期", 80},
                             {"rklx", "入库类型", 70},
                             {"gysbh", "供应商编号", 86},
                             {"gysmc", "供应商名称", 130},
                             {"fkje", "付款金额", 80},
                             {"jsr", "经手人", 70},
                             {"czy", "操作员", 70},
                             {"bz", "备注", 150},
                             {"rkdh", "入库单号", 110}});
        // The label sits in the first column, and the amount column below the payments carries the
        // sum.
        c.footers = {{QStringLiteral("fkdh"), text("付款金额合计：")}, {QStringLiteral("fkje"), sum()}};
        c.formats = {{QStringLiteral("fkje"), GridFormat::Yuan}};
    } else {
        c.columns = columns({{"tkdh", "退款单号", 110},
                             {"tkrq", "退款日期", 80},
                             {"cklx", "出库类型", 70},
                             {"gysbh", "供应商编号", 86},
                             {"gysmc", "供应商名称", 130},
                             {"tkje", "退款金额", 80},
                             {"jsr", "经手人", 70},
                             {"czy", "操作员", 70},
                             {"bz", "备注", 150},
                             {"ckdh", "出库单号", 110}});
        c.footers = {{QStringLiteral("tkdh"), text("退款金额合计：")}, {QStringLiteral("tkje"), sum()}};
        c.formats = {{QStringLiteral("tkje"), GridFormat::Yuan}};
    }
    return c;
}
} // namespace

// The payments list of one inbound note, with its number bound into the select.
Tfrmdzyhp_rkinfo_fkhistory::Tfrmdzyhp_rkinfo_fkhistory(const QString& rkdh, QWidget* parent)
    : THistoryList(records(true, rkdh), parent) {}

Tfrmdzyhp_ckinfo_tkhistory::Tfrmdzyhp_ckinfo_tkhistory(const QString& ckdh, QWidget* parent)
    : THistoryList(records(false, ckdh), parent) {}

namespace {
HistoryListConfig inboundLines(const QString& rkdh) {
    HistoryListConfig c;
    c.objectName = QStringLiteral("Tfrmgysfk_rkinfo");
    c.caption = QStringLiteral("供货商应付款单据_入库明细详单");
    // The supplier, handler and operator come from the note header rkd, joined on the note number,
    // so each line row shows its note's supplier.
    c.select =
        QStringLiteral("select rkinfo.rowid as line, rkinfo.rkdh, rkinfo.wpbh, rkinfo.wpmc, rkinfo.ggxh, "
                       "rkinfo.dw, rkinfo.dj, rkinfo.sl, rkinfo.zje, rkd.gysbh, rkd.gysmc, rkd.jsr, "
                       "rkd.czy from rkinfo, rkd where rkinfo.rkdh=? and rkinfo.rkdh=rkd.rkdh");
    c.params = {rkdh};
    // rkinfo has no key column of its own, so the rowid selected as `line` identifies each row.
    c.keyField = QStringLiteral("line");
    c.schemaTable = QStringLiteral("rkinfo");
    c.columns = columns({{"rkdh", "入库单号", 110},
                         {"gysbh", "供应商编号", 86},
                         {"gysmc", "供应商名称", 120},
                         {"wpbh", "物品编号", 80},
                         {"wpmc", "物品名称", 120},
                         {"ggxh", "规格型号", 76},
                         {"dw", "单位", 46},
                         {"dj", "单价", 70},
                         {"sl", "数量", 46},
                         {"zje", "总金额", 70},
                         {"jsr", "经手人", 80},
                         {"czy", "操作员", 80}});
    // Besides the sums of quantity and amount, the supplier-name column counts the lines.
    c.footers = {{QStringLiteral("rkdh"), text("物品合计：")},
                 {QStringLiteral("gysmc"), count()},
                 {QStringLiteral("sl"), sum()},
                 {QStringLiteral("zje"), sum()}};
    c.formats = {{QStringLiteral("dj"), GridFormat::Yuan}, {QStringLiteral("zje"), GridFormat::Yuan}};
    return c;
}

HistoryListConfig outboundLines(const QString& ckdh, const QString& tkfs) {
    HistoryListConfig c;
    c.objectName = QStringLiteral("Tfrmgystk_tkinfo");
    c.caption = QStringLiteral("供货商应退款单据_出库明细详单");
    c.select = QStringLiteral("select ckinfo.rowid as line, ckinfo.ckdh, ckinfo.wpbh, ckinfo.wpmc, "
                              "ckinfo.ggxh, ckinfo.dw, ckinfo.dj, "
                              "ckinfo.sl, ckinfo.zje, ckd.lybm, ckd.lyr, ckd.gysbh, ckd.gysmc, ckd.cklx, "
                              "ckd.tkfs, ckd.jsr, ckd.czy "
                              "from ckinfo, ckd where ckinfo.ckdh=? and ckinfo.ckdh=ckd.ckdh");
    c.params = {ckdh};
    c.keyField = QStringLiteral("line");
    c.schemaTable = QStringLiteral("ckinfo");
    // A return hides where an issue went; an issue hides the supplier's side.
    const QStringList hidden = Text::trim(tkfs).isEmpty()
                                   ? QStringList{QStringLiteral("gysbh"), QStringLiteral("gysmc"),
                                                 QStringLiteral("tkfs"), QStringLiteral("jsr")}
                                   : QStringList{QStringLiteral("lybm"), QStringLiteral("lyr")};
    // All sixteen columns are listed in both cases and only their visibility changes. A blank
    // tkfs, after trimming, turns off gysbh, gysmc, tkfs and jsr; a settlement kind such as "挂帐"
    // turns off lybm and lyr.
    c.columns = columns({{"ckdh", "出库单号", 110},
                         {"lybm", "领用部门", 120},
                         {"lyr", "领用人", 80},
                         {"gysbh", "供应商编号", 86},
                         {"gysmc", "供应商名称", 130},
                         {"cklx", "出库类型", 70},
                         {"tkfs", "退款方式", 70},
                         {"wpbh", "物品编号", 80},
                         {"wpmc", "物品名称", 120},
                         {"ggxh", "规格型号", 76},
                         {"dw", "单位", 46},
                         {"dj", "单价", 70},
                         {"sl", "数量", 46},
                         {"zje", "总金额", 70},
                         {"jsr", "经手人", 80},
                         {"czy", "操作员", 80}},
                        hidden);
    // Unlike the inbound line list, this one has no count footer, only the centred label and the
    // two sums.
    c.footers = {{QStringLiteral("ckdh"), text("合计：", Qt::AlignCenter)},
                 {QStringLiteral("sl"), sum()},
                 {QStringLiteral("zje"), sum()}};
    c.formats = {{QStringLiteral("dj"), GridFormat::Yuan}, {QStringLiteral("zje"), GridFormat::Yuan}};
    return c;
}
} // namespace

Tfrmgysfk_rkinfo::Tfrmgysfk_rkinfo(const QString& rkdh, QWidget* parent)
    : THistoryList(inboundLines(rkdh), parent) {}

// tkfs only decides which columns show; the rows are selected by ckdh alone.
Tfrmgystk_tkinfo::Tfrmgystk_tkinfo(const QString& ckdh, const QString& tkfs, QWidget* parent)
    : THistoryList(outboundLines(ckdh, tkfs), parent) {}
