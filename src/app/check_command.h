#pragma once

#include <QStringList>

namespace qvr::app {

// qvr-batch check --db DB (--all | --id N ...) [--format text|csv|json]: the findings go to
// standard output, a summary to standard error. Returns the exit status: 0 without 错误,
// 1 with at least one, 2 when the check could not run (command line, database, unknown ID).
// `arguments` are the program's, with "check" second.
int runCheckCommand(const QStringList& arguments);

} // namespace qvr::app
