#pragma once
// The desktop's calculator and text editor, started from the tools menu.
#include <QString>
#include <QStringList>

namespace Tools {
// Common Linux programs, in order of preference.
QStringList calculatorPrograms();
QStringList editorPrograms();
// The full path of the first program of the list found on PATH, or empty.
QString findFirst(const QStringList& programs);
// Starts the first program found, detached, without waiting for it. When
// none is installed (or it cannot be started) the user is told which kind of
// program to install (`what`, e.g. "计算器") and the first of the list as the
// usual choice: false.
bool startFirst(const QStringList& programs, const QString& what);
// The message shown when no program of the list can be started.
QString notInstalledText(const QStringList& programs, const QString& what);
inline bool startCalculator() {
    return startFirst(calculatorPrograms(), QStringLiteral("计算器"));
}
inline bool startEditor() {
    return startFirst(editorPrograms(), QStringLiteral("记事本"));
}
} // namespace Tools
