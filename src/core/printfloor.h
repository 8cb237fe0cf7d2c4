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

// "纸张太小，打印的文字将小于4磅，无法阅读。请改用横向或选择更大的纸张。"
// when the printout holds the floor in the other orientation than
// `current`; "……请选择更大的纸张。" when it does not, so that the advice
// never sends the user to a paper that refuses him again.
inline QString tooSmallMessage(QPageLayout::Orientation current, bool otherOrientationFits) {
    const QString head = QStringLiteral("纸张太小，打印的文字将小于%1磅，无法阅读。").arg(MinPoints);
    if (!otherOrientationFits) return head + QStringLiteral("请选择更大的纸张。");
    return head +
           QStringLiteral("请改用%1或选择更大的纸张。")
               .arg(current == QPageLayout::Portrait ? QStringLiteral("横向") : QStringLiteral("纵向"));
}

} // namespace PrintFloor
