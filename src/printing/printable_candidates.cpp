/*
 * Checks each given candidate ID against 候选人 using one prepared statement, and throws on the first
 * ID whose row matches the not-live condition; an ID with no row passes unnoticed.
 */
#include "printable_candidates.h"

#include "data/engine/statement.h"
#include "data/live_candidates.h"

#include "core/error.h"
#include <QString>

namespace qvr::printing {

void refuseDeletedCandidates(data::Connection& connection, const QList<qint64>& candidateIds)
{
    data::Statement deleted(connection,
                            QStringLiteral("SELECT 1 FROM 候选人 WHERE ID = :id AND ") + data::kNotLiveCandidate);
    for (const qint64 id : candidateIds) {
        // The statement is reset before each rebind, so stepping starts afresh for the next ID.
        deleted.reset();
        deleted.bind({{QStringLiteral("id"), id}});
        if (deleted.step())
            throw Error(QStringLiteral("没有 ID 为 %1 的候选人（或已删除），无法打印").arg(id));
    }
}

} // namespace qvr::printing
