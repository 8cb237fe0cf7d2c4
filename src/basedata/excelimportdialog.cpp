/*
 * Implements the Excel import dialog and the progress window shown during an import. The dialog
 * takes a file path from a file chooser, and can copy a template from resources into the data
 * directory and open it. On 确定 it runs ImportFromExcel with rules made fresh by the factory. The
 * import's callback feeds the dialog's own bar during checking and writing, and an
 * ImportProgressWindow in every phase; that window's 取消 returns false, which stops the import.
 * Afterwards the dialog resets its bar, emits imported on success and shows the outcome.
 */
#include "excelimportdialog.h"

#include "core/keyboardentry.h"
#include "core/modal.h"
#include "core/openfile.h"
#include "core/progresswindow.h"
#include "core/txn.h"
#include "db/kvdata.h"
#include "db/text.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {
// The delay in ms before a progress window appears, given to each new window as its minimum
// duration; setProgressDialogDelay changes it for all windows created later.
int g_progressDialogDelay = 500;

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, no button becomes the default when it gets the focus, so Enter presses
    // none of them.
    b->setAutoDefault(false);
    return b;
}
} // namespace

ExcelImportDialog::ExcelImportDialog(const ExcelImportConfig& config, RulesFactory rules, QWidget* parent)
    : QDialog(parent), m_config(config), m_rules(std::move(rules)) {
    setObjectName(config.objectName);
    setWindowTitle(config.caption);

    auto* pathLabel = new QLabel(QStringLiteral("外部EXCEL数据文件位置："), this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("Edtexcelpath"));
    // Read-only, so the path is set only through the chooser.
    m_path->setReadOnly(true);
    pathLabel->setBuddy(m_path);
    QPushButton* choose = button(QStringLiteral("BitBtn1"), QStringLiteral("..."), this);
    choose->setToolTip(QStringLiteral("查找准备要导入数据的外部EXCEL文件"));
    choose->setAccessibleName(QStringLiteral("查找准备要导入数据的外部EXCEL文件"));
    KeyboardEntry::attachPickerButton(m_path, choose, KeyboardEntry::SpaceOpens,
                                      KeyboardEntry::ButtonTab::AfterField);
    auto* hint =
        new QLabel(QStringLiteral("提示：数据文件须为EXCEL文件，数据须存放在EXCEL的工作表1(即Sheet1)"), this);
    m_progressLabel = new QLabel(QStringLiteral("导入进度："), this);
    m_progressLabel->setObjectName(QStringLiteral("LabelProgress"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);
    m_progressLabel->setBuddy(m_progress);

    QPushButton* ok = button(QStringLiteral("Btnok"), QStringLiteral("确定(&O)"), this);
    QPushButton* open = button(QStringLiteral("BtnOpen"), QStringLiteral("打开模板(&E)"), this);
    open->setToolTip(QStringLiteral("打开例子模板文件"));
    QPushButton* exit = button(QStringLiteral("Btnexit"), QStringLiteral("退出(&X)"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(pathLabel, 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(choose, 0, 2);
    grid->addWidget(hint, 1, 0, 1, 3);
    grid->addWidget(m_progressLabel, 2, 0);
    grid->addWidget(m_progress, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(open);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(choose, &QPushButton::clicked, this, &ExcelImportDialog::BitBtn1Click);
    connect(open, &QPushButton::clicked, this, &ExcelImportDialog::BtnOpenClick);
    connect(ok, &QPushButton::clicked, this, &ExcelImportDialog::BtnokClick);
    // 退出 is the dialog's cancel button: Esc presses it.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

ImportProgressWindow::ImportProgressWindow(const QString& caption, const QString& reading, QWidget* parent)
    : QProgressDialog(reading, QStringLiteral("取消"), 0, 1000, parent), m_reading(reading) {
    setObjectName(QStringLiteral("ImportProgress"));
    setWindowTitle(caption);
    // Window-modal: it blocks the import dialog while it shows.
    setWindowModality(Qt::WindowModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(g_progressDialogDelay);
    setValue(0);
}

bool ImportProgressWindow::report(ImportPhase phase, qint64 done, qint64 total) {
    // The Reading phase shows the caller's text; Checking and the writing phase each have a fixed
    // label.
    const QString text = phase == ImportPhase::Reading    ? m_reading
                         : phase == ImportPhase::Checking ? QStringLiteral("检验导入数据的正确性...")
                                                          : QStringLiteral("导入进度：");
    // The label is set only when it changes.
    if (labelText() != text) setLabelText(text);
    // Per mille: the window repaints only when the value moves.
    setValue(int(total > 0 ? qBound<qint64>(0, done, total) * 1000 / total : 0));
    // Returns false once 取消 is pressed, which tells ImportFromExcel to stop.
    return !wasCanceled();
}

void ExcelImportDialog::setProgressDialogDelay(int ms) {
    g_progressDialogDelay = ms;
}

void ExcelImportDialog::BitBtn1Click() {
    QFileDialog dialog(this, QStringLiteral("请选择相应的Excel文件"), QString(),
                       QStringLiteral("Excel(*.xlsx *.xls);;CSV(*.csv)"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog or an empty selection leaves the path as it was.
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // Shown with native separators; BtnokClick converts them back before importing.
    m_path->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

QString ExcelImportDialog::templatePath(QString* error) const {
    // Registers the templates resource before QFile reads from it.
    Q_INIT_RESOURCE(templates);
    const QString path = QDir(DM->dataDir()).filePath(m_config.templateFile);
    // An existing file is reused, so the user's edits to the template are kept.
    if (QFile::exists(path)) return path;
    // On a failed copy, *error is set and an empty path is returned, so callers must pass a
    // non-null error.
    if (!QFile::copy(m_config.templateResource, path)) {
        *error = QStringLiteral("无法建立模板文件“%1”。").arg(QDir::toNativeSeparators(path));
        return {};
    }
    // Resource files are read-only; the copy is the user's to edit.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void ExcelImportDialog::BtnOpenClick() {
    BusyCursor busy;
    QString error;
    const QString path = templatePath(&error);
    if (path.isEmpty()) {
        // The wait cursor is released before the message box so the box is not shown under it.
        busy.release();
        Msg::exception(error);
        return;
    }
    OpenFile::withDesktop(path, QStringLiteral("模板文件"));
}

void ExcelImportDialog::showProgress(ImportPhase phase, qint64 done, qint64 total) {
    m_progressLabel->setText(phase == ImportPhase::Checking ? QStringLiteral("检验导入数据的正确性...")
                                                            : QStringLiteral("导入进度："));
    // The maximum is at least 1, because a bar with minimum and maximum both 0 shows a busy
    // indicator instead of a value.
    m_progress->setMaximum(int(qMax<qint64>(total, 1)));
    m_progress->setValue(int(done));
    // Repaint now and then so a long import shows its progress.
    if (done == total || done % 200 == 0) m_progress->repaint();
}

bool ExcelImportDialog::BtnokClick() {
    // Guards against re-entry: a second 确定 while an import is running returns false at once.
    if (m_importing) return false;
    // The rollback clears m_importing on every return below.
    const QScopedValueRollback importing(m_importing, true);
    if (Text::trim(m_path->text()).isEmpty()) {
        Msg::info(m_emptyPathMessage, QStringLiteral("提醒"));
        m_path->setFocus();
        return false;
    }
    ImportOutcome outcome;
    {
        // The block ends the busy cursor before the outcome's messages are shown.
        BusyCursor busy;
        // A long import shows its progress in a window of its own, whose
        // 取消 stops it with nothing written.
        const ProgressWindow window(
            new ImportProgressWindow(m_config.caption, QStringLiteral("正在读取Excel文件，请稍候..."), this));
        // Rules are made fresh for each import.
        const std::unique_ptr<ExcelImportRules> rules = m_rules();
        outcome = ImportFromExcel(QDir::fromNativeSeparators(m_path->text()), *rules,
                                  [&](ImportPhase phase, qint64 done, qint64 total) {
                                      // The Reading phase goes only to the window; the dialog's
                                      // own bar starts with checking.
                                      if (phase != ImportPhase::Reading) showProgress(phase, done, total);
                                      return window.as<ImportProgressWindow>()->report(phase, done, total);
                                  });
    }
    m_progress->setValue(0);
    // A refusal is a failure without an exception; in that case, and when a hint is set, the label
    // shows the hint.
    const bool refused = !outcome.ok && !outcome.exception && !m_refusedHint.isEmpty();
    m_progressLabel->setText(refused ? m_refusedHint : QStringLiteral("导入进度："));
    if (outcome.ok) emit imported(outcome.imported);
    // A successful import of zero rows returns quietly when m_quietWhenEmpty is set, after
    // imported has still been emitted.
    if (outcome.ok && outcome.imported == 0 && m_quietWhenEmpty) return true;
    outcome.show();
    // The path is cleared only on success, so a failed import can be retried on the same file.
    if (outcome.ok) m_path->clear();
    return outcome.ok;
}
