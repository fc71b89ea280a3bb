/*
 * An HTTP or HTTPS server, built on httplib, where units upload data files and operators list,
 * fetch and mark them, with a ServerStore behind it. Each request first passes a pre-routing hook,
 * which refuses it when the server is stopping, when it is chunked or when a non-upload body is
 * too big. It then reaches a route handler that checks the Bearer credential before reading any
 * body. An upload streams into a temporary file through UploadSink, is checked in a child process
 * under a semaphore and is committed with store.add. A thread_local RequestLog, reset by the hook
 * and filled by the handlers, becomes one stderr line in the logger. The constructor validates the
 * settings, installs the handlers and binds; run() then serves until stop().
 */
#include "submission_server.h"

#include "server_store.h"
#include "upload_sink.h"

#include "core/error.h"
#include "net/server_access.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <semaphore>
#include <thread>
#include <unistd.h>

namespace qvr::server {

namespace {

using httplib::ContentReader;
using httplib::Request;
using httplib::Response;

// What the log line of the request on this thread says.
struct RequestLog {
    // Set by the pre-routing hook; logRequest measures the total time from here.
    std::chrono::steady_clock::time_point start;
    // Both stay "-" in the log when the request never authenticated.
    QString role = QStringLiteral("-");
    QString name = QStringLiteral("-");
    // Request body bytes actually read; the log adds the response body size to this.
    qint64 bodyBytes = 0;
    // Stays -1 unless a check ran, and the log line then leaves out the check time.
    qint64 checkMs = -1; // how long the check of an arrival took
};
// thread_local because the hook, the handler and the logger of one request run on one pool thread.
// The hook resets it at the start of each request, so nothing carries over from the previous
// request on that thread.
thread_local RequestLog requestLog;

// 64 KiB. It caps every body except an upload: the hook checks the declared length and smallBody
// checks the bytes actually read.
constexpr qint64 kSmallBodyLimit = 64 * 1024;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

void answerJson(Response& res, int status, const QJsonObject& object)
{
    res.status = status;
    res.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}

// Every error answer has the same JSON shape: a fixed code for programs and a message for people.
void answerError(Response& res, int status, const char* code, const QString& message)
{
    answerJson(res, status,
               QJsonObject{{QStringLiteral("error"), QLatin1String(code)}, {QStringLiteral("message"), message}});
}

// One decimal below 10 MiB and none above. For example, 5242880 bytes gives "5.0" and 209715200
// gives "200".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', bytes < (10 << 20) ? 1 : 0);
}

// Statuses that may be asked for in a list.
bool isKnownStatus(const QString& status)
{
    // An empty status means no filter; the caller handles that before asking here.
    return status == net::kStatusReceived || status == net::kStatusRead || status == net::kStatusReturned;
}

} // namespace

bool isLoopbackAddress(const QString& host)
{
    return net::isLoopbackHost(host);
}

QString listenProblem(const ServerSettings& settings)
{
    const bool tls = !settings.certificate.isEmpty() || !settings.key.isEmpty();
    if (!tls && !isLoopbackAddress(settings.host))
        return QStringLiteral("拒绝在 %1 上以明文 HTTP 服务：只有本机地址（127.0.0.1，供 nginx 转发）可以不用 TLS；"
                              "请用 --cert 和 --key 指定证书和私钥")
            .arg(settings.host);
    if (tls && (settings.certificate.isEmpty() || settings.key.isEmpty()))
        return QStringLiteral("TLS 需要同时指定 --cert 和 --key");
    return {};
}

// State shared by all handlers. The lambdas capture it by reference, so it must outlive the
// httplib server it owns.
struct SubmissionServer::Impl {
    ServerSettings settings;
    ServerStore& store;
    std::unique_ptr<httplib::Server> http;
    int port = 0;
    // Set by stop() and read by the pre-routing hook, so requests that arrive during shutdown get
    // 503.
    std::atomic<bool> stopping{false};
    // Bounds how many arrival checks run at once to the hardware thread count, clamped to 2..1024.
    // One core, or 0 when the count is unknown, gives 2 slots.
    std::counting_semaphore<1024> checks;

    Impl(ServerSettings s, ServerStore& st)
        : settings(std::move(s)), store(st),
          checks(std::ptrdiff_t(std::clamp(int(std::thread::hardware_concurrency()), 2, 1024)))
    {
    }

    // A missing header and a rejected one get different 401 messages. The scheme must be exactly
    // "Bearer " (capital B, one space); mid(7) drops it, and anything else counts as invalid. On
    // success the account is named in the log.
    std::optional<Account> authenticate(const Request& req, Response& res)
    {
        const std::string header = req.get_header_value("Authorization");
        if (header.empty()) {
            answerError(res, 401, "unauthorized",
                        QStringLiteral("请求没有携带凭据，请在系统设置中填写遴选部门发给的凭据"));
            return std::nullopt;
        }
        const QString value = text(header);
        const std::optional<Account> account
            = value.startsWith(QStringLiteral("Bearer ")) ? store.authenticate(value.mid(7).trimmed()) : std::nullopt;
        if (!account) {
            answerError(res, 401, "unauthorized", QStringLiteral("凭据无效或已被吊销，请向遴选部门索取新的凭据"));
            return std::nullopt;
        }
        requestLog.role = roleName(account->role);
        requestLog.name = account->name;
        return account;
    }

    // The submission, when this account may see it; 404 otherwise (a unit is not told that
    // another unit's submission exists).
    std::optional<net::Submission> visibleSubmission(const Request& req, Response& res, const Account& account)
    {
        bool isNumber = false;
        // matches[1] is the digit group captured by the route; 18 digits always fit a qint64, but
        // the parse is still checked.
        const qint64 id = text(req.matches[1]).toLongLong(&isNumber);
        std::optional<net::Submission> submission = isNumber ? store.submission(id) : std::nullopt;
        // A missing submission and another unit's submission get the same 404, so a unit cannot
        // probe which IDs exist.
        if (!submission || (account.role == Role::Unit && submission->unit != account.name)) {
            answerError(res, 404, "not_found", QStringLiteral("没有这份上报材料"));
            return std::nullopt;
        }
        return submission;
    }

    // A small body (the return message), read only after the credential was accepted.
    std::optional<QByteArray> smallBody(Response& res, const ContentReader& reader)
    {
        QByteArray body;
        bool tooBig = false;
        // Stops at the first chunk that would push the total past the limit; returning false makes
        // httplib stop reading.
        reader([&](const char* data, size_t length) {
            if (body.size() + qint64(length) > kSmallBodyLimit) {
                tooBig = true;
                return false;
            }
            body.append(data, qsizetype(length));
            return true;
        });
        if (tooBig) {
            // The rest of the body stays unread on the socket, so the connection cannot be reused.
            res.set_header("Connection", "close");
            answerError(res, 413, "too_large", QStringLiteral("请求内容过长"));
            return std::nullopt;
        }
        requestLog.bodyBytes = body.size();
        return body;
    }

    void whoami(const Request& req, Response& res)
    {
        const auto account = authenticate(req, res);
        if (!account)
            return;
        answerJson(res, 200,
                   QJsonObject{{QStringLiteral("role"), roleName(account->role)},
                               {QStringLiteral("name"), account->name},
                               {QStringLiteral("department"), settings.department}});
    }

    void list(const Request& req, Response& res)
    {
        const auto account = authenticate(req, res);
        if (!account)
            return;
        const QString status = text(req.get_param_value("status"));
        if (!status.isEmpty() && !isKnownStatus(status)) {
            answerError(res, 400, "bad_request", QStringLiteral("未知的状态“%1”").arg(status));
            return;
        }
        QJsonArray submissions;
        // Operators pass no unit and see every unit's submissions; a unit sees only its own.
        const auto unit = account->role == Role::Unit ? std::optional<QString>(account->name) : std::nullopt;
        for (const net::Submission& submission : store.submissions(unit, status))
            submissions.append(net::submissionToJson(submission));
        answerJson(res, 200, QJsonObject{{QStringLiteral("submissions"), submissions}});
    }

    void show(const Request& req, Response& res)
    {
        const auto account = authenticate(req, res);
        if (!account)
            return;
        if (const auto submission = visibleSubmission(req, res, *account))
            answerJson(res, 200, net::submissionToJson(*submission));
    }

    void file(const Request& req, Response& res)
    {
        const auto account = authenticate(req, res);
        if (!account)
            return;
        const auto submission = visibleSubmission(req, res, *account);
        if (!submission)
            return;
        // Shared so the content-provider lambda keeps the file open after this handler returns,
        // while httplib is still sending.
        auto stored = std::make_shared<QFile>(store.storedFile(submission->id));
        if (!stored->open(QIODevice::ReadOnly)) {
            answerError(res, 500, "unavailable", QStringLiteral("服务器无法读取这份上报材料的文件"));
            return;
        }
        const size_t size = size_t(stored->size());
        // Sent as it is read, never whole in memory.
        res.set_content_provider(size, "application/octet-stream",
                                 [stored](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Each provider call uses its own 256 KiB buffer on the
                                     // worker thread's stack, so a call sends at most that much.
                                     char buffer[256 * 1024];
                                     // Seeks on every call because httplib passes the offset it
                                     // wants next. A read of 0 bytes, for example when the file is
                                     // shorter than the announced size, returns false and ends the
                                     // transfer.
                                     if (!stored->seek(qint64(offset)))
                                         return false;
                                     const qint64 got = stored->read(buffer, qint64(std::min(length, sizeof buffer)));
                                     return got > 0 && sink.write(buffer, size_t(got));
                                 });
    }

    void mark(const Request& req, Response& res, const ContentReader& reader, bool returned)
    {
        const auto account = authenticate(req, res);
        if (!account)
            return;
        // The role is checked before the body is read. The refused body stays unread, so the
        // connection is closed.
        if (account->role != Role::Operator) {
            res.set_header("Connection", "close");
            answerError(res, 403, "forbidden", QStringLiteral("只有遴选部门的操作员可以标记上报材料"));
            return;
        }
        const auto body = smallBody(res, reader);
        if (!body)
            return;
        QString message;
        if (returned) {
            QJsonParseError error;
            // On a parse error the document is empty and message comes out empty, so bad JSON and
            // a missing message share one 400. A "read" mark ignores its body apart from the size
            // limit.
            const QJsonDocument document = QJsonDocument::fromJson(*body, &error);
            message = document.object().value(QStringLiteral("message")).toString().trimmed();
            if (error.error != QJsonParseError::NoError || message.isEmpty()) {
                answerError(res, 400, "bad_request", QStringLiteral("退回修改需要写明给提名单位的说明"));
                return;
            }
        }
        const auto submission = visibleSubmission(req, res, *account);
        if (!submission)
            return;
        const auto changed
            = store.setStatus(submission->id, returned ? net::kStatusReturned : net::kStatusRead, message);
        // The store found no row to change, answered like any unknown submission.
        if (!changed) {
            answerError(res, 404, "not_found", QStringLiteral("没有这份上报材料"));
            return;
        }
        answerJson(res, 200, net::submissionToJson(*changed));
    }

    // An early refusal leaves the body unread. A client that is still sending when the
    // connection closes may lose the answer, so a body no bigger than the limit (and a
    // little over) is read and dropped first; a bigger one is cut off.
    void dropBody(const Request& req, Response& res, const ContentReader& reader)
    {
        // The connection always closes. With maxFileSize 100 MiB, a declared length up to 116 MiB
        // is drained; 200 MiB, or a length that is missing or unparsable (read as 0), is not read
        // at all.
        res.set_header("Connection", "close");
        const qint64 declared = text(req.get_header_value("Content-Length")).toLongLong();
        if (declared <= 0 || declared > settings.maxFileSize + (qint64(16) << 20))
            return;
        qint64 dropped = 0;
        reader([&](const char*, size_t length) {
            dropped += qint64(length);
            // Stops once more bytes than declared have arrived.
            return dropped <= declared;
        });
        requestLog.bodyBytes = dropped;
    }

    std::optional<net::Submission> receive(const Request& req, Response& res, const ContentReader& reader)
    {
        // This guard runs on every exit, including an exception from store.add. Before the body is
        // reached it drains the body; after reading began, any answer other than 201 closes the
        // connection.
        struct EarlyAnswer {
            Impl& d;
            const Request& req;
            Response& res;
            const ContentReader& reader;
            bool read = false;
            ~EarlyAnswer()
            {
                if (!read)
                    d.dropBody(req, res, reader);
                else if (res.status != 201) // the body may have been cut off
                    res.set_header("Connection", "close");
            }
        } early{*this, req, res, reader};
        // The checks run in this order, all before any body byte is read: credential, role,
        // Content-Length present, numeric and non-negative, within maxFileSize, non-zero, daily
        // count.
        const auto account = authenticate(req, res);
        if (!account)
            return std::nullopt;
        if (account->role != Role::Unit) {
            answerError(res, 403, "forbidden", QStringLiteral("只有提名单位可以上报数据文件"));
            return std::nullopt;
        }
        if (!req.has_header("Content-Length")) {
            answerError(res, 400, "bad_request", QStringLiteral("上报的请求没有注明文件大小"));
            return std::nullopt;
        }
        bool isNumber = false;
        const qint64 declared = text(req.get_header_value("Content-Length")).toLongLong(&isNumber);
        if (!isNumber || declared < 0) {
            answerError(res, 400, "bad_request", QStringLiteral("上报的请求注明的文件大小有误"));
            return std::nullopt;
        }
        if (declared > settings.maxFileSize) {
            answerError(res, 413, "too_large",
                        QStringLiteral("文件大小 %1 MB 超过了服务器允许的 %2 MB，没有接收")
                            .arg(megabytes(declared), megabytes(settings.maxFileSize)));
            return std::nullopt;
        }
        if (declared == 0) {
            answerError(res, 422, "invalid_file", QStringLiteral("上报的文件是空的，没有接收"));
            return std::nullopt;
        }
        // This is only a pre-check against wasted uploads. Two uploads from one unit can pass it
        // together, so store.add checks again and throws DailyLimitReached.
        if (store.receivedToday(account->name) >= settings.maxFilesPerDay) {
            answerError(res, 429, "too_many",
                        QStringLiteral("本单位今天已上报 %1 个文件，达到了每天的上限，请明天再报")
                            .arg(settings.maxFilesPerDay));
            return std::nullopt;
        }
        // The header is percent-decoded and reduced to its last path segment, trimmed, at most 200
        // characters. For example, "a%2Fb%2Fx.mdb" becomes "x.mdb".
        QString fileName
            = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.get_header_value("X-Qvr-File-Name")));
        fileName = fileName.section(QLatin1Char('/'), -1).trimmed().left(200);
        if (fileName.isEmpty())
            fileName = QStringLiteral("数据文件.mdb");

        const QString upload = store.newUploadFile();
        // Deletes the temporary upload on every exit unless path is cleared after store.add has
        // taken the file.
        struct Removal {
            QString path;
            ~Removal()
            {
                if (!path.isEmpty())
                    QFile::remove(path);
            }
        } leftover{upload};
        // No O_CREAT: the file must already exist from newUploadFile, and if it has gone the open
        // fails with 500.
        const int fd = ::open(QFile::encodeName(upload).constData(), O_RDWR | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            answerError(res, 500, "unavailable", QStringLiteral("服务器无法保存上报的文件，请稍后再试"));
            return std::nullopt;
        }
        qint64 received = 0;
        bool writeFailed = false;
        // Closes the file once the sink, which reads it for the hash, is done with it.
        struct Descriptor {
            int fd;
            ~Descriptor() { ::close(fd); }
        } file{fd};
        UploadSink sink(fd);
        // From here the body is being consumed, so EarlyAnswer must not drain it again.
        early.read = true;
        const bool whole = reader([&](const char* data, size_t length) {
            received += qint64(length);
            // received already counts the chunk that goes over, so the checks below can tell an
            // oversize body from a short one.
            if (received > settings.maxFileSize || received > declared)
                return false;
            if (!sink.add(data, length)) {
                writeFailed = true;
                return false;
            }
            return true;
        });
        // Called even after an abort or a write failure; a failure from either source marks the
        // upload as failed.
        writeFailed = !sink.finishWriting() || writeFailed;
        requestLog.bodyBytes = received;
        // Disk failure is reported first, then oversize, then an incomplete body. For example,
        // declared 1000 with the connection closed after 800 gives 400.
        if (writeFailed) {
            answerError(res, 507, "unavailable", QStringLiteral("服务器的磁盘无法保存上报的文件，请稍后再试"));
            return std::nullopt;
        }
        if (received > settings.maxFileSize) {
            answerError(res, 413, "too_large",
                        QStringLiteral("文件超过了服务器允许的 %1 MB，没有接收").arg(megabytes(settings.maxFileSize)));
            return std::nullopt;
        }
        if (!whole || received != declared) {
            answerError(res, 400, "bad_request", QStringLiteral("文件没有完整送达，没有接收，请重新上报"));
            return std::nullopt;
        }

        ArrivalVerdict verdict;
        {
            // Blocks this worker when every check slot is busy. Release gives the slot back even
            // if checkInChild throws.
            checks.acquire();
            struct Release {
                std::counting_semaphore<1024>& s;
                ~Release() { s.release(); }
            } release{checks};
            const auto checkStart = std::chrono::steady_clock::now();
            verdict = checkInChild(settings.checkProgram, upload, settings.department, settings.checkLimits);
            requestLog.checkMs
                = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - checkStart)
                      .count();
        }
        if (!verdict.accepted) {
            // The sender knows the file by its own name, not by the server's temporary one.
            answerError(res, 422, "invalid_file", verdict.message.replace(upload, fileName));
            return std::nullopt;
        }
        // The unit named inside the file must equal the credential's account name exactly.
        if (verdict.unit != account->name) {
            answerError(res, 422, "wrong_unit",
                        QStringLiteral("数据文件是提名单位“%1”的，与本凭据的单位“%2”不符，没有接收")
                            .arg(verdict.unit, account->name));
            return std::nullopt;
        }
        try {
            const net::Submission submission = store.add(upload, *account, fileName, received, sink.sha256(),
                                                         verdict.counts, verdict.findings, settings.maxFilesPerDay);
            // The store now holds the file, so Removal must not delete it.
            leftover.path.clear();
            answerJson(res, 201, net::submissionToJson(submission));
            return submission;
        } catch (const DailyLimitReached&) {
            answerError(res, 429, "too_many",
                        QStringLiteral("本单位今天已上报 %1 个文件，达到了每天的上限，请明天再报")
                            .arg(settings.maxFilesPerDay));
        }
        return std::nullopt;
    }

    void logRequest(const Request& req, const Response& res)
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                   - requestLog.start);
        // Never a header value, a credential or the file's bytes.
        const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8ms")
                                 .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), requestLog.role,
                                      QString(requestLog.name).replace(QLatin1Char(' '), QLatin1Char('_')),
                                      text(req.method), text(req.path))
                                 .arg(res.status)
                                 .arg(requestLog.bodyBytes + qint64(res.body.size()))
                                 .arg(elapsed.count())
            + (requestLog.checkMs >= 0 ? QStringLiteral(" check %1ms").arg(requestLog.checkMs) : QString());
        // Written with one fwrite and flushed at once.
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
};

SubmissionServer::SubmissionServer(ServerSettings settings, ServerStore& store)
    : m_impl(std::make_unique<Impl>(std::move(settings), store))
{
    Impl& d = *m_impl;
    if (const QString problem = listenProblem(d.settings); !problem.isEmpty())
        throw Error(problem);
    // listenProblem already ensured that a certificate comes with a key, so only the files
    // themselves can fail here.
    if (!d.settings.certificate.isEmpty()) {
        auto server = std::make_unique<httplib::SSLServer>(QFile::encodeName(d.settings.certificate).constData(),
                                                           QFile::encodeName(d.settings.key).constData());
        if (!server->is_valid())
            throw Error(QStringLiteral("无法使用证书 %1 和私钥 %2：文件不存在、不可读或不匹配")
                            .arg(d.settings.certificate, d.settings.key));
        d.http = std::move(server);
    } else {
        d.http = std::make_unique<httplib::Server>();
    }
    httplib::Server& http = *d.http;
    // The pool never has fewer than 4 threads, whatever the settings say.
    const int workers = std::max(4, d.settings.workers);
    http.new_task_queue = [workers] { return new httplib::ThreadPool(size_t(workers)); };
    // Bodies go only to the handlers that read them after the credential was checked; the
    // pre-routing check keeps big bodies away from every other path.
    http.set_payload_max_length(size_t(d.settings.maxFileSize) + 1);
    // Keep-alive, read and write timeouts are in seconds.
    http.set_keep_alive_timeout(2);
    http.set_read_timeout(30);
    http.set_write_timeout(30);
    // Runs before routing for every request. Chunked bodies are refused so every body has a
    // Content-Length to check. A non-upload that declares more than 64 KiB is refused unread; a
    // missing or unparsable length reads as 0 and passes.
    http.set_pre_routing_handler([&d](const Request& req, Response& res) {
        requestLog = RequestLog{};
        requestLog.start = std::chrono::steady_clock::now();
        if (d.stopping) {
            res.set_header("Connection", "close");
            answerError(res, 503, "stopping", QStringLiteral("服务器正在停止，请稍后再试"));
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool upload = req.method == "POST" && req.path == "/api/v1/submissions";
        if (req.has_header("Transfer-Encoding")) {
            res.set_header("Connection", "close");
            answerError(res, 400, "bad_request", QStringLiteral("请求须注明内容长度"));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!upload && text(req.get_header_value("Content-Length")).toLongLong() > kSmallBodyLimit) {
            res.set_header("Connection", "close");
            answerError(res, 413, "too_large", QStringLiteral("请求内容过长"));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Fills in only answers that have no body yet, so the JSON errors the handlers wrote stay as
    // they are; statuses that httplib sets itself get the same JSON shape.
    http.set_error_handler([](const Request&, Response& res) {
        if (!res.body.empty())
            return;
        switch (res.status) {
        case 404:
            answerError(res, 404, "not_found", QStringLiteral("服务器没有这个接口"));
            break;
        case 413:
            answerError(res, 413, "too_large", QStringLiteral("请求内容过长"));
            break;
        case 503:
            answerError(res, 503, "stopping", QStringLiteral("服务器正在停止，请稍后再试"));
            break;
        default:
            if (res.status >= 500)
                answerError(res, res.status, "server_error", QStringLiteral("服务器出错，请稍后再试"));
            else
                answerError(res, res.status, "bad_request", QStringLiteral("服务器无法理解这个请求"));
        }
    });
    // The reason goes only to stderr, and the client gets a generic 500. An exception of unknown
    // type leaves the reason empty.
    http.set_exception_handler([](const Request&, Response& res, std::exception_ptr error) {
        QString why;
        try {
            std::rethrow_exception(error);
        } catch (const Error& e) {
            why = e.message();
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
        } catch (...) {
        }
        std::fprintf(stderr, "request failed: %s\n", why.toUtf8().constData());
        answerError(res, 500, "server_error", QStringLiteral("服务器出错，请稍后再试"));
    });
    http.set_logger([&d](const Request& req, const Response& res) { d.logRequest(req, res); });

    // The ID groups allow at most 18 digits, so every match fits a qint64. The POST routes take a
    // ContentReader, so each handler decides whether and when to read the body.
    http.Get("/api/v1/whoami", [&d](const Request& req, Response& res) { d.whoami(req, res); });
    http.Get("/api/v1/submissions", [&d](const Request& req, Response& res) { d.list(req, res); });
    http.Get(R"(/api/v1/submissions/(\d{1,18}))", [&d](const Request& req, Response& res) { d.show(req, res); });
    http.Get(R"(/api/v1/submissions/(\d{1,18})/file)", [&d](const Request& req, Response& res) { d.file(req, res); });
    http.Post("/api/v1/submissions",
              [&d](const Request& req, Response& res, const ContentReader& reader) { d.receive(req, res, reader); });
    http.Post(
        R"(/api/v1/submissions/(\d{1,18})/read)",
        [&d](const Request& req, Response& res, const ContentReader& reader) { d.mark(req, res, reader, false); });
    http.Post(R"(/api/v1/submissions/(\d{1,18})/return)",
              [&d](const Request& req, Response& res, const ContentReader& reader) { d.mark(req, res, reader, true); });

    const std::string host = utf8(d.settings.host);
    // Port 0 binds any free port, and the chosen port is kept for port(). Here it only binds;
    // serving starts in run().
    if (d.settings.port == 0) {
        d.port = http.bind_to_any_port(host);
        if (d.port <= 0)
            throw Error(QStringLiteral("无法在 %1 上监听").arg(d.settings.host));
    } else {
        if (!http.bind_to_port(host, d.settings.port))
            throw Error(QStringLiteral("无法在 %1:%2 上监听：地址已被占用或没有权限")
                            .arg(d.settings.host)
                            .arg(d.settings.port));
        d.port = d.settings.port;
    }
}

SubmissionServer::~SubmissionServer() = default;

int SubmissionServer::port() const
{
    return m_impl->port;
}

bool SubmissionServer::usesTls() const
{
    return !m_impl->settings.certificate.isEmpty();
}

// Blocks the calling thread until stop() is called.
void SubmissionServer::run()
{
    m_impl->http->listen_after_bind();
}

void SubmissionServer::stop()
{
    // The flag is set first, so requests that arrive while httplib shuts down get 503.
    m_impl->stopping = true;
    m_impl->http->stop();
}

} // namespace qvr::server
