#pragma once

#include "engine_error.h"
#include "sql_value.h"

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace qvr::data {

class Connection;

// Where a result column comes from and how it was declared.
struct ColumnInfo {
    QString name;
    QString declaredType; // empty for expressions
    QString originTable; // empty for expressions
    QString originColumn;
};

// One prepared statement with named parameters (":name"), read row by row.
class Statement {
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds every ":name" marker from params; markers without a value are bound to Null.
    void bind(const Params& params);
    void bindValue(int index, const QVariant& value); // 1-based
    // Advances to the next row; false when there is none. Throws EngineError.
    bool step();
    // Runs to completion (for statements that return no rows).
    void run();
    void reset();

    int columnCount() const;
    ColumnInfo columnInfo(int column) const;
    bool isNull(int column) const;
    // The column's value in its stored kind: integer, real, text, bytes or Null.
    QVariant value(int column) const;
    // Whether the column holds text whose bytes are not UTF-8 (value() then shows U+FFFD).
    bool isMalformedText(int column) const;
    QByteArray bytes(int column) const;
    int parameterCount() const;
    QString parameterName(int index) const; // without the leading marker

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    Connection& m_connection;
    sqlite3_stmt* m_stmt = nullptr;
};

// The message of a failed engine call as the user reads it. The conditions a user meets
// and can act on (another program holding the database, a full disk, a file or folder that
// may not be written, a damaged file) are told in our own words, the engine's after them;
// anything else in the engine's text. An empty `engineText` stands for the code's own text.
QString engineErrorMessage(int code, const QString& engineText);
// The error of a failed call on an open handle, with the engine's text; a write refused
// because the database file was replaced or removed under the handle is told as such.
EngineError engineError(sqlite3* db, int code);

} // namespace qvr::data
