#pragma once

#include "dossier_finding.h"

#include <QByteArray>

namespace qvr::checks {

// Findings written out for people and for other programs. Keys of the CSV header and of the
// JSON objects: candidate_id, name, id_number, table, row, column, severity ("error" or
// "warning"), message.

// One finding a line: severity, candidate, place and message, separated by tabs.
QByteArray findingsAsText(const Findings& findings);
// CSV with a header line, fields quoted where they need it.
QByteArray findingsAsCsv(const Findings& findings);
// A JSON array of objects.
QByteArray findingsAsJson(const Findings& findings);

} // namespace qvr::checks
