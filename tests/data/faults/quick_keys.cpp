// Shortens key derivation for the sweep by changing the library-wide default round count through a
// throwaway in-memory connection. exportQuick opens a fixture keyed with the usual rounds,
// switches the default to the quick rounds, attaches a new file under the same password, copies
// everything into it with sqlcipher_export and then sets its user_version to the source's. The
// QuickKeys constructor rewrites each fixture in place this way, points QVR_DELIVERED_DB at a
// quick copy of the delivered database and leaves the quick rounds as the default; the destructor
// puts back the rounds and the variable.
#define SQLITE_HAS_CODEC 1
#include "quick_keys.h"

#include "data/database_files.h"

#include <QFile>
#include <sqlcipher/sqlite3.h>
#include <stdexcept>

namespace qvr::testing {

namespace {

constexpr int kQuickRounds = 1000;

// Throws with the engine's message, or "?" when there is none.
void run(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("quick keys: " + text);
    }
}

// Gives -1 when the statement yields no row.
int integer(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const int value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
}

// The rounds every database keyed from now on derives its key with.
void setDefaultRounds(int rounds)
{
    // The default is library-wide, so any connection can set it, even one that lives only for this
    // call.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    run(db, QStringLiteral("PRAGMA cipher_default_kdf_iter = %1").arg(rounds).toUtf8().constData());
    sqlite3_close(db);
}

int defaultRounds()
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    const int rounds = integer(db, "PRAGMA cipher_default_kdf_iter");
    sqlite3_close(db);
    return rounds;
}

// Copies a database keyed with the usual rounds into `to`, keyed with the quick ones.
void exportQuick(const QString& from, const QString& to, int usualRounds)
{
    // A previous fixture may have left the quick rounds as the default, so the usual ones are set
    // again before keying the source.
    setDefaultRounds(usualRounds);
    sqlite3* db = nullptr;
    const QByteArray password = data::databasePassword().toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        throw std::runtime_error("quick keys: cannot open a fixture");
    sqlite3_key(db, password.constData(), int(password.size()));
    const int version = integer(db, "PRAGMA user_version");
    // Switched before ATTACH so that the attached file is keyed with the quick rounds.
    setDefaultRounds(kQuickRounds);
    sqlite3_stmt* attach = nullptr;
    const QByteArray target = QFile::encodeName(to);
    sqlite3_prepare_v2(db, "ATTACH ?1 AS quick KEY ?2", -1, &attach, nullptr);
    sqlite3_bind_text(attach, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(attach, 2, password.constData(), int(password.size()), SQLITE_TRANSIENT);
    const int attached = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (attached != SQLITE_DONE) {
        const std::string text = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("quick keys: cannot attach: " + text);
    }
    run(db, "SELECT sqlcipher_export('quick')");
    // Written explicitly so that the copy reports the source's schema version.
    run(db, QStringLiteral("PRAGMA quick.user_version = %1").arg(version).toUtf8().constData());
    run(db, "DETACH quick");
    sqlite3_close(db);
}

} // namespace

// The usual rounds are read before any export changes the default.
QuickKeys::QuickKeys(const QStringList& files) : m_usualRounds(defaultRounds())
{
    for (const QString& file : files) {
        const QString quick = file + QStringLiteral(".quick");
        exportQuick(file, quick, m_usualRounds);
        // The quick copy replaces the fixture under its own name, readable and writable by the
        // owner only.
        QFile::remove(file);
        QFile::rename(quick, file);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString delivered = m_folder.filePath(QStringLiteral("qvr2011.mdb"));
    exportQuick(data::deliveredDatabasePath(), delivered, m_usualRounds);
    // Kept so the destructor can put the old value back.
    m_deliveredBefore = qgetenv("QVR_DELIVERED_DB");
    qputenv("QVR_DELIVERED_DB", QFile::encodeName(delivered));
    setDefaultRounds(kQuickRounds);
}

QuickKeys::~QuickKeys()
{
    setDefaultRounds(m_usualRounds);
    // An old value that was empty is treated as unset.
    if (m_deliveredBefore.isEmpty())
        qunsetenv("QVR_DELIVERED_DB");
    else
        qputenv("QVR_DELIVERED_DB", m_deliveredBefore);
}

} // namespace qvr::testing
