/*
 * Configures the basket batch form for three movements: disposal, transfer and lending. Each class
 * hands the base a BasketDesign from its static design(), builds its own entries in the entry
 * layout below the date, then calls FormShow. The base reaches each class through the virtual
 * hooks: showEntries for pick lists and defaults, checkEntries and (for lending) checkTicked
 * before the question, write to save the ticked rows under the proposed number, saved after a
 * commit, and printValues at printing. Within each class, checkEntries, write and printValues read
 * the same widgets, so an entry added to one must be added to the others.
 */
#include "batchforms.h"

#include "lending.h"

#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/sql.h"
#include "db/text.h"
#include "disposal.h"
#include "movementform.h"
#include "transfer.h"
#include "widgets/datagrid.h"
#include "zcgl_zcdb.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

namespace {
// Fills a pick list from one column of a table. A database error is shown rather than passed on,
// so the form still opens, with an empty list. Either way the index is set to -1, so the combo
// starts with no item chosen.
void fill(QComboBox* combo, const QString& table, const QString& column) {
    try {
        FillPickList(combo, table, column);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    combo->setCurrentIndex(-1);
}
} // namespace

// ---------------------------------------------------------------------------
// Batch disposal

BasketDesign Tfrmzcgl_zcql_batch::design() {
    // Built fresh on each call and passed to the base constructor before this class's members
    // exist. saveText keeps its default here; of the three designs, only lending's changes it.
    BasketDesign d;
    d.objectName = QStringLiteral("Tfrmzcgl_zcql_batch");
    d.caption = QStringLiteral("批量清理资产");
    d.basket = &Basket::disposal();
    d.numberPrefix = QStringLiteral("QL");
    d.numberLabel = QStringLiteral("Lblql_id");
    d.dateName = QStringLiteral("DTqlrq");
    d.dateCaption = QStringLiteral("清理日期");
    d.dateColumn = QStringLiteral("qlrq");
    d.noun = QStringLiteral("待清理资产");
    d.emptySave = QStringLiteral("表格内没有要准备要清理的资产！");
    d.noneTicked = QStringLiteral("表格内还没有选取准备要清理的资产，请选取！");
    d.saveQuestion = QStringLiteral("确实要批量清理表格内选择的资产吗？");
    d.saved = QStringLiteral("资产批量清理登记成功！");
    d.templateName = QStringLiteral("zcql_batch");
    return d;
}

// The widgets are created on the panel that holds the entry layout and are added in display order.
// FormShow comes last, once every entry exists; a virtual call made from this constructor body
// reaches this class's overrides rather than the base's.
Tfrmzcgl_zcql_batch::Tfrmzcgl_zcql_batch(DataGrid* assets, QWidget* parent)
    : TBasketBatchForm(design(), parent), m_assets(assets) {
    using namespace MovementForm;
    QWidget* panel = entries()->parentWidget();
    m_qlfs = combo(panel, QStringLiteral("Cmbqlfs"));
    m_qlr = edit(panel, QStringLiteral("Edtqlr"));
    m_pzr = edit(panel, QStringLiteral("Edtpzr"));
    m_bz = edit(panel, QStringLiteral("Edtbz"));
    addRow(entries(), QStringLiteral("清理方式"), m_qlfs, true);
    addRow(entries(), QStringLiteral("清 理 人"), m_qlr, true);
    addRow(entries(), QStringLiteral("批 准 人"), m_pzr);
    addRow(entries(), QStringLiteral("备    注"), m_bz);
    FormShow();
}

void Tfrmzcgl_zcql_batch::showEntries() {
    // The disposal methods come from the qlfs column of qlfs_set. On a read error the list stays
    // empty and the user sees the message.
    fill(m_qlfs, QStringLiteral("qlfs_set"), QStringLiteral("qlfs"));
}

std::optional<EntryProblem> Tfrmzcgl_zcql_batch::checkEntries() const {
    // The batch write below receives the same five values in the same order; a change here must
    // also be made there.
    return Disposal::validate({date(), m_qlfs->currentText(), m_qlr->text(), m_pzr->text(), m_bz->text()});
}

SaveOutcome Tfrmzcgl_zcql_batch::write(const QList<Basket::Row>& ticked, const QString& proposedNumber) {
    return Disposal::disposeBatch(
        ticked, {date(), m_qlfs->currentText(), m_qlr->text(), m_pzr->text(), m_bz->text()}, proposedNumber);
}

// Requeries the main window's asset list after a committed save. A form built with a null list
// skips this step.
void Tfrmzcgl_zcql_batch::saved(const SaveOutcome&) {
    if (m_assets) m_assets->refresh();
}

// The keys are basket columns. The base adds the date and the number, so they are not listed here.
// Values are trimmed, so an entry of only spaces prints as empty.
QHash<QString, QVariant> Tfrmzcgl_zcql_batch::printValues() const {
    return {{QStringLiteral("qlfs"), Text::trim(m_qlfs->currentText())},
            {QStringLiteral("qlr"), Text::trim(m_qlr->text())},
            {QStringLiteral("pzr"), Text::trim(m_pzr->text())},
            {QStringLiteral("bz"), Text::trim(m_bz->text())}};
}

// ---------------------------------------------------------------------------
// Batch transfer

BasketDesign Tfrmzcgl_zcdb_batch::design() {
    // Same shape as the disposal design, with the transfer basket and the DB prefix; the save
    // button keeps its default text.
    BasketDesign d;
    d.objectName = QStringLiteral("Tfrmzcgl_zcdb_batch");
    d.caption = QStringLiteral("批量调拨资产");
    d.basket = &Basket::transfer();
    d.numberPrefix = QStringLiteral("DB");
    d.numberLabel = QStringLiteral("Lbldb_id");
    d.dateName = QStringLiteral("DTdbrq");
    d.dateCaption = QStringLiteral("调拨日期");
    d.dateColumn = QStringLiteral("dbrq");
    d.noun = QStringLiteral("待调拨资产");
    d.emptySave = QStringLiteral("表格内没有要准备调拨的资产！");
    d.noneTicked = QStringLiteral("表格内还没有选取准备调拨的资产，请选取！");
    d.saveQuestion = QStringLiteral("确实要批量调拨表格内选择的资产吗？");
    d.saved = QStringLiteral("资产调拨登记成功！");
    d.templateName = QStringLiteral("zcdb_batch");
    return d;
}

// Unlike disposal, the receiving department is a text edit with a picker button. Both the
// department and the custodian combo locate by pinyin initials when focus leaves them.
Tfrmzcgl_zcdb_batch::Tfrmzcgl_zcdb_batch(DataGrid* assets, QWidget* parent)
    : TBasketBatchForm(design(), parent), m_assets(assets) {
    using namespace MovementForm;
    QWidget* panel = entries()->parentWidget();
    m_drbm = edit(panel, QStringLiteral("Edtdrbm"));
    addPickerButton(m_drbm, QStringLiteral("输入部门的首拼可以快速定位"));
    m_xcfdd = combo(panel, QStringLiteral("Cmbxcfdd"));
    m_xbgry = combo(panel, QStringLiteral("Cmbxbgry"));
    m_xbgry->setToolTip(QStringLiteral("输入保管人员的首拼可以快速定位"));
    m_dbr = edit(panel, QStringLiteral("Edtdbr"));
    m_pzr = edit(panel, QStringLiteral("Edtpzr"));
    m_bz = edit(panel, QStringLiteral("Edtbz"));
    addRow(entries(), QStringLiteral("调入部门"), m_drbm, true);
    addRow(entries(), QStringLiteral("现存放地点"), m_xcfdd, true);
    addRow(entries(), QStringLiteral("现保管人员"), m_xbgry, true);
    addRow(entries(), QStringLiteral("调 拨 人"), m_dbr, true);
    addRow(entries(), QStringLiteral("批 准 人"), m_pzr);
    addRow(entries(), QStringLiteral("备    注"), m_bz);
    // The same completion as the single transfer; the root is left out.
    LocateByPyjmOnExit(m_drbm, Pyjm::DepartmentNoRoot,
                       QStringLiteral("调入部门栏内数值里不能出现引号，否则无法定位！"));
    LocateByPyjmOnExit(m_xbgry, Pyjm::Custodian,
                       QStringLiteral("现保管人员栏内数值里不能出现引号，否则无法定位！"));
    // The picker's action is looked up by object name among the edit's children. If no child
    // action carries this name, findChild returns null and the button click stays unconnected.
    connect(m_drbm->findChild<QAction*>(QStringLiteral("EdtdrbmButton")), &QAction::triggered, this,
            &Tfrmzcgl_zcdb_batch::EdtdrbmButtonClick);
    FormShow();
}

void Tfrmzcgl_zcdb_batch::EdtdrbmButtonClick() {
    // The chosen department is written into the department edit, with the dialog as the picker's
    // parent.
    PickDepartmentInto(m_drbm, this);
}

void Tfrmzcgl_zcdb_batch::showEntries() {
    // Locations come from cfdd_set, and custodians' names from the ygxm column of bgry; both
    // combos start blank.
    fill(m_xcfdd, QStringLiteral("cfdd_set"), QStringLiteral("cfdd"));
    fill(m_xbgry, QStringLiteral("bgry"), QStringLiteral("ygxm"));
}

std::optional<EntryProblem> Tfrmzcgl_zcdb_batch::checkEntries() const {
    // Seven values, in the order both Transfer::validate and Transfer::insertBatch take them; the
    // two lists must stay identical.
    return Transfer::validate({date(), m_drbm->text(), m_xcfdd->currentText(), m_xbgry->currentText(),
                               m_dbr->text(), m_pzr->text(), m_bz->text()});
}

SaveOutcome Tfrmzcgl_zcdb_batch::write(const QList<Basket::Row>& ticked, const QString& proposedNumber) {
    return Transfer::insertBatch(ticked,
                                 {date(), m_drbm->text(), m_xcfdd->currentText(), m_xbgry->currentText(),
                                  m_dbr->text(), m_pzr->text(), m_bz->text()},
                                 proposedNumber);
}

void Tfrmzcgl_zcdb_batch::saved(const SaveOutcome&) {
    if (m_assets) m_assets->refresh();
}

QHash<QString, QVariant> Tfrmzcgl_zcdb_batch::printValues() const {
    return {{QStringLiteral("drbm"), Text::trim(m_drbm->text())},
            {QStringLiteral("xcfdd"), Text::trim(m_xcfdd->currentText())},
            {QStringLiteral("xbgry"), Text::trim(m_xbgry->currentText())},
            {QStringLiteral("dbr"), Text::trim(m_dbr->text())},
            {QStringLiteral("pzr"), Text::trim(m_pzr->text())},
            {QStringLiteral("bz"), Text::trim(m_bz->text())}};
}

// The only design that renames the save button, to 借出(&S).
BasketDesign Tfrmzcgl_zcjc_batch::design() {
    BasketDesign d;
    d.objectName = QStringLiteral("Tfrmzcgl_zcjc_batch");
    d.caption = QStringLiteral("批量借出资产");
    d.basket = &Basket::lending();
    d.numberPrefix = QStringLiteral("JC");
    d.numberLabel = QStringLiteral("Lbllent_id");
    d.dateName = QStringLiteral("DTjcrq");
    d.dateCaption = QStringLiteral("借出日期");
    d.dateColumn = QStringLiteral("jcrq");
    d.noun = QStringLiteral("待借资产");
    d.saveText = QStringLiteral("借出(&S)");
    d.emptySave = QStringLiteral("表格内没有要准备借出的资产！");
    d.noneTicked = QStringLiteral("表格内还没有选取准备借出的资产，请选取！");
    d.saveQuestion = QStringLiteral("确实要批量借出表格内选择的资产吗？");
    d.saved = QStringLiteral("资产批量借出登记成功！");
    d.templateName = QStringLiteral("zcjc_batch");
    return d;
}

// No widget is kept in a member. Every entry is created with an object name and read back through
// field(), so these names must be unique in the dialog and must match those used in lendingEntry,
// checkTicked and printValues. The quantity accepts digits only and may be blank while typing; on
// leaving the field, a blank becomes 1. The planned return date is optional free text.
Tfrmzcgl_zcjc_batch::Tfrmzcgl_zcjc_batch(QWidget* parent) : TBasketBatchForm(design(), parent) {
    using namespace MovementForm;
    QWidget* panel = entries()->parentWidget();
    QLineEdit* jybm = edit(panel, QStringLiteral("Edtjybm"));
    addPickerButton(jybm, QStringLiteral("点击选择借用部门"));
    QLineEdit* jysl = edit(panel, QStringLiteral("Edtjysl"));
    jysl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), jysl));
    QLineEdit* nhrq = edit(panel, QStringLiteral("DTnhrq"));
    nhrq->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    nhrq->setToolTip(QStringLiteral("可以不填；格式：yyyy-mm-dd"));
    addRow(entries(), QStringLiteral("借 出 人"), edit(panel, QStringLiteral("Edtjcr")));
    addRow(entries(), QStringLiteral("借用部门"), jybm, true);
    addRow(entries(), QStringLiteral("借 用 人"), edit(panel, QStringLiteral("Edtjyr")));
    addRow(entries(), QStringLiteral("借用数量"), jysl, true);
    addRow(entries(), QStringLiteral("批 准 人"), edit(panel, QStringLiteral("Edtpzr")));
    addRow(entries(), QStringLiteral("拟还日期"), nhrq);
    addRow(entries(), QStringLiteral("备    注"), edit(panel, QStringLiteral("Edtbz")));
    connect(jysl, &QLineEdit::editingFinished, this, [jysl] {
        if (Text::trim(jysl->text()).isEmpty()) jysl->setText(QStringLiteral("1"));
    });
    connect(jybm->findChild<QAction*>(QStringLiteral("EdtjybmButton")), &QAction::triggered, this,
            &Tfrmzcgl_zcjc_batch::EdtjybmButtonClick);
    FormShow();
}

QLineEdit* Tfrmzcgl_zcjc_batch::field(const char* name) const {
    // findChild searches the whole dialog, not only the entry panel, and returns the first
    // QLineEdit with that object name.
    return findChild<QLineEdit*>(QLatin1String(name));
}

void Tfrmzcgl_zcjc_batch::EdtjybmButtonClick() {
    PickDepartmentInto(field("Edtjybm"), this);
}

void Tfrmzcgl_zcjc_batch::showEntries() {
    // The quantity is reset to 1 each time the entries are shown.
    field("Edtjysl")->setText(QStringLiteral("1"));
}

namespace {
// Reads the eight entries by name, in the order of Lending::Entry's fields. Both checkEntries and
// write build their entry here, so they always see the same values. The date comes from the base's
// date edit.
Lending::Entry lendingEntry(const QDate& date, const std::function<QLineEdit*(const char*)>& f) {
    return {date,
            f("Edtjcr")->text(),
            f("Edtjybm")->text(),
            f("Edtjyr")->text(),
            f("Edtjysl")->text(),
            f("Edtpzr")->text(),
            f("DTnhrq")->text(),
            f("Edtbz")->text()};
}
} // namespace

std::optional<EntryProblem> Tfrmzcgl_zcjc_batch::checkEntries() const {
    // The check is also given today's date from Clock, separate from the lending date entered in
    // the form.
    return Lending::validateBatch(lendingEntry(date(), [this](const char* n) { return field(n); }),
                                  Clock::today());
}

// The requested quantity parses as 0 when the field is blank. For each ticked asset, the open
// quantity is read from the database (one query per row) and passed with the row's zcsl to
// Lending::batchRowRefusal. The first refusal shows its text and returns focus to the list; a
// database error shows the exception. Either way, the save stops before the question.
bool Tfrmzcgl_zcjc_batch::checkTicked(const QList<Basket::Row>& ticked) {
    const qint64 n = Text::trim(field("Edtjysl")->text()).toInt();
    for (const Basket::Row& r : ticked) {
        const QString code = r.value(QStringLiteral("zcbh"));
        std::optional<QString> refusal;
        try {
            refusal = Lending::batchRowRefusal(code, r.value(QStringLiteral("zcmc")), n,
                                               Lending::openQuantity(code),
                                               r.value(QStringLiteral("zcsl")).toLongLong());
        } catch (const DbError& e) {
            Msg::exception(e.message());
            return false;
        }
        if (refusal) {
            Msg::show(QStringLiteral("提醒"), *refusal, MsgIcon::Warning);
            list()->setFocus();
            return false;
        }
    }
    return true;
}

SaveOutcome Tfrmzcgl_zcjc_batch::write(const QList<Basket::Row>& ticked, const QString& proposedNumber) {
    // Only the asset codes go to the lending insert; the other basket columns are not used in the
    // write.
    QStringList codes;
    for (const Basket::Row& r : ticked)
        codes << r.value(QStringLiteral("zcbh"));
    return Lending::insertBatch(codes, lendingEntry(date(), [this](const char* n) { return field(n); }),
                                proposedNumber);
}

// The quantity prints as a number (0 when blank), and the planned return date goes through
// Lending::plannedReturn instead of being printed as typed.
QHash<QString, QVariant> Tfrmzcgl_zcjc_batch::printValues() const {
    return {{QStringLiteral("jybm"), Text::trim(field("Edtjybm")->text())},
            {QStringLiteral("jcr"), Text::trim(field("Edtjcr")->text())},
            {QStringLiteral("jyr"), Text::trim(field("Edtjyr")->text())},
            {QStringLiteral("jysl"), Text::trim(field("Edtjysl")->text()).toInt()},
            {QStringLiteral("pzr"), Text::trim(field("Edtpzr")->text())},
            {QStringLiteral("nhrq"), Lending::plannedReturn(field("DTnhrq")->text())},
            {QStringLiteral("bz"), Text::trim(field("Edtbz")->text())}};
}
