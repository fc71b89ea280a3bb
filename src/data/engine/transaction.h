#pragma once

#include <QString>

namespace qvr::data {

class Connection;

// One user action's writes: begun at construction, rolled back at destruction unless
// commit() was called. Nested transactions are savepoints inside the outer one.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Connection& m_connection;
    QString m_name;
    bool m_open = true;
};

} // namespace qvr::data
