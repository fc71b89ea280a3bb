/*
 * Keeps the server's accounts and received submissions in a key-opened database, server.db, with
 * the received files in an owner-only files folder beside it. Accounts store only a hash of their
 * credential; authenticate() hashes what is offered and looks it up. An upload starts with
 * newUploadFile(), which creates an empty hidden .part file for the caller to fill. add() then
 * checks the unit's daily limit, inserts the row and renames the file after the row's ID within
 * one transaction. At startup sweepLeftovers() deletes every file that no row names. One mutex
 * serializes all database access, and submissionLocked() expects it to be held.
 */
#include "server_store.h"

#include "credentials.h"

#include "core/error.h"
#include "core/files.h"
#include "data/engine/connection.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvr::server {

namespace {

using data::Statement;

// Temporary uploads end in .part. Stored files are named by submission ID plus .qvr, the only
// names sweepLeftovers() keeps.
const QString kUploadSuffix = QStringLiteral(".part");
const QString kStoredSuffix = QStringLiteral(".qvr");

// UTC ISO text sorts in time order as plain text, which the daily counts rely on.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QDateTime dateOf(const QVariant& value)
{
    // Null or empty text, such as an unrevoked account's revoked time, gives an invalid date.
    if (value.isNull() || value.toString().isEmpty())
        return {};
    QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    // The stored text was written in UTC, so the parsed time is marked as UTC.
    date.setTimeSpec(Qt::UTC);
    return date;
}

QString systemText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A file's bytes, or its rename into a folder, reach the disk before the call returns.
void syncPath(const QString& path, bool folder)
{
    // A folder is opened with O_DIRECTORY so that its fsync makes a rename inside it durable.
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("无法写入 %1：%2").arg(path, systemText()));
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        throw Error(QStringLiteral("无法写入 %1：%2").arg(path, systemText()));
}

// readSubmission() reads these columns by index, so their order matters.
const char* const kSelectSubmission
    = "SELECT id, receipt, unit, file_name, size, sha256, received, status, message, status_changed, counts, "
      "findings FROM submissions";

net::Submission readSubmission(Statement& row)
{
    net::Submission s;
    s.id = row.value(0).toLongLong();
    s.receipt = row.value(1).toString();
    s.unit = row.value(2).toString();
    s.fileName = row.value(3).toString();
    s.size = row.value(4).toLongLong();
    s.sha256 = row.value(5).toString();
    s.received = dateOf(row.value(6));
    s.status = row.value(7).toString();
    s.message = row.value(8).toString();
    s.statusChanged = dateOf(row.value(9));
    s.counts = QJsonDocument::fromJson(row.value(10).toString().toUtf8()).object();
    const QJsonDocument findings = QJsonDocument::fromJson(row.value(11).toString().toUtf8());
    // Findings were stored as either an array or an object; whichever the text holds is kept.
    s.findings = findings.isArray() ? QJsonValue(findings.array()) : QJsonValue(findings.object());
    return s;
}

} // namespace

QString roleName(Role role)
{
    // Only Role::Unit maps to "unit"; every other role is stored as "operator".
    return role == Role::Unit ? QStringLiteral("unit") : QStringLiteral("operator");
}

QString databaseKey(const QString& keyFile)
{
    // A key from the environment overrides the file, which is then neither read nor created.
    const QByteArray fromEnvironment = qgetenv("QVR_SERVER_DB_KEY");
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    QFile file(keyFile);
    if (!file.exists()) {
        files::makeOwnerOnlyFolder(QFileInfo(keyFile).absolutePath());
        QByteArray bytes(32, '\0');
        if (getrandom(bytes.data(), size_t(bytes.size()), 0) != bytes.size())
            throw Error(QStringLiteral("无法生成数据库密钥：%1").arg(systemText()));
        // A new key is 32 random bytes written as 64 hex digits on one line; only that first line
        // is read back.
        files::writeOwnerOnlyFile(keyFile, bytes.toHex() + '\n');
    }
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取数据库密钥文件 %1：%2").arg(keyFile, file.errorString()));
    const QString key = QString::fromUtf8(file.readLine()).trimmed();
    if (key.isEmpty())
        throw Error(QStringLiteral("数据库密钥文件 %1 是空的").arg(keyFile));
    return key;
}

ServerStore::ServerStore(const QString& folder, const QString& databaseKey) : m_folder(QDir(folder).absolutePath())
{
    if (!files::makeOwnerOnlyFolder(m_folder) || !files::makeOwnerOnlyFolder(filesFolder()))
        throw Error(QStringLiteral("无法建立存储文件夹 %1").arg(m_folder));
    // Whatever made them, the received files are the owner's alone.
    ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    ::chmod(QFile::encodeName(filesFolder()).constData(), 0700);
    const QString path = QDir(m_folder).filePath(QStringLiteral("server.db"));
    // The database is created only when missing, but its permissions are set to 0600 either way.
    const bool isNew = !QFileInfo::exists(path);
    if (isNew)
        data::Connection::createDatabase(path, databaseKey);
    ::chmod(QFile::encodeName(path).constData(), 0600);
    m_db = data::Connection::open(path, databaseKey);
    createSchema();
    // Runs after createSchema(), since it reads the submissions table.
    sweepLeftovers();
}

ServerStore::~ServerStore() = default;

QString ServerStore::filesFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("files"));
}

void ServerStore::createSchema()
{
    // IF NOT EXISTS lets this run on every start. credential_hash is UNIQUE, so a hash names at
    // most one account.
    m_db->executeScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, role TEXT NOT NULL, "
        "  name TEXT NOT NULL, credential_hash BLOB NOT NULL UNIQUE, created TEXT NOT NULL, revoked TEXT);"
        "CREATE TABLE IF NOT EXISTS submissions (id INTEGER PRIMARY KEY AUTOINCREMENT, receipt TEXT NOT NULL UNIQUE, "
        "  account_id INTEGER NOT NULL, unit TEXT NOT NULL, file_name TEXT NOT NULL, size INTEGER NOT NULL, "
        "  sha256 TEXT NOT NULL, received TEXT NOT NULL, status TEXT NOT NULL, message TEXT NOT NULL DEFAULT '', "
        "  status_changed TEXT, counts TEXT NOT NULL, findings TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS submissions_by_unit ON submissions (unit, received);"));
}

void ServerStore::sweepLeftovers()
{
    // An upload cut off leaves its temporary file; a crash between the rename and the commit
    // leaves a stored file that no row names. Neither was ever listed.
    QSet<QString> known;
    // Each row's ID plus .qvr is a name to keep. Everything else in the folder is deleted,
    // including the hidden .part files, which is why hidden entries are listed.
    Statement ids(*m_db, QStringLiteral("SELECT id FROM submissions"));
    while (ids.step())
        known.insert(ids.value(0).toString() + kStoredSuffix);
    const QDir files(filesFolder());
    for (const QString& name : files.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!known.contains(name))
            QFile::remove(files.filePath(name));
    }
}

QString ServerStore::addAccount(Role role, const QString& name)
{
    // The credential is made outside the lock. Only its hash is stored, so the returned text
    // cannot be recovered later.
    const QString credential = newCredential();
    std::lock_guard lock(m_mutex);
    m_db->execute(QStringLiteral("INSERT INTO accounts (role, name, credential_hash, created) "
                                 "VALUES (:role, :name, :hash, :created)"),
                  {{QStringLiteral("role"), roleName(role)},
                   {QStringLiteral("name"), name},
                   {QStringLiteral("hash"), credentialHash(credential)},
                   {QStringLiteral("created"), nowText()}});
    return credential;
}

int ServerStore::revoke(const QString& idOrName)
{
    std::lock_guard lock(m_mutex);
    bool isId = false;
    // Text that parses as a number is taken as an account ID, anything else as a name. So "7"
    // revokes account 7, and a name revokes every unrevoked account with that name.
    const qint64 id = idOrName.toLongLong(&isId);
    const data::Params params{{QStringLiteral("key"), isId ? QVariant(id) : QVariant(idOrName)},
                              {QStringLiteral("now"), nowText()}};
    // Returns the number of rows changed. Accounts already revoked are skipped, so repeating a
    // revoke gives 0.
    return m_db->execute(
        isId ? QStringLiteral("UPDATE accounts SET revoked = :now WHERE id = :key AND revoked IS NULL")
             : QStringLiteral("UPDATE accounts SET revoked = :now WHERE name = :key AND revoked IS NULL"),
        params);
}

QList<Account> ServerStore::accounts()
{
    std::lock_guard lock(m_mutex);
    QList<Account> list;
    Statement row(*m_db, QStringLiteral("SELECT id, role, name, created, revoked FROM accounts ORDER BY id"));
    while (row.step()) {
        // Any role text other than "operator" reads as a unit.
        list << Account{row.value(0).toLongLong(),
                        row.value(1).toString() == QStringLiteral("operator") ? Role::Operator : Role::Unit,
                        row.value(2).toString(), dateOf(row.value(3)), dateOf(row.value(4))};
    }
    return list;
}

std::optional<Account> ServerStore::authenticate(const QString& credential)
{
    // Text of the wrong shape is rejected before it is hashed or the database is touched.
    if (!looksLikeCredential(credential))
        return std::nullopt;
    const QByteArray hash = credentialHash(credential);
    std::lock_guard lock(m_mutex);
    // Looked up by the hash: how long the lookup takes says nothing about the credential.
    Statement row(*m_db,
                  QStringLiteral("SELECT id, role, name, created, credential_hash FROM accounts "
                                 "WHERE credential_hash = :hash AND revoked IS NULL"));
    row.bind({{QStringLiteral("hash"), hash}});
    // No matching row, or a hash that differs byte for byte, fails authentication.
    if (!row.step() || !sameBytes(row.bytes(4), hash))
        return std::nullopt;
    return Account{row.value(0).toLongLong(),
                   row.value(1).toString() == QStringLiteral("operator") ? Role::Operator : Role::Unit,
                   row.value(2).toString(),
                   dateOf(row.value(3)),
                   {}};
}

QString ServerStore::newUploadFile()
{
    // 12 random bytes give 24 hex digits. With O_EXCL, creation fails rather than reusing an
    // existing name.
    QByteArray random(12, '\0');
    if (getrandom(random.data(), size_t(random.size()), 0) != random.size())
        throw Error(QStringLiteral("无法建立临时文件：%1").arg(systemText()));
    const QString path
        = QDir(filesFolder())
              .filePath(QStringLiteral(".upload-%1%2").arg(QString::fromLatin1(random.toHex()), kUploadSuffix));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(QStringLiteral("无法建立临时文件 %1：%2").arg(path, systemText()));
    ::close(fd);
    // The file is left empty and closed; the caller writes the upload into it before calling
    // add().
    return path;
}

int ServerStore::receivedToday(const QString& unit)
{
    std::lock_guard lock(m_mutex);
    // Counts from UTC midnight: a received time on or after the bare date sorts after it as text.
    return m_db
        ->scalar(QStringLiteral("SELECT count(*) FROM submissions WHERE unit = :unit AND received >= :day"),
                 {{QStringLiteral("unit"), unit},
                  {QStringLiteral("day"), QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)}})
        .toInt();
}

net::Submission ServerStore::add(const QString& uploadFile, const Account& unit, const QString& fileName, qint64 size,
                                 const QString& sha256, const QJsonObject& counts, const QJsonValue& findings,
                                 int maxPerDay)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The limit is counted again under the lock, which is held through the insert, so two uploads
    // from one unit cannot both take the last place. With a limit of 20, the 21st upload of a day
    // is refused.
    const int today
        = m_db->scalar(QStringLiteral("SELECT count(*) FROM submissions WHERE unit = :unit AND received >= :day"),
                       {{QStringLiteral("unit"), unit.name}, {QStringLiteral("day"), now.date().toString(Qt::ISODate)}})
              .toInt();
    if (today >= maxPerDay)
        throw DailyLimitReached{};
    // The upload's bytes reach the disk before any row refers to them.
    syncPath(uploadFile, false);
    data::Transaction transaction(*m_db);
    // The receipt carries the row's ID, which AUTOINCREMENT never gives twice.
    const qint64 next = m_db->scalar(QStringLiteral("SELECT ifnull((SELECT seq FROM sqlite_sequence WHERE name = "
                                                    "'submissions'), 0) + 1"))
                            .toLongLong();
    const QString receipt
        = QStringLiteral("QVR-%1-%2").arg(now.toString(QStringLiteral("yyyyMMdd"))).arg(next, 6, 10, QLatin1Char('0'));
    // Findings are kept as compact JSON text, as either an array or an object.
    const QByteArray findingsText = findings.isArray()
        ? QJsonDocument(findings.toArray()).toJson(QJsonDocument::Compact)
        : QJsonDocument(findings.toObject()).toJson(QJsonDocument::Compact);
    m_db->execute(
        QStringLiteral("INSERT INTO submissions (id, receipt, account_id, unit, file_name, size, sha256, received, "
                       "status, counts, findings) VALUES (:id, :receipt, :account, :unit, :file, :size, :sha, "
                       ":received, :status, :counts, :findings)"),
        {{QStringLiteral("id"), next},
         {QStringLiteral("receipt"), receipt},
         {QStringLiteral("account"), unit.id},
         {QStringLiteral("unit"), unit.name},
         {QStringLiteral("file"), fileName},
         {QStringLiteral("size"), size},
         {QStringLiteral("sha"), sha256},
         {QStringLiteral("received"), now.toString(Qt::ISODate)},
         {QStringLiteral("status"), net::kStatusReceived},
         {QStringLiteral("counts"), QString::fromUtf8(QJsonDocument(counts).toJson(QJsonDocument::Compact))},
         {QStringLiteral("findings"), QString::fromUtf8(findingsText)}});
    const QString stored = storedFile(next);
    // The rename happens inside the open transaction; after it the .part file no longer exists.
    if (::rename(QFile::encodeName(uploadFile).constData(), QFile::encodeName(stored).constData()) != 0)
        throw Error(QStringLiteral("无法保存收到的文件：%1").arg(systemText()));
    try {
        syncPath(filesFolder(), true);
        transaction.commit();
    } catch (...) {
        // If the folder sync or the commit fails, the stored file is removed so that no file stays
        // named for an uncommitted row.
        QFile::remove(stored);
        throw;
    }
    // The row is read back under the same lock, so it is the one just committed.
    return *submissionLocked(next);
}

QList<net::Submission> ServerStore::submissions(const std::optional<QString>& unit, const QString& status)
{
    std::lock_guard lock(m_mutex);
    // The always-true condition lets each optional filter append with AND. No unit means every
    // unit, and an empty status means every status.
    QString sql = QString::fromLatin1(kSelectSubmission) + QStringLiteral(" WHERE 1 = 1");
    data::Params params;
    if (unit) {
        sql += QStringLiteral(" AND unit = :unit");
        params.insert(QStringLiteral("unit"), *unit);
    }
    if (!status.isEmpty()) {
        sql += QStringLiteral(" AND status = :status");
        params.insert(QStringLiteral("status"), status);
    }
    // Newest first.
    sql += QStringLiteral(" ORDER BY id DESC");
    Statement row(*m_db, sql);
    row.bind(params);
    QList<net::Submission> list;
    while (row.step())
        list << readSubmission(row);
    return list;
}

std::optional<net::Submission> ServerStore::submission(qint64 id)
{
    std::lock_guard lock(m_mutex);
    return submissionLocked(id);
}

// Callers must hold m_mutex; submission(), add() and setStatus() call this with the lock already
// taken.
std::optional<net::Submission> ServerStore::submissionLocked(qint64 id)
{
    Statement row(*m_db, QString::fromLatin1(kSelectSubmission) + QStringLiteral(" WHERE id = :id"));
    row.bind({{QStringLiteral("id"), id}});
    if (!row.step())
        return std::nullopt;
    return readSubmission(row);
}

QString ServerStore::storedFile(qint64 id) const
{
    return QDir(filesFolder()).filePath(QString::number(id) + kStoredSuffix);
}

std::optional<net::Submission> ServerStore::setStatus(qint64 id, const QString& status, const QString& message)
{
    std::lock_guard lock(m_mutex);
    // The status text is written as given, and the change time is set on every call.
    const int changed = m_db->execute(
        QStringLiteral("UPDATE submissions SET status = :status, message = :message, status_changed = :now "
                       "WHERE id = :id"),
        {{QStringLiteral("status"), status},
         {QStringLiteral("message"), message},
         {QStringLiteral("now"), nowText()},
         {QStringLiteral("id"), id}});
    // An unknown ID changes no row and gives nullopt.
    if (changed == 0)
        return std::nullopt;
    return submissionLocked(id);
}

} // namespace qvr::server
