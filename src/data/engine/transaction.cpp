#include "transaction.h"

#include "connection.h"

#include <atomic>

namespace qvr::data {

namespace {
std::atomic<int> savepointCounter{0};
}

Transaction::Transaction(Connection& connection)
    : m_connection(connection), m_name(QStringLiteral("qvr_sp_%1").arg(++savepointCounter))
{
    m_connection.execute(QStringLiteral("SAVEPOINT %1").arg(m_name));
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the engine undoes an unreleased savepoint on close.
        }
    }
}

void Transaction::commit()
{
    if (!m_open)
        return;
    m_connection.execute(QStringLiteral("RELEASE %1").arg(m_name));
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_connection.execute(QStringLiteral("ROLLBACK TO %1").arg(m_name));
    m_connection.execute(QStringLiteral("RELEASE %1").arg(m_name));
}

} // namespace qvr::data
