#pragma once
// The operators' rights: one yes/no column of `operator` per right. This list
// is the only definition: the schema, CheckRight and the rights editor all
// read it, so their order and names cannot drift apart.
#include <QList>
#include <QString>

struct Right {
    QString column;  // column of `operator`
    QString caption; // node caption in the rights tree
};

struct RightGroup {
    QString caption;
    QList<Right> rights;
};

const QList<RightGroup>& rightGroups();
const QList<Right>& allRights();
bool isRightColumn(const QString& column);
