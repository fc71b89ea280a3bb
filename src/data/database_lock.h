#pragma once

// Who has the working database open. Every program that works on it holds a shared lock
// (flock) on a hidden file beside it, ".qvr2011.mdb.lock"; what replaces the file (a
// restore) takes that lock exclusively, so that no program's work goes into a file that is
// no longer the database. The lock is released with the object, or when the process ends.
#include "core/error.h"
#include "data/engine/connection.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace qvr::data {

// The database is held by another program in a way that keeps this one out.
class DatabaseInUse : public Error {
public:
    explicit DatabaseInUse(const QString& message) : Error(message) { }
};

class DatabaseLock {
public:
    // Says that this program works on the database. Waits up to `waitMs` while a restore
    // holds it, then throws DatabaseInUse. Where no lock file can be made (a folder this
    // program may not write), nothing can replace the database either, and no lock is held.
    static std::unique_ptr<DatabaseLock> shared(const QString& databasePath, int waitMs = kRestoreWaitMs);
    // Keeps every other program out while the file is replaced. Does not wait: throws
    // DatabaseInUse naming the programs that hold the database.
    static std::unique_ptr<DatabaseLock> exclusive(const QString& databasePath);

    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // How long a program starting on the database waits for a restore to finish.
    static constexpr int kRestoreWaitMs = 30000;

private:
    explicit DatabaseLock(int descriptor) : m_descriptor(descriptor) { }
    int m_descriptor;
};

// The file that stands for the database itself: a symbolic link is followed to the file it
// names, so that the lock, the backups and a restore all concern the real file.
QString realDatabasePath(const QString& databasePath);

// The lock file of a database (beside the real file).
QString databaseLockPath(const QString& databasePath);

// The other programs holding the database's lock, as "qvr（进程 1234）", in the order the
// system lists them; empty when none can be named.
QStringList databaseLockHolders(const QString& databasePath);

// The working database opened for a program's work: the shared lock first, then the
// connection, which is closed before the lock goes.
struct WorkingDatabase {
    std::unique_ptr<DatabaseLock> lock;
    std::unique_ptr<Connection> connection;
};
// Throws DatabaseInUse (a restore is running) or EngineError.
WorkingDatabase openWorkingDatabase(const QString& path, const QString& password);

} // namespace qvr::data
