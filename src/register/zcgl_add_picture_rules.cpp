/*
 * Reads, checks, decodes and stores asset pictures in zctp through DM->ADOC1(). A picture's type
 * is judged only by the ending of its file name. That type is stored in photo_type beside the
 * bytes, so decode can later pick the matching image format. add, modify, remove and load each run
 * one statement, and codes and descriptions are trimmed before they are written.
 */
#include "zcgl_add_picture_rules.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <QFile>
#include <QSqlQuery>

namespace Pictures {

// Matches the ending without a dot, ignoring case: "photo.JPEG" gives "jpg", and any name ending
// in those letters counts as well.
QString typeOfFile(const QString& fileName) {
    const QString name = Text::trim(fileName).toLower();
    if (name.endsWith(QLatin1String("jpg")) || name.endsWith(QLatin1String("jpeg")))
        return QStringLiteral("jpg");
    if (name.endsWith(QLatin1String("bmp"))) return QStringLiteral("bmp");
    if (name.endsWith(QLatin1String("png"))) return QStringLiteral("png");
    return {};
}

std::optional<Picture> readFile(const QString& fileName, QString* error) {
    // The type is fixed from the name before reading; the decode check below uses it.
    Picture p{{}, typeOfFile(fileName)};
    QFile file(Text::trim(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取图片文件“%1”：%2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    // Read no more than the limit allows, also when the file grows meanwhile.
    if (file.size() > MaxFileBytes || (p.data = file.read(MaxFileBytes + 1)).size() > MaxFileBytes) {
        p.data.clear();
        *error = QStringLiteral("所选择的图片文件大于%1MB，不能添加！请选择较小的图片。")
                     .arg(MaxFileBytes / (1024 * 1024));
        return std::nullopt;
    }
    if (p.data.isEmpty()) {
        *error = QStringLiteral("所选择的图片文件是空文件（0字节），请重新选择！");
        return std::nullopt;
    }
    // Decoded as the type its name claims, so a .png file holding other image data is refused.
    if (decode(p.data, p.type).isNull()) {
        *error = QStringLiteral("所选择的文件不是有效的图片文件，请重新选择！");
        return std::nullopt;
    }
    return p;
}

// Unknown types return a null image without any attempt to decode.
QImage decode(const QByteArray& data, const QString& type) {
    static const QHash<QString, const char*> formats = {
        {QStringLiteral("jpg"), "JPG"}, {QStringLiteral("bmp"), "BMP"}, {QStringLiteral("png"), "PNG"}};
    const auto it = formats.constFind(type.toLower());
    if (it == formats.constEnd()) return {};
    return QImage::fromData(data, it.value());
}

qint64 add(const QString& code, const QString& description, const Picture& picture) {
    QSqlQuery q = Sql::exec(DM->ADOC1(),
                            QStringLiteral("INSERT INTO zctp(zcbh, tpmc, photo, photo_type) VALUES(?,?,?,?)"),
                            {Text::trim(code), Text::trim(description), picture.data, picture.type});
    // The new row's id as reported by the driver's lastInsertId.
    return q.lastInsertId().toLongLong();
}

void modify(qint64 id, const QString& description, const std::optional<Picture>& picture) {
    // With a picture given, the bytes and the type are replaced together so that decode stays
    // consistent.
    if (picture)
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zctp SET tpmc=?, photo=?, photo_type=? WHERE id=?"),
                  {Text::trim(description), picture->data, picture->type, id});
    else
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zctp SET tpmc=? WHERE id=?"),
                  {Text::trim(description), id});
}

void remove(qint64 id) {
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zctp WHERE id=?"), {id});
}

Picture load(qint64 id) {
    QSqlQuery q =
        Sql::exec(DM->ADOC1(), QStringLiteral("SELECT photo, photo_type FROM zctp WHERE id=?"), {id});
    // A missing row gives an empty Picture, whose empty type decodes to a null image.
    if (!q.next()) return {};
    return {q.value(0).toByteArray(), q.value(1).toString()};
}

} // namespace Pictures
