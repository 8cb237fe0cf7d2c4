#pragma once
// A read-only compound file (the container of legacy Office files: a small
// file system of streams laid out in sectors chained through allocation
// tables). Every offset, chain and size read from the file is checked
// against the file itself: a damaged or hostile file gives an error, never a
// read outside the data or an endless chain.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

class CompoundFile {
  public:
    enum class Status { Ok, Damaged, TooLarge };

    // Opens the file and reads its allocation tables and directory.
    Status open(const QString& path);
    // The names of the streams directly in the root storage.
    QStringList rootStreams() const;
    // Reads a stream of the root storage (its name compared without case).
    // TooLarge when it holds more than maxBytes.
    Status readStream(const QString& name, QByteArray* out, qint64 maxBytes);
    // The size of the file, for progress.
    qint64 fileSize() const { return m_fileSize; }

  private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };

    void readHeader();
    void readSector(quint32 sector, char* out);
    QList<quint32> chain(quint32 start, const QList<quint32>& table, qint64 limit) const;
    QByteArray readChain(quint32 start, qint64 size);
    QByteArray readMiniChain(quint32 start, qint64 size);
    QList<quint32> rootChildren() const;

    QFile m_file;
    qint64 m_fileSize = 0;
    int m_sectorShift = 9;
    qint64 m_sectorSize = 512;
    qint64 m_sectorCount = 0; // sectors the file can hold
    quint32 m_miniCutoff = 4096;
    quint32 m_firstMiniFat = 0, m_miniFatSectors = 0;
    QList<quint32> m_fat, m_miniFat;
    QList<Entry> m_entries;
    QByteArray m_miniStream;
    bool m_miniLoaded = false;
};
