#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch print list|cover|info|nominate|select --db DB (--all | --id N ...) [--pdf] [--out DIR]:
// the candidate list or each candidate's document, written whole or not at all.
extern const batch::Command kPrintCommand;

} // namespace qvr::app
