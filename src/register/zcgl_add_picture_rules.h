#pragma once
// The pictures of an asset in `zctp`: reading a chosen file, storing,
// changing and deleting rows by their hidden `id`, and decoding a stored
// picture by its `photo_type`.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace Pictures {

// A picture as stored: the bytes of the chosen file and its type ("jpg",
// "bmp" or "png").
struct Picture {
    QByteArray data;
    QString type;
};

// The type a file name stands for by its extension ("jpg" for .jpg and
// .jpeg, "bmp", "png"), or an empty string for any other file.
QString typeOfFile(const QString& fileName);

// The largest picture file taken; a larger one is refused before it is read.
constexpr qint64 MaxFileBytes = 10LL * 1024 * 1024;

// Reads a picture file of a known type. A file that cannot be read, is
// empty, is larger than MaxFileBytes or does not decode as its type is
// refused: std::nullopt and the message in *error.
std::optional<Picture> readFile(const QString& fileName, QString* error);

// Decodes stored data by its type; a null image for an unknown type or
// undecodable data.
QImage decode(const QByteArray& data, const QString& type);

// Each throws DbError.
qint64 add(const QString& code, const QString& description, const Picture& picture);
// Changes the description, and the picture when one is given.
void modify(qint64 id, const QString& description, const std::optional<Picture>& picture);
void remove(qint64 id);
// The stored picture of a row (empty data when the row is gone).
Picture load(qint64 id);

} // namespace Pictures
