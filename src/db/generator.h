#pragma once
// Deterministic sample data for benchmarks, manual trials and large tests.
#include <QString>

namespace Generator {
struct Options {
    int assets = 1000;
    int departments = 40;
    int staff = 800;
    int categories = 60;
    unsigned seed = 1;
};
// Makes the data folder as the program does when it is missing or empty
// (templates included), locks it, then appends the generated rows in one
// transaction. Returns false with a message on failure.
bool fill(const QString& dataDir, const Options& options, QString* error);
} // namespace Generator
