#pragma once

#include "server_settings.h"

#include <memory>

namespace qvr::server {

class ServerStore;

// The HTTP API over the store. Each request is served on a worker thread of its own;
// arrivals are checked in a child process before they are stored.
class SubmissionServer {
public:
    // Binds the listening socket. Throws qvr::Error when plain HTTP is asked on an address
    // other than loopback, the certificate or key cannot be used, or the address is taken.
    SubmissionServer(ServerSettings settings, ServerStore& store);
    ~SubmissionServer();

    int port() const;
    bool usesTls() const;
    // Serves until stop(); returns when the requests under way have been answered.
    void run();
    // From any thread: new requests are refused with 503, the listening socket closes, the
    // uploads under way finish.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Why the server may not listen as asked (plain HTTP on an address other than loopback, a
// certificate without its key), empty when it may.
QString listenProblem(const ServerSettings& settings);

// Whether the address names the loopback interface (127.0.0.0/8, ::1, localhost).
bool isLoopbackAddress(const QString& host);

} // namespace qvr::server
