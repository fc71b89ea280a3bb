/*
 * Attaches another database file to an existing connection under an alias unique to this object,
 * and copies query results into new tables of that file. The constructor attaches it and reads the
 * file's schema once to confirm the key opens it. copyQueryInto reads the query's columns to build
 * the table, then fills it. detach() ends the attachment and is safe to call twice.
 */
#include "external_database.h"

#include "connection.h"
#include "engine_error.h"
#include "statement.h"

#include <QStringList>
#include <atomic>

namespace qvr::data {

namespace {
// Numbers the aliases across all objects (qvr_ext_1, qvr_ext_2, …) so that two attachments never
// share a name, even when built on different threads.
std::atomic<int> aliasCounter{0};
}

ExternalDatabase::ExternalDatabase(Connection& connection, const QString& path, const QString& password)
    : m_connection(connection), m_alias(QStringLiteral("qvr_ext_%1").arg(++aliasCounter))
{
    // File name and key go in as parameters: neither can change what the statement does.
    m_connection.execute(QStringLiteral("ATTACH DATABASE :file AS %1 KEY :key").arg(m_alias),
                         {{QStringLiteral("file"), path}, {QStringLiteral("key"), password}});
    // Set before the check below so that detach() in the catch really issues the DETACH.
    m_attached = true;
    try {
        // Fails when the key or file is wrong; the file is then detached again before the error
        // goes on.
        m_connection.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(m_alias));
    } catch (...) {
        detach();
        throw;
    }
}

ExternalDatabase::~ExternalDatabase()
{
    // Errors are swallowed here because a destructor that throws during unwinding ends the
    // program.
    try {
        detach();
    } catch (...) {
    }
}

void ExternalDatabase::detach()
{
    if (!m_attached)
        return;
    // Cleared first, so that if DETACH fails the destructor does not try it again.
    m_attached = false;
    m_connection.execute(QStringLiteral("DETACH DATABASE %1").arg(m_alias));
}

void ExternalDatabase::copyQueryInto(const QString& table, const QString& selectSql, const Params& params)
{
    if (m_connection.tableExists(table, m_alias))
        throw EngineError(QStringLiteral("表 %1 已存在").arg(table));

    QStringList columns;
    {
        Statement probe(m_connection, selectSql);
        for (int i = 0; i < probe.columnCount(); ++i) {
            const ColumnInfo info = probe.columnInfo(i);
            // trimmed() drops the trailing space when a column has no declared type.
            columns << QStringLiteral("%1 %2").arg(Connection::quoteIdentifier(info.name), info.declaredType).trimmed();
        }
    }
    const QString target = m_alias + QLatin1Char('.') + Connection::quoteIdentifier(table);
    m_connection.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(target, columns.join(QStringLiteral(", "))));
    // The select text is inserted as given; only the params are bound.
    m_connection.execute(QStringLiteral("INSERT INTO %1 %2").arg(target, selectSql), params);
}

} // namespace qvr::data
