#pragma once
// Captions of the fifteen custom asset columns. A caption lives in two places
// that must agree: `zdsz`.`new_name` (card, combined search, charts, reports)
// and `fieldshow`.`f_name` of the column's `zcinfo` layout row (the asset
// grid's title, by which the column-visibility editor finds the column).
#include <QString>

#include <optional>

// Checks a trimmed caption for the column zd: required, no single quote, and
// not the caption of another column of the asset grid (two columns with one
// caption could not be told apart). Returns the message to show.
std::optional<QString> checkCustomFieldName(const QString& zd, const QString& name);

// Write both places in one transaction; false with the error's text on failure.
bool renameCustomField(const QString& zd, const QString& name, QString* error);
bool restoreCustomFieldDefaults(QString* error);
