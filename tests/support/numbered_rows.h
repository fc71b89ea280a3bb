#pragma once

#include "data/engine/connection.h"
#include "data/engine/query.h"

#include <QLatin1Char>
#include <QStringList>

namespace qvr::testing {

// "序号 名称" of every row of a numbered list (groups, members), in number order.
inline QStringList numberedRows(data::Connection& db, const QString& table, const QString& nameColumn,
                                const QString& where, const data::Params& params = {})
{
    data::Query query(&db);
    query.setSql(QStringLiteral("SELECT 序号, %1 FROM %2 WHERE %3 ORDER BY 序号").arg(nameColumn, table, where));
    for (auto it = params.begin(); it != params.end(); ++it)
        query.setParam(it.key(), it.value());
    query.open();
    QStringList rows;
    for (; !query.atEnd(); query.next())
        rows << query.field(0).asString() + QLatin1Char(' ') + query.field(1).asString();
    return rows;
}

// The department 101's committee groups, and one group's members.
inline QStringList committeeGroups(data::Connection& db)
{
    return numberedRows(db, QStringLiteral("遴选委员会"), QStringLiteral("名称"), QStringLiteral("遴选部门ID=101"));
}
inline QStringList committeeMembers(data::Connection& db, int group)
{
    return numberedRows(db, QStringLiteral("遴选委员会成员"), QStringLiteral("姓名"), QStringLiteral("遴选委员会ID=:g"),
                        {{QStringLiteral("g"), group}});
}

} // namespace qvr::testing
