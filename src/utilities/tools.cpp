/*
 * Finds the first installed program of a preference list on the executable search path and starts
 * it detached in the home directory. When none can be found or started, the user is warned.
 */
#include "tools.h"

#include "core/msg.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace Tools {

QStringList calculatorPrograms() {
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),        QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QStringList editorPrograms() {
    return {QStringLiteral("gnome-text-editor"),
            QStringLiteral("gedit"),
            QStringLiteral("kate"),
            QStringLiteral("kwrite"),
            QStringLiteral("mousepad"),
            QStringLiteral("xed"),
            QStringLiteral("pluma"),
            QStringLiteral("featherpad"),
            QStringLiteral("leafpad")};
}

QString findFirst(const QStringList& programs) {
    for (const QString& program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) return path;
    }
    return QString();
}

QString notInstalledText(const QStringList& programs, const QString& what) {
    // Names the first program as the usual choice and joins the rest with an enumeration comma. An
    // empty list gives empty names.
    return QStringLiteral("没有找到可以使用的%1程序，请先安装 %2（或 %3 之一）后再使用本功能。")
        .arg(what, programs.value(0), programs.mid(1).join(QStringLiteral("、")));
}

bool startFirst(const QStringList& programs, const QString& what) {
    const QString path = findFirst(programs);
    // A found program that fails to start gets the same message as a missing one, and later
    // programs of the list are not tried.
    if (!path.isEmpty() && QProcess::startDetached(path, {}, QDir::homePath())) return true;
    Msg::warning(notInstalledText(programs, what));
    return false;
}

} // namespace Tools
