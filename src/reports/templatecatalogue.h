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

// The catalogue of a template by its name (without ".rmf"). Captions of the
// custom asset columns come from `zdsz`. An unknown template has none.
TemplateCatalogue templateCatalogue(const QString& templateName);

// Every column of `zcinfo` with its caption, as the grouped reports bind it.
QList<CatalogueField> assetCatalogueFields();
