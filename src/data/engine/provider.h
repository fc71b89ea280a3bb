#pragma once

#include "table_writer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace qvr::data {

class Query;

// Feeds a client dataset from a query and writes the client's logged changes back to
// the query's table.
class Provider : public QObject {
    Q_OBJECT
public:
    explicit Provider(Query* query = nullptr, QObject* parent = nullptr);

    // The query whose rows feed the client dataset and whose table takes its changes.
    void setSourceQuery(Query* query) { m_query = query; }
    Query* sourceQuery() const { return m_query; }

    UpdateMode updateMode = UpdateMode::WhereKeyOnly;
    // Columns that find a row; empty: the query's key columns.
    QStringList keyFields;

private:
    QPointer<Query> m_query;
};

} // namespace qvr::data
