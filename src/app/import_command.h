#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch import --db DB FILE... --replace yes|no --committee yes|no: candidates from
// exchange files, the flags answering the questions that the page asks.
extern const batch::Command kImportCommand;

// The import's work, also for receive: a backup of the database first, then each file whole
// or not at all, the flags answering the questions; `imported` is called after each file
// that came in. The first failure stops the run. Throws qvr::Error.
void importFiles(const QString& database, const QStringList& files, bool replace, bool committee,
                 const std::function<void(int index)>& imported = {});

} // namespace qvr::app
