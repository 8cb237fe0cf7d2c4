#pragma once
// NextPaddedCode: the proposal of the next number in the add dialogs of
// staff, suppliers and items. It follows the number of the row added last
// (largest id), not the largest number, padded with zeros to the width kept
// in the system parameters. Uniqueness is left to saving.
#include <QString>
#include <optional>

enum class PaddedCode {
    Staff,    // bgry.ygbh, width baseset.ygid_length
    Supplier, // gyszl.bh, width baseset.gysid_length
    Item      // dzyhp.wpbh, width baseset.wpid_length
};

// The proposal, or nothing when the box should keep its text (the last
// number is no whole number, or the table is empty and the width is not
// 1 to 10). Throws DbError.
std::optional<QString> NextPaddedCode(PaddedCode kind);
