/*
 * Generates SQLite triggers that make a table keep the sizes of its sized text columns.
 * installColumnRules reads the table's columns from the Connection and parses each declared type.
 * It sorts the sized columns into a list to be length-checked and a list of fixed-width ones to be
 * padded. For each list it builds one trigger for INSERT and one for UPDATE, then runs them all as
 * a single script. Because executeScript clears the connection's schema cache, the column list
 * from tableColumns is only used before the script runs.
 */
#include "column_rules.h"

#include "connection.h"
#include "field_kind.h"

#include <QStringList>

namespace qvr::data {

namespace {

// Makes a SQL string literal by doubling embedded single quotes: O'Neil becomes 'O''Neil'.
QString literal(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

struct SizedColumn {
    QString name;
    int size;
};

// Builds a BEFORE trigger with one SELECT RAISE(ABORT, …) per column, so the first over-long
// column aborts the whole statement with a message naming table, column and limit. A NULL value
// has a NULL length, so the WHERE fails and NULL is never refused.
QString lengthTrigger(const QString& table, const QList<SizedColumn>& columns, const QString& event)
{
    const QString q = Connection::quoteIdentifier(table);
    QString body;
    for (const SizedColumn& column : columns) {
        const QString message
            = QStringLiteral("字段“%1.%2”的值超过 %3 个字符").arg(table, column.name).arg(column.size);
        body += QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE length(NEW.%2) > %3;\n")
                    .arg(literal(message), Connection::quoteIdentifier(column.name))
                    .arg(column.size);
    }
    // The trigger name is the table name joined with the event, so each table gets one length
    // trigger per event. A trigger of that name must not exist yet, or CREATE TRIGGER fails and
    // executeScript throws.
    const QString name = Connection::quoteIdentifier(table + QStringLiteral("_长度_") + event);
    return QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN\n%4END;\n").arg(name, event, q, body);
}

// Builds an AFTER trigger that fires only when some listed column is shorter than its size. It
// rewrites that row through its rowid, appending blanks and cutting at the size: CHAR(5) 'ab'
// becomes 'ab   '. After the update no listed column is short, so the WHEN condition no longer
// holds.
QString paddingTrigger(const QString& table, const QList<SizedColumn>& columns, const QString& event)
{
    const QString q = Connection::quoteIdentifier(table);
    QStringList shortOnes;
    QStringList assignments;
    for (const SizedColumn& column : columns) {
        const QString c = Connection::quoteIdentifier(column.name);
        const QString blanks = literal(QString(column.size, QLatin1Char(' ')));
        // length() of NULL is NULL, so a NULL value neither fires the trigger nor gets padded.
        shortOnes << QStringLiteral("length(NEW.%1) < %2").arg(c).arg(column.size);
        assignments << QStringLiteral("%1 = CASE WHEN length(%1) < %2 THEN substr(%1 || %3, 1, %2) ELSE %1 END")
                           .arg(c)
                           .arg(column.size)
                           .arg(blanks);
    }
    const QString name = Connection::quoteIdentifier(table + QStringLiteral("_定长_") + event);
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN\n"
                          "  UPDATE %3 SET %5 WHERE rowid = NEW.rowid;\nEND;\n")
        .arg(name, event, q, shortOnes.join(QStringLiteral(" OR ")), assignments.join(QStringLiteral(", ")));
}

} // namespace

void installColumnRules(Connection& connection, const QString& table)
{
    QList<SizedColumn> limited;
    QList<SizedColumn> fixed;
    for (const TableColumn& column : connection.tableColumns(table)) {
        const ColumnType type = parseDeclaredType(column.declaredType);
        // A TEXT or CHAR column with size 0 gets no rule at all. A CHAR(n) column goes into both
        // lists: the BEFORE trigger refuses values over n, so padding only ever lengthens values
        // up to exactly n.
        if ((type.kind == FieldKind::Text || type.kind == FieldKind::FixedText) && type.size > 0)
            limited.append({column.name, type.size});
        if (type.kind == FieldKind::FixedText && type.size > 0)
            fixed.append({column.name, type.size});
    }
    QString script;
    if (!limited.isEmpty()) {
        script += lengthTrigger(table, limited, QStringLiteral("INSERT"));
        script += lengthTrigger(table, limited, QStringLiteral("UPDATE"));
    }
    if (!fixed.isEmpty()) {
        script += paddingTrigger(table, fixed, QStringLiteral("INSERT"));
        script += paddingTrigger(table, fixed, QStringLiteral("UPDATE"));
    }
    // A table with no sized text columns gets no script, and so its schema cache is left alone.
    if (!script.isEmpty())
        connection.executeScript(script);
}

} // namespace qvr::data
