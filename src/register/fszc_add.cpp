/*
 * Lets the user add or modify attached-equipment items of one asset. The asset's own data is shown
 * read-only beside the item's fields. In add mode the dialog stays open after each save and clears
 * itself for the next item. In modify mode it edits the current row of the items grid and steps
 * through that grid with the first, previous, next and last buttons. Checks and writes go through
 * Fssb, and each successful save emits saved with the row id so that the grid can show the row.
 */
#include "fszc_add.h"

#include "basedata/picklist.h"
#include "core/focusexit.h"
#include "core/msg.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "fieldchecks.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The asset's columns shown read-only.
const char* const AssetEdits[] = {"Edtzcbh", "Edtzcmc", "Edtggxh", "Edtgzrq", "Edtsybm", "Edtbgry"};
const char* const AssetCaptions[] = {"资产编号", "资产名称", "规格型号", "购置日期", "使用部门", "保管人员"};
} // namespace

// m_items is the grid being edited. Modify mode reads its current key and moves its current row,
// so it has to stay alive while the dialog is open.
Tfrmfszc_add::Tfrmfszc_add(const QString& assetCode, DataGrid* items, bool addMode, QWidget* parent)
    : QDialog(parent), m_assetCode(assetCode), m_items(items), m_addMode(addMode) {
    setObjectName(QStringLiteral("Tfrmfszc_add"));
    setWindowTitle(addMode ? QStringLiteral("添加附属资产设备资料") : QStringLiteral("修改附属资产设备资料"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* assetBox = new QGroupBox(QStringLiteral("主资产"), this);
    auto* assetForm = new QFormLayout(assetBox);
    // The six read-only edits follow AssetEdits and AssetCaptions index by index; loadAsset relies
    // on the same order.
    for (int i = 0; i < 6; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(AssetEdits[i]));
        e->setReadOnly(true);
        // With NoFocus, Tab and the Enter-to-next-field navigation skip the read-only asset
        // fields.
        e->setFocusPolicy(Qt::NoFocus);
        assetForm->addRow(QString::fromUtf8(AssetCaptions[i]), e);
    }

    auto* itemBox = new QGroupBox(QStringLiteral("附属资产设备"), this);
    auto* itemForm = new QFormLayout(itemBox);
    // Controls are later found again through their object names, by edit() and by the control name
    // that a validation problem returns, so these names must match those used elsewhere.
    const auto input = [&](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        itemForm->addRow(caption, e);
        return e;
    };
    input("Edtfszcbh", QStringLiteral("附属资产设备编号"));
    input("Edtfszcmc", QStringLiteral("附属资产设备名称"));
    input("Edtfszcggxh", QStringLiteral("规格型号"));
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("Cmbfszcjldw"));
    m_unit->setEditable(true);
    itemForm->addRow(QStringLiteral("计量单位"), m_unit);
    QLineEdit* quantity = input("Edtsl", QStringLiteral("数    量"));
    FieldCheck::installKeyFilter(quantity, FieldCheck::Keys::Digits);
    // The event filter recomputes the total when focus leaves the quantity or price field (see
    // eventFilter).
    quantity->installEventFilter(this);
    QLineEdit* price = input("Edtdj", QStringLiteral("单    价"));
    FieldCheck::installKeyFilter(price, FieldCheck::Keys::DigitsAndPoint);
    price->installEventFilter(this);
    QLineEdit* total = input("Edtzje", QStringLiteral("总 金 额"));
    total->setReadOnly(true);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DTdjrq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    itemForm->addRow(QStringLiteral("登记日期："), m_date);
    input("Edtbz", QStringLiteral("备    注："));

    auto* buttons = new QHBoxLayout;
    const auto stepButton = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon,
                                void (Tfrmfszc_add::*slot)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setIcon(style()->standardIcon(icon));
        // The step buttons exist in both modes but are only visible when modifying; in add mode
        // there is no current row to step from.
        b->setVisible(!addMode);
        connect(b, &QToolButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    stepButton("Btnfirst", QStringLiteral("第一条"), QStyle::SP_MediaSkipBackward,
               &Tfrmfszc_add::BtnfirstClick);
    stepButton("Btnpre", QStringLiteral("上一条"), QStyle::SP_MediaSeekBackward, &Tfrmfszc_add::BtnpreClick);
    stepButton("Btnnext", QStringLiteral("下一条"), QStyle::SP_MediaSeekForward, &Tfrmfszc_add::BtnnextClick);
    stepButton("Btnlast", QStringLiteral("最后一条"), QStyle::SP_MediaSkipForward,
               &Tfrmfszc_add::BtnlastClick);
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("保存(&S)"), this);
    save->setObjectName(QStringLiteral("BtnSave"));
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    // Auto-default is off so that Enter moves to the next field instead of pressing Save.
    save->setAutoDefault(false);
    exit->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &Tfrmfszc_add::BtnSaveClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(save);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(assetBox);
    boxes->addWidget(itemBox);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FocusNextOnEnter::install(this);

    // If the unit pick list fails to load, the error is reported and the dialog still opens with
    // an editable, empty unit box.
    try {
        FillPickList(m_unit, QStringLiteral("jldw_set"), QStringLiteral("jldw"));
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    if (addMode) {
        loadAsset();
        resetForNext();
    } else {
        loadCurrent();
    }
}

// Returns nullptr when no line edit has that name; every caller here passes a name created in the
// constructor.
QLineEdit* Tfrmfszc_add::edit(const char* name) const {
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

void Tfrmfszc_add::loadAsset() {
    // If zcinfo has no row for the code, the code is still shown and the other five asset fields
    // are cleared.
    edit("Edtzcbh")->setText(m_assetCode);
    QSqlQuery q =
        Sql::exec(DM->ADOC1(), QStringLiteral("SELECT zcmc, ggxh, gzrq, sybm, bgry FROM zcinfo WHERE zcbh=?"),
                  {m_assetCode});
    const bool found = q.next();
    for (int i = 1; i < 6; ++i)
        edit(AssetEdits[i])->setText(found ? q.value(i - 1).toString() : QString());
}

// The current row of the list into the controls.
void Tfrmfszc_add::loadCurrent() {
    // If the row has gone, the controls and m_storedId keep their previous values, so a later save
    // still targets the last row that loaded.
    const auto item = Fssb::load(m_items->currentKey().toLongLong());
    if (!item) return;
    m_storedId = m_items->currentKey().toLongLong();
    // The asset code is taken from the stored row, so stepping through the grid also refreshes the
    // asset fields.
    m_assetCode = item->assetCode;
    loadAsset();
    edit("Edtfszcbh")->setText(item->code);
    edit("Edtfszcmc")->setText(item->name);
    edit("Edtfszcggxh")->setText(item->model);
    m_unit->setCurrentText(item->unit);
    edit("Edtsl")->setText(item->quantity);
    edit("Edtdj")->setText(item->price);
    edit("Edtzje")->setText(Fssb::totalText(item->quantity, item->price));
    // A stored date that does not parse is shown as today's date.
    m_date->setDate(item->date.isValid() ? item->date : Clock::today());
    edit("Edtbz")->setText(item->remark);
}

void Tfrmfszc_add::resetForNext() {
    for (const char* name : {"Edtfszcbh", "Edtfszcmc", "Edtfszcggxh", "Edtbz"})
        edit(name)->clear();
    m_unit->setCurrentText(QString());
    // Each new item starts with quantity 1 and price 0, which pass validation and give a total of
    // 0.
    edit("Edtsl")->setText(QStringLiteral("1"));
    edit("Edtdj")->setText(QStringLiteral("0"));
    edit("Edtzje")->setText(QStringLiteral("0"));
    m_date->setDate(Clock::today());
}

// Leaving the price or the quantity checks it and recomputes the total.
bool Tfrmfszc_add::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only on the quantity and price edits, which is why the static_cast
    // to QLineEdit holds.
    if (!FieldCheck::exitChecksWait())
        FocusExit::run(event, [&] {
            auto* e = static_cast<QLineEdit*>(watched);
            // An invalid quantity is handled by CheckIntEdit, with One as the IntDefault, and the
            // total is recalculated only when the check passes.
            const bool valid = e == edit("Edtdj") ? FieldCheck::CheckMoneyEdit(e)
                                                  : FieldCheck::CheckIntEdit(e, FieldCheck::IntDefault::One);
            if (valid) edit("Edtzje")->setText(Fssb::totalText(edit("Edtsl")->text(), edit("Edtdj")->text()));
        });
    // The event is always passed on, so the field still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

void Tfrmfszc_add::BtnSaveClick() {
    const Fssb::Item item{m_assetCode,
                          edit("Edtfszcbh")->text(),
                          edit("Edtfszcmc")->text(),
                          edit("Edtfszcggxh")->text(),
                          m_unit->currentText(),
                          edit("Edtdj")->text(),
                          edit("Edtsl")->text(),
                          m_date->date(),
                          edit("Edtbz")->text()};
    // m_storedId is 0 in add mode, so every save there inserts a new row. In modify mode it
    // updates the row last loaded.
    qint64 id = 0;
    try {
        if (const auto p = Fssb::validate(item, m_storedId)) {
            Msg::show(p->caption, p->message, p->icon);
            // The problem names a control by its object name, so focus lands on the field that
            // failed.
            if (QWidget* w = findChild<QWidget*>(p->control)) w->setFocus();
            return;
        }
        id = Fssb::save(item, m_storedId);
    } catch (const DbError& e) {
        Msg::exception(e.message());
        return;
    }
    const QString name = Text::trim(item.name);
    // The signal is sent before the message box, so the grid is already on the saved row while the
    // message is showing.
    emit saved(id);
    if (m_addMode) {
        Msg::info(QStringLiteral("附属资产设备〖%1〗资料录入成功！").arg(name));
        // The asset code and the date's reset to today carry over, so the next item goes under the
        // same asset.
        resetForNext();
        edit("Edtfszcbh")->setFocus();
    } else {
        Msg::info(QStringLiteral("附属资产设备〖%1〗资料修改成功！").arg(name));
        // The total is redisplayed from the saved text. This is blank if the values were changed
        // into an overflow after the last focus change, but validate has already refused that
        // case.
        edit("Edtzje")->setText(Fssb::totalText(item.quantity, item.price));
    }
}

void Tfrmfszc_add::step(int row, const QString& pastTheEnd) {
    // Past the rows counted so far of a long list: the rest may be on its way.
    if (row >= m_items->rowCount()) m_items->model()->waitForTotals();
    if (row < 0 || row >= m_items->rowCount()) {
        Msg::info(pastTheEnd);
        return;
    }
    // Moving the grid's current row first means loadCurrent reads the new row's key.
    m_items->setCurrentRow(row);
    loadCurrent();
}

void Tfrmfszc_add::BtnfirstClick() {
    step(0, {});
}

void Tfrmfszc_add::BtnpreClick() {
    // At row 0 this asks for row -1, which shows the first-record message.
    step(m_items->currentRow() - 1, QStringLiteral("已经到第一条数据记录！"));
}

void Tfrmfszc_add::BtnnextClick() {
    step(m_items->currentRow() + 1, QStringLiteral("已经到最后一条数据记录！"));
}

void Tfrmfszc_add::BtnlastClick() {
    // Waiting before the step makes rowCount the full total.
    m_items->model()->waitForTotals(); // the last row, not the last counted so far
    step(m_items->rowCount() - 1, {});
}
