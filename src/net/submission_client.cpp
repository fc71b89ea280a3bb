/*
 * Runs one HTTP call at a time against the submission server and turns each reply into exactly one
 * result signal or failed(). Every public call goes through begin(), which refuses a second call
 * or an unusable address, credential or certificate file by queueing failed(). Otherwise it builds
 * the request with request() and hands the reply to watch(), so replyFinished() runs when the
 * reply ends. replyFinished() either sends an error from errorOf() or passes the body to
 * deliver(), and both paths end with endCall(), which clears m_call so the next call can start.
 */
#include "submission_client.h"

#include "core/files.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

namespace qvr::net {

namespace {

// The only message errorOf() returns after abort(), whatever the reply's own error was.
const QString kCancelled = QStringLiteral("已取消");

// The server checks a whole file before it answers; a big one takes minutes.
constexpr int kSendIdleTimeout = 30 * 60 * 1000;

// Invalid JSON or a non-object yields an empty object, so a message lookup on it gives an empty
// string.
QJsonObject jsonObject(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// The same problem reported twice, for example for two certificates of one chain, is shown once.
QString sslProblems(const QList<QSslError>& errors)
{
    QStringList texts;
    for (const QSslError& error : errors)
        texts << error.errorString();
    texts.removeDuplicates();
    return texts.join(QStringLiteral("; "));
}

} // namespace

// The certificate file is read here only to test it, and read again for each HTTPS request.
SubmissionClient::SubmissionClient(ServerAccess access, QObject* parent) : QObject(parent), m_access(std::move(access))
{
    // Only what the server's own certificate file says is trusted besides the system's CAs;
    // a file that cannot be read is told at the first call.
    if (!m_access.trustedCertificate.isEmpty()
        && QSslCertificate::fromPath(m_access.trustedCertificate, QSsl::Pem).isEmpty())
        m_trustProblem = QStringLiteral("无法读取服务器证书文件 %1：文件不存在或不是 PEM 格式的证书")
                             .arg(m_access.trustedCertificate);
    // Redirects are not followed: a 3xx answer finishes the reply and counts as a failure with
    // that status.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

SubmissionClient::~SubmissionClient()
{
    // Disconnecting first keeps abort()'s finished() from reaching replyFinished() on an object
    // being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool SubmissionClient::begin(Call call)
{
    // Only failed() is queued here, without endCall(), so the running call's m_call, reply and
    // download stay as they are.
    if (m_call != Call::None) {
        // The running call keeps its own answer; this one is refused on its own.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit failed(ServerError{0, QStringLiteral("上一个与服务器的操作还没有结束，请稍后再试")});
            },
            Qt::QueuedConnection);
        return false;
    }
    // m_call is set before the checks, so isBusy() stays true until the queued failure runs and
    // any call made in between is refused.
    m_call = call;
    m_aborted = false;
    m_sslErrors.clear();
    if (const QString problem = addressProblem(m_access.address); !problem.isEmpty()) {
        failLater(ServerError{0, problem});
        return false;
    }
    if (!m_trustProblem.isEmpty()) {
        failLater(ServerError{0, m_trustProblem});
        return false;
    }
    if (m_access.credential.isEmpty()) {
        failLater(ServerError{0, QStringLiteral("没有设置访问服务器的凭据")});
        return false;
    }
    return true;
}

QNetworkRequest SubmissionClient::request(const QString& path, int idleTimeout) const
{
    QUrl url = m_access.address;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QStringLiteral("/api/v1") + path);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_access.credential.toUtf8());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(idleTimeout);
    // A plain http address gets no TLS settings. For https, the server's own certificate is added
    // to the default CAs and the peer is always verified.
    if (url.scheme() == QStringLiteral("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!m_access.trustedCertificate.isEmpty())
            tls.addCaCertificates(QSslCertificate::fromPath(m_access.trustedCertificate, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    return request;
}

void SubmissionClient::watch(QNetworkReply* reply)
{
    m_reply = reply;
    // The errors are only recorded and never ignored, so the handshake fails and finished()
    // follows. errorOf() then reports them in place of the generic TLS failure.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
    connect(reply, &QNetworkReply::finished, this, &SubmissionClient::replyFinished);
}

void SubmissionClient::whoami()
{
    if (!begin(Call::Whoami))
        return;
    watch(m_manager.get(request(QStringLiteral("/whoami"), m_idleTimeout)));
}

void SubmissionClient::send(const QString& exchangeFile)
{
    if (!begin(Call::Send))
        return;
    // The reply owns the file: Qt may still read it after the call has ended (an abort).
    auto* upload = new QFile(exchangeFile, this);
    if (!upload->open(QIODevice::ReadOnly)) {
        const QString why = upload->errorString();
        delete upload;
        failLater(ServerError{0, QStringLiteral("无法读取要上报的数据文件 %1：%2").arg(exchangeFile, why)});
        return;
    }
    // A send never waits less than kSendIdleTimeout, even when setIdleTimeout() set a shorter
    // value.
    QNetworkRequest post = request(QStringLiteral("/submissions"), std::max(m_idleTimeout, kSendIdleTimeout));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // The length comes from the file's size at open time.
    post.setHeader(QNetworkRequest::ContentLengthHeader, upload->size());
    post.setRawHeader("X-Qvr-File-Name", QUrl::toPercentEncoding(QFileInfo(exchangeFile).fileName()));
    // The file is read as it goes out, never whole.
    QNetworkReply* reply = m_manager.post(post, upload);
    // The file now goes with the reply's deleteLater() in endCall().
    upload->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 done, qint64 total) {
        // An unknown total arrives as -1 and is not forwarded.
        if (total > 0)
            emit progress(done, total);
    });
    watch(reply);
}

void SubmissionClient::list(const QString& status)
{
    if (!begin(Call::List))
        return;
    QNetworkRequest get = request(QStringLiteral("/submissions"), m_idleTimeout);
    // An empty status sends no query at all, which lists every submission.
    if (!status.isEmpty()) {
        QUrl url = get.url();
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("status"), QString::fromLatin1(QUrl::toPercentEncoding(status)));
        url.setQuery(query);
        get.setUrl(url);
    }
    watch(m_manager.get(get));
}

void SubmissionClient::fetch(qint64 id, const QString& toFile)
{
    if (!begin(Call::Fetch))
        return;
    // Kept apart from m_download, which is reset before fetched() is emitted.
    m_fetchTarget = toFile;
    m_download = std::make_unique<QSaveFile>(toFile);
    if (!files::openOwnerOnly(*m_download)) {
        const QString why = m_download->errorString();
        m_download.reset();
        failLater(ServerError{0, QStringLiteral("无法写入文件 %1：%2").arg(toFile, why)});
        return;
    }
    QNetworkReply* reply = m_manager.get(request(QStringLiteral("/submissions/%1/file").arg(id), m_idleTimeout));
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        if (total > 0)
            emit progress(done, total);
    });
    // Written as it comes, so that a big file is never held whole; only a good answer is kept.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // The download is gone once endCall() has run, so late chunks are dropped.
        if (!m_download)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of a non-200 answer stays unread in the reply, where replyFinished() picks it
        // up as the error body.
        if (status != 200)
            return;
        const QByteArray chunk = reply->readAll();
        // A short write aborts the reply without setting m_aborted, so the call fails with the
        // error mapped from the reply.
        if (m_download->write(chunk) != chunk.size())
            reply->abort();
    });
    watch(reply);
}

void SubmissionClient::markRead(qint64 id)
{
    if (!begin(Call::Mark))
        return;
    QNetworkRequest post = request(QStringLiteral("/submissions/%1/read").arg(id), m_idleTimeout);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    watch(m_manager.post(post, QByteArray("{}")));
}

void SubmissionClient::markReturned(qint64 id, const QString& message)
{
    if (!begin(Call::Mark))
        return;
    QNetworkRequest post = request(QStringLiteral("/submissions/%1/return").arg(id), m_idleTimeout);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body
        = QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}).toJson(QJsonDocument::Compact);
    watch(m_manager.post(post, body));
}

void SubmissionClient::abort()
{
    // With no call running there is nothing to cancel and no failed() follows.
    if (m_call == Call::None)
        return;
    m_aborted = true;
    // m_reply is null when begin() already queued a failure. That failure then arrives with its
    // own message, not the cancelled one.
    if (m_reply)
        m_reply->abort(); // finished() follows, with the cancelled answer
}

void SubmissionClient::failLater(const ServerError& error)
{
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            // endCall() runs inside the queued lambda, so the call only counts as ended when
            // failed() is actually emitted.
            endCall();
            emit failed(error);
        },
        Qt::QueuedConnection);
}

void SubmissionClient::endCall()
{
    m_call = Call::None;
    if (m_download) {
        // Cancelling a QSaveFile discards its temporary file, so a partial download never replaces
        // the target.
        m_download->cancelWriting();
        m_download.reset();
    }
    if (m_reply) {
        m_reply->disconnect(this);
        // deleteLater() rather than delete, because this may run inside the reply's own finished()
        // handler.
        m_reply->deleteLater();
    }
    m_reply = nullptr;
}

ServerError SubmissionClient::errorOf(QNetworkReply* reply, const QByteArray& body) const
{
    // QUrl::port() is -1 when the address names none, so only the host is shown.
    const QString server = m_access.address.host()
        + (m_access.address.port() > 0 ? QStringLiteral(":%1").arg(m_access.address.port()) : QString());
    if (m_aborted)
        return ServerError{0, kCancelled};
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked in this order: cancellation, then an HTTP status of 300 or more, then TLS, then
    // transport errors. Example: a 403 whose body is {"message":"m"} gives {403, "m"}; with no
    // message it gives the generic text with 403.
    if (statusAttribute.isValid() && statusAttribute.toInt() >= 300) {
        const int status = statusAttribute.toInt();
        const QString message = jsonObject(body).value(QStringLiteral("message")).toString();
        if (!message.isEmpty())
            return ServerError{status, message};
        return ServerError{status, QStringLiteral("服务器 %1 拒绝了请求（HTTP %2）").arg(server).arg(status)};
    }
    if (!m_sslErrors.isEmpty())
        return ServerError{
            0, QStringLiteral("服务器证书不受信任，没有连接服务器 %1：%2").arg(server, sslProblems(m_sslErrors))};
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return ServerError{
            0, QStringLiteral("无法连接服务器 %1：连接被拒绝（服务器没有运行，或地址、端口不对）").arg(server)};
    case QNetworkReply::HostNotFoundError:
        return ServerError{0, QStringLiteral("无法连接服务器 %1：找不到这台服务器").arg(server)};
    case QNetworkReply::TimeoutError:
    // A user's abort was already caught by m_aborted above, so a cancelled operation is reported
    // with the timeout message.
    case QNetworkReply::OperationCanceledError:
        return ServerError{0, QStringLiteral("无法连接服务器 %1：等待服务器回应超时").arg(server)};
    case QNetworkReply::RemoteHostClosedError:
        return ServerError{0, QStringLiteral("服务器 %1 中断了连接，请稍后再试").arg(server)};
    case QNetworkReply::SslHandshakeFailedError:
        return ServerError{0, QStringLiteral("无法与服务器 %1 建立加密连接：%2").arg(server, reply->errorString())};
    default:
        return ServerError{0, QStringLiteral("无法连接服务器 %1：%2").arg(server, reply->errorString())};
    }
}

void SubmissionClient::replyFinished()
{
    QNetworkReply* reply = m_reply;
    // m_reply is a QPointer, so it is null here if the reply was already deleted.
    if (!reply)
        return;
    // An aborted reply is closed: there is nothing to read.
    const bool readable = reply->isOpen();
    // A fetch's body has gone to the file chunk by chunk, so nothing is read for it here.
    const QByteArray body = m_call == Call::Fetch || !readable ? QByteArray() : reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status attribute reads as 0 and is treated as a failure, as is any status outside
    // 2xx.
    if (m_aborted || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        const QByteArray errorBody = m_call == Call::Fetch && readable ? reply->readAll() : body;
        const ServerError error = errorOf(reply, errorBody);
        endCall();
        emit failed(error);
        return;
    }
    deliver(body);
}

void SubmissionClient::deliver(const QByteArray& body)
{
    // Taken before endCall(), which resets m_call to None.
    const Call call = m_call;
    if (call == Call::Fetch) {
        const QByteArray rest = m_reply->readAll();
        // The rest of the reply is written and then committed. The commit renames the temporary
        // file onto the target only if both steps succeed.
        const bool whole = m_download->write(rest) == rest.size() && m_download->commit();
        // Read before the reset, because the error text belongs to the QSaveFile being destroyed.
        const QString why = m_download->errorString();
        m_download.reset();
        const QString file = m_fetchTarget;
        endCall();
        if (!whole) {
            emit failed(ServerError{0, QStringLiteral("无法写入文件 %1：%2").arg(file, why)});
            return;
        }
        emit fetched(file);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    endCall();
    // Valid JSON that is not an object, such as an array, is refused just like unparsable text.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        emit failed(ServerError{0, QStringLiteral("服务器的回答无法识别：它可能不是本系统的上报服务器")});
        return;
    }
    const QJsonObject object = document.object();
    switch (call) {
    case Call::Whoami:
        emit identified(identityFromJson(object));
        break;
    case Call::Send:
        emit sent(submissionFromJson(object));
        break;
    case Call::List: {
        QList<Submission> submissions;
        // A missing or non-array "submissions" value yields an empty list rather than a failure.
        for (const QJsonValue& value : object.value(QStringLiteral("submissions")).toArray())
            submissions << submissionFromJson(value.toObject());
        emit listed(submissions);
        break;
    }
    case Call::Mark:
        emit marked(submissionFromJson(object));
        break;
    // Unreachable: fetch returned earlier and None never reaches deliver(). Listed so the switch
    // covers every value.
    case Call::Fetch:
    case Call::None:
        break;
    }
}

} // namespace qvr::net
