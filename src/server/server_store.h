#pragma once

#include "net/submission.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace qvr::data {
class Connection;
}

namespace qvr::server {

enum class Role { Unit, Operator };
QString roleName(Role role); // "unit" or "operator"

// Whoever a credential belongs to.
struct Account {
    qint64 id = 0;
    Role role = Role::Unit;
    QString name; // the unit's name as its exchange files give it, or the operator's
    QDateTime created;
    QDateTime revoked; // invalid while the credential works
};

// A file over the day's number for its unit.
struct DailyLimitReached { };

// The server's store: a folder with files/ (the received files, owner-only) and server.db
// (accounts, credential hashes and submissions, encrypted like the program's databases).
// Every call is safe from any thread; the database is used by one at a time.
class ServerStore {
public:
    // Opens the store, making it when the folder is new; removes what an interrupted upload
    // left (temporary files, a file whose row was never committed). Throws qvr::Error.
    ServerStore(const QString& folder, const QString& databaseKey);
    ~ServerStore();

    // A new credential for the account; only its hash is kept, so it is told once.
    QString addAccount(Role role, const QString& name);
    // Revokes the account with this ID, or every working account with this name; returns
    // how many were revoked.
    int revoke(const QString& idOrName);
    QList<Account> accounts();
    // The working account of the credential, if any.
    std::optional<Account> authenticate(const QString& credential);

    // A new, empty, owner-only file in files/ for an upload on its way; it is never listed.
    QString newUploadFile();
    // Files received today (UTC) from the unit.
    int receivedToday(const QString& unit);
    // Takes the whole, synced upload into the store under the next receipt number. Throws
    // DailyLimitReached when the unit already sent `maxPerDay` today (the file is then
    // left where it is), qvr::Error when it cannot be stored.
    net::Submission add(const QString& uploadFile, const Account& unit, const QString& fileName, qint64 size,
                        const QString& sha256, const QJsonObject& counts, const QJsonValue& findings, int maxPerDay);

    // Newest first; only the unit's when `unit` is given; only of `status` when it is not empty.
    QList<net::Submission> submissions(const std::optional<QString>& unit, const QString& status);
    std::optional<net::Submission> submission(qint64 id);
    QString storedFile(qint64 id) const;
    std::optional<net::Submission> setStatus(qint64 id, const QString& status, const QString& message);

    const QString& folder() const { return m_folder; }
    QString filesFolder() const;

private:
    void createSchema();
    void sweepLeftovers();
    std::optional<net::Submission> submissionLocked(qint64 id);

    QString m_folder;
    std::unique_ptr<data::Connection> m_db;
    std::mutex m_mutex;
};

// The key of server.db: QVR_SERVER_DB_KEY when set, else the first line of `keyFile`,
// made (owner-only, 32 random bytes) when it is missing. Throws qvr::Error.
QString databaseKey(const QString& keyFile);

} // namespace qvr::server
