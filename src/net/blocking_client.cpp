/*
 * Turns the asynchronous SubmissionClient into calls that return their answer. Each public method
 * gives wait a lambda that starts the request and the signal that carries its result. wait
 * connects that signal and failed to handlers that fill the Outcome and quit a local event loop,
 * starts the call, and runs the loop until one of them fires.
 */
#include "blocking_client.h"

#include <QEventLoop>

namespace qvr::net {

namespace {

// Starts the call and waits for its one answer: `resultSignal` or failed().
template <typename T, typename Signal>
Outcome<T> wait(SubmissionClient& client, Signal resultSignal, const std::function<void()>& start,
                const ProgressFunction& progress = {})
{
    Outcome<T> outcome;
    QEventLoop loop;
    // The handlers are tied to this local context object, so they are disconnected when wait
    // returns and later signals cannot reach the finished loop or outcome.
    QObject context;
    // Whichever handler fires first fills value or error and quits; ok() then tells which one
    // happened.
    QObject::connect(&client, resultSignal, &context, [&](const T& value) {
        outcome.value = value;
        loop.quit();
    });
    QObject::connect(&client, &SubmissionClient::failed, &context, [&](const ServerError& error) {
        outcome.error = error;
        loop.quit();
    });
    // Progress is forwarded only while this call waits, through the same context.
    if (progress)
        QObject::connect(&client, &SubmissionClient::progress, &context, progress);
    // The handlers are connected before the request starts, so its answer always has a receiver.
    start();
    loop.exec();
    return outcome;
}

} // namespace

BlockingClient::BlockingClient(ServerAccess access) : m_client(std::move(access))
{
}

Outcome<Identity> BlockingClient::whoami()
{
    return wait<Identity>(m_client, &SubmissionClient::identified, [this] { m_client.whoami(); });
}

Outcome<Submission> BlockingClient::send(const QString& exchangeFile, const ProgressFunction& progress)
{
    // Capturing by reference is enough here because wait runs start before this method returns.
    return wait<Submission>(
        m_client, &SubmissionClient::sent, [&] { m_client.send(exchangeFile); }, progress);
}

Outcome<QList<Submission>> BlockingClient::list(const QString& status)
{
    return wait<QList<Submission>>(m_client, &SubmissionClient::listed, [&] { m_client.list(status); });
}

Outcome<QString> BlockingClient::fetch(qint64 id, const QString& toFile, const ProgressFunction& progress)
{
    return wait<QString>(
        m_client, &SubmissionClient::fetched, [&] { m_client.fetch(id, toFile); }, progress);
}

Outcome<Submission> BlockingClient::markRead(qint64 id)
{
    // markRead and markReturned both wait on the same marked signal.
    return wait<Submission>(m_client, &SubmissionClient::marked, [&] { m_client.markRead(id); });
}

Outcome<Submission> BlockingClient::markReturned(qint64 id, const QString& message)
{
    return wait<Submission>(m_client, &SubmissionClient::marked, [&] { m_client.markReturned(id, message); });
}

} // namespace qvr::net
