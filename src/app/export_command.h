#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch export --db DB --out FILE (--all | --id N ...): the candidates to an exchange file.
extern const batch::Command kExportCommand;

// The export's work, also for submit: the candidates (all live ones when `ids` is empty) to
// the file, with progress lines. Throws qvr::Error.
void exportCandidates(const QString& database, const QString& output, const QList<qint64>& ids);

} // namespace qvr::app
