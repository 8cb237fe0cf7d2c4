#pragma once
// The guard of every protected command: reads the current operator's right
// column from the database each time (no caching, so a change in the rights
// editor takes effect at once).
#include <QString>

// True when the current operator holds the right; otherwise shows
// "对不起，您没有这个权限！" and returns false.
bool CheckRight(const QString& rightColumn);
// The same test without a message.
bool HasRight(const QString& rightColumn);
