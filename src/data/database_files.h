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

// Makes sure the local database exists in `folder`: when it is missing, copies the
// delivered database there (readable by the owner only). Returns its path.
// Throws EngineError when the delivered database cannot be found or copied.
QString ensureLocalDatabase(const QString& folder, const QString& deliveredPath);

} // namespace qvr::data
