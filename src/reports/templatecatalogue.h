#pragma once
// What the designer knows of a template: the data sources the program hands
// it with their fields (the field catalogue, dragged into memos as
// [field]), and the memos the program fills by name when printing. The
// same template may be fed different column sets, so a field outside the
// catalogue is a warning, never an error.
#include <QList>
#include <QString>
#include <QStringList>

struct CatalogueField {
    QString field;
    QString caption;
};

struct CatalogueSource {
    QString name; // RMDBDataSet1 ...
    QList<CatalogueField> fields;
};

struct TemplateCatalogue {
    QList<CatalogueSource> sources;
    QStringList filledMemos; // Meo_Name ...

    // The source of a band ("" = the first one) has the field; names are
    // compared case-insensitively, as the engine does.
    bool hasField(const QString& source, const QString& field) const;
    bool isFilledMemo(const QString& name) const;
    const CatalogueSource* source(const QString& name) const;
};

// The catalogue of a template by its name (without ".rmf"), from the
// template registry, with the fields' captions (those of the custom asset
// columns from `zdsz`). A template the registry has no catalogue of has
// none: then no field is reported as unknown.
TemplateCatalogue templateCatalogue(const QString& templateName);
