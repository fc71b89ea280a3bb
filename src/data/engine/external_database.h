#pragma once

#include "sql_value.h"

#include <QString>

namespace qvr::data {

class Connection;

// Another encrypted database file attached to a connection for the duration of this
// object, so that query results can be copied into new tables of that file.
class ExternalDatabase {
public:
    // Attaches the file with its key. Must not be called inside a transaction.
    ExternalDatabase(Connection& connection, const QString& path, const QString& password);
    ~ExternalDatabase();
    ExternalDatabase(const ExternalDatabase&) = delete;
    ExternalDatabase& operator=(const ExternalDatabase&) = delete;

    // Creates table `table` in the attached file and copies the rows of the query into it.
    // The new table has the query's column names, order and declared types, and no key,
    // index, default or AutoNumber. Throws EngineError when the table already exists.
    void copyQueryInto(const QString& table, const QString& selectSql, const Params& params = {});

    void detach();

private:
    Connection& m_connection;
    QString m_alias;
    bool m_attached = false;
};

} // namespace qvr::data
