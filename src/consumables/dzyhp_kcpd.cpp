/*
 * Builds the stock count note form on top of TNoteForm: the constructor lays out the eight line
 * columns, their footers and the counting-person and remark boxes, then calls FormShow, which also
 * runs after every successful save. Lines come in through a basket picker set up by
 * CountPickerConfig and are changed through a line-entry dialog that writes back to the same
 * pending line; both reach the lines through pendingKey. 完成 and closing share checkCounter, the
 * confirmation and save, but only 完成 also requires lines. Printing reads the pending lines plus
 * the header values taken at the moment of the click.
 */
#include "dzyhp_kcpd.h"

#include "basedata/bmygzl.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "consumables/countnote.h"
#include "consumables/lineentry.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "reports/printtemplate.h"
#include "reports/reportdata.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Captions and messages handed to TNoteForm, in the order NoteFormTexts takes them: title, number
// caption, date caption, the two empty-table messages, the two delete questions and the
// unsaved-note question.
const NoteFormTexts Texts{QStringLiteral("库存盘点单"),
                          QStringLiteral("盘点单号"),
                          QStringLiteral("盘点日期"),
                          QStringLiteral("表格内没有要修改的盘点明细物品！"),
                          QStringLiteral("表格内没有要删除的盘点明细物品！"),
                          QStringLiteral("确实要删除当前盘点明细物品？"),
                          QStringLiteral("确实要删除所有盘点明细物品？"),
                          QStringLiteral("当前库存盘点单据还未保存，是否要保存？")};
// The counting person is looked up among the custodians by pinyin initials only, matching the
// box's tooltip.
constexpr PyjmLookup PersonLookup{BaseTable::Custodians, PyjmMatch::InitialsOnly};
} // namespace

Tfrmdzyhp_kcpd::Tfrmdzyhp_kcpd(QWidget* parent) : TNoteForm(LineKind::Count, Texts, parent) {
    setObjectName(QStringLiteral("frmdzyhp_kcpd"));
    setWindowTitle(QStringLiteral("库存盘点"));
    resize(900, 600);
    // Each column is field, caption and width; yksl and ykje are the count's difference quantity
    // and amount.
    build({{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
           {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
           {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 90},
           {QStringLiteral("cbj"), QStringLiteral("成本价"), 76},
           {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 66},
           {QStringLiteral("pdsl"), QStringLiteral("盘点数量"), 66},
           {QStringLiteral("yksl"), QStringLiteral("盈亏数量"), 66},
           {QStringLiteral("ykje"), QStringLiteral("盈亏金额"), 86}});
    SqlGridModel* model = lines()->model();
    model->setFormat(QStringLiteral("cbj"), GridFormat::Yuan);
    model->setFormat(QStringLiteral("ykje"), GridFormat::Yuan);
    // Only the quantity and amount columns are summed; the cost price column gets no footer.
    for (const char* f : {"kcsl", "pdsl", "yksl", "ykje"})
        model->setFooter(QLatin1String(f), {FooterKind::Sum, QString(), Qt::AlignRight});

    // NoInsert keeps typed names out of the item list, so the list only ever holds the names
    // FillPickList loaded.
    m_pdr = new QComboBox(this);
    m_pdr->setObjectName(QStringLiteral("Cmbpdr"));
    m_pdr->setEditable(true);
    m_pdr->setInsertPolicy(QComboBox::NoInsert);
    m_pdr->setToolTip(QStringLiteral("输入保管人员的首拼快速查找"));
    auto* selectPdr = new QPushButton(QStringLiteral("…"), this);
    selectPdr->setObjectName(QStringLiteral("BtnSelectPdr"));
    selectPdr->setToolTip(QStringLiteral("选择盘点人"));
    selectPdr->setAccessibleName(QStringLiteral("选择盘点人"));
    selectPdr->setAutoDefault(false);
    selectPdr->setFixedWidth(28);
    m_bz = new QLineEdit(this);
    m_bz->setObjectName(QStringLiteral("Edtbz"));
    QGridLayout* g = fields();
    auto* pdrCaption = new QLabel(QStringLiteral("盘 点 人"), this);
    pdrCaption->setBuddy(m_pdr);
    auto* bzCaption = new QLabel(QStringLiteral("备　　注"), this);
    bzCaption->setBuddy(m_bz);
    g->addWidget(pdrCaption, 1, 0);
    g->addWidget(m_pdr, 1, 1);
    g->addWidget(selectPdr, 1, 2);
    g->addWidget(bzCaption, 1, 3);
    g->addWidget(m_bz, 1, 4);
    // Leaving the box completes the typed initials to a custodian; a quote in the text cannot be
    // located, and this message is shown instead.
    LocateByPyjmOnExit(m_pdr, PersonLookup,
                       QStringLiteral("盘点人栏内数值里不能出现引号，否则无法快速定位！"));
    connect(selectPdr, &QPushButton::clicked, this, &Tfrmdzyhp_kcpd::BtnSelectPdrClick);
    // F4 in the box opens the picker; Tab and Enter go on to the next box.
    KeyboardEntry::attachPickerButton(m_pdr, selectPdr);
    FormShow();
}

// Called when a new note starts: both boxes are emptied and the person list is read again from
// bgry.ygxm. The edit text is cleared once more after the fill, so the box starts empty whatever
// the fill selected; if the read fails the message is shown and the box simply has no list.
void Tfrmdzyhp_kcpd::resetFields() {
    m_pdr->clear();
    m_pdr->setEditText(QString());
    m_bz->clear();
    try {
        FillPickList(m_pdr, QStringLiteral("bgry"), QStringLiteral("ygxm"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_pdr->setEditText(QString());
}

// The proposed number depends on the note date and this computer's name, the same name save passes
// with the note.
QString Tfrmdzyhp_kcpd::proposeNumbers(const QDate& date) {
    return Count::proposeNumber(date, computerName());
}

// An empty result (the chooser cancelled) leaves the typed text as it was.
void Tfrmdzyhp_kcpd::BtnSelectPdrClick() {
    const QString name = ChooseCustodian(this, m_pdr->currentText());
    if (!name.isEmpty()) m_pdr->setEditText(name);
}

// Text made only of blanks counts as no counting person; the focus goes back to the box so the
// user can type one.
bool Tfrmdzyhp_kcpd::checkCounter() {
    if (!Text::trim(m_pdr->currentText()).isEmpty()) return true;
    Msg::info(Count::NoCounter);
    m_pdr->setFocus();
    return false;
}

// The message is passed in so 完成 and 打印 each report an empty table in their own words; the focus
// goes to the add button, the way to fill it.
bool Tfrmdzyhp_kcpd::checkLines(const QString& message) {
    if (!lines()->isEmpty()) return true;
    Msg::info(message);
    addButton()->setFocus();
    return false;
}

// The busy cursor lives only for the call to Count::save, so any message afterwards shows with the
// normal cursor. The note is saved with this computer's name and the current operator. On failure
// the form keeps its number and lines so the user can try again; on success FormShow starts over.
void Tfrmdzyhp_kcpd::save() {
    Count::SaveResult r;
    {
        BusyCursor busy;
        r = Count::save({number(), computerName(), date()->date(), m_pdr->currentText(), m_bz->text(),
                         Session().CurrentCzy});
    }
    if (!r.ok) {
        Msg::exception(r.error);
        return;
    }
    Msg::info(QStringLiteral("保存成功！如需要查询请通过盘点单查询进入。"));
    FormShow();
}

void Tfrmdzyhp_kcpd::BtnSureClick() {
    // The counting person's box completes as leaving it would (an
    // accelerator or the closing question leaves the focus in it).
    LocateFocusedByPyjm(this);
    // The counting person is checked before the lines, so with both missing only the person
    // message appears.
    if (!checkCounter() || !checkLines(Count::NoLines)) return;
    if (!Msg::question(QStringLiteral("库存盘点单：%1，保存后将不能再修改，是否确认？").arg(number())))
        return;
    save();
}

// Unlike 完成 this does not check for lines. It returns false when the counting person is missing or
// the question is declined.
bool Tfrmdzyhp_kcpd::saveOnClose() {
    LocateFocusedByPyjm(this);
    if (!checkCounter()) return false;
    if (!Msg::question(QStringLiteral("库存盘点单：%1，保存后将不能再修改，是否确认？").arg(number())))
        return false;
    // A save that fails still lets the form close; its lines stay pending.
    save();
    return true;
}

// The picker's item table shows category and unit, which the basket omits; the basket adds the
// counted quantity and the difference columns that the note form shows.
BasketPickerConfig CountPickerConfig() {
    BasketPickerConfig c;
    c.kind = LineKind::Count;
    c.objectName = QStringLiteral("frmdzyhp_kcpd_select");
    c.caption = QStringLiteral("选择要盘点的物品        (双击第一个表格选取要盘点的物品)");
    c.itemFields = QStringLiteral("wpbh,wpmc,txm,wpfl,ggxh,dw,cbj,kcsl");
    c.itemColumns = {{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
                     {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
                     {QStringLiteral("txm"), QStringLiteral("条形码"), 100},
                     {QStringLiteral("wpfl"), QStringLiteral("物品分类"), 80},
                     {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 76},
                     {QStringLiteral("dw"), QStringLiteral("单位"), 46},
                     {QStringLiteral("cbj"), QStringLiteral("成本价"), 70},
                     {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 60}};
    c.basketColumns = {{QStringLiteral("wpbh"), QStringLiteral("物品编号"), 86},
                       {QStringLiteral("wpmc"), QStringLiteral("物品名称"), 130},
                       {QStringLiteral("txm"), QStringLiteral("条形码"), 100},
                       {QStringLiteral("ggxh"), QStringLiteral("规格型号"), 90},
                       {QStringLiteral("cbj"), QStringLiteral("成本价"), 70},
                       {QStringLiteral("kcsl"), QStringLiteral("库存数量"), 60},
                       {QStringLiteral("pdsl"), QStringLiteral("盘点数量"), 60},
                       {QStringLiteral("yksl"), QStringLiteral("盈亏数量"), 60},
                       {QStringLiteral("ykje"), QStringLiteral("盈亏金额"), 80}};
    for (const char* f : {"kcsl", "pdsl", "yksl", "ykje"})
        c.basketFooters.insert(QLatin1String(f), {FooterKind::Sum, QString(), Qt::AlignRight});
    c.yuanFields = {QStringLiteral("cbj"), QStringLiteral("ykje")};
    c.stockOnlyBox = true;
    c.categoryQuoteMessage = QStringLiteral("物品分类栏内数值里不能出现引号，否则无法快速定位！");
    c.noItemMessage = QStringLiteral("表格内没有要选择盘点的物品！");
    c.noBasketRowToEdit = QStringLiteral("没有要修改盘点明细物品！");
    c.noBasketRowToDelete = QStringLiteral("没有要删除的盘点明细数据！");
    c.deleteOneQuestion = QStringLiteral("确实要删除当前盘点明细物品？");
    c.deleteAllQuestion = QStringLiteral("确实要删除所有盘点明细物品？");
    c.emptyOkMessage = QStringLiteral("还没有选择要盘点明细物品，请在第一个表格内双击选取！");
    c.closeQuestion = QStringLiteral("表格内所选盘点物品是否要保存？");
    return c;
}

// The picker edits the pending lines under this note's key; the form's lines are read again
// however the picker was closed.
void Tfrmdzyhp_kcpd::BtnAddSPClick() {
    TBasketPicker picker(CountPickerConfig(), pendingKey(), this);
    Modal::exec(&picker);
    reloadLines();
}

// An empty table is refused first. A current row of -1 becomes row 0, so the first line is edited
// when none is selected.
void Tfrmdzyhp_kcpd::BtnEdtSPClick() {
    if (lines()->isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要修改的盘点明细物品！"));
        return;
    }
    const int row = std::max(0, lines()->currentRow());
    const qint64 lineid = lines()->model()->keyAt(row).toLongLong();
    const PendingKey key = pendingKey();
    NoteLine line;
    try {
        // The book stock is the line's own, as it was when picked.
        line = NoteLines::pendingLine(LineKind::Count, lineid);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // The save callback captures key and lineid by value, so the dialog writes to the line that
    // was opened even if the table changes meanwhile; the table refreshes after the dialog whether
    // or not anything was saved.
    TLineEntryDialog dialog(
        LineKind::Count, LineTarget::PendingLine, line,
        [key, lineid](const NoteLine& l) { NoteLines::updatePendingLine(LineKind::Count, key, lineid, l); },
        this);
    Modal::exec(&dialog);
    lines()->refresh();
}

// The header values are read now, so the print shows the boxes as they were at the click. The
// checks run in order (template, counting person, lines), and any failing check stops the print.
void Tfrmdzyhp_kcpd::BtnPrintSPClick() {
    const QString key = lineKey();
    const QString no = number();
    const QString pdr = Text::trim(m_pdr->currentText());
    const QString bz = Text::trim(m_bz->text());
    const QString pdrq = Clock::dateText(date()->date());
    PrintFromTemplate(QStringLiteral("kcpdd"))
        .checkTemplate()
        .check([this] { return checkCounter(); })
        .check([this] { return checkLines(QStringLiteral("表格内没有要打印的盘点明细数据！")); })
        .fillName()
        .memo(QStringLiteral("Meo_pddh"), [no] { return no; })
        .memo(QStringLiteral("Meo_Bz"), [bz] { return bz; })
        .memo(QStringLiteral("Meo_pdr"), [pdr] { return pdr; })
        .memo(QStringLiteral("Meo_czy"), [] { return Session().CurrentCzy; })
        .memo(QStringLiteral("Meo_pdrq"), [pdrq] { return pdrq; })
        .source(QStringLiteral("RMDBDataSet1"),
                [key] {
                    // The data source is built only when the report asks for it; the pending-line
                    // key is the query's single parameter, and rows come in rowid order.
                    return std::make_shared<QueryDataSource>(
                        DM->ADOC1(),
                        NoteLines::pendingSelect(LineKind::Count) + QStringLiteral(" ORDER BY rowid"),
                        QVariantList{key}, QStringList{QStringLiteral("pdinfo")});
                })
        .run();
}
