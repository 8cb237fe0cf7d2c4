#pragma once
// Splitting part of an asset's quantity off into a new asset.
#include "assetsave.h"

#include <optional>

namespace AssetSplit {

struct Request {
    QString sourceCode;
    int sourceQuantity = 0;
    QString quantity; // the split quantity as typed
    QString newCode, department, location, custodian, remark;
};

// The form's checks in order (before the question is asked).
std::optional<AssetSave::Problem> validate(const Request& r);

// Writes the split in one transaction: the source keeps the rest of the
// quantity; the new asset takes the form's code, department, location,
// custodian and remark and copies every other column. 原值 and 累计折旧 are
// divided in proportion to the quantity (the new asset's share rounded to
// four decimals, the source keeping the remainder) and 净值 recomputed for
// both, so the register's totals do not change. Returns the problem for a
// taken new code; throws DbError on a database failure.
std::optional<AssetSave::Problem> split(const Request& r);

} // namespace AssetSplit
