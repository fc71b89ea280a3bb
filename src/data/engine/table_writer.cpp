/*
 * Writes a dataset's row edits back to one table as parameterised SQL. insert binds the non-empty
 * values. update and remove first find the row again by its key, compare it with the values read,
 * and then write, all in one transaction. readBack fetches a row by rowid. Each WriterColumn's
 * position in m_columns numbers the parameters, while c.index is its slot in the row's value and
 * lazy vectors, which must cover every index. The prefixes v, w, k and s keep the check query's
 * markers and the write's apart in one shared params map.
 */
#include "table_writer.h"

#include "connection.h"
#include "engine_error.h"
#include "field.h"
#include "sql_value.h"
#include "statement.h"
#include "transaction.h"

namespace qvr::data {

// Null values and sizes of zero or less are returned as given. Shorter text is padded with blanks
// on the right to exactly size, and longer or equal text is returned uncut. Example: "AB" with
// size 4 becomes "AB  ".
QVariant padFixedText(const QVariant& value, int size)
{
    if (value.isNull() || size <= 0)
        return value;
    const QString text = value.toString();
    return text.size() < size ? QVariant(text.leftJustified(size, QLatin1Char(' '))) : value;
}

// Null becomes an invalid QVariant. Anything that fails to convert is kept in its stored form, so
// nothing read is lost.
QVariant valueForKind(const QVariant& stored, FieldKind kind)
{
    if (stored.isNull())
        return QVariant();
    switch (kind) {
    case FieldKind::DateTime: {
        if (stored.typeId() != QMetaType::QString)
            return stored;
        const QDateTime parsed = dateTimeFromText(stored.toString());
        return parsed.isValid() ? QVariant(parsed) : stored;
    }
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        if (stored.typeId() == QMetaType::LongLong)
            return stored;
        {
            bool ok = false;
            const qlonglong n = stored.toLongLong(&ok);
            // Example: the text "42" becomes 42, and the text "4x" fails and stays text.
            return ok ? QVariant(n) : stored;
        }
    case FieldKind::Text:
    case FieldKind::FixedText:
    case FieldKind::Memo:
        // Example: an integer 7 read from a text column becomes "7".
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
    default:
        return stored;
    }
}

namespace {

// A value in the form the table holds it, so that a value read earlier and the value read
// now compare alike whatever form the dataset gave them: a date-time as its text, fixed
// text padded with blanks.
QVariant storedForm(const QVariant& value, const WriterColumn& column)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (column.kind) {
    case FieldKind::DateTime: {
        QDateTime moment;
        // A QDate is taken as midnight of that day. Text that does not parse, and any other type,
        // is compared as given.
        if (value.typeId() == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            moment = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QString)
            moment = dateTimeFromText(value.toString());
        return moment.isValid() ? QVariant(dateTimeToText(moment)) : value;
    }
    case FieldKind::FixedText:
        return padFixedText(QVariant(value.toString()), column.size);
    default:
        return value;
    }
}

// Builds the refusal for a row changed or deleted elsewhere: the table name, then outcome telling
// what did not happen, then a request to refresh and retry.
QString changedElsewhereMessage(const QString& table, const QString& outcome)
{
    return QStringLiteral("表“%1”中的这条记录已被其他用户或程序修改或删除，%2，请刷新后重试。").arg(table, outcome);
}

} // namespace

TableWriter::TableWriter(Connection& connection, QString table, std::vector<WriterColumn> columns,
                         QStringList keyColumns, UpdateMode mode)
    : m_connection(connection), m_table(std::move(table)), m_columns(std::move(columns)),
      m_keyColumns(std::move(keyColumns)), m_mode(mode)
{
    // Without a key the row can only be found by its values, and WhereKeyOnly would have no column
    // to match on.
    if (m_keyColumns.isEmpty())
        m_mode = UpdateMode::WhereAll;
}

qint64 TableWriter::insert(const std::vector<QVariant>& values, const std::vector<bool>& lazy)
{
    QStringList names;
    QStringList markers;
    QVariantMap params;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const WriterColumn& c = m_columns[i];
        const QVariant& v = values[size_t(c.index)];
        // Lazy, null and invalid values are left out of the column list, so the table supplies its
        // own default for them.
        if (lazy[size_t(c.index)] || v.isNull() || !v.isValid())
            continue;
        names << Connection::quoteIdentifier(c.column);
        markers << QStringLiteral(":v%1").arg(i);
        params.insert(QStringLiteral("v%1").arg(i), v);
    }
    const QString target = Connection::quoteIdentifier(m_table);
    // When every value was left out, DEFAULT VALUES inserts a row of defaults, since an empty
    // column list is not valid SQL.
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(target, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    m_connection.execute(sql, params);
    return m_connection.lastInsertId();
}

// Only reached for a keyless table, whose mode the constructor made WhereAll. It matches every
// loaded column except Blob and Memo with IS, which, unlike =, treats two NULLs as equal, so a
// NULL read earlier still finds its row.
QString TableWriter::whereClause(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore,
                                 QVariantMap& params) const
{
    QStringList conditions;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const WriterColumn& c = m_columns[i];
        const bool isKey = m_keyColumns.contains(c.column, Qt::CaseInsensitive);
        if (m_mode == UpdateMode::WhereKeyOnly && !isKey)
            continue;
        if (m_mode == UpdateMode::WhereAll
            && (c.kind == FieldKind::Blob || c.kind == FieldKind::Memo || lazyBefore[size_t(c.index)]))
            continue;
        conditions << QStringLiteral("%1 IS :w%2").arg(Connection::quoteIdentifier(c.column)).arg(i);
        params.insert(QStringLiteral("w%1").arg(i), before[size_t(c.index)]);
    }
    if (conditions.isEmpty())
        throw EngineError(QStringLiteral("表 %1 的记录无法定位：没有可用于查找的字段").arg(m_table));
    return conditions.join(QStringLiteral(" AND "));
}

// Positions in m_columns, not row indexes, of the columns whose before value was fetched.
std::vector<size_t> TableWriter::loadedColumns(const std::vector<bool>& lazyBefore) const
{
    std::vector<size_t> columns;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (!lazyBefore[size_t(m_columns[i].index)])
            columns.push_back(i);
    return columns;
}

QString TableWriter::findUnchangedRow(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore,
                                      const std::vector<size_t>& compared, QVariantMap& params,
                                      const QString& refusal) const
{
    if (m_keyColumns.isEmpty())
        return whereClause(before, lazyBefore, params);

    // Key columns are matched with IS through k-prefixed parameters in params, which the caller's
    // UPDATE or DELETE binds too.
    QStringList conditions;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const WriterColumn& c = m_columns[i];
        if (!m_keyColumns.contains(c.column, Qt::CaseInsensitive))
            continue;
        conditions << QStringLiteral("%1 IS :k%2").arg(Connection::quoteIdentifier(c.column)).arg(i);
        params.insert(QStringLiteral("k%1").arg(i), before[size_t(c.index)]);
    }
    if (conditions.isEmpty())
        throw EngineError(QStringLiteral("表 %1 的记录无法定位：没有可用于查找的字段").arg(m_table));
    const QString where = conditions.join(QStringLiteral(" AND "));

    // The row as it is now, read inside the write transaction so that nobody changes it
    // between this check and the write.
    QStringList names{QStringLiteral("1")};
    for (const size_t i : compared)
        names << Connection::quoteIdentifier(m_columns[i].column);
    Statement current(m_connection,
                      QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                          .arg(names.join(QStringLiteral(", ")), Connection::quoteIdentifier(m_table), where));
    current.bind(params);
    bool found = false;
    while (current.step()) {
        found = true;
        for (size_t n = 0; n < compared.size(); ++n) {
            const WriterColumn& c = m_columns[compared[n]];
            // Both sides go through storedForm. For example, a QDate read earlier is compared with
            // the date-time text now stored, and unpadded fixed text with its padded form.
            if (!sameValue(storedForm(before[size_t(c.index)], c), storedForm(current.value(int(n) + 1), c)))
                throw EngineError(refusal);
        }
    }
    // No row with this key means it was deleted since it was read.
    if (!found)
        throw EngineError(refusal);
    return where;
}

void TableWriter::update(const std::vector<QVariant>& before, const std::vector<QVariant>& after,
                         const std::vector<bool>& lazyBefore, const std::vector<bool>& lazyAfter)
{
    QStringList assignments;
    QVariantMap params;
    std::vector<size_t> changed;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const WriterColumn& c = m_columns[i];
        const size_t at = size_t(c.index);
        if (lazyAfter[at])
            continue; // never fetched, so never changed
        // A loaded column is skipped only when its value is equal and of the same type. A lazy
        // before value is unknown, so that column is always written.
        if (!lazyBefore[at] && sameValue(before[at], after[at]) && before[at].typeId() == after[at].typeId())
            continue;
        assignments << QStringLiteral("%1 = :s%2").arg(Connection::quoteIdentifier(c.column)).arg(i);
        params.insert(QStringLiteral("s%1").arg(i), after[at]);
        // Only columns with a known before value can be checked against the table, so only they go
        // into changed.
        if (!lazyBefore[at])
            changed.push_back(i);
    }
    if (assignments.isEmpty())
        return;
    const QString refusal = changedElsewhereMessage(m_table, QStringLiteral("本次修改未保存"));
    // The transaction is opened before the check, so the check and the write share it. On any
    // throw below, its destructor rolls back and nothing is written.
    Transaction transaction(m_connection);
    const QString where = findUnchangedRow(
        before, lazyBefore, m_mode == UpdateMode::WhereAll ? loadedColumns(lazyBefore) : changed, params, refusal);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(Connection::quoteIdentifier(m_table), assignments.join(QStringLiteral(", ")), where);
    // Zero rows affected means the row no longer matched. For a keyless table this is the only
    // check.
    if (m_connection.execute(sql, params) == 0)
        throw EngineError(refusal);
    transaction.commit();
}

void TableWriter::remove(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore)
{
    const QString refusal = changedElsewhereMessage(m_table, QStringLiteral("未能删除"));
    QVariantMap params;
    Transaction transaction(m_connection);
    // A delete compares every loaded column, whatever the mode.
    const QString where = findUnchangedRow(before, lazyBefore, loadedColumns(lazyBefore), params, refusal);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(Connection::quoteIdentifier(m_table), where);
    if (m_connection.execute(sql, params) == 0)
        throw EngineError(refusal);
    transaction.commit();
}

// Returns an empty vector when no row has this rowid. Otherwise it returns one value per column in
// m_columns order, converted by valueForKind.
std::vector<QVariant> TableWriter::readBack(qint64 rowid)
{
    QStringList names;
    for (const WriterColumn& c : m_columns)
        names << Connection::quoteIdentifier(c.column);
    Statement statement(m_connection,
                        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :rowid")
                            .arg(names.join(QStringLiteral(", ")), Connection::quoteIdentifier(m_table)));
    statement.bind({{QStringLiteral("rowid"), rowid}});
    std::vector<QVariant> values;
    if (statement.step()) {
        for (size_t i = 0; i < m_columns.size(); ++i)
            values.push_back(valueForKind(statement.value(int(i)), m_columns[i].kind));
    }
    return values;
}

} // namespace qvr::data
