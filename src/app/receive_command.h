#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch receive --db DB --server URL [--credential-file F] [--trust PEM]
//   (--id N ... | --all-new) --replace yes|no --committee yes|no: fetches the submissions,
//   imports them as import does (a backup first) and marks each one read;
// qvr-batch receive --server URL ... --return ID --message TEXT: returns one to its unit.
extern const batch::Command kReceiveCommand;

} // namespace qvr::app
