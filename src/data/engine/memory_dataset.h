#pragma once

#include "dataset.h"

#include <vector>

namespace qvr::data {

// Rows given by code rather than read from a database, for lists that grids show (the
// candidates of an exchange file, for instance). Edits stay in memory.
class MemoryDataSet : public DataSet {
    Q_OBJECT
public:
    explicit MemoryDataSet(QObject* parent = nullptr);

    struct Column {
        QString name;
        FieldKind kind = FieldKind::Text;
        int size = 0;
    };
    // Sets the layout and the rows; takes effect at the next open.
    void setContent(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows);

protected:
    void loadRows(std::vector<ColumnDefinition>& columns, std::vector<std::unique_ptr<Record>>& rows) override;
    void writeInsert(Record&) override { }
    void writeUpdate(const Record&, Record&) override { }
    void writeDelete(Record&) override { }

private:
    std::vector<Column> m_columns;
    std::vector<std::vector<QVariant>> m_rows;
};

} // namespace qvr::data
