#pragma once
// The smallest text any printout (a list, a report, labels) may put on
// paper, and what the user is told when a paper would need smaller text.
// Below 4 points the strokes of a Chinese character run together even at a
// laser printer's 600 dpi; a printout that would print any of its texts
// smaller (as the paper's scale, a text shrunk to its box or a code fitted
// to it leave it) is refused before anything is printed.
#include <QPageLayout>
#include <QString>

namespace PrintFloor {

constexpr double MinPoints = 4;

// "纸张太小，打印的文字将小于4磅，无法阅读。请改用横向或选择更大的纸张。":
// the other orientation than `current` suggested first.
inline QString tooSmallMessage(QPageLayout::Orientation current) {
    return QStringLiteral("纸张太小，打印的文字将小于%1磅，无法阅读。请改用%2或选择更大的纸张。")
        .arg(MinPoints)
        .arg(current == QPageLayout::Portrait ? QStringLiteral("横向") : QStringLiteral("纵向"));
}

} // namespace PrintFloor
