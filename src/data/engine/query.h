#pragma once

#include "dataset.h"
#include "sql_value.h"
#include "table_writer.h"

#include <QPointer>
#include <memory>

namespace qvr::data {

class Connection;
class DataSource;

// A query on a connection whose rows are fetched into memory when it opens. On a query
// over one table, submit and removeCurrentRow write to that table at once. Large values (BLOB
// columns) are fetched from the database only when first read.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(Connection* connection = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* connection) { m_connection = connection; }
    Connection* connection() const { return m_connection; }

    // The statement text; lines may be joined with line breaks.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }

    // Named parameters (":name" in the text). With parameter checking off the text is
    // taken as it is and no value is bound.
    void setParam(const QString& name, const QVariant& value) { m_params.insert(name, value); }
    QVariant param(const QString& name) const { return m_params.value(name); }
    Params& params() { return m_params; }
    void setParamCheck(bool check) { m_paramCheck = check; }

    // Detail query: parameters named like a field of the master's dataset take that
    // field's value on the master's current row, and the query follows the master.
    void setMasterSource(DataSource* master);

    // Runs a statement that returns no rows; returns the number of rows it changed.
    int execSql();

    // The table that submit and removeCurrentRow write to: found from the columns unless set here.
    void setUpdateTable(const QString& table) { m_updateTableOverride = table; }
    QString updateTable() const { return m_updateTable; }
    // Columns of the statement that the query leaves out (never loaded nor written).
    void setExcludedFields(const QStringList& fields) { m_excludedFields = fields; }
    // Columns that find a row when it is written back; by default the table's primary key.
    void setKeyFields(const QStringList& fields) { m_keyFieldsOverride = fields; }
    QStringList keyFields() const { return m_keyColumns; }

    // A writer for this query's table, for providers that write rows of this query later.
    std::unique_ptr<TableWriter> makeWriter(UpdateMode mode, const QStringList& keyColumns = {}) const;
    // Fetches a large value of a row of this query's layout.
    QVariant fetchLargeValue(const std::vector<QVariant>& values, int column) const;
    // The column layout of the last open, for datasets fed by this query.
    const std::vector<ColumnDefinition>& columnDefinitions() const { return m_columns; }
    const std::vector<std::unique_ptr<Record>>& loadedRecords() const { return records(); }

protected:
    void loadRows(std::vector<ColumnDefinition>& columns, std::vector<std::unique_ptr<Record>>& rows) override;
    void writeInsert(Record& record) override;
    void writeUpdate(const Record& before, Record& after) override;
    void writeDelete(Record& record) override;
    QVariant fetchLazyValue(const Record& record, int column) const override;

private:
    Connection& checkedConnection() const;
    Params effectiveParams() const;
    void followMaster();
    std::vector<WriterColumn> writerColumns() const;
    void padFixed(Record& record) const;

    Connection* m_connection = nullptr;
    QString m_sql;
    Params m_params;
    bool m_paramCheck = true;
    QPointer<DataSource> m_master;
    Params m_masterValues;

    QString m_updateTableOverride;
    QStringList m_keyFieldsOverride;
    QStringList m_excludedFields;
    QString m_updateTable;
    QStringList m_keyColumns; // table column names
    int m_lazyKeyIndex = -1; // row position of the single key column, for fetching large values
    std::vector<ColumnDefinition> m_columns;
};

} // namespace qvr::data
