#pragma once
// The one definition of both databases: every table, column and seed row.
// First start, the test fixture and every tool create databases from here.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace Schema {

enum class ColType {
    AutoId,   // INTEGER PRIMARY KEY AUTOINCREMENT: a deleted id never comes back
    Integer,  // whole numbers
    Text,     // text, compared case-insensitively as the register always did
    Money,    // INTEGER ten-thousandths (see Money)
    Bool,     // INTEGER 0/1
    Date,     // TEXT "yyyy-MM-dd", "" for none
    DateTime, // TEXT "yyyy-MM-dd HH:mm:ss", "" for none
    Blob,     // picture bytes
};

struct Column {
    QString name;
    ColType type;
    // A column the program added after its first release: a file written
    // before lacks it until `upgradeMain` adds it when the file opens (the
    // restore's check lets it be missing).
    bool addedLater = false;
};

struct Table {
    QString name;
    QList<Column> columns;
};

// Layout row of a list's grid (table `fieldshow`), in grid order.
struct LayoutColumn {
    QString field;
    QString caption;
    int width;
};

const QList<Table>& mainTables();            // kvgdzc.db
const QList<Table>& scratchTables();         // tempgdzc.db
const Table* findTable(const QString& name); // either database, case-insensitive

// Type of a column; Text when unknown. Lists use it to format money fields.
ColType columnType(const QString& table, const QString& column);
bool isMoneyColumn(const QString& table, const QString& column);
// Text columns that hold codes and numbers written as text (asset and staff
// codes, record numbers, telephone, identity-card and postcode numbers,
// model numbers, initials): lists sort them as stored, not by pinyin.
bool isCodeColumn(const QString& column);

// The columns of an asset card (`zcinfo` without `id`), shared with `qlzcinfo`.
const QList<Column>& assetColumns();

// The nine grid layout keys and their designed columns.
const QStringList& layoutKeys();
const QList<LayoutColumn>& layoutColumns(const QString& key);

// The fifteen custom asset columns, in order (zdylb1 ... zdyrq3).
const QStringList& customFields();

// `baseset`.`backpath` before any backup folder has been chosen.
inline constexpr const char* BackPathDefaultMarker = "***";

// Creates every table, index and seed row on an empty connection. Throws
// DbError on failure.
void createMain(QSqlDatabase db);
void createScratch(QSqlDatabase db);
// `PRAGMA user_version` of a main database whose stored pinyin initials have
// been brought up to the character table of today's readings (a folder of
// earlier versions has 0).
inline constexpr int InitialsRefreshedVersion = 1;

// What a database file lacks of the tables and columns this program reads,
// as one line in the system's words (the first table or column found
// missing), or empty when it has them all. A column added later, and for
// the scratch database a basket added later, may be missing: the upgrade
// adds them. Throws DbError when SQLite cannot read the file's schema.
QString missingMainPart(QSqlDatabase db);
QString missingScratchPart(QSqlDatabase db);

// Adds to a scratch database the tables that later versions added (the
// outbound note's own picking basket); the rows it holds stay. Throws DbError.
void upgradeScratch(QSqlDatabase db);
// Adds to a main database the indexes that later versions added (the sort
// orders of the asset list; the unique supplier and archived asset codes,
// when the data holds no duplicate), once; quick when they are there. Below
// InitialsRefreshedVersion, rewrites the initials stored under the earlier
// character table (PinyinInitials::refreshStored) and sets that version, in
// one transaction. Throws DbError.
void upgradeMain(QSqlDatabase db);

} // namespace Schema
