/*
 * Builds and runs the backup form. buildFileFormFrame lays out the controls shared with the
 * restore form and returns pointers to them. The form adds a line for the last backup time and
 * fills the path and that line on its first show. The path changes only through a directory
 * dialog. On 备份 the form checks the path, asks for confirmation and hands the folder to
 * BackupDb::backupTo with Folder::Remember, so the chosen folder becomes the stored default. The
 * progress bar only jumps from 0 to 100, because the copy reports no progress of its own.
 */
#include "databackup.h"

#include "admin/backupdb.h"
#include "core/keyboardentry.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/txn.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Every widget is created with the form or the group as parent, so the form owns them; the
// returned struct only holds pointers to them.
FileFormFrame buildFileFormFrame(QDialog* form, const QString& groupTitle, const QString& pathCaption,
                                 const QString& pathName, const QString& actionCaption) {
    FileFormFrame f;
    f.group = new QGroupBox(groupTitle, form);
    f.groupLayout = new QVBoxLayout(f.group);
    f.path = new QLineEdit(f.group);
    f.path->setObjectName(pathName);
    f.path->setReadOnly(true);
    f.search = new QToolButton(f.group);
    f.search->setObjectName(QStringLiteral("PathSearchBtn"));
    f.search->setText(QStringLiteral("..."));
    f.search->setToolTip(QStringLiteral("选择备份数据存放位置"));
    // The path is filled only through the button: F4, Alt+Down or Space in
    // it opens the dialog, and Tab goes from it to the button.
    KeyboardEntry::attachPickerButton(f.path, f.search, KeyboardEntry::SpaceOpens,
                                      KeyboardEntry::ButtonTab::AfterField);
    auto* caption = new QLabel(pathCaption, f.group);
    caption->setBuddy(f.path);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(f.path, 1);
    pathRow->addWidget(f.search);
    f.groupLayout->addWidget(caption);
    f.groupLayout->addLayout(pathRow);

    f.progress = new QProgressBar(form);
    f.progress->setObjectName(QStringLiteral("ProgressBar1"));
    f.progress->setRange(0, 100);
    // The bar stays hidden until an action starts, so an idle form shows no empty bar.
    f.progress->hide();
    f.action = new QPushButton(actionCaption, form);
    f.action->setObjectName(QStringLiteral("BackBtn"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), form);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(f.progress, 1);
    buttons->addWidget(f.action);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(f.group);
    layout->addLayout(buttons);
    return f;
}

Tfrmdatabackup::Tfrmdatabackup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdatabackup"));
    setWindowTitle(QStringLiteral("数据备份"));
    m_frame = buildFileFormFrame(this, QStringLiteral("数据备份"), QStringLiteral("备份路径："),
                                 QStringLiteral("BackPathEdt"), QStringLiteral("备份(&S)"));
    m_last = new QLabel(m_frame.group);
    m_last->setObjectName(QStringLiteral("Lbllastback"));
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(new QLabel(QStringLiteral("上次备份数据时间："), m_frame.group));
    lastRow->addWidget(m_last, 1);
    m_frame.groupLayout->addLayout(lastRow);
    resize(460, 180);
    connect(m_frame.search, &QToolButton::clicked, this, &Tfrmdatabackup::PathSearchBtnClick);
    connect(m_frame.action, &QPushButton::clicked, this, &Tfrmdatabackup::BackBtnClick);
}

void Tfrmdatabackup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_shown makes FormShow run on the first show only, so hiding and showing the dialog again
    // keeps a path the operator chose.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// On Linux "/data/bak" becomes "/data/bak/", and "/data/bak/" stays as it is; on Windows the
// slashes become backslashes first.
QString Tfrmdatabackup::folderText(const QString& folder) {
    QString f = QDir::toNativeSeparators(folder);
    if (!f.endsWith(QDir::separator())) f += QDir::separator();
    return f;
}

void Tfrmdatabackup::FormShow() {
    m_frame.path->setText(folderText(BackupDb::defaultFolder()));
    QString last;
    try {
        // A failed read is reported and leaves last empty, so the label then reads as if no backup
        // had been made.
        last = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString();
    } catch (const DbError& e) {
        Msg::exception(e.message());
    }
    m_last->setText(last.isEmpty() ? QStringLiteral("暂时还未备份过数据") : last);
}

void Tfrmdatabackup::PathSearchBtnClick() {
    QFileDialog dialog(this, QStringLiteral("选择备份路径"), m_frame.path->text());
    dialog.setObjectName(QStringLiteral("SelectBackDlg"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    // When the dialog returns no selection, the directory it was showing is used instead.
    m_frame.path->setText(folderText(chosen.isEmpty() ? dialog.directory().absolutePath() : chosen.first()));
}

void Tfrmdatabackup::BackBtnClick() {
    const QString path = Text::trim(m_frame.path->text());
    if (path.isEmpty()) {
        Msg::info(QStringLiteral("请选择数据备份路径！"));
        m_frame.search->setFocus();
        return;
    }
    // After trimming, a path of one or two characters, such as "/" or "C:", is refused.
    if (path.size() <= 2) {
        Msg::warning(QStringLiteral("备份路径不合法，请重新选择！"));
        m_frame.search->setFocus();
        return;
    }
    // The data folder's own backup/ is made again by the backup itself (as
    // at exit); any other folder must exist.
    if (!QFileInfo(path).isDir() && !BackupDb::isOwnFolder(QDir::fromNativeSeparators(path))) {
        Msg::warning(BackupDb::missingFolderText(), QStringLiteral("请检查"));
        m_frame.search->setFocus();
        return;
    }
    if (!Msg::question(QStringLiteral("确实要开始备份数据吗？"))) return;

    BusyCursor busy;
    m_frame.progress->setValue(0);
    m_frame.progress->show();
    // Lets the shown bar and the busy cursor paint before the blocking copy, without taking clicks
    // or keys meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString error;
    const QString file =
        BackupDb::backupTo(QDir::fromNativeSeparators(path), &error, BackupDb::Folder::Remember);
    busy.release();
    // On failure the bar is hidden again and the form stays open for another try; only success
    // closes it with accept.
    if (file.isEmpty()) {
        m_frame.progress->hide();
        Msg::exception(error);
        return;
    }
    m_frame.progress->setValue(100);
    Msg::info(QStringLiteral("数据已成功备份为〖") + QDir::toNativeSeparators(file) +
              QStringLiteral("〗文件！"));
    accept();
}
