#pragma once

#include <QString>

namespace qvr::data {

// The name of the local database in the working directory.
inline constexpr const char* kLocalDatabaseName = "qvr2011.mdb";

// The database password: the environment variable QVR_DB_PASSWORD, else the installation's
// default. Never logged or shown.
QString databasePassword();

// The delivered database: QVR_DELIVERED_DB when set, else share/qvr/qvr2011.mdb beside
// the folder of the running program.
QString deliveredDatabasePath();

// The journal of an unfinished write beside a database file (its "-journal" or "-wal"),
// or an empty string. Such a file belongs to the database until the engine next opens it
// and completes or undoes the write: the database is never to be replaced, copied or
// removed without it.
QString leftoverJournal(const QString& databasePath);

// Makes sure the local database exists in `folder`: when it is missing, copies the
// delivered database there (readable by the owner only). Returns its path.
// Throws EngineError when the delivered database cannot be found or copied, or when a
// journal is left beside either file (the local one is then not missing but damaged, and
// the delivered one not whole).
QString ensureLocalDatabase(const QString& folder, const QString& deliveredPath);

} // namespace qvr::data
