// Measures the submission server over TLS on loopback, in one run:
//   units:  N units each sending an exchange file of about M MB at once through the
//           program's client (SubmissionClient): the time until every receipt is back and
//           the server's peak memory (VmHWM of its process; the checks run in children);
//   big:    one exchange file of about B MB through the program's client to qvr-server,
//           against curl sending the same bytes to nginx, which writes the body to a file
//           (client_body_in_file_only). The server checks a file whole before it answers;
//           its log gives the check's share, printed apart, and the ratio is the transfer's.
// Usage: bench_server [N M B]   (default 50 5 500)
#include "bench_support.h"

#include "core/identity_text.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/live_candidates.h"
#include "exchange/exchange_writer.h"
#include "net/blocking_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace qvr;

namespace {

// What the bench started, ended on a failure too.
QList<QProcess*> started;

// Writes the reason to stderr, then ends and waits for every process registered in `started` (the
// server and nginx once they are added) so none outlives the bench, and exits with status 1.
void fail(const QString& why)
{
    std::fprintf(stderr, "bench_server: %s\n", why.toUtf8().constData());
    for (QProcess* process : started) {
        process->terminate();
        process->waitForFinished();
    }
    std::exit(1);
}

// Runs a program to completion, waiting up to 600000 ms (ten minutes), and returns its standard
// output. With `status` given, the exit code is handed back and the caller judges it. Without it,
// any nonzero exit ends the bench through fail() with the program's stderr.
QString run(const QString& program, const QStringList& arguments, int* status = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(600000);
    if (status)
        *status = process.exitCode();
    else if (process.exitCode() != 0)
        fail(program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Returns the process's peak resident memory in kB from its VmHWM line, or -1 if the file can't be
// read or has no such line. Example: "VmHWM:   123456 kB" loses its label, is trimmed to "123456
// kB", and its first space-separated field gives 123456.
long peakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Listening on port 0 lets the system pick a free loopback port. The probe closes when it goes out
// of scope, so the number is returned for nginx to bind.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A unit's database with dossiers until its exchange file holds about `megabytes`, exported.
QString exchangeFileOf(const QTemporaryDir& folder, const QString& name, double megabytes)
{
    // The unit's database is a copy of the delivered one, made owner-readable and writable before
    // it is opened for updates.
    const QString db = QDir(folder.path()).filePath(name + QStringLiteral(".db"));
    QFile::copy(data::deliveredDatabasePath(), db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    auto connection = data::Connection::open(db, data::databasePassword());
    // Each setting is one row of 下发系统设置, matched by 字段; the rows set below make the database a
    // nominating unit under department 1.
    auto set = [&](const char* key, const QString& value) {
        connection->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :v WHERE 字段 = :k"),
                            {{QStringLiteral("k"), QString::fromUtf8(key)}, {QStringLiteral("v"), value}});
    };
    set("遴选部门类别ID", QStringLiteral("2"));
    set("遴选部门ID", QStringLiteral("1"));
    set("是否提名单位", QStringLiteral("1"));
    set("提名单位名称", name);
    // One dossier is about half a megabyte in a file.
    const int dossiers = std::max(1, int(megabytes / 0.52 + 0.5));
    // Dossier count example: 5 MB gives int(5 / 0.52 + 0.5) = 10 dossiers, and 500 MB gives 962.
    // Identity numbers are "1101" plus n padded to eight digits, so n = 7 gives "110100000007".
    for (int n = 0; n < dossiers; ++n)
        bench::makeDossier(*connection, data::newIdentityText(),
                           QStringLiteral("1101%1").arg(n, 8, 10, QLatin1Char('0')));
    // Only the live candidates are exported, into an .mdb beside the database, opened with the
    // same database password.
    const QString out = QDir(folder.path()).filePath(name + QStringLiteral(".mdb"));
    exchange::ExchangeWriter(*connection, data::databasePassword()).write(out, data::liveCandidateIds(*connection));
    return out;
}

// A copy of the file that names another unit.
QString copyForUnit(const QString& file, const QString& unit, const QString& to)
{
    // The copy's 提名单位名称 is rewritten to `unit`. In main each copy gets the name of the unit
    // created with that name in the store, whose credential sends it.
    QFile::copy(file, to);
    auto connection = data::Connection::open(to, data::databasePassword());
    connection->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :v WHERE 字段 = '提名单位名称'"),
                        {{QStringLiteral("v"), unit}});
    return to;
}

// `log()` drains whatever the server has written to stderr since the last read, so each call
// returns only new text.
struct Server {
    QProcess process;
    int port = 0;
    QString log() { return QString::fromUtf8(process.readAllStandardError()); }
};

// The last upload in the server's log: its time without the check, and the check's.
struct Upload {
    // Both in seconds.
    double transfer = 0;
    double check = 0;
};
// Polls the log for up to 50 × 100 ms for a line containing " check ", then takes every upload
// line and keeps the last. Example: "… 201 123 4500ms check 1200ms" gives check 1.2 s and transfer
// 4.5 − 1.2 = 3.3 s. With no matching line both stay 0.
Upload lastUpload(Server& server)
{
    QString log;
    for (int waited = 0; waited < 50 && !log.contains(QStringLiteral(" check ")); ++waited) {
        server.process.waitForReadyRead(100);
        log += server.log();
    }
    Upload upload;
    QRegularExpressionMatchIterator lines
        = QRegularExpression(QStringLiteral("POST /api/v1/submissions 201 \\d+ (\\d+)ms check (\\d+)ms"))
              .globalMatch(log);
    while (lines.hasNext()) {
        const QRegularExpressionMatch line = lines.next();
        upload.check = line.captured(2).toDouble() / 1000;
        upload.transfer = line.captured(1).toDouble() / 1000 - upload.check;
    }
    return upload;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Arguments: unit count, megabytes per unit file, and megabytes of the big file. A missing one
    // takes its default.
    const int units = args.size() > 1 ? args.at(1).toInt() : 50;
    const double unitMb = args.size() > 2 ? args.at(2).toDouble() : 5;
    const double bigMb = args.size() > 3 ? args.at(3).toDouble() : 500;
    const QString serverProgram = QStringLiteral(QVR_SERVER_PROGRAM);
    QTemporaryDir folder;
    const QString dir = folder.path();
    const QString cert = dir + QStringLiteral("/server.crt");
    const QString key = dir + QStringLiteral("/server.key");
    run(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
         QStringLiteral("-out"), cert});
    const QString store = dir + QStringLiteral("/store");
    QStringList credentials;
    // Each `add-unit` prints the new unit's credential on stdout; the n-th credential belongs to
    // 单位n.
    for (int n = 0; n < units; ++n)
        credentials << run(serverProgram,
                           {QStringLiteral("admin"), QStringLiteral("--store"), store, QStringLiteral("add-unit"),
                            QStringLiteral("单位%1").arg(n)})
                           .trimmed();
    const QString bigCredential = run(serverProgram,
                                      {QStringLiteral("admin"), QStringLiteral("--store"), store,
                                       QStringLiteral("add-unit"), QStringLiteral("大单位")})
                                      .trimmed();

    Server server;
    // Registered for fail(). The pointer stays valid because `server` lives until main returns.
    started << &server.process;
    const QString portFile = dir + QStringLiteral("/port");
    // With port 0 the server picks its own port and writes it to the port file. The size limit is
    // the big file's size plus 64 MB, e.g. "564M" for 500.
    server.process.start(serverProgram,
                         {QStringLiteral("serve"), QStringLiteral("--store"), store, QStringLiteral("--department"),
                          QStringLiteral("北京市"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--cert"), cert, QStringLiteral("--key"), key, QStringLiteral("--port-file"),
                          portFile, QStringLiteral("--max-file-size"), QStringLiteral("%1M").arg(int(bigMb) + 64)});
    // Waits in 10 ms steps for the port file, about 30 s at most. It stops at once if the server
    // process has already exited.
    for (int waited = 0; !QFile::exists(portFile); ++waited) {
        if (waited > 3000 || server.process.state() == QProcess::NotRunning)
            fail(QStringLiteral("qvr-server did not start: ") + server.log());
        QThread::msleep(10);
    }
    {
        QFile file(portFile);
        file.open(QIODevice::ReadOnly);
        server.port = file.readAll().trimmed().toInt();
    }
    const QUrl address(QStringLiteral("https://127.0.0.1:%1").arg(server.port));

    // Units at once.
    const QString unitFile = exchangeFileOf(folder, QStringLiteral("单位"), unitMb);
    QStringList files;
    // One copy of the unit file per unit, each renamed to that unit, so all send the same size.
    for (int n = 0; n < units; ++n)
        files << copyForUnit(unitFile, QStringLiteral("单位%1").arg(n), dir + QStringLiteral("/unit%1.mdb").arg(n));
    std::vector<std::unique_ptr<net::SubmissionClient>> clients;
    int answered = 0;
    int failed = 0;
    QEventLoop loop;
    for (int n = 0; n < units; ++n) {
        clients.push_back(std::make_unique<net::SubmissionClient>(net::ServerAccess{address, credentials.at(n), cert}));
        // Both sent and failed count as answered. The loop therefore ends once every client has
        // had some answer; the failures are judged afterwards.
        QObject::connect(clients.back().get(), &net::SubmissionClient::sent, [&] {
            if (++answered == units)
                loop.quit();
        });
        QObject::connect(clients.back().get(), &net::SubmissionClient::failed, [&](const net::ServerError& e) {
            std::fprintf(stderr, "refused: %s\n", e.message.toUtf8().constData());
            ++failed;
            if (++answered == units)
                loop.quit();
        });
    }
    QElapsedTimer clock;
    clock.start();
    // All sends are started before the loop runs, so the uploads overlap. The time runs from the
    // first send to the last answer.
    for (int n = 0; n < units; ++n)
        clients.at(n)->send(files.at(n));
    loop.exec();
    const double unitsSeconds = double(clock.elapsed()) / 1000;
    if (failed > 0)
        fail(QStringLiteral("%1 of the units were refused").arg(failed));
    const double unitFileMb = double(QFileInfo(unitFile).size()) / (1 << 20);
    // Throughput is the total bytes over the elapsed time, e.g. 50 × 5.2 MB in 4 s gives 65 MB/s.
    // VmHWM is the server's peak since it started, and a -1 reading prints as 0.
    std::printf("%d units each sending %.1f MB at once over TLS: %.2f s in all (%.1f MB/s), server peak memory "
                "%ld MB (VmHWM)\n",
                units, unitFileMb, unitsSeconds, units * unitFileMb / unitsSeconds,
                peakKb(server.process.processId()) / 1024);
    std::fflush(stdout);
    // Discards the log of the unit uploads, so lastUpload() below reads only the big uploads.
    server.log();

    // One big file: the program's client to qvr-server.
    const QString bigFile = exchangeFileOf(folder, QStringLiteral("大单位"), bigMb);
    const double bigFileMb = double(QFileInfo(bigFile).size()) / (1 << 20);
    // The blocking client returns only when the upload is answered, so the clock covers the
    // transfer and the server's check.
    net::BlockingClient big(net::ServerAccess{address, bigCredential, cert});
    clock.restart();
    const auto sent = big.send(bigFile);
    const double oursSeconds = double(clock.elapsed()) / 1000;
    if (!sent.ok())
        fail(QStringLiteral("the big file was refused: ") + sent.error.message);
    const Upload oursSplit = lastUpload(server);
    // Taken after the big upload, whose peak covers the unit round as well.
    const long serverPeak = peakKb(server.process.processId());

    // The same bytes from curl to qvr-server: the server's part of the transfer alone.
    {
        // Curl reads these extra headers from the file through `-H @file`.
        QFile headers(dir + QStringLiteral("/headers"));
        headers.open(QIODevice::WriteOnly);
        headers.write("Authorization: Bearer " + bigCredential.toUtf8() + "\nX-Qvr-File-Name: big.mdb\n");
    }
    int curlToServer = 0;
    // With `-o /dev/null` and `-w %{http_code}`, stdout holds only the HTTP status. The exit code
    // comes back through `curlToServer` so a failure is reported with both.
    const QString serverCode
        = run(QStringLiteral("curl"),
              {QStringLiteral("-sS"), QStringLiteral("--cacert"), cert, QStringLiteral("-X"), QStringLiteral("POST"),
               QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"), QStringLiteral("-H"),
               QStringLiteral("@") + dir + QStringLiteral("/headers"), QStringLiteral("--upload-file"), bigFile,
               QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"), QStringLiteral("%{http_code}"),
               address.toString() + QStringLiteral("/api/v1/submissions")},
              &curlToServer);
    if (curlToServer != 0 || serverCode != QStringLiteral("201"))
        fail(QStringLiteral("curl to qvr-server failed: %1 %2").arg(curlToServer).arg(serverCode));
    const Upload curlSplit = lastUpload(server);

    // The bare transfer: curl to nginx writing the body to a file, same certificate.
    const int nginxPort = freePort();
    QDir(dir).mkpath(QStringLiteral("nginx/body"));
    const QString conf = dir + QStringLiteral("/nginx/nginx.conf");
    {
        QFile out(conf);
        out.open(QIODevice::WriteOnly);
        // The echo module reads the request body. client_body_in_file_only writes each body to the
        // body folder, and client_max_body_size 0 lifts the size limit. Placeholders: %1 is a root
        // user line only when running as root, %2 the folder, %3 the port, %4 and %5 the
        // certificate and key.
        out.write(QStringLiteral("load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n"
                                 "%1worker_processes 1; daemon off; pid %2/nginx/nginx.pid;\n"
                                 "error_log %2/nginx/error.log;\n"
                                 "events {}\n"
                                 "http { access_log off; client_max_body_size 0; client_body_in_file_only on;\n"
                                 "  client_body_temp_path %2/nginx/body;\n"
                                 "  server { listen 127.0.0.1:%3 ssl; ssl_certificate %4; ssl_certificate_key %5;\n"
                                 "    location / { echo_read_request_body; echo stored; } } }\n")
                      .arg(geteuid() == 0 ? QStringLiteral("user root;\n") : QString(), dir)
                      .arg(nginxPort)
                      .arg(cert, key)
                      .toUtf8());
    }
    QProcess nginx;
    started << &nginx;
    nginx.start(QStringLiteral("/usr/sbin/nginx"),
                {QStringLiteral("-c"), conf, QStringLiteral("-p"), dir + QStringLiteral("/nginx"), QStringLiteral("-e"),
                 dir + QStringLiteral("/nginx/error.log")});
    // With `daemon off` nginx stays in the foreground. If it is not running after half a second,
    // it failed to start.
    nginx.waitForStarted();
    QThread::msleep(500);
    if (nginx.state() != QProcess::Running)
        fail(QStringLiteral("nginx did not start: ") + QString::fromUtf8(nginx.readAllStandardError()));
    // The bare time includes starting the curl process, as the curl-to-server figure does not,
    // since that one is read from the server's log.
    clock.restart();
    int curlStatus = 0;
    const QString code = run(QStringLiteral("curl"),
                             {QStringLiteral("-sS"), QStringLiteral("--cacert"), cert, QStringLiteral("-X"),
                              QStringLiteral("POST"), QStringLiteral("-H"),
                              QStringLiteral("Content-Type: application/octet-stream"), QStringLiteral("--upload-file"),
                              bigFile, QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                              QStringLiteral("%{http_code}"), QStringLiteral("https://127.0.0.1:%1/").arg(nginxPort)},
                             &curlStatus);
    const double bareSeconds = double(clock.elapsed()) / 1000;
    nginx.terminate(); // the master ends its worker
    nginx.waitForFinished();
    // nginx answers 200 from its echo location, where qvr-server answers 201.
    if (curlStatus != 0 || code != QStringLiteral("200"))
        fail(QStringLiteral("curl to nginx failed: %1 %2").arg(curlStatus).arg(code));

    std::printf("one %.0f MB file over TLS (the server checks it whole before it answers):\n", bigFileMb);
    std::printf("  the program's client to qvr-server %.2f s = transfer %.2f s + check %.2f s\n", oursSeconds,
                oursSplit.transfer, oursSplit.check);
    std::printf("  curl to qvr-server %.2f s = transfer %.2f s + check %.2f s (server peak memory %ld MB)\n",
                curlSplit.transfer + curlSplit.check, curlSplit.transfer, curlSplit.check, serverPeak / 1024);
    std::printf("  bare: curl to nginx writing the body to a file %.2f s\n", bareSeconds);
    // Three ratios against the bare nginx time: curl's transfer to qvr-server, the program
    // client's transfer, and the program client's whole time including the check.
    std::printf("server transfer ratio %.2f (curl to qvr-server / curl to nginx; target <= 1.5); with the program's "
                "client %.2f; with the check %.2f\n",
                curlSplit.transfer / bareSeconds, oursSplit.transfer / bareSeconds, oursSeconds / bareSeconds);
    std::fflush(stdout);
    // Ends the server and waits up to a minute for it to exit.
    server.process.terminate();
    server.process.waitForFinished(60000);
    return 0;
}
