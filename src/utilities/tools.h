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
// none is installed nothing happens and nothing is shown: false.
bool startFirst(const QStringList& programs);
inline bool startCalculator() {
    return startFirst(calculatorPrograms());
}
inline bool startEditor() {
    return startFirst(editorPrograms());
}
} // namespace Tools
