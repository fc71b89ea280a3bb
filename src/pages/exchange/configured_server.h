#pragma once

#include "net/server_access.h"

#include <optional>

namespace qvr {

// The server that the settings of the working database name, or nothing while its address
// or credential is missing (then the online commands stay off).
std::optional<net::ServerAccess> configuredServer();

} // namespace qvr
