#include "printable_candidates.h"

#include "data/engine/statement.h"

#include <QString>
#include <stdexcept>

namespace qvr::printing {

void refuseDeletedCandidates(data::Connection& connection, const QList<qint64>& candidateIds)
{
    data::Statement deleted(connection, QStringLiteral("SELECT 1 FROM 候选人 WHERE ID = :id AND 是否删除 IS NOT '否'"));
    for (const qint64 id : candidateIds) {
        deleted.reset();
        deleted.bind({{QStringLiteral("id"), id}});
        if (deleted.step())
            throw std::runtime_error(
                QStringLiteral("没有 ID 为 %1 的候选人（或已删除），无法打印").arg(id).toStdString());
    }
}

} // namespace qvr::printing
