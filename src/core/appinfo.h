#pragma once
#include <QString>

namespace AppInfo {
// The product title: the application's title and the main window's caption
// until the first show replaces it.
inline QString title() {
    return QStringLiteral("珂渝固定资产管理系统 V2.0 单机版");
}
} // namespace AppInfo
