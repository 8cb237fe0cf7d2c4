#include "savefile.h"

#include "core/modal.h"
#include "core/msg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveFile {

namespace {
// The folder a file of each kind (its suffix) was last chosen in.
QHash<QString, QString>& lastFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

// Where the dialog opens: the folder last used for the kind, else the
// user's documents folder, else the home folder (never the working folder).
QString startFolder(const Dialog& d) {
    const QString last = lastFolders().value(d.suffix);
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString askWithDialog(QWidget* owner, const Dialog& d, const QString& proposed) {
    QFileDialog dialog(owner, d.title, startFolder(d), d.filter);
    dialog.setObjectName(d.objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(d.suffix);
    if (!proposed.isEmpty()) {
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
    }
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// `name` with "." + suffix when its file name has no dot, as the dialog
// itself adds its default suffix.
QString withSuffix(const QString& name, const QString& suffix) {
    if (name.isEmpty() || suffix.isEmpty() || QFileInfo(name).fileName().contains(QLatin1Char('.'))) return name;
    return name + QLatin1Char('.') + suffix;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

Choice chooseFrom(QWidget* owner, const Dialog& dialog, const Asker& ask, QString proposed) {
    for (;;) {
        const QString given = ask ? ask(owner) : askWithDialog(owner, dialog, proposed);
        if (given.isEmpty()) return {};
        const QString path = withSuffix(given, dialog.suffix);
        Choice choice{path, {}};
        if (nameTaken(path) && !QFileInfo(path).isDir()) {
            // The entry the question is about is the one the answer agrees to replace.
            choice.standing = FileIdentity::ofName(path);
            if (!Msg::question(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(native(path)),
                               dialog.title, MsgIcon::Warning, false)) {
                proposed = path;
                continue;
            }
        }
        lastFolders().insert(dialog.suffix, QFileInfo(path).absolutePath());
        return choice;
    }
}

// "name(2).ext" beside `path`: the first such name nothing stands under.
QString freeName(const QString& path) {
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    const QString base = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix);
        if (!nameTaken(candidate)) return candidate;
    }
}

// The arrow instead of a busy cursor (an export's) while the user is asked.
class ArrowWhileAsking {
  public:
    ArrowWhileAsking() : m_set(QApplication::overrideCursor()) {
        if (m_set) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileAsking() {
        if (m_set) QApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

  private:
    bool m_set;
};
} // namespace

const Dialog& pdfDialog() {
    static const Dialog dialog{QStringLiteral("SavePdfDialog"), QStringLiteral("保存为PDF"),
                               QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")};
    return dialog;
}

Choice choose(QWidget* owner, const Dialog& dialog, const Asker& ask) {
    return chooseFrom(owner, dialog, ask, {});
}

Choice given(const QString& path) {
    return {path, FileIdentity::ofName(path)};
}

QString cannotWrite(const QString& path) {
    return QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)\n“%1”").arg(native(path));
}

QString writeFailed(const QString& words, int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足，文件未能保存。\n") + words;
    case EDQUOT:
        return QStringLiteral("磁盘空间不足（已用完磁盘配额），文件未能保存。\n") + words;
    default:
        return words;
    }
}

QString notWritten(const QString& path, int error) {
    if (error != ENOSPC && error != EDQUOT) return cannotWrite(path);
    return writeFailed(QStringLiteral("“%1”").arg(native(path)), error);
}

bool mayWrite(const QString& path) {
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray name = QFile::encodeName(path);
    // A file there (never what a link points to) must be writable, and not
    // marked read-only for everyone, which the superuser may write too.
    struct stat st {};
    const bool readOnly = ::lstat(name.constData(), &st) == 0 && !S_ISLNK(st.st_mode) &&
                          ((st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0);
    const bool ok = !target.isDir() && QFileInfo(target.absolutePath()).isDir() &&
                    ::access(folder.constData(), W_OK | X_OK) == 0 && !readOnly;
    if (!ok) Msg::error(cannotWrite(path));
    return ok;
}

Placed place(QWidget* owner, const Dialog& dialog, PartialFile& file, Choice& choice, const Asker& ask) {
    while (!file.commitOver(choice.standing)) {
        if (file.error() != EEXIST) return Placed::Failed;
        const ArrowWhileAsking arrow;
        const QString taken = choice.path;
        Msg::warning(QStringLiteral("保存期间，文件“%1”已被其它程序建立或更换，没有替换它。\n"
                                    "请另选一个文件名保存；取消则不保存。")
                         .arg(native(taken)),
                     dialog.title);
        do {
            choice = chooseFrom(owner, dialog, ask, freeName(taken));
            if (choice.isEmpty()) {
                file.discard();
                return Placed::Cancelled;
            }
        } while (!mayWrite(choice.path));
        if (!file.moveTo(choice.path)) {
            file.discard();
            return Placed::Failed;
        }
    }
    return Placed::Yes;
}

} // namespace SaveFile
