#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch import --db DB FILE... --replace yes|no --committee yes|no: candidates from
// exchange files, the flags answering the questions that the page asks.
extern const batch::Command kImportCommand;

} // namespace qvr::app
