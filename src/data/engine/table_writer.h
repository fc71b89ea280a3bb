#pragma once

#include "field_kind.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qvr::data {

class Connection;

// What a write checks of its row before it goes ahead. Either way the row is found by its
// key, and a write whose row another program removed or changed since it was read is
// refused rather than overwriting that change unseen; a deleted row must be as it was read.
enum class UpdateMode {
    WhereKeyOnly, // a changed row: the columns being changed still hold the values read
    WhereAll // a changed row: every value read is still there
};

// One column of a dataset's row that belongs to the table being written.
struct WriterColumn {
    QString column; // the table's column name
    int index = -1; // position in the row's values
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
    // Writes the columns whose value changed. Throws EngineError, having written nothing,
    // when the row is gone or was changed by another program since it was read.
    void update(const std::vector<QVariant>& before, const std::vector<QVariant>& after,
                const std::vector<bool>& lazyBefore, const std::vector<bool>& lazyAfter);
    // Deletes the row; throws like update() when it is gone or no longer as it was read.
    void remove(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore);
    // Reads the row with this rowid back, in the order of the columns.
    std::vector<QVariant> readBack(qint64 rowid);

private:
    // Where the row is: by its key, checked against the values read; a table without a key
    // finds it by every value read.
    QString findUnchangedRow(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore,
                             const std::vector<size_t>& compared, QVariantMap& params, const QString& refusal) const;
    QString whereClause(const std::vector<QVariant>& before, const std::vector<bool>& lazyBefore,
                        QVariantMap& params) const;
    std::vector<size_t> loadedColumns(const std::vector<bool>& lazyBefore) const;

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
