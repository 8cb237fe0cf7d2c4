#pragma once
// Small helpers shared by the benchmarks.
#include <QByteArray>
#include <QFile>

// Resident memory of this process in KiB (0 where /proc is missing).
inline long rssKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}
