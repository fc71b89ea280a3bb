#pragma once

// Checks that every page of an encrypted database file carries the authentication code
// the engine wrote for it under the database's key, without decrypting the pages: a page
// changed by one bit, moved, cut short or written by another key fails. It says nothing
// of what the pages hold (that is PRAGMA quick_check's work), so it suits a copy of a
// database that was itself sound, at a fraction of the cost.
#include <QString>

namespace qvr::data {

// Opens the file with the password (which must open it) and checks each page's code on a
// few threads. Returns empty text when every page passes, else the first finding in
// Chinese. Throws EngineError when the file cannot be opened or read.
QString checkPageCodes(const QString& path, const QString& password);

} // namespace qvr::data
