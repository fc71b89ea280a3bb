/*
 * Finds candidates whose 候选人UUID repeats one held by a lower ID and gives each a fresh identity
 * text, carrying it into the related tables within one transaction.
 */
#include "candidate_identity.h"

#include "exchange_file.h"

#include "core/identity_text.h"
#include "data/engine/connection.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"

#include <utility>
#include <vector>

namespace qvr::exchange {

int repairSharedCandidateUuids(data::Connection& db)
{
    std::vector<std::pair<qint64, QString>> sharing;
    {
        // Lists every holder after the first, so three candidates sharing one UUID give two rows
        // and the lowest ID keeps it; NULL and empty UUIDs never count.
        data::Statement later(
            db,
            QStringLiteral("SELECT c.ID, c.候选人UUID FROM 候选人 c "
                           "WHERE c.候选人UUID IS NOT NULL AND c.候选人UUID <> '' AND EXISTS "
                           "(SELECT 1 FROM 候选人 e WHERE e.候选人UUID = c.候选人UUID AND e.ID < c.ID) "
                           "ORDER BY c.ID"));
        while (later.step())
            sharing.emplace_back(later.value(0).toLongLong(), later.value(1).toString());
    }
    if (sharing.empty())
        return 0;

    data::Transaction transaction(db);
    for (const auto& [id, oldUuid] : sharing) {
        // A new text per candidate, so the repaired candidates never share one again.
        const data::Params keys{{QStringLiteral("id"), id},
                                {QStringLiteral("old"), oldUuid},
                                {QStringLiteral("new"), data::newIdentityText()}};
        // Matching both ID and old UUID leaves the rows of the candidate that keeps the UUID
        // untouched.
        db.execute(QStringLiteral("UPDATE 候选人 SET 候选人UUID = :new WHERE ID = :id AND 候选人UUID = :old"), keys);
        for (const QString& table : kRelatedTables)
            db.execute(QStringLiteral("UPDATE %1 SET 候选人UUID = :new WHERE 候选人ID = :id AND 候选人UUID = :old")
                           .arg(data::Connection::quoteIdentifier(table)),
                       keys);
    }
    transaction.commit();
    return int(sharing.size());
}

QString repairedIdentitiesMessage(int repaired)
{
    return QStringLiteral("数据库中有 %1 名候选人与其他候选人共用同一候选人UUID，已为其重新生成，各自的资料保持不变。")
        .arg(repaired);
}

} // namespace qvr::exchange
