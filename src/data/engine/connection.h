#pragma once

#include "sql_value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

namespace qvr::data {

// What the engine knows of one column of a table.
struct TableColumn {
    QString name;
    QString declaredType;
    bool primaryKey = false;
    bool autoIncrement = false;
};

// One open, keyed database file. Every statement of the program runs through one of these.
class Connection {
public:
    // Opens an existing encrypted database. Applies the key before anything else and reads
    // once, so that a wrong password fails here. Never creates a file.
    // Throws EngineError (missing file, wrong password, not a database).
    static std::unique_ptr<Connection> open(const QString& path, const QString& password);

    // Creates a new, empty database encrypted with the password. Fails when the file exists.
    static void createDatabase(const QString& path, const QString& password);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Runs a statement that returns no rows; returns the number of rows it changed.
    int execute(const QString& sql, const Params& params = {});
    // Runs SQL text that may hold several statements and no parameters (schema scripts).
    void executeScript(const QString& sql);
    // The first column of the first row, or a null value when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});

    qint64 lastInsertId() const;
    bool inTransaction() const;

    // How long a statement waits for another program's lock before it gives up; a new
    // connection waits kDefaultBusyTimeout milliseconds.
    void setBusyTimeout(int milliseconds);
    static constexpr int kDefaultBusyTimeout = 5000;

    // Columns of a table in their order, from the engine's catalogue (cached).
    const std::vector<TableColumn>& tableColumns(const QString& table);
    bool tableExists(const QString& table, const QString& schema = QStringLiteral("main"));
    // Forgets cached table layouts; call after a schema change.
    void clearSchemaCache() { m_columnCache.clear(); }

    // Quotes an identifier for SQL text ("名称" stays readable, quotes are doubled).
    static QString quoteIdentifier(const QString& name);

private:
    Connection(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) { }

    sqlite3* m_db;
    QString m_path;
    QHash<QString, std::vector<TableColumn>> m_columnCache;
};

} // namespace qvr::data
