#include "transaction.h"

#include "connection.h"
#include "engine_error.h"

#include <atomic>
#include <sqlcipher/sqlite3.h>

namespace qvr::data {

namespace {
std::atomic<int> savepointCounter{0};
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    if (m_connection.inTransaction()) {
        m_name = QStringLiteral("qvr_sp_%1").arg(++savepointCounter);
        m_connection.execute(QStringLiteral("SAVEPOINT %1").arg(m_name));
    } else {
        m_connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the engine undoes an unfinished transaction on close.
        }
    }
}

void Transaction::commit()
{
    if (!m_open)
        return;
    // A full disk or a failed write can make the engine roll the whole transaction back on
    // its own; what came after it must not pass for committed.
    if (!m_connection.inTransaction()) {
        m_open = false;
        throw EngineError(QStringLiteral("写入失败，数据库已撤销本次操作的全部修改。"), SQLITE_ABORT);
    }
    m_connection.execute(m_name.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE %1").arg(m_name));
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (!m_connection.inTransaction())
        return;
    if (m_name.isEmpty()) {
        m_connection.execute(QStringLiteral("ROLLBACK"));
    } else {
        m_connection.execute(QStringLiteral("ROLLBACK TO %1").arg(m_name));
        m_connection.execute(QStringLiteral("RELEASE %1").arg(m_name));
    }
}

} // namespace qvr::data
