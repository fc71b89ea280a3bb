/*
 * Maps a column's declared SQL type text to a FieldKind and a size, and groups kinds into text and
 * numeric families for callers that branch on them.
 */
#include "field_kind.h"

#include <QRegularExpression>

namespace qvr::data {

ColumnType parseDeclaredType(const QString& declaredType, bool autoIncrement)
{
    // Captures the leading word and an optional length in parentheses, ignoring trailing words
    // such as PRIMARY KEY, so "varchar(40) NOT NULL" reads as VARCHAR with size 40.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"));
    const QRegularExpressionMatch match = pattern.match(declaredType);
    const QString base = match.hasMatch() ? match.captured(1).toUpper() : QString();
    // When no length is given the capture is empty and reads as 0, which means unlimited.
    const int size = match.hasMatch() ? match.captured(2).toInt() : 0;

    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("LONG"))
        return {autoIncrement ? FieldKind::AutoInc : FieldKind::Integer, 0};
    if (base == QLatin1String("CHAR"))
        return {FieldKind::FixedText, size};
    if (base == QLatin1String("TEXT") || base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR"))
        return {FieldKind::Text, size};
    if (base == QLatin1String("DATETIME") || base == QLatin1String("DATE"))
        return {FieldKind::DateTime, 0};
    if (base == QLatin1String("LONGTEXT") || base == QLatin1String("MEMO"))
        return {FieldKind::Memo, 0};
    if (base == QLatin1String("BLOB"))
        return {FieldKind::Blob, 0};
    if (base == QLatin1String("REAL") || base == QLatin1String("FLOAT") || base == QLatin1String("DOUBLE")
        || base == QLatin1String("NUMERIC"))
        return {FieldKind::Float, 0};
    // Any other word falls back to unlimited text, as does a failed match such as the empty
    // declaration of an expression column.
    return {FieldKind::Text, 0};
}

bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::Text || kind == FieldKind::FixedText || kind == FieldKind::Memo;
}

bool isNumericKind(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::AutoInc || kind == FieldKind::Float;
}

} // namespace qvr::data
