/*
 * Provides the ID-number lookup dialog: a line edit for the number and six read-only fields filled
 * from one decoding. The region table is loaded when the dialog is built, from the given file or
 * the compiled-in resource. A failed load is reported at once, but the dialog stays usable with
 * region names shown as unknown. BtnokClick, reached by the button or by Enter in the edit,
 * decodes the text and hands the values to showResult in the order the fields were added.
 */
#include "idcardsearch.h"

#include "core/appinfo.h"
#include "utilities/idcard.h"
#include "core/msg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmshengfenidsearch::Tfrmshengfenidsearch(const QString& regionFile, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmshengfenidsearch"));
    setWindowTitle(QStringLiteral("身份证号码查询"));

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("leIDNum"));
    // 18 is the longer form's length. Shorter input is left to ParseIDNum, which accepts only 15
    // or 18 characters.
    m_number->setMaxLength(18);
    auto* prompt = new QLabel(QStringLiteral("请输入15位或18位身份证号码"), this);
    prompt->setBuddy(m_number);

    auto* group = new QGroupBox(QStringLiteral("身份证号码信息"), this);
    auto* results = new QFormLayout(group);
    addResultField(results, QStringLiteral("leRegionCode"), QStringLiteral("地区代码"));
    addResultField(results, QStringLiteral("leRegionStr"), QStringLiteral("地区名称"));
    addResultField(results, QStringLiteral("leBirthday"), QStringLiteral("生日"));
    addResultField(results, QStringLiteral("leSex"), QStringLiteral("性别"));
    addResultField(results, QStringLiteral("leIDNumType"), QStringLiteral("类型"));
    addResultField(results, QStringLiteral("leChecksum"), QStringLiteral("校验"));

    auto* ok = new QPushButton(QStringLiteral("查询(&S)"), this);
    ok->setObjectName(QStringLiteral("Btnok"));
    auto* close = new QPushButton(QStringLiteral("取消(&C)"), this);
    close->setObjectName(QStringLiteral("Btnclose"));
    // Enter in the number searches; no button is the dialog's default, so
    // Enter does not also close the dialog.
    ok->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &Tfrmshengfenidsearch::BtnokClick);
    connect(m_number, &QLineEdit::returnPressed, this, &Tfrmshengfenidsearch::BtnokClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_number);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(360, sizeHint().height());

    // The table is process-wide and the load clears it first, so each new dialog replaces whatever
    // an earlier one loaded.
    if (!LoadRegionCodes(regionFile.isEmpty() ? QString::fromLatin1(RegionCodeResource) : regionFile))
        Msg::show(AppInfo::title(), QStringLiteral("找不到身份证数据文件。"), MsgIcon::None);
}

QLineEdit* Tfrmshengfenidsearch::addResultField(QFormLayout* form, const QString& name,
                                                const QString& caption) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    form->addRow(caption, edit);
    // m_results keeps creation order, which showResult relies on to match each value to its field.
    m_results.append(edit);
    return edit;
}

void Tfrmshengfenidsearch::showResult(const QStringList& values) {
    // values.value(i) gives an empty string past the list's end, so passing an empty list clears
    // every field.
    for (qsizetype i = 0; i < m_results.size(); ++i)
        m_results[i]->setText(values.value(i));
}

void Tfrmshengfenidsearch::BtnokClick() {
    TIDNumInfo info;
    // The text is passed as typed, so surrounding spaces make the number invalid.
    if (!ParseIDNum(m_number->text(), info)) {
        Msg::info(QStringLiteral("输入的身份证号码不正确！"));
        showResult({});
        return;
    }
    const QString unknown = QStringLiteral("未知");
    QString sex = unknown;
    if (info.sex == 1)
        sex = QStringLiteral("男");
    else if (info.sex == 2)
        sex = QStringLiteral("女");
    // The six values must follow the fields' order: code, region, birthday, sex, kind, check. The
    // region is named only after a successful parse, and a failed lookup shows as unknown. An
    // 18-character number reaching this point has passed its check.
    showResult({info.regionCode, FillRegionName(info) ? info.regionName : unknown,
                QStringLiteral("%1年%2月%3日")
                    .arg(info.birthday.year())
                    .arg(info.birthday.month())
                    .arg(info.birthday.day()),
                sex, info.kind == 0 ? QStringLiteral("15位号码") : QStringLiteral("18位号码"),
                info.kind == 0 ? QStringLiteral("无校验") : QStringLiteral("校验正确")});
}
