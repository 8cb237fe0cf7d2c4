/*
 * Builds the import dialog and drives one import: the four radio buttons pick the Source, the
 * read-only path edit holds the chosen file, and 确定 hands both, with the asset list, to
 * StocktakingImport::run. Choosing any kind clears the path and sets the label and hint for
 * workbooks or text; 打开模板 finds or creates the template of the checked kind and opens it. While
 * run works, its progress callback updates both the dialog's bar and a separate progress window
 * whose answer can cancel. A successful import clears the path and emits imported.
 */
#include "zcpd_select_indata.h"

#include "basedata/excelimportdialog.h"
#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/openfile.h"
#include "core/progresswindow.h"
#include "core/txn.h"
#include "db/text.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using StocktakingImport::Source;

namespace {
// autoDefault is off, so a button doesn't become the dialog's default just by taking the focus.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QRadioButton* radio(const QString& name, const QString& text, QWidget* parent) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}
} // namespace

Tfrmzcpd_select_indata::Tfrmzcpd_select_indata(const AssetListQuery& assets, QWidget* parent)
    : QDialog(parent), m_assets(assets) {
    setObjectName(QStringLiteral("frmzcpd_select_indata"));
    setWindowTitle(QStringLiteral("资产盘点外部数据选择"));

    m_pathLabel = new QLabel(QStringLiteral("外部Excel盘点数据文件位置："), this);
    m_pathLabel->setObjectName(QStringLiteral("LblHint1"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("EdtFilePath"));
    // The path is typed never; only BitBtn1Click sets it and a change of kind or a successful
    // import clears it.
    m_path->setReadOnly(true);
    m_path->setMinimumWidth(360);
    m_pathLabel->setBuddy(m_path);
    QPushButton* choose = button(QStringLiteral("BitBtn1"), QStringLiteral("..."), this);
    choose->setToolTip(QStringLiteral("查找准备要导入数据的外部EXCEL文件"));
    choose->setAccessibleName(QStringLiteral("查找准备要导入数据的外部EXCEL文件"));
    KeyboardEntry::attachPickerButton(m_path, choose, KeyboardEntry::SpaceOpens,
                                      KeyboardEntry::ButtonTab::AfterField);
    m_excelHint =
        new QLabel(QStringLiteral("提示：数据文件须为Excel文件，数据须存放在Excel的工作表1(即Sheet1)"), this);
    m_excelHint->setObjectName(QStringLiteral("LblHint2"));

    auto* kinds = new QGroupBox(QStringLiteral("外部盘点数据类型："), this);
    m_excelSimple = radio(QStringLiteral("Rdo_Excel_1"), QStringLiteral("外部Excel数据(简化版)"), kinds);
    m_excelFull = radio(QStringLiteral("Rdo_Excel_2"), QStringLiteral("外部Excel数据(完全版)"), kinds);
    m_textSimple = radio(QStringLiteral("Rdo_Txt_1"), QStringLiteral("外部Txt数据(简化版)"), kinds);
    m_textFull = radio(QStringLiteral("Rdo_Txt_2"), QStringLiteral("外部Txt数据(完全版)"), kinds);
    auto* kindGrid = new QGridLayout(kinds);
    kindGrid->addWidget(m_excelSimple, 0, 0);
    kindGrid->addWidget(m_excelFull, 0, 1);
    kindGrid->addWidget(m_textSimple, 1, 0);
    kindGrid->addWidget(m_textFull, 1, 1);

    auto* progressLabel = new QLabel(QStringLiteral("进度："), this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar starts empty; showProgress sets its range on every report and BtnokClick resets it
    // to 0 afterwards.
    m_progress->setValue(0);
    m_progress->setAccessibleName(QStringLiteral("进度"));
    progressLabel->setBuddy(m_progress);

    QPushButton* ok = button(QStringLiteral("Btnok"), QStringLiteral("确定(&O)"), this);
    QPushButton* open = button(QStringLiteral("BtnOpen"), QStringLiteral("打开模板(&E)"), this);
    open->setToolTip(QStringLiteral("打开例子模板文件"));
    QPushButton* exit = button(QStringLiteral("Btnexit"), QStringLiteral("退出(&X)"), this);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(choose);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progressLabel);
    progressRow->addWidget(m_progress, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(open);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pathLabel);
    layout->addLayout(pathRow);
    layout->addWidget(m_excelHint);
    layout->addWidget(kinds);
    layout->addLayout(progressRow);
    layout->addLayout(buttons);
    // A fixed border: the window takes the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(choose, &QPushButton::clicked, this, &Tfrmzcpd_select_indata::BitBtn1Click);
    connect(open, &QPushButton::clicked, this, &Tfrmzcpd_select_indata::BtnOpenClick);
    connect(ok, &QPushButton::clicked, this, &Tfrmzcpd_select_indata::BtnokClick);
    // 退出 is the dialog's cancel button: Esc presses it.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Both workbook buttons run one handler and both text buttons the other; only the button
    // turning on acts, so a switch doesn't also run the handler of the one turning off.
    for (QRadioButton* r : {m_excelSimple, m_excelFull})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) Rdo_Excel_1Click();
        });
    for (QRadioButton* r : {m_textSimple, m_textFull})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) Rdo_Txt_1Click();
        });
    // Must come after the connections: the toggle runs Rdo_Excel_1Click, which sets the workbook
    // label, shows the hint and empties the path for the start.
    m_excelSimple->setChecked(true);
}

// The radio buttons are autoExclusive within the group box, so at most one is checked; ExcelSimple
// is the answer when none of the other three is.
Source Tfrmzcpd_select_indata::source() const {
    if (m_excelFull->isChecked()) return Source::ExcelFull;
    if (m_textSimple->isChecked()) return Source::TextSimple;
    if (m_textFull->isChecked()) return Source::TextFull;
    return Source::ExcelSimple;
}

void Tfrmzcpd_select_indata::Rdo_Excel_1Click() {
    m_pathLabel->setText(QStringLiteral("外部Excel盘点数据文件位置："));
    m_excelHint->show();
    m_path->clear();
}

void Tfrmzcpd_select_indata::Rdo_Txt_1Click() {
    m_pathLabel->setText(QStringLiteral("外部Txt盘点数据文件位置："));
    m_excelHint->hide();
    m_path->clear();
}

// The filter follows the checked kind (.xls/.xlsx or .txt) and only an existing file can be
// chosen; a cancelled dialog leaves the path as it was. The path is shown with native separators,
// which BtnokClick turns back before the import.
void Tfrmzcpd_select_indata::BitBtn1Click() {
    const bool excel = StocktakingImport::isExcel(source());
    QFileDialog dialog(this,
                       excel ? QStringLiteral("请选择相应的外部Excel盘点数据文件")
                             : QStringLiteral("请选择相应的外部Txt盘点数据文件"),
                       QString(),
                       excel ? QStringLiteral("Excel(*.xls *.xlsx)") : QStringLiteral("Txt(*.txt)"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_path->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

// templatePath returns an empty path with the reason in error when the template can't be created;
// the cursor is released before the message.
void Tfrmzcpd_select_indata::BtnOpenClick() {
    BusyCursor busy;
    QString error;
    const QString path = StocktakingImport::templatePath(source(), &error);
    if (path.isEmpty()) {
        busy.release();
        Msg::exception(error);
        return;
    }
    OpenFile::withDesktop(path, QStringLiteral("模板文件"));
}

// The phase is not used here. The maximum is at least 1, since a 0..0 range turns a QProgressBar
// into a busy indicator, and done is capped at total, e.g. done 300 of total 256 shows 256 of 256;
// repaint paints at once rather than waiting for a later paint event.
void Tfrmzcpd_select_indata::showProgress(StocktakingImport::Phase, qint64 done, qint64 total) {
    m_progress->setMaximum(int(qMax<qint64>(total, 1)));
    m_progress->setValue(int(qMin(done, total)));
    m_progress->repaint();
}

bool Tfrmzcpd_select_indata::BtnokClick() {
    const bool excel = StocktakingImport::isExcel(source());
    if (Text::trim(m_path->text()).isEmpty()) {
        Msg::info(excel ? QStringLiteral("请选择要导入的盘点EXCEL数据文件！")
                        : QStringLiteral("请选择要导入的盘点Txt数据文件！"),
                  QStringLiteral("提醒"));
        m_path->setFocus();
        return false;
    }
    // QScopedValueRollback sets m_importing back when the method returns, whichever way it leaves.
    if (m_importing) return false;
    const QScopedValueRollback importing(m_importing, true);
    StocktakingImport::Outcome outcome;
    {
        // The busy cursor and the progress window live only for the run call; both are gone before
        // the outcome's message shows.
        BusyCursor busy;
        // The file is read on a thread of its own; a long import shows its
        // progress in a window whose 取消 stops it with nothing written.
        const ProgressWindow window(
            new ImportProgressWindow(windowTitle(), QStringLiteral("正在读取盘点数据文件，请稍候..."), this));
        outcome =
            StocktakingImport::run(source(), QDir::fromNativeSeparators(m_path->text()), m_assets,
                                   [&](StocktakingImport::Phase phase, qint64 done, qint64 total) {
                                       using StocktakingImport::Phase;
                                       showProgress(phase, done, total);
                                       // Maps the import's Phase to the window's ImportPhase,
                                       // anything not Reading or Checking counting as Writing; the
                                       // window's answer is returned to run as whether to go on.
                                       return window.as<ImportProgressWindow>()->report(phase == Phase::Reading    ? ImportPhase::Reading
                                                            : phase == Phase::Checking ? ImportPhase::Checking
                                                                                       : ImportPhase::Writing,
                                                            done, total);
                                   });
    }
    // The bar is reset whatever the outcome; show does nothing for a cancelled import, and after a
    // failure the path stays filled.
    m_progress->setValue(0);
    outcome.show();
    if (!outcome.ok) return false;
    m_path->clear();
    // The number sent is the file's entries that found a row in the count, not the rows written.
    emit imported(outcome.imported);
    return true;
}
