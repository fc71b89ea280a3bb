#pragma once

#include <QString>

namespace qvr::data {

// The kinds of value a field holds, read from a column's declared type.
enum class FieldKind {
    Text, // TEXT(n): variable text of at most n characters
    FixedText, // CHAR(n): fixed text, padded with blanks to n characters
    Integer,
    AutoInc, // INTEGER PRIMARY KEY AUTOINCREMENT: assigned by the database
    Float,
    DateTime, // stored as ISO-8601 text
    Memo, // LONGTEXT
    Blob,
    Lookup // shown from another dataset through a key field
};

struct ColumnType {
    FieldKind kind = FieldKind::Text;
    int size = 0; // characters for text kinds; 0 when unlimited
};

// Reads a declared type such as "TEXT(30)", "CHAR(4)", "INTEGER", "DATETIME", "LONGTEXT"
// or "BLOB". An empty declaration (an expression column) reads as unlimited text.
ColumnType parseDeclaredType(const QString& declaredType, bool autoIncrement = false);

bool isTextKind(FieldKind kind);
bool isNumericKind(FieldKind kind);

} // namespace qvr::data
