#pragma once
// Every window of the program with the data it opens on, for tests that go
// through all of them.
#include "fixture.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The data the forms open on (a fresh database with assets, staff, records
// and consumable items, and the lists the dialogs step through).
struct FormEnv;
struct FormEnvDeleter {
    void operator()(FormEnv* env) const;
};
using FormEnvPtr = std::unique_ptr<FormEnv, FormEnvDeleter>;
FormEnvPtr makeFormEnv();
TestDb& formEnvDb(FormEnv& env);

using FormFactory = std::function<QWidget*(FormEnv&)>;
struct FormCase {
    const char* name;
    FormFactory make;
};

// Every window of the program, each as it opens.
const QList<FormCase>& allForms();
// The form of that name in allForms(), or null.
const FormCase* formNamed(const QString& name);
