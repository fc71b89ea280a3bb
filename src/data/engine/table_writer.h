#pragma once

#include "field_kind.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qvr::data {

class Connection;

// How a changed or deleted row is found in its table.
enum class UpdateMode {
    WhereKeyOnly, // by the key columns
    WhereAll      // by every value the row had when it was loaded (large values aside)
};

// One column of a dataset's row that belongs to the table being written.
struct WriterColumn {
    QString column;   // the table's column name
    int index = -1;   // position in the row's values
    FieldKind kind = FieldKind::Text;
    int size = 0;
};

// Writes rows of a dataset back to one table with parameterised statements.
class TableWriter {
public:
    TableWriter(Connection& connection, QString table, std::vector<WriterColumn> columns, QStringList keyColumns,
                UpdateMode mode);

    const QString& table() const { return m_table; }

    // Inserts the non-empty values; returns the new row's rowid.
    qint64 insert(const std::vector<QVariant>& values, const std::vector<bool>& lazy);
    // Writes the columns whose value changed; throws when the row cannot be found.
    void update(const std::vector<QVariant>& before, const std::vector<QVariant>& after,
                const std::vector<bool>& lazyBefore, const std::vector<bool>& lazyAfter);
    void remove(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore);
    // Reads the row with this rowid back, in the order of the columns.
    std::vector<QVariant> readBack(qint64 rowid);

private:
    QString whereClause(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore,
                        QVariantMap& params) const;

    Connection& m_connection;
    QString m_table;
    std::vector<WriterColumn> m_columns;
    QStringList m_keyColumns;
    UpdateMode m_mode;
};

// Pads a fixed-text value with blanks as the table stores it.
QVariant padFixedText(const QVariant& value, int size);
// Converts a value read from the engine to the in-memory form of its field kind.
QVariant valueForKind(const QVariant& stored, FieldKind kind);

} // namespace qvr::data
