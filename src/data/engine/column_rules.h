#pragma once

#include <QString>

namespace qvr::data {

class Connection;

// Makes the database itself keep the rules of its declared text types, whoever writes:
// a value longer than its TEXT(n) or CHAR(n) column is refused with a message naming the
// column, and a CHAR(n) value is padded with blanks to n characters.
void installColumnRules(Connection& connection, const QString& table);

} // namespace qvr::data
