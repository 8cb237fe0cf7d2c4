/*
 * Builds the custodian edit dialog's controls and layout, wires its buttons and keys, and writes
 * one person into `bgry`. In modify mode the constructor fills the boxes through ShowRecord, and
 * the four step slots move the staff list's own current row before calling ShowRecord again. As a
 * result, save and numberTaken always work on the row that is shown. BtnSaveClick checks the
 * number, quotes, name and initials in that order, then runs numberTaken and save inside one try.
 * After a write the list is refreshed onto the saved id; add mode then clears the boxes for the
 * next person, and modify mode closes the dialog.
 */
#include "bmygzl_add.h"

#include "basedata/choicedept.h"
#include "basedata/enterfocus.h"
#include "basedata/paddedcode.h"
#include "basedata/pyjm.h"
#include "basedata/workbook.h"
#include "core/dialogbuttons.h"
#include "core/keyboardentry.h"
#include "core/msg.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The order of these two items in m_left matters: index 1 means "left" in the index-changed
// handler, in ShowRecord and in save.
const QString NotLeft = QStringLiteral("未离职");
const QString Left = QStringLiteral("已离职");

// A date box's text as stored: "yyyy-MM-dd", or empty when it reads as no date.
QString storedDate(const QLineEdit* box) {
    // A text that normalizeDate does not accept is not reported; it is stored as an empty string.
    return Workbook::normalizeDate(box->text()).value_or(QString());
}
} // namespace

// Each box is parented to the dialog, so it is deleted with the dialog.
QLineEdit* Tfrmbmygzl_add::lineEdit(const QString& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
}

Tfrmbmygzl_add::Tfrmbmygzl_add(bool addMode, DataGrid* list, QWidget* parent)
    : QDialog(parent), m_addMode(addMode), m_list(list) {
    setObjectName(QStringLiteral("frmbmygzl_add"));
    setWindowTitle(addMode ? QStringLiteral("新增保管人员资料") : QStringLiteral("修改保管人员资料"));
    m_number = lineEdit(QStringLiteral("Edtygbh"));
    m_name = lineEdit(QStringLiteral("Edtygxm"));
    m_initials = lineEdit(QStringLiteral("Edtpyjm"));
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("SexCmb"));
    // Editable, so a value other than the two items can be typed, and save stores the trimmed text
    // as is.
    m_sex->setEditable(true);
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // Index -1 leaves the sex blank for a new person instead of defaulting to the first item.
    m_sex->setCurrentIndex(-1);
    m_department = lineEdit(QStringLiteral("Edtbmdw"));
    // Read-only, so the department comes only from the picker, setDepartment or ShowRecord, which
    // keeps it a name that exists in `bmfl` when chosen.
    m_department->setReadOnly(true);
    m_phone = lineEdit(QStringLiteral("Edtlxdh"));
    m_mobile = lineEdit(QStringLiteral("Edtmobile"));
    m_idCard = lineEdit(QStringLiteral("Edtsfzh"));
    m_hired = lineEdit(QStringLiteral("DTlysj"));
    m_address = lineEdit(QStringLiteral("Edtlxdz"));
    m_left = new QComboBox(this);
    m_left->setObjectName(QStringLiteral("SflzCmb"));
    m_left->addItems({NotLeft, Left});
    m_leftOn = lineEdit(QStringLiteral("DTlzsj"));
    for (QLineEdit* d : {m_hired, m_leftOn})
        d->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setObjectName(QStringLiteral("Edtbz"));
    m_remarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the remarks instead of inserting a tab character into them.
    m_remarks->setTabChangesFocus(true);

    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("BitBtn1"));
    next->setText(QStringLiteral("..."));
    next->setToolTip(QStringLiteral("自动生成人员编号"));
    next->setAccessibleName(QStringLiteral("自动生成人员编号"));
    // Generating a number is offered only when adding; a person being modified keeps the number
    // typed in the box.
    next->setVisible(addMode);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("EdtbmdwButton"));
    pick->setText(QStringLiteral("..."));
    pick->setAccessibleName(QStringLiteral("选择工作部门"));
    const auto withButton = [](QWidget* edit, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(b);
        return row;
    };
    // A row holding a box and its button gets a label of its own, the box's
    // buddy, so the box is named after it.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label(QStringLiteral("编号"), m_number), withButton(m_number, next));
    form->addRow(QStringLiteral("姓    名"), m_name);
    form->addRow(QStringLiteral("拼音简码"), m_initials);
    form->addRow(QStringLiteral("性    别"), m_sex);
    form->addRow(label(QStringLiteral("工作部门"), m_department), withButton(m_department, pick));
    form->addRow(QStringLiteral("联系电话"), m_phone);
    form->addRow(QStringLiteral("手    机"), m_mobile);
    form->addRow(QStringLiteral("身份证号"), m_idCard);
    form->addRow(QStringLiteral("录用时间"), m_hired);
    form->addRow(QStringLiteral("联系地址"), m_address);
    form->addRow(QStringLiteral("是否离职"), m_left);
    form->addRow(QStringLiteral("离职时间"), m_leftOn);
    form->addRow(QStringLiteral("备　　注"), m_remarks);

    // The flag is true only in modify mode, the mode in which the stepping slots have a current
    // row to move.
    const StepSaveExitRow buttons = makeStepSaveExitRow(this, !addMode);
    connect(buttons.first, &QPushButton::clicked, this, &Tfrmbmygzl_add::BtnfirstClick);
    connect(buttons.prior, &QPushButton::clicked, this, &Tfrmbmygzl_add::BtnpreClick);
    connect(buttons.next, &QPushButton::clicked, this, &Tfrmbmygzl_add::BtnnextClick);
    connect(buttons.last, &QPushButton::clicked, this, &Tfrmbmygzl_add::BtnlastClick);
    connect(buttons.save, &QPushButton::clicked, this, &Tfrmbmygzl_add::BtnSaveClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);

    connect(next, &QToolButton::clicked, this, &Tfrmbmygzl_add::BitBtn1Click);
    connect(pick, &QToolButton::clicked, this, &Tfrmbmygzl_add::EdtbmdwButtonClick);
    // Each button is Tab's next stop after its box; the department, filled
    // only through its picker, opens it with F4, Alt+Down or Space.
    QWidget::setTabOrder(m_number, next);
    KeyboardEntry::attachPickerButton(m_department, pick, KeyboardEntry::SpaceOpens,
                                      KeyboardEntry::ButtonTab::AfterField);
    // Typing a name overwrites the initials; emptying the name leaves the last initials in place.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Text::trim(text).isEmpty()) m_initials->setText(GetPyjm(text).toUpper());
    });
    // addItems has already set index 0 before this connect, so that first change never reached
    // setLeft.
    connect(m_left, &QComboBox::currentIndexChanged, this, [this](int index) { setLeft(index == 1); });
    // Enter walks the boxes in the order of the form; the leaving date only
    // when it can be filled.
    const QList<QWidget*> order{m_number, m_name,   m_initials, m_sex,   m_department,
                                m_phone,  m_mobile, m_idCard,   m_hired, m_address};
    // Each box's Enter moves to the next one, ending at the address, which then hands over to the
    // leaving combo.
    for (int i = 0; i + 1 < order.size(); ++i)
        MoveFocusOnEnter(order[i], order[i + 1]);
    MoveFocusOnEnter(m_address, m_left);
    MoveFocusOnEnter(m_left);
    // From the leaving date, Enter skips to the remarks.
    MoveFocusOnEnter(m_leftOn, m_remarks);

    // The combo sits at index 0 without having emitted a change, so add mode disables the leaving
    // date explicitly.
    if (addMode)
        setLeft(false);
    else
        ShowRecord();
}

void Tfrmbmygzl_add::setDepartment(const QString& name) {
    m_department->setText(name);
}

// 已离职 enables the leaving date; 未离职 empties and disables it.
void Tfrmbmygzl_add::setLeft(bool left) {
    m_leftOn->setEnabled(left);
    if (!left) m_leftOn->clear();
}

void Tfrmbmygzl_add::BitBtn1Click() {
    try {
        // When no code comes back, the number box is left unchanged; focus moves to the name
        // either way.
        if (const std::optional<QString> code = NextPaddedCode(PaddedCode::Staff)) m_number->setText(*code);
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_name->setFocus();
}

void Tfrmbmygzl_add::EdtbmdwButtonClick() {
    // The picker starts on the current department; an empty result, as on cancel, keeps the box as
    // it was.
    const QString name = TTreePicker::choose<Tfrmchoicedept>(this, m_department->text());
    if (!name.isEmpty()) m_department->setText(name);
}

void Tfrmbmygzl_add::ShowRecord() {
    BusyCursor busy;
    const auto text = [this](const char* field) {
        return m_list->currentValue(QLatin1String(field)).toString();
    };
    m_number->setText(text("ygbh"));
    // The name goes in before the initials because setting it fires the handler that regenerates
    // them; the stored `pyjm` written next then wins.
    m_name->setText(text("ygxm"));
    m_initials->setText(text("pyjm"));
    m_sex->setCurrentText(text("xb"));
    m_hired->setText(text("lysj"));
    m_department->setText(text("bmmc"));
    m_idCard->setText(text("sfzh"));
    m_phone->setText(text("lxdh"));
    m_mobile->setText(text("sj"));
    m_address->setText(text("lxdz"));
    m_remarks->setPlainText(text("bz"));
    const bool left = m_list->currentValue(QStringLiteral("sflz")).toBool();
    // setCurrentIndex emits nothing when the index is unchanged, so setLeft is called directly
    // below as well.
    m_left->setCurrentIndex(left ? 1 : 0);
    setLeft(left);
    // The date is set after setLeft, because setLeft(false) clears the box.
    m_leftOn->setText(text("lzsj"));
}

void Tfrmbmygzl_add::BtnfirstClick() {
    // Stepping moves the list's current row, so the list follows the dialog and a later save
    // updates this row.
    m_list->setCurrentRow(0);
    ShowRecord();
}

void Tfrmbmygzl_add::BtnlastClick() {
    // For a list of 5 rows this selects row 4.
    m_list->setCurrentRow(m_list->rowCount() - 1);
    ShowRecord();
}

void Tfrmbmygzl_add::BtnnextClick() {
    // With 5 rows and row 4 current, 4 + 1 >= 5 shows the message and the row stays put.
    if (m_list->currentRow() + 1 >= m_list->rowCount()) {
        Msg::info(QStringLiteral("已经到最后一条数据记录！"));
        return;
    }
    m_list->setCurrentRow(m_list->currentRow() + 1);
    ShowRecord();
}

void Tfrmbmygzl_add::BtnpreClick() {
    // Row 0, or no row (-1), stops here.
    if (m_list->currentRow() <= 0) {
        Msg::info(QStringLiteral("已经到第一条数据记录！"));
        return;
    }
    m_list->setCurrentRow(m_list->currentRow() - 1);
    ShowRecord();
}

// Another person has the number already. In modify mode the row itself does
// not count, so a change of case alone is accepted.
bool Tfrmbmygzl_add::numberTaken(const QString& number) const {
    // In add mode any row with this number counts as taken.
    if (m_addMode)
        return Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from bgry where ygbh=?"), {number}) >
               0;
    return Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from bgry where ygbh=? and id<>?"),
                      {number, m_list->currentKey()}) > 0;
}

// Writes the person (a new row, or the list's current row); returns its id.
qint64 Tfrmbmygzl_add::save(const QString& number, const QString& name) {
    // save runs only inside BtnSaveClick's try, so a database error here is shown there and the
    // list is not refreshed.
    const QSqlDatabase db = DM->ADOC1();
    const QString department = Text::trim(m_department->text());
    // An empty department box stores id 0; otherwise the id is looked up by the department name,
    // which `bmfl` keeps unique.
    const qint64 departmentId =
        department.isEmpty()
            ? 0
            : Sql::scalar(db, QStringLiteral("select id from bmfl where bm_name=?"), {department})
                  .toLongLong();
    const bool left = m_left->currentIndex() == 1;
    // The order of these values matches the column list of both the insert and the update.
    QVariantList values{number,
                        name,
                        Text::trim(m_initials->text()),
                        Text::trim(m_sex->currentText()),
                        departmentId,
                        department,
                        Text::trim(m_idCard->text()),
                        Text::trim(m_phone->text()),
                        Text::trim(m_mobile->text()),
                        Text::trim(m_address->text()),
                        Text::trim(m_remarks->toPlainText()),
                        left ? 1 : 0,
                        storedDate(m_hired),
                        left ? storedDate(m_leftOn) : QStringLiteral("")};
    if (m_addMode) {
        QSqlQuery q = Sql::exec(
            db,
            QStringLiteral("insert into bgry (ygbh, ygxm, pyjm, xb, lbid, bmmc, sfzh, lxdh, sj, lxdz, "
                           "bz, sflz, lysj, lzsj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
        // The new row's id, which BtnSaveClick uses to put the list's cursor on it.
        return q.lastInsertId().toLongLong();
    }
    const qint64 id = m_list->currentKey().toLongLong();
    // The id goes last, filling the update's `where id=?`.
    values.append(id);
    Sql::exec(
        db,
        QStringLiteral("update bgry set ygbh=?, ygxm=?, pyjm=?, xb=?, lbid=?, bmmc=?, sfzh=?, lxdh=?, sj=?, "
                       "lxdz=?, bz=?, sflz=?, lysj=?, lzsj=? where id=?"),
        values);
    return id;
}

void Tfrmbmygzl_add::clearForNext() {
    // The department box is not in this list, so the next person starts in the same department.
    for (QLineEdit* e :
         {m_number, m_name, m_initials, m_phone, m_mobile, m_idCard, m_hired, m_address, m_leftOn})
        e->clear();
    m_sex->setCurrentIndex(-1);
    // With an editable combo, index -1 alone can leave typed text behind, so the edit text is
    // cleared as well.
    m_sex->clearEditText();
    m_remarks->clear();
    m_left->setCurrentIndex(0);
    setLeft(false);
    m_number->setFocus();
}

void Tfrmbmygzl_add::BtnSaveClick() {
    const QString number = Text::trim(m_number->text());
    const QString name = Text::trim(m_name->text());
    if (number.isEmpty()) {
        Msg::info(QStringLiteral("编号不能为空！"));
        m_number->setFocus();
        return;
    }
    // Quotes are refused in the number before any database check runs.
    if (CountSubStr(number, QStringLiteral("'")) > 0) {
        Msg::info(QStringLiteral("编号中不能出现引号！"));
        m_number->setFocus();
        return;
    }
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("姓名不能为空！"));
        m_name->setFocus();
        return;
    }
    // As in the category dialog: the initials are a search key too.
    if (CountSubStr(Text::trim(m_initials->text()), QStringLiteral("'")) > 0) {
        Msg::info(QStringLiteral("拼音简码中不能出现引号！"));
        m_initials->setFocus();
        return;
    }
    qint64 id = 0;
    try {
        // Checked right before writing, inside the same try, so a lookup error also stops the
        // save.
        if (numberTaken(number)) {
            Msg::info(QStringLiteral("该编号已存在！请重新输入。"), QStringLiteral("编号重复"));
            m_number->setFocus();
            return;
        }
        id = save(number, name);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    // Runs after a successful write in both modes, so the staff list shows the saved row as
    // current.
    m_list->refreshAndLocate(id);
    if (m_addMode) {
        Msg::info(QStringLiteral("保管人员资料添加成功！"));
        clearForNext();
    } else {
        Msg::info(QStringLiteral("保管人员资料修改成功！"));
        accept();
    }
}
