/*
 * Runs a SQL query, loads its rows into records, and writes edits back to the single table its
 * columns come from. loadRows works out the column layout, the update table, the key columns and
 * which BLOB columns load lazily. It stores these in members that fetchLargeValue, writerColumns
 * and the write methods rely on, so those methods assume an open has already filled them.
 * Parameters are bound from the explicit values overlaid with the master's current row, and a
 * change in the master reopens the query only when those values differ.
 */
#include "query.h"

#include "connection.h"
#include "data_source.h"
#include "engine_error.h"
#include "statement.h"

namespace qvr::data {

Query::Query(Connection* connection, QObject* parent) : DataSet(parent), m_connection(connection)
{
}

Query::~Query() = default;

void Query::setSql(const QString& sql)
{
    // Closing first keeps the loaded rows from belonging to an earlier statement text.
    if (active())
        close();
    m_sql = sql;
}

Connection& Query::checkedConnection() const
{
    if (!m_connection)
        throw DataError(QStringLiteral("查询没有连接到数据库"));
    return *m_connection;
}

void Query::setMasterSource(DataSource* master)
{
    // Drops every connection from the old master to this query, so that only the newest master
    // triggers followMaster.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    if (!master)
        return;
    connect(master, &DataSource::currentRowChanged, this, &Query::followMaster);
    connect(master, &DataSource::rowsChanged, this, &Query::followMaster);
    connect(master, &DataSource::stateChanged, this, &Query::followMaster);
}

Params Query::effectiveParams() const
{
    Params params = m_params;
    if (m_master && m_master->dataSet()) {
        const DataSet* master = m_master->dataSet();
        // An explicitly set parameter that is named like a master field is overwritten with that
        // field's current value.
        for (auto it = params.begin(); it != params.end(); ++it)
            if (const Field* f = master->findField(it.key()))
                *it = f->value();
        // Parameters named in the text but not set explicitly come from the master too.
        Statement probe(checkedConnection(), m_sql);
        // Preparing the text is how the parameter names are learned; a master that is not open
        // supplies null for them.
        for (int i = 1; i <= probe.parameterCount(); ++i) {
            const QString name = probe.parameterName(i);
            if (const Field* f = master->findField(name))
                params.insert(name, master->active() ? f->value() : QVariant());
        }
    }
    return params;
}

void Query::followMaster()
{
    if (!active() || !m_master || !m_master->dataSet())
        return;
    const DataSet* master = m_master->dataSet();
    if (master->state() == DataSetState::Insert)
        return; // the new master row has no key yet
    const Params params = effectiveParams();
    // Equal values mean the master moved to a row with the same keys, so the loaded rows stay as
    // they are.
    if (params == m_masterValues)
        return;
    close();
    open();
}

void Query::loadRows(std::vector<ColumnDefinition>& columns, std::vector<std::unique_ptr<Record>>& rows)
{
    Connection& connection = checkedConnection();
    Statement statement(connection, m_sql);
    // The bound values are kept in m_masterValues, the baseline that followMaster compares
    // against.
    if (m_paramCheck) {
        m_masterValues = effectiveParams();
        statement.bind(m_masterValues);
    }

    // Column layout and the table that writes go to.
    const int count = statement.columnCount();
    m_updateTable = m_updateTableOverride;
    std::vector<ColumnInfo> infos;
    std::vector<int> statementColumn; // statement position of each kept column
    for (int i = 0; i < count; ++i) {
        const ColumnInfo info = statement.columnInfo(i);
        if (m_excludedFields.contains(info.name, Qt::CaseInsensitive))
            continue;
        infos.push_back(info);
        statementColumn.push_back(i);
        // Without an override, the first kept column that comes from a table names the update
        // table, so "SELECT a.X, b.Y FROM a JOIN b" writes to a.
        if (m_updateTable.isEmpty() && !infos.back().originTable.isEmpty())
            m_updateTable = infos.back().originTable;
    }
    std::vector<TableColumn> tableColumns;
    if (!m_updateTable.isEmpty()) {
        // If the table's columns cannot be read, no update table is left and makeWriter later
        // throws.
        try {
            tableColumns = connection.tableColumns(m_updateTable);
        } catch (const EngineError&) {
            m_updateTable.clear(); // a view: nothing to write to
        }
    }
    columns.clear();
    for (const ColumnInfo& info : infos) {
        // A column counts as AutoInc only when it comes from the update table and that table marks
        // its origin column as auto-increment.
        bool autoIncrement = false;
        for (const TableColumn& tc : tableColumns)
            if (info.originTable.compare(m_updateTable, Qt::CaseInsensitive) == 0
                && tc.name.compare(info.originColumn, Qt::CaseInsensitive) == 0)
                autoIncrement = tc.autoIncrement;
        columns.push_back(
            {info.name, parseDeclaredType(info.declaredType, autoIncrement), info.originTable, info.originColumn});
    }

    // Key columns: as set, else the table's primary key when the query carries it.
    m_keyColumns.clear();
    // Key names given by the caller match result column names, but the stored keys are the table
    // column names those come from; a name without an origin column is dropped.
    if (!m_keyFieldsOverride.isEmpty()) {
        for (const QString& name : m_keyFieldsOverride)
            for (const ColumnDefinition& c : columns)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0 && !c.originColumn.isEmpty())
                    m_keyColumns << c.originColumn;
    } else {
        // A primary key column counts only when the query selects it from the update table, and
        // each one is listed once.
        for (const TableColumn& tc : tableColumns)
            if (tc.primaryKey)
                for (const ColumnDefinition& c : columns)
                    if (c.originTable.compare(m_updateTable, Qt::CaseInsensitive) == 0
                        && c.originColumn.compare(tc.name, Qt::CaseInsensitive) == 0 && !m_keyColumns.contains(tc.name))
                        m_keyColumns << tc.name;
    }
    m_lazyKeyIndex = -1;
    // Lazy BLOB loading needs exactly one key column present in the result, at m_lazyKeyIndex, so
    // the row can be found again later.
    if (m_keyColumns.size() == 1)
        for (size_t i = 0; i < columns.size() && m_lazyKeyIndex < 0; ++i)
            if (columns[i].originTable.compare(m_updateTable, Qt::CaseInsensitive) == 0
                && columns[i].originColumn.compare(m_keyColumns.first(), Qt::CaseInsensitive) == 0)
                m_lazyKeyIndex = int(i);

    // Only BLOB columns of the update table are deferred, and only when a key index was found;
    // null BLOBs still load at once.
    std::vector<bool> lazyColumn(columns.size(), false);
    for (size_t i = 0; i < columns.size(); ++i)
        lazyColumn[i] = m_lazyKeyIndex >= 0 && columns[i].type.kind == FieldKind::Blob
            && columns[i].originTable.compare(m_updateTable, Qt::CaseInsensitive) == 0;

    rows.clear();
    while (statement.step()) {
        auto record = std::make_unique<Record>();
        record->values.resize(columns.size());
        record->lazy.assign(columns.size(), false);
        for (size_t i = 0; i < columns.size(); ++i) {
            const int at = statementColumn[i];
            if (lazyColumn[i] && !statement.isNull(at)) {
                // The value slot is left as an invalid QVariant, and the lazy flag marks that it
                // must be fetched.
                record->lazy[i] = true;
                continue;
            }
            QVariant stored = statement.value(at);
            // An expression column with no declared type turns Integer once an integer value
            // arrives, and keeps that kind for later rows and in m_columns.
            if (columns[i].type.kind == FieldKind::Text && columns[i].type.size == 0 && columns[i].originTable.isEmpty()
                && stored.typeId() == QMetaType::LongLong)
                columns[i].type.kind = FieldKind::Integer; // an expression such as COUNT(*)
            record->values[i] = valueForKind(stored, columns[i].type.kind);
        }
        rows.push_back(std::move(record));
    }
    // Keeping the final layout lets fetchLargeValue, writerColumns and padFixed map row positions
    // to table columns.
    m_columns = columns;
}

QVariant Query::fetchLargeValue(const std::vector<QVariant>& values, int column) const
{
    if (m_lazyKeyIndex < 0)
        return QVariant();
    const ColumnDefinition& c = m_columns.at(size_t(column));
    // For a BLOB Photo on table Staff with key ID, this selects Photo from Staff where ID equals
    // the row's ID value; if no row is found the result is null.
    Statement statement(checkedConnection(),
                        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key")
                            .arg(Connection::quoteIdentifier(c.originColumn),
                                 Connection::quoteIdentifier(m_updateTable),
                                 Connection::quoteIdentifier(m_keyColumns.first())));
    statement.bind({{QStringLiteral("key"), values.at(size_t(m_lazyKeyIndex))}});
    return statement.step() ? statement.value(0) : QVariant();
}

QVariant Query::fetchLazyValue(const Record& record, int column) const
{
    return fetchLargeValue(record.values, column);
}

int Query::execSql()
{
    // With parameter checking off no values are passed, so the text runs as written.
    return checkedConnection().execute(m_sql, m_paramCheck ? effectiveParams() : Params());
}

std::vector<WriterColumn> Query::writerColumns() const
{
    std::vector<WriterColumn> result;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnDefinition& c = m_columns[i];
        // Only columns of the update table that have a known origin column are written;
        // expressions and joined columns are skipped.
        if (c.originTable.compare(m_updateTable, Qt::CaseInsensitive) != 0 || c.originColumn.isEmpty())
            continue;
        // A column selected twice ("SELECT ID AS CommID, *") is written once, under its own name.
        bool duplicate = false;
        // Example: "SELECT ID AS CommID, *" first adds ID at index 0, and the later column named
        // ID moves that entry's index to 1.
        for (WriterColumn& existing : result) {
            if (existing.column.compare(c.originColumn, Qt::CaseInsensitive) == 0) {
                duplicate = true;
                if (c.name.compare(c.originColumn, Qt::CaseInsensitive) == 0)
                    existing.index = int(i);
            }
        }
        if (!duplicate)
            result.push_back({c.originColumn, int(i), c.type.kind, c.type.size});
    }
    return result;
}

std::unique_ptr<TableWriter> Query::makeWriter(UpdateMode mode, const QStringList& keyColumns) const
{
    if (m_updateTable.isEmpty())
        throw DataError(QStringLiteral("此查询的数据不能修改"));
    // Key columns passed in take precedence over those found at load.
    return std::make_unique<TableWriter>(checkedConnection(), m_updateTable, writerColumns(),
                                         keyColumns.isEmpty() ? m_keyColumns : keyColumns, mode);
}

void Query::padFixed(Record& record) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].type.kind == FieldKind::FixedText
            && m_columns[i].originTable.compare(m_updateTable, Qt::CaseInsensitive) == 0)
            record.values[i] = padFixedText(record.values[i], m_columns[i].type.size);
}

void Query::writeInsert(Record& record)
{
    auto writer = makeWriter(UpdateMode::WhereKeyOnly);
    const qint64 rowid = writer->insert(record.values, record.lazy);
    // Read the row back: the AutoNumber key, defaults and padding are the database's.
    const std::vector<WriterColumn> columns = writerColumns();
    // The rowid returned by the insert locates the new row, and the values read back are matched
    // to row positions by origin column name.
    const std::vector<QVariant> stored = writer->readBack(rowid);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].originTable.compare(m_updateTable, Qt::CaseInsensitive) != 0)
            continue;
        for (size_t w = 0; w < columns.size() && w < stored.size(); ++w)
            if (columns[w].column.compare(m_columns[i].originColumn, Qt::CaseInsensitive) == 0)
                record.values[i] = stored[w];
    }
}

void Query::writeUpdate(const Record& before, Record& after)
{
    makeWriter(UpdateMode::WhereKeyOnly)->update(before.values, after.values, before.lazy, after.lazy);
    // After the write, the update table's CHAR values in the row are padded to their declared
    // size.
    padFixed(after);
}

void Query::writeDelete(Record& record)
{
    makeWriter(UpdateMode::WhereKeyOnly)->remove(record.values, record.lazy);
}

} // namespace qvr::data
