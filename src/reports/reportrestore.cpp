/*
 * Restores report templates from their reserve copies through a dialog of check boxes. The dialog
 * builds one tab per registry tab, each with one check box per registry entry and in the same
 * order. BtnRetoreClick reads the ticked boxes of the visible tab, checks both folders and asks
 * for confirmation. It then calls restoreOne for each ticked name in turn, stopping at the first
 * one that fails. restoreOne copies one file and verifies the result, returning the reason for any
 * failure through `why`.
 */
#include "reports/reportrestore.h"

#include "core/fonts.h"
#include "core/msg.h"
#include "db/kvdata.h"
#include "reports/printtemplate.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ReportRestore {

// Both folders hold the template under the same file name, the name with ".rmf" added.
bool restoreOne(const QString& name, QString* why) {
    const QString file = name + QStringLiteral(".rmf");
    QFile reserve(QDir(DM->backReportDir()).filePath(file));
    if (!reserve.open(QIODevice::ReadOnly)) {
        *why = reserve.errorString();
        return false;
    }
    // The whole reserve copy is kept in memory, so the same bytes are written and later compared
    // on read-back. An empty reserve copy yields an empty working template.
    const QByteArray bytes = reserve.readAll();
    const QString target = QDir(DM->reportDir()).filePath(file);
    // This is recorded before writing, because it decides both the write-protection check and
    // whether permissions are set afterwards.
    const bool existed = QFileInfo::exists(target);
    // The permission bits, not access(): the owner's protection holds even
    // for a user (root) whom the system would let write.
    if (existed && !(QFile::permissions(target) & QFileDevice::WriteOwner)) {
        *why = QStringLiteral("文件是只读的");
        return false;
    }
    // A short write or a failed commit leaves the existing template untouched, since QSaveFile
    // only replaces the target on commit.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *why = out.errorString();
        return false;
    }
    // Only a template created by this call has its permissions set, to owner read and write.
    if (!existed) QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // The file is read back from disk and compared byte for byte with the reserve copy.
    QFile check(target);
    if (!check.open(QIODevice::ReadOnly) || check.readAll() != bytes) {
        *why = QStringLiteral("写入后的内容与备份文件不一致");
        return false;
    }
    return true;
}

} // namespace ReportRestore

using namespace TemplateRegistry;

// m_boxes gets one list per tab, built from ofTab in registry order. BtnRetoreClick depends on
// this to pair each box with its entry by index.
Tfrmreportrestore::Tfrmreportrestore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmreportrestore"));
    setWindowTitle(QStringLiteral("报表恢复管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont songti = font();
    songti.setFamily(cjkFontFamily(QStringLiteral("宋体")));
    setFont(songti);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setDocumentMode(true); // flat tabs
    for (int t = 0; t < TabCount; ++t) {
        const Tab tab = Tab(t);
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(tabTexts(tab).page));
        auto* grid = new QGridLayout(page);
        grid->setHorizontalSpacing(24);
        const QList<Entry> entries = ofTab(tab);
        // Two columns filled top to bottom; the short page in one.
        const int columns = entries.size() > 4 ? 2 : 1;
        // With 7 entries there are 2 columns and perColumn = (7+1)/2 = 4. Entry i goes to row i%4
        // and column i/4, so entries 0–3 fill the first column and 4–6 the second.
        const int perColumn = int((entries.size() + columns - 1) / columns);
        QList<QCheckBox*> boxes;
        for (int i = 0; i < entries.size(); ++i) {
            auto* box = new QCheckBox(QString::fromUtf8(entries[i].caption), page);
            box->setObjectName(QLatin1String(entries[i].box));
            grid->addWidget(box, i % perColumn, i / perColumn);
            boxes << box;
        }
        // The stretch row below the last box keeps the boxes packed at the top of the page.
        grid->setRowStretch(perColumn, 1);
        m_boxes << boxes;
        m_pages->addTab(page, QString::fromUtf8(tabTexts(tab).caption));
    }

    auto* hint = new QLabel(
        QStringLiteral("请在上面选择要恢复初始值的报表。(报表恢复功能用于恢复指定报表的初始值，对于一些用"
                       "\n\n户自行修改后的报表可以一键恢复到初始状态，请核对确认后再操作！)"),
        this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setStyleSheet(QStringLiteral("color: blue"));

    // With autoDefault off, a focused button does not become the default, so Enter does not press
    // it just because it has focus.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* all = button("BtnSelectAll", QStringLiteral("全 选(&A)"));
    QPushButton* none = button("BtnUnSelectAll", QStringLiteral("全 清(&C)"));
    QPushButton* restore = button("BtnRetore", QStringLiteral("恢复报表(&H)"));
    QPushButton* exit = button("BtnExit", QStringLiteral("退出(&X)"));
    connect(all, &QPushButton::clicked, this, &Tfrmreportrestore::BtnSelectAllClick);
    connect(none, &QPushButton::clicked, this, &Tfrmreportrestore::BtnUnSelectAllClick);
    connect(restore, &QPushButton::clicked, this, &Tfrmreportrestore::BtnRetoreClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject); // Esc too

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(restore);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QCheckBox* Tfrmreportrestore::box(const QString& objectName) const {
    return findChild<QCheckBox*>(objectName);
}

// Every time the dialog is shown it starts on the first tab, whatever tab was open before.
void Tfrmreportrestore::showEvent(QShowEvent* event) {
    m_pages->setCurrentIndex(0);
    QDialog::showEvent(event);
}

Tab Tfrmreportrestore::activeTab() const {
    // currentIndex() is -1 when there are no tabs; the clamp always gives a valid Tab.
    return Tab(qBound(0, m_pages->currentIndex(), TabCount - 1));
}

QList<QCheckBox*> Tfrmreportrestore::boxesOf(Tab tab) const {
    // QList::value returns an empty list for an index with no entry, so an unknown tab selects or
    // restores nothing.
    return m_boxes.value(int(tab));
}

void Tfrmreportrestore::BtnSelectAllClick() {
    for (QCheckBox* b : boxesOf(activeTab()))
        b->setChecked(true);
}

void Tfrmreportrestore::BtnUnSelectAllClick() {
    for (QCheckBox* b : boxesOf(activeTab()))
        b->setChecked(false);
}

// The order is: something must be ticked, both folders must exist, the user must confirm, and then
// the files are restored one at a time.
bool Tfrmreportrestore::BtnRetoreClick() {
    const Tab tab = activeTab();
    const QList<Entry> entries = ofTab(tab);
    const QList<QCheckBox*> boxes = boxesOf(tab);
    QStringList ticked;
    // boxes[i] matches entries[i] because both lists come from ofTab(tab) in the same order.
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked()) ticked << QLatin1String(entries[i].name);
    if (ticked.isEmpty()) {
        Msg::info(QStringLiteral("请在上面选择准备要恢复初始值的报表！"), QStringLiteral("提醒"));
        return false;
    }
    const QString failed = QStringLiteral("恢复失败");
    // The warning is shown only when reportFolderGone() returns false. Either way the restore
    // stops here.
    if (!QFileInfo(DM->reportDir()).isDir()) {
        if (!PrintFromTemplate::reportFolderGone())
            Msg::warning(QStringLiteral("找不到“report”这个报表文件目录！"), failed);
        return false;
    }
    if (!QFileInfo(DM->backReportDir()).isDir()) {
        if (!PrintFromTemplate::reportFolderGone())
            Msg::warning(QStringLiteral("找不到“BackReport”这个备份报表文件目录！"), failed);
        return false;
    }
    if (!Msg::question(QString::fromUtf8(tabTexts(tab).question))) return false;
    // The loop stops at the first failure. Templates restored before it stay restored, and the
    // success message is not shown.
    for (const QString& name : ticked) {
        // When reportFileFound returns false, the restore stops without a message of its own here.
        if (!PrintFromTemplate::reportFileFound(
                QDir(DM->backReportDir()).filePath(name + QStringLiteral(".rmf"))))
            return false;
        QString why;
        if (!ReportRestore::restoreOne(name, &why)) {
            Msg::warning(QStringLiteral("报表文件“%1.rmf”恢复失败：%2").arg(name, why), failed);
            return false;
        }
    }
    Msg::info(QString::fromUtf8(tabTexts(tab).success));
    return true;
}
