#pragma once

#include "batch_support.h"
#include "net/server_access.h"

namespace qvr::app {

// The flags that name a submission server: --server URL, --credential-file FILE, --trust PEM.
inline const QStringList kServerOptions{QStringLiteral("server"), QStringLiteral("credential-file"),
                                        QStringLiteral("trust")};

// The server and the credential: from --credential-file (its first line), else from the
// environment variable QVR_CREDENTIAL; never from the command line. Throws UsageError.
net::ServerAccess serverAccess(const batch::CommandLine& line);

} // namespace qvr::app
