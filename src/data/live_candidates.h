#pragma once

#include "data/engine/connection.h"
#include "data/engine/statement.h"

#include <QList>

namespace qvr::data {

// The IDs of the candidates not marked deleted, in ID order: what "--all" and the
// candidate list mean.
inline QList<qint64> liveCandidateIds(Connection& connection)
{
    QList<qint64> ids;
    Statement statement(connection, QStringLiteral("SELECT ID FROM 候选人 WHERE 是否删除 = '否' ORDER BY ID"));
    while (statement.step())
        ids << statement.value(0).toLongLong();
    return ids;
}

} // namespace qvr::data
