/*
 * Loads a whole query result into memory as column names and rows of variants, and turns single
 * values into the text the documents print.
 */
#include "query_rows.h"

#include "data/engine/connection.h"
#include "data/engine/statement.h"

namespace qvr::printing {

QString QueryRows::text(int row, const QString& field) const
{
    const int column = fields.indexOf(field);
    // An unknown field name gives column -1, so it yields empty text just as a missing row does.
    if (row < 0 || row >= rows.size() || column < 0)
        return QString();
    return valueText(rows[row][column]);
}

QueryRows readRows(data::Connection& connection, const QString& sql, const data::Params& params)
{
    data::Statement statement(connection, sql);
    statement.bind(params);
    QueryRows result;
    // Column names come from the statement before any step, so a query with no rows still reports
    // its fields.
    for (int c = 0; c < statement.columnCount(); ++c)
        result.fields << statement.columnInfo(c).name;
    while (statement.step()) {
        QList<QVariant> row;
        row.reserve(result.fields.size());
        for (int c = 0; c < result.fields.size(); ++c)
            row << statement.value(c);
        result.rows << row;
    }
    return result;
}

QString valueText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    // With precision 15 a double such as 0.1 prints as "0.1" and 3.0 as "3", without trailing
    // zeros or binary rounding digits.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace qvr::printing
