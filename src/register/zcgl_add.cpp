/*
 * Builds and runs the asset card dialog, which adds, copy-adds or modifies one asset record. The
 * controls are made from two static field tables and kept in m_fields keyed by database column, so
 * cardValues, loadRow, setFieldText and resetAfterAdd all work by column name. The constructor
 * builds and wires the controls. The first show loads the custom labels, the pick lists and the
 * auto-code flag, then applies the mode. Saving collects every column's text, validates it through
 * AssetSave, and hands it to a single insert, a batch insert or a modify, each of which updates
 * the DataGrid.
 */
#include "zcgl_add.h"

#include "assetcommands.h"
#include "assetfilter.h"
#include "assetrules.h"
#include "basedata/bmygzl.h"
#include "basedata/choicedept.h"
#include "basedata/dict_set.h"
#include "basedata/enterfocus.h"
#include "basedata/picklist.h"
#include "basedata/pyjm.h"
#include "basedata/treepicker.h"
#include "basedata/zclb.h"
#include "core/checkright.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/screenfit.h"
#include "core/share.h"
#include "core/txn.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/text.h"
#include "fieldchecks.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Which control a FieldDef builds: a line edit, an editable combo, or a line edit holding an
// optional yyyy-MM-dd date with a calendar popup.
enum class Kind { Edit, Combo, DateText };

// column is the key into m_fields and the saved values; name is the control's object name, which
// findChild uses later; required only colours the label blue here; a non-empty button names the
// picker button placed beside the control.
struct FieldDef {
    FieldDef(const QString& column, const QString& name, const QString& label, Kind kind = Kind::Edit,
             bool required = false, const QString& button = {})
        : column(column), name(name), label(label), kind(kind), required(required), button(button) {}
    QString column;
    QString name;
    QString label;
    Kind kind;
    bool required;
    QString button; // the picker button beside the control
};

// The upper group in tab and Enter order.
const QList<FieldDef>& upperFields() {
    // Built once and shared by the layout, the Enter chain and resetAfterAdd. Column and control
    // names do not always match (zcfl is Edtssfl, dj is Edtzcdj, yjsynx is Edtsynx), so lookups by
    // column go through m_fields and lookups by control go through the name.
    static const QList<FieldDef> f = {
        {"zcbh", "Edtzcbh", "资产编号", Kind::Edit, true},
        {"zcmc", "Cmbzcmc", "资产名称", Kind::Combo, true, "BtnSetZcmc"},
        {"ggxh", "Edtggxh", "规格型号"},
        {"xxpz", "Edtxxpz", "详细配置"},
        {"gbbm", "Edtgbbm", "国标编码"},
        {"zcfl", "Edtssfl", "所属分类", Kind::Edit, true},
        {"cfdd", "Cmbcfdd", "存放地点", Kind::Combo, true, "BtnSetCfdd"},
        {"sybm", "Cmbsybm", "使用部门", Kind::Combo, true, "BtnSetSybm"},
        {"bgry", "Cmbbgry", "保管人员", Kind::Combo, true, "BtnSetBgry"},
        {"syqk", "Cmbsyqk", "使用情况", Kind::Combo, false, "BtnSetSyqk"},
        {"sccj", "Edtsccj", "生产厂家"},
        {"ccrq", "DTccrq", "出厂日期", Kind::DateText},
        {"zjfs", "Cmbzjfs", "增加方式", Kind::Combo, false, "BtnSetZjfs"},
        {"gzrq", "DTgzrq", "购置日期", Kind::DateText, true},
        {"jldw", "Cmbjldw", "计量单位", Kind::Combo},
        {"zcsl", "Edtzcsl", "资产数量"},
        {"dj", "Edtzcdj", "资产单价"},
        {"yz", "Edtyz", "原    值"},
        {"yjsynx", "Edtsynx", "使用年限"},
        {"zjff", "Cmbzjff", "折旧方法", Kind::Combo, true},
        {"jczl", "Edtjczl", "净残值率"},
        {"ljzj", "Edtljzj", "累计折旧"},
        {"jz", "Edtjz", "净    值"},
    };
    return f;
}

// The custom group: four lists, four texts, four numbers, three dates.
const QList<FieldDef>& customFields() {
    // Built once. For example, group zdysz with i=2 gives column zdysz2, control Edtzdysz2 and
    // caption 数字项二. numerals has four entries, so no count may exceed 4.
    static const QList<FieldDef> f = [] {
        const QStringList numerals = {"一", "二", "三", "四"};
        const struct {
            const char* column;
            const char* prefix;
            const char* caption;
            Kind kind;
            int count;
        } groups[] = {{"zdylb", "Cmb", "列表项", Kind::Combo, 4},
                      {"zdywb", "Edt", "文本项", Kind::Edit, 4},
                      {"zdysz", "Edt", "数字项", Kind::Edit, 4},
                      {"zdyrq", "DT", "日期项", Kind::DateText, 3}};
        QList<FieldDef> out;
        for (const auto& g : groups)
            for (int i = 1; i <= g.count; ++i) {
                const QString column = QLatin1String(g.column) + QString::number(i);
                out.append({column, QLatin1String(g.prefix) + column,
                            QString::fromUtf8(g.caption) + numerals[i - 1], g.kind});
            }
        return out;
    }();
    return f;
}

// Pick lists filled on show: control, table, column, fixed tail.
struct PickList {
    const char* control;
    const char* table;
    const char* column;
    const char* clause;
};
// Each control named here must exist by that object name, because fillPickLists uses the findChild
// result directly. clause is passed as the tail of the query; for departments it leaves out rows
// whose pid is -1.
const PickList pickLists[] = {
    {"Cmbzcmc", "zcmc_set", "zcmc", ""},
    {"Cmbcfdd", "cfdd_set", "cfdd", ""},
    {"Cmbsybm", "bmfl", "bm_name", "WHERE pid<>-1"},
    {"Cmbbgry", "bgry", "ygxm", ""},
    {"Cmbsyqk", "syqk_set", "syqk", ""},
    {"Cmbzjfs", "zjfs_set", "zjfs", ""},
    {"Cmbjldw", "jldw_set", "jldw", ""},
    {"Cmbzdylb1", "zdy1", "zdy1", ""},
    {"Cmbzdylb2", "zdy2", "zdy2", ""},
    {"Cmbzdylb3", "zdy3", "zdy3", ""},
    {"Cmbzdylb4", "zdy4", "zdy4", ""},
    {"Cmbdjr", "operator", "czy", ""},
};

// The combo is editable so any text can be typed, and NoInsert keeps typed text out of the item
// list. setFieldText and fillPickLists rely on setting the edit text with no current index.
QComboBox* makeCombo(QWidget* parent, const QString& name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A date that may be left empty: typed as yyyy-MM-dd or picked from a
// calendar (the button in the field, named by the field's caption, or F4 and
// Alt+Down in the field).
QLineEdit* makeDateText(QWidget* parent, const QString& name, const QString& caption) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    QAction* pick =
        edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("选择") + caption);
    pick->setToolTip(QStringLiteral("选择日期"));
    // A new calendar is made on every trigger, parented to the field and deleted on close. It
    // opens on the field's date when the text parses, and on today otherwise.
    QObject::connect(pick, &QAction::triggered, edit, [edit] {
        auto* calendar = new QCalendarWidget(edit);
        calendar->setWindowFlags(Qt::Popup);
        calendar->setAttribute(Qt::WA_DeleteOnClose);
        const QDate d = Clock::parseDate(Text::trim(edit->text()));
        calendar->setSelectedDate(d.isValid() ? d : Clock::today());
        // A click and Enter both write the date as text and close the popup, which
        // WA_DeleteOnClose then frees.
        const auto take = [edit, calendar](const QDate& date) {
            edit->setText(Clock::dateText(date));
            calendar->close();
        };
        // A click on a day, or Enter on the day chosen with the arrow keys.
        QObject::connect(calendar, &QCalendarWidget::clicked, edit, take);
        QObject::connect(calendar, &QCalendarWidget::activated, edit, take);
        // A Popup is a top-level window, so it is placed in global coordinates just below the
        // field's lower-left corner.
        calendar->move(edit->mapToGlobal(QPoint(0, edit->height())));
        calendar->show();
        calendar->setFocus(Qt::PopupFocusReason);
    });
    KeyboardEntry::openPickerOnKey(edit, [pick] { pick->trigger(); });
    return edit;
}

// Stored money is read through Money::fromDb and shown as plain text in the card's edit fields.
QString moneyText(const QVariant& stored) {
    return Money::fromDb(stored).toPlainText();
}

} // namespace

// A process-wide hook that stays empty until something assigns it. BtnpictureClick calls it only
// when it is set.
std::function<void(QWidget*, const QString&)>& Tfrmzcgl_add::pictureForm() {
    static std::function<void(QWidget*, const QString&)> hook;
    return hook;
}

// The controls must exist before connectChecks wires them, and both must happen before loadRow
// fills them. Only CopyAdd loads the current grid row here. Modify loads its row on first show,
// and Add gets its defaults then.
Tfrmzcgl_add::Tfrmzcgl_add(AssetCardMode mode, DataGrid* assets, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_assets(assets) {
    setObjectName(QStringLiteral("Tfrmzcgl_add"));
    setWindowTitle(QStringLiteral("新增资产"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    connectChecks();
    if (m_mode == AssetCardMode::CopyAdd && m_assets && !m_assets->isEmpty() && m_assets->currentRow() >= 0)
        loadRow(m_assets->currentRow());
}

// Creates every control and registers it in m_fields by column, then lays them out. The named
// members are resolved by findChild only after the field loops have run, so they are null before
// that point.
void Tfrmzcgl_add::buildControls() {
    // Returns the cell layout so the caller can add extras, such as the auto checkbox or the %
    // sign, after the control and its picker button.
    auto addField = [this](const FieldDef& f, QGridLayout* grid, int row, int col) {
        auto* label = new QLabel(f.label + QStringLiteral("："), this);
        // Custom labels are named lbl plus the column so that showEvent can pass those names to
        // LoadCustomFieldNames, which renames them.
        if (f.column.startsWith(QLatin1String("zdy"))) label->setObjectName(QStringLiteral("lbl") + f.column);
        if (f.required) label->setStyleSheet(QStringLiteral("color: blue"));
        QWidget* w = nullptr;
        switch (f.kind) {
        case Kind::Edit: {
            auto* e = new QLineEdit(this);
            e->setObjectName(f.name);
            w = e;
            break;
        }
        case Kind::Combo:
            w = makeCombo(this, f.name);
            break;
        case Kind::DateText:
            w = makeDateText(this, f.name, f.label);
            break;
        }
        label->setBuddy(w);
        // Wide enough for a date and its calendar button.
        w->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
        m_fields.insert(f.column, w);
        auto* cell = new QHBoxLayout;
        cell->addWidget(w, 1);
        if (!f.button.isEmpty()) {
            auto* b = new QPushButton(QStringLiteral("…"), this);
            b->setObjectName(f.button);
            b->setFixedWidth(28);
            // F4 in a drop-down list opens its own list; Tab reaches the picker.
            cell->addWidget(b);
        }
        grid->addWidget(label, row, col * 2);
        grid->addLayout(cell, row, col * 2 + 1);
        return cell;
    };

    auto* upper = new QGroupBox(this);
    auto* upperGrid = new QGridLayout(upper);
    const QList<FieldDef>& uf = upperFields();
    // With 23 upper fields, half = (23+1)/2 = 12. Fields 0–11 fill column 0 on rows 0–11, and
    // fields 12–22 fill column 1 on rows 0–10.
    const int half = (uf.size() + 1) / 2;
    for (int i = 0; i < uf.size(); ++i) {
        QHBoxLayout* cell = addField(uf[i], upperGrid, i % half, i / half);
        // zcbh gets the 自动 checkbox after its edit, and jczl gets a % label after its edit.
        if (uf[i].column == QLatin1String("zcbh")) {
            Chkautoid = new QCheckBox(QStringLiteral("自动"), this);
            Chkautoid->setObjectName(QStringLiteral("Chkautoid"));
            Chkautoid->setToolTip(QStringLiteral("自动生成资产编号"));
            cell->addWidget(Chkautoid);
        } else if (uf[i].column == QLatin1String("jczl")) {
            cell->addWidget(new QLabel(QStringLiteral("%"), this));
        }
    }

    auto* custom = new QGroupBox(this);
    auto* customGrid = new QGridLayout(custom);
    const QList<FieldDef>& cf = customFields();
    // i%8 puts the 8 lists and texts in the first column pair and the 4 numbers and 3 dates in the
    // second.
    for (int i = 0; i < cf.size(); ++i)
        addField(cf[i], customGrid, i % 8, i / 8);

    auto* registration = new QGroupBox(this);
    auto* regGrid = new QGridLayout(registration);
    // The registration fields are built by hand rather than from a FieldDef. They are registered
    // in m_fields as djrq, bz and djr so that cardValues and loadRow treat them like any other
    // column.
    DTdjrq = new QDateEdit(this);
    DTdjrq->setObjectName(QStringLiteral("DTdjrq"));
    DTdjrq->setCalendarPopup(true);
    DTdjrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edtbz = new QPlainTextEdit(this);
    Edtbz->setObjectName(QStringLiteral("Edtbz"));
    Edtbz->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of inserting a tab character, so the memo can end the Tab chain.
    Edtbz->setTabChangesFocus(true);
    Edtbz->setFixedHeight(60);
    Cmbdjr = makeCombo(this, QStringLiteral("Cmbdjr"));
    for (QWidget* w : {static_cast<QWidget*>(DTdjrq), static_cast<QWidget*>(Cmbdjr)})
        w->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    m_fields.insert(QStringLiteral("djrq"), DTdjrq);
    m_fields.insert(QStringLiteral("bz"), Edtbz);
    m_fields.insert(QStringLiteral("djr"), Cmbdjr);
    const auto buddyLabel = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    regGrid->addWidget(buddyLabel(QStringLiteral("登记日期："), DTdjrq), 0, 0);
    regGrid->addWidget(DTdjrq, 0, 1);
    regGrid->addWidget(buddyLabel(QStringLiteral("登 记 人："), Cmbdjr), 0, 2);
    regGrid->addWidget(Cmbdjr, 0, 3);
    regGrid->addWidget(buddyLabel(QStringLiteral("备    注："), Edtbz), 1, 0);
    regGrid->addWidget(Edtbz, 1, 1, 1, 3);

    // These lookups depend on the names in upperFields; renaming a control there leaves the
    // matching member null.
    Edtzcbh = findChild<QLineEdit*>(QStringLiteral("Edtzcbh"));
    Cmbzcmc = findChild<QComboBox*>(QStringLiteral("Cmbzcmc"));
    Edtssfl = findChild<QLineEdit*>(QStringLiteral("Edtssfl"));
    Cmbcfdd = findChild<QComboBox*>(QStringLiteral("Cmbcfdd"));
    Cmbsybm = findChild<QComboBox*>(QStringLiteral("Cmbsybm"));
    Cmbbgry = findChild<QComboBox*>(QStringLiteral("Cmbbgry"));
    Cmbsyqk = findChild<QComboBox*>(QStringLiteral("Cmbsyqk"));
    Cmbzjfs = findChild<QComboBox*>(QStringLiteral("Cmbzjfs"));
    Cmbjldw = findChild<QComboBox*>(QStringLiteral("Cmbjldw"));
    Edtzcsl = findChild<QLineEdit*>(QStringLiteral("Edtzcsl"));
    Edtzcdj = findChild<QLineEdit*>(QStringLiteral("Edtzcdj"));
    Edtyz = findChild<QLineEdit*>(QStringLiteral("Edtyz"));
    Edtsynx = findChild<QLineEdit*>(QStringLiteral("Edtsynx"));
    Cmbzjff = findChild<QComboBox*>(QStringLiteral("Cmbzjff"));
    Edtjczl = findChild<QLineEdit*>(QStringLiteral("Edtjczl"));
    Edtljzj = findChild<QLineEdit*>(QStringLiteral("Edtljzj"));
    Edtjz = findChild<QLineEdit*>(QStringLiteral("Edtjz"));

    // 原值 and 净值 come only from recomputeCost and recomputeNet, and the category comes only from
    // the picker.
    Edtyz->setReadOnly(true);
    Edtjz->setReadOnly(true);
    Edtssfl->setReadOnly(true);
    QAction* chooseCategory =
        Edtssfl->addAction(style()->standardIcon(QStyle::SP_FileDialogListView), QLineEdit::TrailingPosition);
    chooseCategory->setObjectName(QStringLiteral("EdtssflButton"));
    chooseCategory->setText(QStringLiteral("选择所属分类"));
    connect(chooseCategory, &QAction::triggered, this, &Tfrmzcgl_add::EdtssflButtonClick);
    // The field is read-only: F4, Alt+Down or Space opens the category picker.
    KeyboardEntry::openPickerOnKey(
        Edtssfl, [chooseCategory] { chooseCategory->trigger(); }, KeyboardEntry::SpaceOpens);
    // The method starts unselected. setAddDefaults chooses the first item in Add mode, and loadRow
    // writes the stored text otherwise.
    Cmbzjff->addItems(AssetFilter::depreciationMethods());
    Cmbzjff->setCurrentIndex(-1);
    Cmbsybm->setToolTip(QStringLiteral("输入部门的首拼可以快速定位"));
    Cmbbgry->setToolTip(QStringLiteral("输入保管人员的首拼可以快速定位"));
    // The cast relies on the custom numbers being Kind::Edit in customFields. resetAfterAdd puts
    // the same 0 back.
    for (int i = 1; i <= 4; ++i)
        qobject_cast<QLineEdit*>(m_fields.value(QStringLiteral("zdysz%1").arg(i)))
            ->setText(QStringLiteral("0"));

    CheckBox1 = new QCheckBox(QStringLiteral("批量增加"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edtplzj = new QLineEdit(this);
    Edtplzj->setObjectName(QStringLiteral("Edtplzj"));
    Edtplzj->setFixedWidth(60);
    Edtplzj->setAccessibleName(QStringLiteral("批量增加数量"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addWidget(Edtplzj);
    // The navigation buttons are kept in m_stepButtons so showEvent can show them in Modify mode
    // only.
    const struct {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        void (Tfrmzcgl_add::*slot)();
    } steps[] = {{"Btnfirst", "第一条", QStyle::SP_MediaSkipBackward, &Tfrmzcgl_add::BtnfirstClick},
                 {"Btnpre", "上一条", QStyle::SP_MediaSeekBackward, &Tfrmzcgl_add::BtnpreClick},
                 {"Btnnext", "下一条", QStyle::SP_MediaSeekForward, &Tfrmzcgl_add::BtnnextClick},
                 {"Btnlast", "最后一条", QStyle::SP_MediaSkipForward, &Tfrmzcgl_add::BtnlastClick}};
    for (const auto& s : steps) {
        auto* b = new QPushButton(style()->standardIcon(s.icon), QString(), this);
        b->setObjectName(QLatin1String(s.name));
        b->setToolTip(QString::fromUtf8(s.hint));
        // No button is auto-default, so Enter in a field follows the focus chain instead of
        // pressing a button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, s.slot);
        buttons->addWidget(b);
        m_stepButtons.append(b);
    }
    buttons->addStretch();
    const struct {
        const char* name;
        const char* text;
        void (Tfrmzcgl_add::*slot)();
    } actions[] = {{"Btnpicture", "资产图片(&P)", &Tfrmzcgl_add::BtnpictureClick},
                   {"BtnSave", "保存(&S)", &Tfrmzcgl_add::BtnSaveClick}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(QString::fromUtf8(a.text), this);
        b->setObjectName(QLatin1String(a.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, a.slot);
        buttons->addWidget(b);
    }
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    exit->setAutoDefault(false);
    // reject goes through done(), so closing with 退出 also stores the auto-code flag.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(exit);

    // The asset's own fields on the left, the custom fields and the
    // registration on the right, so the card fits a laptop screen; on a
    // smaller one the fields scroll and the button row stays in view.
    auto* page = new QWidget(this);
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(custom);
    right->addWidget(registration);
    right->addStretch();
    columns->addWidget(upper, 0, Qt::AlignTop);
    columns->addLayout(right);
    auto* fields = new FitScrollArea(page, this);
    fields->setObjectName(QStringLiteral("ScrollBox1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addLayout(buttons);
    ScreenFit::install(this);
}

// Must run after buildControls, because every member and m_fields entry used here is dereferenced
// without a check.
void Tfrmzcgl_add::connectChecks() {
    using namespace FieldCheck;
    attachIntCheck(Edtzcsl, IntDefault::OneIfZeroValue);
    attachIntCheck(Edtsynx, IntDefault::OneIfZeroValue);
    attachMoneyCheck(Edtzcdj);
    attachMoneyCheck(Edtljzj);
    attachRateCheck(Edtjczl, QStringLiteral("净残值率"));
    attachIntCheck(Edtplzj, IntDefault::OneIfZeroValue,
                   QStringLiteral("输入的批量增加数据已经超过整型数据长度！整型数据长度只有10位。"));
    LocateByPyjmOnExit(Cmbsybm, Pyjm::DepartmentNoRoot);
    LocateByPyjmOnExit(Cmbbgry, Pyjm::Custodian);

    // Enter moves along the fields (installed after the key filters, so it
    // sees Enter first); the memo keeps its Enter. Tab takes the same way
    // and stops at the "…" button beside a field too.
    QList<QWidget*> chain;
    QList<QWidget*> tabs;
    // For example, Enter goes Cmbzcmc → Edtggxh, while Tab goes Cmbzcmc → BtnSetZcmc → Edtggxh.
    for (const QList<FieldDef>* list : {&upperFields(), &customFields()})
        for (const FieldDef& f : *list) {
            chain << m_fields.value(f.column);
            tabs << chain.last();
            if (!f.button.isEmpty()) tabs << findChild<QPushButton*>(f.button);
        }
    // Then the registration box as it shows: 登记日期 and 登记人 on one row,
    // the memo below them (the memo keeps Enter for its lines; Tab leaves
    // it for the buttons).
    chain << DTdjrq << Cmbdjr << Edtbz;
    tabs << DTdjrq << Cmbdjr << Edtbz;
    // The chain links each control to the next: 23 + 15 + 3 = 41 controls give 40 links, and the
    // memo, being last, gets none.
    for (int i = 0; i + 1 < chain.size(); ++i)
        MoveFocusOnEnter(chain[i], chain[i + 1]);
    FocusNextOnEnter::chainTabs(tabs);

    // A change to price or quantity recomputes 原值 and then 净值; a change to 累计折旧 recomputes only
    // 净值.
    connect(Edtzcdj, &QLineEdit::textChanged, this, &Tfrmzcgl_add::recomputeCost);
    connect(Edtzcsl, &QLineEdit::textChanged, this, &Tfrmzcgl_add::recomputeCost);
    connect(Edtljzj, &QLineEdit::textChanged, this, &Tfrmzcgl_add::recomputeNet);
    // The connection uses clicked rather than toggled, so setChecked in showEvent does not fire
    // it; showEvent calls ChkautoidClick itself.
    connect(Chkautoid, &QCheckBox::clicked, this, &Tfrmzcgl_add::ChkautoidClick);

    const struct {
        const char* name;
        void (Tfrmzcgl_add::*slot)();
    } pickers[] = {
        {"BtnSetZcmc", &Tfrmzcgl_add::BtnSetZcmcClick}, {"BtnSetCfdd", &Tfrmzcgl_add::BtnSetCfddClick},
        {"BtnSetSybm", &Tfrmzcgl_add::BtnSetSybmClick}, {"BtnSetBgry", &Tfrmzcgl_add::BtnSetBgryClick},
        {"BtnSetSyqk", &Tfrmzcgl_add::BtnSetSyqkClick}, {"BtnSetZjfs", &Tfrmzcgl_add::BtnSetZjfsClick}};
    // Each name must be a button named in upperFields, otherwise findChild returns null and the
    // connect fails.
    for (const auto& p : pickers)
        connect(findChild<QPushButton*>(QLatin1String(p.name)), &QPushButton::clicked, this, p.slot);
}

QWidget* Tfrmzcgl_add::control(const QString& column) const {
    return m_fields.value(column);
}

// Reads a control by its type. A QDateEdit always gives a date text, while a DateText field is a
// QLineEdit and may be empty. An unknown column gives an empty string.
QString Tfrmzcgl_add::fieldText(const QString& column) const {
    QWidget* w = control(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* d = qobject_cast<QDateEdit*>(w)) return Clock::dateText(d->date());
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return {};
}

// Combos are set to index -1 before the text so no list item replaces it. A date edit keeps its
// current date when the text does not parse. An unknown column does nothing.
void Tfrmzcgl_add::setFieldText(const QString& column, const QString& text) {
    QWidget* w = control(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(-1);
        c->setEditText(text);
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        const QDate date = Clock::parseDate(text);
        if (date.isValid()) d->setDate(date);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(text);
    }
}

// Holds one entry per m_fields column, including djrq, bz and djr, as untrimmed text.
AssetSave::CardValues Tfrmzcgl_add::cardValues() const {
    AssetSave::CardValues v;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        v.insert(it.key(), fieldText(it.key()));
    return v;
}

// Writes each stored schema column into its control; setFieldText ignores columns that have no
// control. Integers go through toLongLong, so a null shows as 0.
void Tfrmzcgl_add::loadRow(int row) {
    // In column order: quantity and price come before the stored 原值,
    // 累计折旧 and 净值, so the stored values are what the card shows.
    for (const Schema::Column& c : Schema::assetColumns()) {
        const QVariant stored = m_assets->value(row, c.name);
        switch (c.type) {
        case Schema::ColType::Money:
            setFieldText(c.name, moneyText(stored));
            break;
        case Schema::ColType::Integer:
            setFieldText(c.name, QString::number(stored.toLongLong()));
            break;
        default:
            setFieldText(c.name, stored.toString());
            break;
        }
    }
    // saveModify passes the stored code to AssetSave::modify and refreshes the grid row by the key
    // kept here.
    if (m_mode == AssetCardMode::Modify) {
        m_rowKey = m_assets->model()->keyAt(row);
        m_storedCode = m_assets->value(row, QStringLiteral("zcbh")).toString();
    }
}

// Runs on first show. Putting the saved text back keeps the values that a CopyAdd card loaded in
// the constructor.
void Tfrmzcgl_add::fillPickLists() {
    for (const PickList& p : pickLists) {
        auto* combo = findChild<QComboBox*>(QLatin1String(p.control));
        const QString text = combo->currentText();
        FillPickList(combo, QLatin1String(p.table), QLatin1String(p.column), QLatin1String(p.clause));
        // Items never replace what the box already shows.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

// Used on the first Add show and after each add. Setting quantity and price fires recomputeCost,
// giving 原值 1 × 0 = 0. The operator's name is typed into 登记人 rather than selected from the list.
void Tfrmzcgl_add::setAddDefaults() {
    const struct {
        QLineEdit* edit;
        const char* text;
    } defaults[] = {{Edtzcsl, "1"}, {Edtzcdj, "0"}, {Edtyz, "0"},  {Edtsynx, "1"},
                    {Edtjz, "0"},   {Edtjczl, "0"}, {Edtljzj, "0"}};
    for (const auto& d : defaults)
        d.edit->setText(QLatin1String(d.text));
    Cmbzjff->setCurrentIndex(0);
    DTdjrq->setDate(Clock::today());
    Cmbdjr->setCurrentIndex(-1);
    Cmbdjr->setEditText(Session().CurrentCzy);
}

void Tfrmzcgl_add::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The setup runs once, on the first non-spontaneous show, and m_shown guards it.
    if (event->spontaneous() || m_shown) return;
    m_shown = true;
    try {
        QHash<QString, QString> labels;
        for (const FieldDef& f : customFields())
            labels.insert(f.column, QStringLiteral("lbl") + f.column);
        FieldCheck::LoadCustomFieldNames(this, labels);
        // The auto-code flag is read from baseset.ZCID_Add. Since setChecked emits no clicked, the
        // call below proposes the code itself.
        Chkautoid->setChecked(
            Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT ZCID_Add FROM baseset")).toInt() != 0);
        if (Chkautoid->isChecked()) ChkautoidClick();
        fillPickLists();
    } catch (const DbError& e) {
        // A database error is reported, and the visibility and mode setup below still runs.
        Msg::exception(e.message());
    }
    const bool modify = m_mode == AssetCardMode::Modify;
    for (QPushButton* b : m_stepButtons)
        b->setVisible(modify);
    CheckBox1->setVisible(m_mode == AssetCardMode::Add);
    Edtplzj->setVisible(m_mode == AssetCardMode::Add);
    // ChkautoidClick does nothing in Modify mode, so the checkbox is hidden there.
    Chkautoid->setVisible(!modify);
    switch (m_mode) {
    case AssetCardMode::Modify:
        setWindowTitle(QStringLiteral("修改资产信息"));
        if (m_assets && m_assets->currentRow() >= 0) loadRow(m_assets->currentRow());
        break;
    case AssetCardMode::CopyAdd:
        setWindowTitle(QStringLiteral("复制--新增资产信息"));
        break;
    case AssetCardMode::Add:
        setWindowTitle(QStringLiteral("新增资产信息"));
        setAddDefaults();
        break;
    }
}

// Every close, whether accepted or rejected, writes the auto-code checkbox to baseset for the next
// card. In Modify mode the box is hidden and nothing is written. A database error is reported and
// the dialog still closes.
void Tfrmzcgl_add::done(int result) {
    if (m_mode != AssetCardMode::Modify) {
        try {
            Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE baseset SET ZCID_Add=?"),
                      {Chkautoid->isChecked() ? 1 : 0});
        } catch (const DbError& e) {
            Msg::exception(e.message());
        }
    }
    QDialog::done(result);
}

// On a database error the code field keeps its text.
void Tfrmzcgl_add::proposeCode() {
    try {
        Edtzcbh->setText(AssetRules::NextAssetCode());
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
}

// Checking the box proposes a code and moves focus on to the name. Unchecking clears the code and
// puts the focus there for typing.
void Tfrmzcgl_add::ChkautoidClick() {
    if (m_mode == AssetCardMode::Modify) return;
    if (Chkautoid->isChecked()) {
        proposeCode();
        Cmbzcmc->setFocus();
    } else {
        Edtzcbh->clear();
        Edtzcbh->setFocus();
    }
}

// 原值 = quantity x price while both convert; text that is still being typed
// (a lone point, say) leaves the values as they are until it converts.
void Tfrmzcgl_add::recomputeCost() {
    const QString quantity = Text::trim(Edtzcsl->text());
    const QString price = Text::trim(Edtzcdj->text());
    // An empty quantity or price sets 原值 to 0 before the net is recomputed.
    if (quantity.isEmpty() || price.isEmpty()) {
        Edtyz->setText(QStringLiteral("0"));
    } else {
        int n = 0;
        Money p;
        // For example, quantity 3 and price 12.5 give 原值 37.5, and with 累计折旧 7.5 recomputeNet then
        // gives 净值 30.
        if (!FieldCheck::readWhole(quantity, &n) || !FieldCheck::readAmount(price, &p)) return;
        // A product beyond the range of amounts shows nothing; saving names it.
        const std::optional<Money> cost = p.times(n);
        if (!cost) {
            Edtyz->clear();
            Edtjz->clear();
            return;
        }
        Edtyz->setText(cost->toPlainText());
    }
    recomputeNet();
}

// 净值 = 原值 − 累计折旧. If either is empty the result is 0. Text that does not read as an amount leaves
// 净值 unchanged, and a result out of range clears it.
void Tfrmzcgl_add::recomputeNet() {
    const QString cost = Text::trim(Edtyz->text());
    const QString depreciation = Text::trim(Edtljzj->text());
    if (cost.isEmpty() || depreciation.isEmpty()) {
        Edtjz->setText(QStringLiteral("0"));
        return;
    }
    Money c, d;
    if (!FieldCheck::readAmount(cost, &c) || !FieldCheck::readAmount(depreciation, &d)) return;
    const std::optional<Money> net = c.minus(d);
    if (net)
        Edtjz->setText(net->toPlainText());
    else
        Edtjz->clear();
}

// Focuses the control whose object name matches problem.control, if one exists, so the names
// AssetSave reports must match the object names used here.
void Tfrmzcgl_add::refuse(const AssetSave::Problem& problem) {
    Msg::show(problem.caption, problem.message, problem.icon);
    if (QWidget* w = findChild<QWidget*>(problem.control)) w->setFocus();
}

void Tfrmzcgl_add::BtnSaveClick() {
    // The box the focus is in completes as leaving it would: the
    // accelerator saves without taking the focus out.
    LocateFocusedByPyjm(this);
    const AssetSave::CardValues v = cardValues();
    // Batch applies only in Add mode, so in CopyAdd the hidden checkbox is ignored.
    const bool batch = m_mode == AssetCardMode::Add && CheckBox1->isChecked();
    // The batch count is checked only for a batch; nullopt tells validate there is no count.
    if (auto problem = AssetSave::validate(v, batch ? std::optional<QString>(Edtplzj->text()) : std::nullopt))
        return refuse(*problem);
    if (m_mode == AssetCardMode::Modify)
        saveModify(v);
    else if (batch)
        saveBatch(v);
    else
        saveOne(v);
}

namespace {
// The new row is found by its code so the grid can be moved to it after refreshing.
QVariant idOfCode(const QString& code) {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT id FROM zcinfo WHERE zcbh=?"), {code});
}
} // namespace

// A problem from insertOne is shown and the card keeps its values. A database error skips both the
// success message and the reset.
void Tfrmzcgl_add::saveOne(const AssetSave::CardValues& v) {
    const QString code = Text::trim(v.value(QStringLiteral("zcbh")));
    try {
        if (auto problem = AssetSave::insertOne(v)) return refuse(*problem);
        if (m_assets) m_assets->refreshAndLocate(idOfCode(code));
    } catch (const DbError& e) {
        return Msg::exception(e.message());
    }
    Msg::info(QStringLiteral("资产〖%1〗信息录入成功！").arg(Text::trim(v.value(QStringLiteral("zcmc")))));
    resetAfterAdd();
}

void Tfrmzcgl_add::saveBatch(const AssetSave::CardValues& v) {
    // n comes from the same count text that validate checked.
    const int n = Text::trim(Edtplzj->text()).toInt();
    // A declined question keeps the typed values.
    if (!Msg::question(QStringLiteral("确实要批量增加%1个资产资料吗？").arg(n))) return;
    try {
        BusyCursor busy;
        AssetSave::insertBatch(v, n);
    } catch (const DbError& e) {
        RestoreCursor();
        Msg::exception(e.message());
        // After a failed batch the grid is still refreshed before returning.
        if (m_assets) m_assets->refresh();
        return;
    }
    try {
        // The highest id is taken as the last row inserted, and the grid is moved to it.
        if (m_assets)
            m_assets->refreshAndLocate(
                Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT max(id) FROM zcinfo")));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    Msg::info(QStringLiteral("批量增加了%1个资产资料！").arg(n), QStringLiteral("提醒"));
    resetAfterAdd();
}

// On success the stored code becomes the trimmed new code, so a second save from the same card
// modifies the row under its new code. The grid row is refreshed by the key taken in loadRow.
void Tfrmzcgl_add::saveModify(const AssetSave::CardValues& v) {
    try {
        if (auto problem = AssetSave::modify(m_storedCode, v)) return refuse(*problem);
    } catch (const DbError& e) {
        return Msg::exception(e.message());
    }
    m_storedCode = Text::trim(v.value(QStringLiteral("zcbh")));
    if (m_assets) m_assets->updateRow(m_rowKey);
    Msg::info(QStringLiteral("资产〖%1〗信息修改成功！").arg(Text::trim(v.value(QStringLiteral("zcmc")))));
}

// Clears both field tables, puts 0 back in the custom numbers, and reapplies the add defaults,
// which reset the date and the operator. A new code is proposed when auto-code is on.
void Tfrmzcgl_add::resetAfterAdd() {
    for (const QList<FieldDef>* list : {&upperFields(), &customFields()})
        for (const FieldDef& f : *list)
            setFieldText(f.column,
                         f.column.startsWith(QLatin1String("zdysz")) ? QStringLiteral("0") : QString());
    Edtbz->clear();
    setAddDefaults();
    Edtplzj->clear();
    CheckBox1->setChecked(false);
    if (Chkautoid->isChecked()) {
        proposeCode();
        Cmbzcmc->setFocus();
    } else {
        Edtzcbh->setFocus();
    }
}

// Makes row the grid's current row and reloads the card from it; a row outside the grid shows
// passedMessage. For example, with 50 rows counted and current row 49, next asks for row 50, waits
// for the totals, and moves only if the count has grown.
void Tfrmzcgl_add::step(int row, const QString& passedMessage) {
    if (!m_assets || m_assets->isEmpty()) return;
    // Past the rows counted so far of a long list: the rest may be on its way.
    if (row >= m_assets->rowCount()) m_assets->model()->waitForTotals();
    if (row < 0 || row >= m_assets->rowCount()) return Msg::info(passedMessage);
    m_assets->setCurrentRow(row);
    loadRow(row);
}

void Tfrmzcgl_add::BtnfirstClick() {
    step(0, {});
}
void Tfrmzcgl_add::BtnpreClick() {
    step(m_assets ? m_assets->currentRow() - 1 : -1, QStringLiteral("已经到第一条数据记录！"));
}
void Tfrmzcgl_add::BtnnextClick() {
    step(m_assets ? m_assets->currentRow() + 1 : -1, QStringLiteral("已经到最后一条数据记录！"));
}
void Tfrmzcgl_add::BtnlastClick() {
    if (m_assets) m_assets->model()->waitForTotals(); // the last row, not the last counted so far
    step(m_assets ? m_assets->rowCount() - 1 : -1, {});
}

// Needs a code typed first and the zcgl_zctp right. The code is also placed in
// Session().SelectedKey before the hook, if set, is called with it.
void Tfrmzcgl_add::BtnpictureClick() {
    const QString code = Text::trim(Edtzcbh->text());
    if (code.isEmpty()) {
        Msg::warning(QStringLiteral("请先填写要增加资产图片的资产编号！"), QStringLiteral("提醒"));
        Edtzcbh->setFocus();
        return;
    }
    if (!CheckRight(QStringLiteral("zcgl_zctp"))) return;
    Session().SelectedKey = code;
    if (pictureForm()) pictureForm()(this, code);
}

// Needs the base_zclb right; an empty result from the picker keeps the current category.
void Tfrmzcgl_add::EdtssflButtonClick() {
    if (!CheckRight(QStringLiteral("base_zclb"))) return;
    const QString chosen = Tfrmzclb::choose(this, Edtssfl->text());
    if (!chosen.isEmpty()) Edtssfl->setText(chosen);
}

namespace {
// Opens the picker on the combo's current text and applies a choice only when one is returned.
void pickFromDictionary(DictKind kind, QComboBox* combo, QWidget* parent) {
    if (const auto choice = OpenDictPicker(kind, parent, combo->currentText()))
        ApplyDictChoice(combo, *choice);
}
} // namespace

void Tfrmzcgl_add::BtnSetZcmcClick() {
    pickFromDictionary(DictKind::Zcmc, Cmbzcmc, this);
}
void Tfrmzcgl_add::BtnSetCfddClick() {
    pickFromDictionary(DictKind::Cfdd, Cmbcfdd, this);
}
void Tfrmzcgl_add::BtnSetSyqkClick() {
    pickFromDictionary(DictKind::Syqk, Cmbsyqk, this);
}
void Tfrmzcgl_add::BtnSetZjfsClick() {
    pickFromDictionary(DictKind::Zjfs, Cmbzjfs, this);
}

// An empty result from the tree picker keeps the typed department.
void Tfrmzcgl_add::BtnSetSybmClick() {
    const QString chosen = TTreePicker::choose<Tfrmchoicedept>(this, Cmbsybm->currentText());
    if (!chosen.isEmpty()) Cmbsybm->setEditText(chosen);
}

// An empty result keeps the typed custodian.
void Tfrmzcgl_add::BtnSetBgryClick() {
    const QString chosen = ChooseCustodian(this, Cmbbgry->currentText());
    if (!chosen.isEmpty()) Cmbbgry->setEditText(chosen);
}

// Checks the permission for the mode through AssetCommands before showing the card; the CopyAdd
// and Modify checks also get the grid.
void OpenAssetCard(QWidget* parent, DataGrid* assets, AssetCardMode mode) {
    bool allowed = false;
    switch (mode) {
    case AssetCardMode::Add:
        allowed = AssetCommands::canAdd();
        break;
    case AssetCardMode::CopyAdd:
        allowed = AssetCommands::canCopyAdd(assets);
        break;
    case AssetCardMode::Modify:
        allowed = AssetCommands::canModify(assets);
        break;
    }
    if (allowed) ShowAssetCard(parent, assets, mode);
}

// Shows the card modally with no permission check. The card lives on the stack until Modal::exec
// returns.
void ShowAssetCard(QWidget* parent, DataGrid* assets, AssetCardMode mode) {
    Tfrmzcgl_add card(mode, assets, parent);
    Modal::exec(&card);
}
