#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch export --db DB --out FILE (--all | --id N ...): the candidates to an exchange file.
extern const batch::Command kExportCommand;

} // namespace qvr::app
