// kvgdzc-gen: fills a data folder with deterministic sample data (departments,
// staff, categories, dictionary entries, assets, transfer records, consumable
// items, disposed assets) for benchmarks and trials.
//   kvgdzc-gen --data-dir DIR --assets 100000 [--departments 40] [--staff 800]
//              [--categories 60] [--transfers 0] [--items 0] [--inbound-notes 0]
//              [--inbound-lines 0] [--disposed 0] [--seed 1]
#include "db/generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

// Reads the generator's counts and seed from the command line into Generator::Options, then hands
// them with the data folder to Generator::fill and reports how long that took. Every option except
// --data-dir has a default, so only the folder must be given. Exit codes keep outcomes apart: 2
// when --data-dir is missing, 1 when fill fails (its error text goes to stderr), and 0 on success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fills a kvgdzc data folder with generated sample data."));
    p.addHelpOption();
    p.addOption({QStringLiteral("data-dir"),
                 QStringLiteral("Data folder (made as the program makes it when missing or empty)."),
                 QStringLiteral("DIR")});
    p.addOption({QStringLiteral("assets"), QStringLiteral("Number of assets."), QStringLiteral("N"),
                 QStringLiteral("1000")});
    p.addOption({QStringLiteral("departments"), QStringLiteral("Number of departments."), QStringLiteral("N"),
                 QStringLiteral("40")});
    p.addOption({QStringLiteral("staff"), QStringLiteral("Number of staff."), QStringLiteral("N"),
                 QStringLiteral("800")});
    p.addOption({QStringLiteral("categories"), QStringLiteral("Number of categories."), QStringLiteral("N"),
                 QStringLiteral("60")});
    p.addOption({QStringLiteral("transfers"), QStringLiteral("Number of transfer records."),
                 QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("items"), QStringLiteral("Number of consumable items."), QStringLiteral("N"),
                 QStringLiteral("0")});
    p.addOption({QStringLiteral("inbound-notes"), QStringLiteral("Number of inbound notes over the items."),
                 QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("inbound-lines"), QStringLiteral("Number of lines of the inbound notes."),
                 QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("disposed"),
                 QStringLiteral("Number of disposed assets (archived cards and records)."),
                 QStringLiteral("N"), QStringLiteral("0")});
    p.addOption(
        {QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("S"), QStringLiteral("1")});
    // process() answers --help itself and stops the program on unknown options, so the code below
    // only runs with a parsed command line.
    p.process(app);
    QTextStream err(stderr);
    // --data-dir is the only option with no default, so isSet is the only way to tell it was left
    // out.
    if (!p.isSet(QStringLiteral("data-dir"))) {
        err << "kvgdzc-gen: --data-dir is required\n";
        return 2;
    }
    Generator::Options o;
    // toInt yields 0 for text that is not a number and reports nothing, so "--assets abc" quietly
    // becomes 0 assets rather than an error.
    o.assets = p.value(QStringLiteral("assets")).toInt();
    o.departments = p.value(QStringLiteral("departments")).toInt();
    o.staff = p.value(QStringLiteral("staff")).toInt();
    o.categories = p.value(QStringLiteral("categories")).toInt();
    o.transfers = p.value(QStringLiteral("transfers")).toInt();
    o.items = p.value(QStringLiteral("items")).toInt();
    o.inboundNotes = p.value(QStringLiteral("inbound-notes")).toInt();
    o.inboundLines = p.value(QStringLiteral("inbound-lines")).toInt();
    o.disposed = p.value(QStringLiteral("disposed")).toInt();
    // Parsed as unsigned, so a negative seed such as "-5" also becomes 0.
    o.seed = p.value(QStringLiteral("seed")).toUInt();
    // Started after parsing so the reported time covers only Generator::fill.
    QElapsedTimer t;
    t.start();
    QString error;
    // On failure fill is expected to leave its reason in error, which is printed unchanged after
    // the program name.
    if (!Generator::fill(p.value(QStringLiteral("data-dir")), o, &error)) {
        err << "kvgdzc-gen: " << error << "\n";
        return 1;
    }
    // Only the asset count appears in the summary, even when other tables were also filled.
    QTextStream(stdout) << "generated " << o.assets << " assets in " << t.elapsed() << " ms\n";
    return 0;
}
