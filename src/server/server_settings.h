#pragma once

#include "arrival_check.h"

#include <QString>

namespace qvr::server {

// How a server runs: where it listens, what it serves and its limits.
struct ServerSettings {
    QString storeFolder;
    QString host = QStringLiteral("127.0.0.1");
    int port = 0; // 0: a free port, told once listening
    QString certificate; // PEM; with the key, the server speaks TLS
    QString key;
    QString department; // the selection department's name
    qint64 maxFileSize = qint64(512) << 20;
    int maxFilesPerDay = 20;
    QString checkProgram; // the program whose check-file command checks arrivals
    CheckLimits checkLimits;
    int stopWaitSeconds = 120; // how long a stop waits for the uploads under way
    int workers = 64; // connections served at once
};

} // namespace qvr::server
