/*
 * Holds columns and rows supplied by code and hands them to the DataSet base when it loads;
 * inserts, updates and deletes write nowhere else.
 */
#include "memory_dataset.h"

namespace qvr::data {

MemoryDataSet::MemoryDataSet(QObject* parent) : DataSet(parent)
{
}

void MemoryDataSet::setContent(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows)
{
    m_columns = std::move(columns);
    m_rows = std::move(rows);
}

void MemoryDataSet::loadRows(std::vector<ColumnDefinition>& columns, std::vector<std::unique_ptr<Record>>& rows)
{
    columns.clear();
    for (const Column& c : m_columns)
        columns.push_back({c.name, {c.kind, c.size}, QString(), QString()});
    rows.clear();
    for (const auto& values : m_rows) {
        auto record = std::make_unique<Record>();
        record->values = values;
        // Rows shorter than the layout are padded with invalid QVariants and longer rows are cut,
        // so every record matches the column count.
        record->values.resize(m_columns.size());
        record->lazy.assign(m_columns.size(), false);
        rows.push_back(std::move(record));
    }
}

} // namespace qvr::data
