#pragma once

#include "server_access.h"
#include "submission.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <memory>

class QFile;
class QNetworkReply;
class QNetworkRequest;
class QSaveFile;

namespace qvr::net {

// The program's client of the submission server. One request at a time; exactly one of
// the result signals or failed() follows each call, never during the call itself. TLS
// errors are never ignored: an untrusted certificate ends the call with failed().
class SubmissionClient : public QObject {
    Q_OBJECT
public:
    explicit SubmissionClient(ServerAccess access, QObject* parent = nullptr);
    ~SubmissionClient() override;

    void whoami(); // -> identified(Identity)
    // -> sent(Submission); progress() while uploading, streamed from the file.
    void send(const QString& exchangeFile);
    void list(const QString& status = {}); // -> listed(QList<Submission>)
    // -> fetched(QString); progress() while downloading; written to a temporary name,
    // renamed when whole, owner-only.
    void fetch(qint64 id, const QString& toFile);
    void markRead(qint64 id); // -> marked(Submission)
    void markReturned(qint64 id, const QString& message); // -> marked(Submission)
    void abort(); // -> failed() with a Chinese "已取消" message

    // Whether a call is under way.
    bool isBusy() const { return m_call != Call::None; }
    // How long a request may go without a byte moving before it fails (milliseconds). A
    // send waits longer: the server checks the whole file before it answers.
    void setIdleTimeout(int milliseconds) { m_idleTimeout = milliseconds; }

signals:
    void progress(qint64 done, qint64 total);
    void identified(const qvr::net::Identity&);
    void sent(const qvr::net::Submission&);
    void listed(const QList<qvr::net::Submission>&);
    void fetched(const QString& file);
    void marked(const qvr::net::Submission&);
    void failed(const qvr::net::ServerError&);

private:
    enum class Call { None, Whoami, Send, List, Fetch, Mark };

    // Starts a call; false (and failed() queued) when another is under way or the address
    // cannot be used.
    bool begin(Call call);
    QNetworkRequest request(const QString& path, int idleTimeout) const;
    void watch(QNetworkReply* reply);
    void replyFinished();
    void deliver(const QByteArray& body);
    // Ends the call with failed(), queued so that it never comes inside a call.
    void failLater(const ServerError& error);
    ServerError errorOf(QNetworkReply* reply, const QByteArray& body) const;
    void endCall();

    ServerAccess m_access;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    Call m_call = Call::None;
    bool m_aborted = false;
    int m_idleTimeout = 120000;
    QList<QSslError> m_sslErrors;
    std::unique_ptr<QSaveFile> m_download;
    QString m_fetchTarget;
    QString m_trustProblem;
};

} // namespace qvr::net
