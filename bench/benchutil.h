#pragma once
// Small helpers shared by the benchmarks.
#include "db/generator.h"
#include "db/kvdata.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <memory>

// Resident memory of this process in KiB (0 where /proc is missing).
inline long rssKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The highest resident memory of this process so far, in MiB (run one
// benchmark a process to read it for that benchmark).
inline double peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The CPU time of this process so far, every thread's, user and system.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// The longest gap between two ticks of a 10 ms timer on the window's thread
// while it is measuring: how long the windows could not have painted.
class PauseMeter {
  public:
    PauseMeter() {
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = qMax(m_longest, m_since.restart()); });
    }
    void start() {
        m_since.start();
        m_tick.start(10);
    }
    void stop() {
        m_tick.stop();
        m_longest = qMax(m_longest, m_since.elapsed());
    }
    qint64 longestMs() const { return m_longest; }

  private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// A temporary data folder, blank or filled with generated assets, with the
// data module `DM` pointed at it while the object lives.
class BenchDataFolder {
  public:
    explicit BenchDataFolder(int assets = 0) : BenchDataFolder(assetOptions(assets)) {}
    // Filled by the generator with these options (blank when they ask for nothing).
    explicit BenchDataFolder(const Generator::Options& o) {
        const QString data = m_dir.path() + QStringLiteral("/data");
        QString error;
        bool ok = true;
        if (o.assets > 0 || o.items > 0 || o.disposed > 0)
            ok = Generator::fill(data, o, &error);
        else
            ok = TDM::createDataFolder(data, &error);
        if (!ok) qFatal("%s", qPrintable(error));
        m_dm = std::make_unique<TDM>(data);
        if (!m_dm->DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
        DM = m_dm.get();
    }
    ~BenchDataFolder() { DM = nullptr; }
    BenchDataFolder(const BenchDataFolder&) = delete;
    BenchDataFolder& operator=(const BenchDataFolder&) = delete;

    // A folder for the benchmark's own files (workbooks, PDFs).
    QString scratchPath() const { return m_dir.path(); }

  private:
    static Generator::Options assetOptions(int assets) {
        Generator::Options o;
        o.assets = assets;
        return o;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
};
