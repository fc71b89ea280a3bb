#pragma once

#include "data/engine/connection.h"
#include "data/engine/statement.h"

#include <QList>

namespace qvr::data {

// The condition on 候选人 that keeps the candidates not marked deleted (是否删除 is '否'),
// for a statement's WHERE; and its opposite, which also holds for a candidate without a mark.
inline const QString kLiveCandidate = QStringLiteral("是否删除 = '否'");
inline const QString kNotLiveCandidate = QStringLiteral("是否删除 IS NOT '否'");

// The IDs of the candidates not marked deleted, in ID order: what "--all" and the
// candidate list mean.
inline QList<qint64> liveCandidateIds(Connection& connection)
{
    QList<qint64> ids;
    Statement statement(
        connection, QStringLiteral("SELECT ID FROM 候选人 WHERE ") + kLiveCandidate + QStringLiteral(" ORDER BY ID"));
    while (statement.step())
        ids << statement.value(0).toLongLong();
    return ids;
}

} // namespace qvr::data
