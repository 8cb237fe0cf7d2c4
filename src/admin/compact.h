#pragma once
// Compact and repair of both database files: SQLite's VACUUM rebuilds a file
// in place without the space of deleted rows, and its integrity check tells
// whether the result is sound.
#include <QString>

#include <functional>

namespace Compact {

// Compacts one database file in place on a connection of its own and checks
// it. False with the reason when either fails or the check finds damage.
bool compactFile(const QString& path, QString* error);

// Both databases: closes their connections (which ends every statement still
// running for an open list), compacts and checks each, and reopens the main
// connection whatever happened. The scratch connection stays closed until a
// form needs it.
bool compactBoth(QString* error);

} // namespace Compact

// The data-maintenance command "数据压缩和修复": right, question, compaction and
// its message. Once compaction has started, reloadAssetList runs after the
// main database is open again, after success and after an error alike.
void CompactAndRepair(const std::function<void()>& reloadAssetList);
