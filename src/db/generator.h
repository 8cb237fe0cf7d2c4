#pragma once
// Deterministic sample data for benchmarks, manual trials and large tests.
#include <QString>

namespace Generator {
struct Options {
    int assets = 1000;
    int departments = 40;
    int staff = 800;
    int categories = 60;
    int transfers = 0;    // transfer records (zc_db) of the generated assets
    int items = 0;        // consumable items, with a small tree of item categories
    int inboundNotes = 0; // inbound notes over the items (needs items)
    int inboundLines = 0; // their lines, spread evenly over the notes
    int disposed = 0;     // disposed assets: archived cards (qlzcinfo) with their records (zc_ql)
    unsigned seed = 1;
};
// Makes the data folder as the program does when it is missing or empty
// (templates included), locks it, then appends the generated rows in one
// transaction. Returns false with a message on failure.
bool fill(const QString& dataDir, const Options& options, QString* error);
} // namespace Generator
