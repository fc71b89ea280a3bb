#pragma once

#include <QString>

namespace qvr::data {

class Connection;

// One user action's writes: begun at construction, rolled back at destruction unless
// commit() was called. The outermost transaction begins as a writer (BEGIN IMMEDIATE): it
// waits for another program's writes to end before it reads anything, so that what it
// reads stays true until it commits. Nested transactions are savepoints inside it.
class Transaction {
public:
    // Throws EngineError when another program keeps the database longer than the
    // connection waits.
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // Undoes the writes; nothing to undo when the engine has already rolled them back.
    void rollback();

private:
    Connection& m_connection;
    QString m_name; // the savepoint of a nested transaction; empty for the outermost
    bool m_open = true;
};

} // namespace qvr::data
