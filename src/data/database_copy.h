#pragma once

// The encrypted file of an open database copied byte for byte as one committed state: no
// page is decrypted or encrypted again, so the copy costs about what copying the file does.
#include <QString>
#include <functional>

namespace qvr::data {

class Connection;

// Told from the copying thread how many of the file's bytes are copied.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Copies the database open on `source` into the existing file `target` and syncs it. A
// read transaction is held on `source` throughout: in rollback-journal mode no writer
// commits meanwhile, and a journal left by a program that ended mid-write is rolled back
// before the first byte is read. The file is read through the engine's own handle, because
// closing a descriptor of our own on it would drop the engine's locks (they belong to the
// process). Writes go through the engine's file layer too. `source` must not be inside a
// transaction (BEGIN fails then). Throws EngineError with the engine's code.
void copyDatabaseFile(Connection& source, const QString& target, const CopyProgress& progress = {});

} // namespace qvr::data
