#pragma once

#include "batch_support.h"

namespace qvr::app {

// qvr-batch backup --db DB [--out FILE]: a copy of the database, as encrypted as it is.
extern const batch::Command kBackupCommand;
// qvr-batch restore --db DB FILE: the database replaced by a checked backup.
extern const batch::Command kRestoreCommand;

} // namespace qvr::app
