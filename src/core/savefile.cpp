#include "savefile.h"

#include "core/modal.h"
#include "core/msg.h"
#include "db/partialfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace SaveFile {

namespace {
QString askWithDialog(QWidget* owner, const Dialog& d, const QString& proposed) {
    QFileDialog dialog(owner, d.title, QString(), d.filter);
    dialog.setObjectName(d.objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(d.suffix);
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// `name` with "." + suffix when its file name has no dot, as the dialog
// itself adds its default suffix.
QString withSuffix(const QString& name, const QString& suffix) {
    if (name.isEmpty() || suffix.isEmpty() || QFileInfo(name).fileName().contains(QLatin1Char('.'))) return name;
    return name + QLatin1Char('.') + suffix;
}
} // namespace

QString choose(QWidget* owner, const Dialog& dialog, const Asker& ask) {
    QString proposed;
    for (;;) {
        const QString given = ask ? ask(owner) : askWithDialog(owner, dialog, proposed);
        if (given.isEmpty()) return {};
        const QString path = withSuffix(given, dialog.suffix);
        if (!nameTaken(path) || QFileInfo(path).isDir()) return path;
        if (Msg::question(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                          dialog.title, MsgIcon::Warning, false))
            return path;
        proposed = path;
    }
}

} // namespace SaveFile
