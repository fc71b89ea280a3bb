#include "candidate_queries.h"

#include "data/data_module.h"
#include "data/engine/query.h"

namespace qvr {

void addDivisionLookup(data::Query& query)
{
    query.addLookupField(QStringLiteral("拟提名学部"),
                         {QStringLiteral("拟提名学部ID"), &data::DataModule::shared().validDivisionsQuery(),
                          QStringLiteral("ID"), QStringLiteral("名称")},
                         50);
}

QString workUnitColumn()
{
    // One work unit a candidate; the first by number should a file have brought more.
    return QStringLiteral("(SELECT 全称 FROM 候选人工作单位 WHERE 候选人工作单位.候选人ID = 候选人.ID"
                          " ORDER BY 序号, ID LIMIT 1) AS 工作单位");
}

QStringList candidateSearchFields()
{
    return {QStringLiteral("姓名"), QStringLiteral("证件号码"), QStringLiteral("工作单位"),
            QStringLiteral("提名单位名称")};
}

} // namespace qvr
