#pragma once

#include "submission_client.h"

#include <functional>
#include <optional>

namespace qvr::net {

// The answer of a blocking call: the value, or the error when there is none.
template <typename T> struct Outcome {
    std::optional<T> value;
    ServerError error;
    bool ok() const { return value.has_value(); }
};

using ProgressFunction = std::function<void(qint64 done, qint64 total)>;

// SubmissionClient's calls for the batch tool and the tests: each runs in a local event
// loop and returns when the answer is there. Needs a QCoreApplication.
class BlockingClient {
public:
    explicit BlockingClient(ServerAccess access);

    Outcome<Identity> whoami();
    Outcome<Submission> send(const QString& exchangeFile, const ProgressFunction& progress = {});
    Outcome<QList<Submission>> list(const QString& status = {});
    Outcome<QString> fetch(qint64 id, const QString& toFile, const ProgressFunction& progress = {});
    Outcome<Submission> markRead(qint64 id);
    Outcome<Submission> markReturned(qint64 id, const QString& message);

    SubmissionClient& client() { return m_client; }

private:
    SubmissionClient m_client;
};

} // namespace qvr::net
