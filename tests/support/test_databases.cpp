/*
 * Supplies the tests' databases and files. It provides a temporary folder that throws when it
 * cannot be made, and a new encrypted database built from a script with column rules installed on
 * every user table. It also provides a writable copy of the delivered database and a SHA-256
 * fingerprint for telling whether a file changed.
 */
#include "test_databases.h"

#include "data/engine/column_rules.h"
#include "data/engine/statement.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace qvr::testing {

using namespace qvr::data;

TempFolder::TempFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

std::unique_ptr<Connection> makeDatabase(const TempFolder& folder, const QString& script, const QString& name)
{
    const QString path = folder.path(name);
    Connection::createDatabase(path, kTestPassword);
    auto connection = Connection::open(path, kTestPassword);
    connection->executeScript(script);
    QStringList tables;
    // Names starting with sqlite_ are SQLite's internal tables, so only the script's own tables
    // get column rules.
    Statement statement(*connection,
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite_%'"));
    while (statement.step())
        tables << statement.value(0).toString();
    for (const QString& table : tables)
        installColumnRules(*connection, table);
    return connection;
}

QString copyDeliveredDatabase(const TempFolder& folder)
{
    const QString path = folder.path(QStringLiteral("qvr2011.mdb"));
    if (!QFile::copy(QStringLiteral(QVR_DELIVERED_DB), path))
        throw std::runtime_error("cannot copy the delivered database");
    // The copy is set to owner read-write, so it can be written even when the source file could
    // not.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QByteArray fileFingerprint(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which never equals a 32-byte SHA-256 hash.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace qvr::testing
