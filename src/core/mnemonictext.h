#pragma once
// A caption's mnemonic as screen readers are told it: a single '&' marks the
// letter after it as the key (Alt+that letter), "&&" stands for one '&'.
#include <QString>

// The caption as read: without its marker, each "&&" as one '&'.
QString withoutMnemonic(const QString& caption);
// The key the marker makes ("Alt+F" for "&File"); empty when none.
QString mnemonicKey(const QString& caption);
