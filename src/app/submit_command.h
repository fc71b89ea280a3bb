#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch submit --db DB --out FILE (--all | --id N ...) --server URL [--credential-file F]
// [--trust PEM] [--json]: writes the exchange file as export does, sends it to the
// submission server and prints the receipt.
extern const batch::Command kSubmitCommand;

} // namespace qvr::app
