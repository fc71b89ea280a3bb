#pragma once

#include <QString>

namespace qvr::data {

// The name of the local database in the working directory.
inline constexpr const char* kLocalDatabaseName = "qvr2011.mdb";

// The environment variable that names the working database when the command line does not.
inline constexpr const char* kDatabasePathVariable = "QVR_DB_PATH";

// The database password: the environment variable QVR_DB_PASSWORD, else the installation's
// default. Never logged or shown.
QString databasePassword();

// The delivered database: QVR_DELIVERED_DB when set, else share/qvr/qvr2011.mdb beside
// the folder of the running program.
QString deliveredDatabasePath();

// The journal of an unfinished write beside a database file (its "-journal" or "-wal"),
// or an empty string. Such a file belongs to the database until the engine next opens it
// and completes or undoes the write: the database is never to be replaced, copied or
// removed without it. An empty journal, or one that a crash cut off before the engine
// marked it for playing back, holds nothing of the kind and is not one.
QString leftoverJournal(const QString& databasePath);

// Makes sure the local database exists in `folder`: when it is missing, copies the
// delivered database there (readable by the owner only). Returns its path.
// Throws EngineError when the delivered database cannot be found or copied, or when a
// journal is left beside either file (the local one is then not missing but damaged, and
// the delivered one not whole).
QString ensureLocalDatabase(const QString& folder, const QString& deliveredPath);

// The user's own data folder of the program: QStandardPaths' AppDataLocation for a program
// named qvr (for example ~/.local/share/qvr). It is named here rather than by the running
// program, whose application name is its Chinese title.
QString userDataFolder();

// The working database, first of: the file named on the command line (`--db FILE`), the
// file named by QVR_DB_PATH, qvr2011.mdb in `workingFolder` when it is there, qvr2011.mdb in
// the user's data folder. The file need not exist yet; ensureDatabaseFile() makes it.
QString workingDatabasePath(const QString& commandLineFile, const QString& workingFolder);

// As ensureLocalDatabase, for a database file of any name: when `path` is missing, its folder
// is made (readable by the owner only) and the delivered database is copied there. Returns
// the absolute path.
QString ensureDatabaseFile(const QString& path, const QString& deliveredPath);

} // namespace qvr::data
