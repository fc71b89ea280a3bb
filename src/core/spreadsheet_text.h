#pragma once

#include <QString>

namespace qvr {

// Text from user data as a spreadsheet cell holds it: a leading "=", "+", "-" or "@" would
// make the cell a formula when the file is opened, so such text gets a leading "'".
QString spreadsheetSafeText(const QString& text);

// One field of a CSV line: spreadsheet-safe, and quoted when it holds a comma, a quote or a
// line break.
QString csvField(const QString& text);

} // namespace qvr
