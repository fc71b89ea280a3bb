/*
 * Gives a committee query a statement and parameter that load either every real group or only the
 * whole-committee row; the caller opens the query.
 */
#include "grouping_mode.h"

#include "data/data_module.h"
#include "data/engine/query.h"

namespace qvr {

void selectGroupsOfMode(data::DataModule& data, data::Query& committee, const QString& select, const QString& order)
{
    // Any setting value other than the text "0" selects the real groups.
    const bool grouping = data.setting(QStringLiteral("是否分组")) != QLatin1String("0");
    committee.setSql(
        select + (grouping ? QStringLiteral("\nWHERE 名称<>:whole") : QStringLiteral("\nWHERE 名称=:whole")) + order);
    committee.setParam(QStringLiteral("whole"), QStringLiteral("不分组"));
}

} // namespace qvr
