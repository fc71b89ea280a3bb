// Wraps one SQLCipher-encrypted SQLite handle. open and createDatabase both go through openKeyed,
// which applies the key and does one read so that a wrong password or a non-database file fails at
// once. Failures become EngineError, with openFailureMessage putting a user-facing explanation
// ahead of the engine's text. The other methods run statements through Statement or sqlite3_exec
// on the handle. tableColumns caches each table's layout until clearSchemaCache, which
// executeScript calls after every successful script.
#define SQLITE_HAS_CODEC 1
#include "connection.h"

#include "engine_error.h"
#include "statement.h"

#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

namespace qvr::data {

namespace {

// What the user can make of the engine's refusal to open a file, said before the engine's
// own words. The engine cannot tell a wrong password from a file that is no database.
QString openFailureMessage(int code, const QString& engineMessage)
{
    QString explanation;
    // Masking with 0xFF reduces an extended result code to its primary code, so every extended
    // variant of, say, SQLITE_IOERR gets the same explanation.
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
        explanation = QStringLiteral("文件不是本系统的数据库，或密码不符。");
        break;
    case SQLITE_CORRUPT:
        explanation = QStringLiteral("文件已损坏，请用备份恢复。");
        break;
    case SQLITE_CANTOPEN:
        explanation = QStringLiteral("文件无法打开，请检查文件是否存在、是否有读写权限。");
        break;
    case SQLITE_PERM:
    case SQLITE_READONLY:
        explanation = QStringLiteral("没有读写该文件的权限，请检查文件的权限。");
        break;
    case SQLITE_IOERR:
        explanation = QStringLiteral("读写文件时出错，请检查磁盘。");
        break;
    default:
        return engineErrorMessage(code, engineMessage);
    }
    return engineMessage.isEmpty() ? explanation : QStringLiteral("%1（%2）").arg(explanation, engineMessage);
}

// Opens a handle, applies the key and reads once; closes the handle on any failure so that
// no half-open connection is left behind. The handle waits for other programs' locks from
// its first statement on: the read that checks the key waits like any other.
sqlite3* openKeyed(const QString& path, const QString& password, int flags)
{
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    // sqlite3_open_v2 may hand back a handle even when it fails, which is why db is checked rather
    // than assumed null below.
    int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        // The busy timeout is set before the key and the first read, so that the checking read
        // also waits for another program's lock instead of failing with SQLITE_BUSY.
        sqlite3_busy_timeout(db, Connection::kDefaultBusyTimeout);
        const QByteArray key = password.toUtf8();
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The engine's message is read before the handle is closed, since closing frees the handle
        // that holds it; sqlite3_close on a null handle does nothing.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close(db);
        throw EngineError(QStringLiteral("无法打开数据库 %1：%2").arg(path, openFailureMessage(rc, message)), rc);
    }
    return db;
}

} // namespace

std::unique_ptr<Connection> Connection::open(const QString& path, const QString& password)
{
    // The file must exist and be a regular file; a directory or a missing path is refused before
    // SQLite is involved. The flags below never include SQLITE_OPEN_CREATE.
    if (!QFileInfo(path).isFile())
        throw EngineError(QStringLiteral("找不到数据库文件 %1").arg(path), SQLITE_CANTOPEN);
    sqlite3* db = openKeyed(path, password, SQLITE_OPEN_READWRITE);
    return std::unique_ptr<Connection>(new Connection(db, path));
}

void Connection::createDatabase(const QString& path, const QString& password)
{
    // Any existing path, file or directory, is refused, so an existing database is never re-keyed
    // or overwritten.
    if (QFileInfo::exists(path))
        throw EngineError(QStringLiteral("数据库文件 %1 已存在").arg(path), SQLITE_CANTOPEN);
    sqlite3* db = openKeyed(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Writing the header makes the file exist on disk, already encrypted.
    const int rc = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    QString message;
    if (rc != SQLITE_OK)
        message = QString::fromUtf8(sqlite3_errmsg(db));
    // The handle is closed on both paths; the message was captured first because sqlite3_errmsg
    // needs the open handle.
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw EngineError(QStringLiteral("无法创建数据库 %1：%2").arg(path, openFailureMessage(rc, message)), rc);
}

Connection::~Connection()
{
    sqlite3_close_v2(m_db);
}

int Connection::execute(const QString& sql, const Params& params)
{
    Statement statement(*this, sql);
    statement.bind(params);
    statement.run();
    // sqlite3_changes counts only the rows changed by this statement itself, not those changed by
    // triggers it fires.
    return sqlite3_changes(m_db);
}

void Connection::executeScript(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // sqlite3_exec's own message is preferred and must be released with sqlite3_free; when it
        // is missing, the handle's last message is used.
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        // A database file moved or deleted while open is reported through engineError with the
        // handle, not with the generic message.
        if (sqlite3_extended_errcode(m_db) == SQLITE_READONLY_DBMOVED)
            throw engineError(m_db, rc);
        throw EngineError(engineErrorMessage(rc, text), rc);
    }
    // The cache is cleared only after success, because a script may have created, dropped or
    // altered tables.
    clearSchemaCache();
}

QVariant Connection::scalar(const QString& sql, const Params& params)
{
    Statement statement(*this, sql);
    statement.bind(params);
    // Only the first row is stepped; any further rows are left unread.
    return statement.step() ? statement.value(0) : QVariant();
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

bool Connection::inTransaction() const
{
    // SQLite leaves autocommit mode while an explicit BEGIN is open, so 0 means a transaction is
    // running.
    return sqlite3_get_autocommit(m_db) == 0;
}

void Connection::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

const std::vector<TableColumn>& Connection::tableColumns(const QString& table)
{
    // The returned reference points into m_columnCache and is only good until clearSchemaCache
    // empties it, which executeScript also does.
    auto it = m_columnCache.find(table);
    if (it != m_columnCache.end())
        return *it;
    std::vector<TableColumn> columns;
    // In table_info's rows, column 1 is the name, 2 the declared type, and 5 the column's position
    // in the primary key, 0 when it is not part of it.
    Statement info(*this, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (info.step()) {
        TableColumn column;
        column.name = info.value(1).toString();
        column.declaredType = info.value(2).toString();
        column.primaryKey = info.value(5).toInt() > 0;
        columns.push_back(column);
    }
    // table_info returns no rows for an unknown table, so an empty result means the table does not
    // exist.
    if (columns.empty())
        throw EngineError(QStringLiteral("找不到表 %1").arg(table), SQLITE_ERROR);
    for (TableColumn& column : columns) {
        if (!column.primaryKey)
            continue;
        // Only primary-key columns are asked for AUTOINCREMENT; the engine's answer for the named
        // column is stored as a flag.
        int autoIncrement = 0;
        const QByteArray tableName = table.toUtf8();
        const QByteArray columnName = column.name.toUtf8();
        sqlite3_table_column_metadata(m_db, nullptr, tableName.constData(), columnName.constData(), nullptr, nullptr,
                                      nullptr, nullptr, &autoIncrement);
        column.autoIncrement = autoIncrement != 0;
    }
    return *m_columnCache.insert(table, columns);
}

bool Connection::tableExists(const QString& table, const QString& schema)
{
    const QString sql = QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = :name")
                            .arg(quoteIdentifier(schema));
    // The schema is quoted into the SQL text, since identifiers cannot be bound, while the table
    // name is bound as a parameter.
    return scalar(sql, {{QStringLiteral("name"), table}}).toInt() > 0;
}

QString Connection::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Embedded double quotes are doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace qvr::data
