#pragma once
// Small pieces of the compact forms reports keep in memory (data source rows,
// prepared pages): lengths as varints (a byte below 128) and texts that fit
// in Latin-1 kept a byte a character.
#include <QByteArray>
#include <QString>

namespace CompactBytes {

inline void appendVarint(QByteArray* out, quint32 n) {
    while (n >= 0x80) {
        out->append(char(quint8(n) | 0x80));
        n >>= 7;
    }
    out->append(char(n));
}

// Reads a varint at `p` and moves `p` past it.
inline quint32 readVarint(const char*& p) {
    quint32 n = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 b = quint8(*p++);
        n |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80)) return n;
    }
}

inline bool fitsLatin1(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xff) return false;
    return true;
}

} // namespace CompactBytes
