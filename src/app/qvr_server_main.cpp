// The submission server of a selection department.
//   qvr-server serve --store DIR --department NAME [--listen HOST:PORT] [--cert PEM --key PEM]
//                    [--max-file-size SIZE] [--max-files-per-day N] [--port-file FILE] [--db-key-file FILE]
//                    [--check-cpu-seconds N] [--check-memory SIZE] [--stop-wait N] [--workers N]
//   qvr-server check-file --department NAME FILE   (the server's own child: checks one arrival)
//   qvr-server admin --store DIR add-unit NAME | add-operator NAME | revoke ID|NAME | list
// The exit status is 0 on success (also after SIGTERM), 1 when the work fails and 2 for a
// wrong command line.
#include "server/arrival_check.h"
#include "server/server_store.h"
#include "server/submission_server.h"

#include "core/error.h"
#include "core/files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace qvr;

namespace {

const char* const kUsage
    = "用法：\n"
      "  qvr-server serve --store 文件夹 --department 遴选部门 [--listen 地址:端口] [--cert 证书 --key 私钥]\n"
      "                   [--max-file-size 大小] [--max-files-per-day 个数] [--port-file 文件] [--db-key-file 文件]\n"
      "                   [--check-cpu-seconds 秒] [--check-memory 大小] [--stop-wait 秒] [--workers 个数]\n"
      "  qvr-server admin --store 文件夹 add-unit 单位名称 | add-operator 名称 | revoke ID或名称 | list\n"
      "证书和私钥为 PEM 文件；不用 TLS 时只能监听本机地址（供 nginx 转发）。端口 0 取一个空闲端口。\n"
      "大小可带 K、M、G（默认 512M）。数据库密钥取自环境变量 QVR_SERVER_DB_KEY，否则取自 --db-key-file\n"
      "（默认为存储文件夹中的 server.key，首次启动时生成）。\n";

// Each message becomes one UTF-8 line on standard error and is flushed at once, so progress shows
// up in logs even when standard error is a pipe.
void say(const QString& text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Exit status 2 marks a wrong command line; the usage text follows the reason.
int refuse(const QString& message)
{
    say(message);
    std::fputs(kUsage, stderr);
    return 2;
}

// Thrown while the command line is read; main turns it into refuse and status 2, while an Error
// gives status 1.
struct UsageError {
    QString message;
};

// An optional trailing B is dropped first, then one K, M or G multiplies by a power of 1024. For
// example "512mb" becomes "512M", the unit is 1 << 20, and the result is 536870912; "100" gives
// 100 bytes. Zero, negative or non-numeric values are refused.
qint64 parseSize(const QString& text)
{
    QString digits = text.trimmed().toUpper();
    qint64 unit = 1;
    if (digits.endsWith(QLatin1Char('B')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('K')))
        unit = qint64(1) << 10;
    else if (digits.endsWith(QLatin1Char('M')))
        unit = qint64(1) << 20;
    else if (digits.endsWith(QLatin1Char('G')))
        unit = qint64(1) << 30;
    // The unit letter is removed only when one was recognised, so a plain number keeps all its
    // digits.
    if (unit != 1)
        digits.chop(1);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value <= 0)
        throw UsageError{QStringLiteral("大小“%1”无效").arg(text)};
    return value * unit;
}

// An explicit --db-key-file wins; otherwise the key file sits in the store folder as server.key.
QString keyFile(const QCommandLineParser& parser, const QString& store)
{
    const QString given = parser.value(QStringLiteral("db-key-file"));
    return given.isEmpty() ? QDir(store).filePath(QStringLiteral("server.key")) : given;
}

// Both serve and admin register the same thirteen value-taking options, so admin accepts serve's
// options without using them.
QCommandLineParser& options(QCommandLineParser& parser)
{
    for (const char* name : {"store", "listen", "cert", "key", "department", "max-file-size", "max-files-per-day",
                             "port-file", "db-key-file", "check-cpu-seconds", "check-memory", "stop-wait", "workers"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    return parser;
}

void parseLine(QCommandLineParser& parser, const QStringList& arguments)
{
    options(parser);
    // The command's own arguments follow the command name.
    QStringList line = arguments;
    // The command name is removed so the parser sees the program name followed by the options, and
    // only the command's own words remain as positional arguments.
    line.removeAt(1);
    if (!parser.parse(line))
        throw UsageError{parser.errorText()};
    // --store is required by both serve and admin.
    if (parser.value(QStringLiteral("store")).isEmpty())
        throw UsageError{QStringLiteral("缺少 --store")};
}

int runAdmin(const QStringList& arguments)
{
    QCommandLineParser parser;
    parseLine(parser, arguments);
    const QString store = parser.value(QStringLiteral("store"));
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    // list takes no word after it and every other action takes exactly one; an unknown action with
    // one word gets past this check and is refused at the end.
    if (action == QStringLiteral("list") ? words.size() != 1 : words.size() != 2)
        throw UsageError{QStringLiteral("admin 需要 add-unit 名称、add-operator 名称、revoke ID或名称，或 list")};
    server::ServerStore db(store, server::databaseKey(keyFile(parser, store)));
    if (action == QStringLiteral("add-unit") || action == QStringLiteral("add-operator")) {
        const QString name = words.at(1).trimmed();
        if (name.isEmpty())
            throw UsageError{QStringLiteral("名称不能为空")};
        // The credential goes alone on standard output so a script can capture it, while the note
        // for the person goes to standard error.
        const QString credential
            = db.addAccount(action == QStringLiteral("add-unit") ? server::Role::Unit : server::Role::Operator, name);
        // The only time the credential is shown: the store keeps its hash alone.
        std::fputs((credential + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
        say(QStringLiteral("已为“%1”生成凭据（只显示这一次，请妥善交给对方）").arg(name));
        return 0;
    }
    if (action == QStringLiteral("revoke")) {
        // The argument may be an ID or a name; a count of zero ends with status 1.
        const int revoked = db.revoke(words.at(1));
        if (revoked == 0) {
            say(QStringLiteral("没有可吊销的凭据“%1”").arg(words.at(1)));
            return 1;
        }
        say(QStringLiteral("已吊销 %1 个凭据").arg(revoked));
        return 0;
    }
    if (action == QStringLiteral("list")) {
        for (const server::Account& account : db.accounts()) {
            // One tab-separated line per account: id, role, name, creation time and either the
            // revocation time or valid.
            const QString line
                = QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                      .arg(account.id)
                      .arg(server::roleName(account.role), account.name, account.created.toString(Qt::ISODate),
                           account.revoked.isValid()
                               ? QStringLiteral("已吊销 %1").arg(account.revoked.toString(Qt::ISODate))
                               : QStringLiteral("有效"));
            std::fputs(line.toUtf8().constData(), stdout);
        }
        return 0;
    }
    throw UsageError{QStringLiteral("未知的 admin 操作“%1”").arg(action)};
}

int runServe(const QStringList& arguments)
{
    QCommandLineParser parser;
    parseLine(parser, arguments);
    if (!parser.positionalArguments().isEmpty())
        throw UsageError{QStringLiteral("多余的参数“%1”").arg(parser.positionalArguments().first())};
    server::ServerSettings settings;
    settings.storeFolder = parser.value(QStringLiteral("store"));
    settings.department = parser.value(QStringLiteral("department"));
    if (settings.department.isEmpty())
        throw UsageError{QStringLiteral("缺少 --department")};
    if (parser.isSet(QStringLiteral("listen"))) {
        const QString listen = parser.value(QStringLiteral("listen"));
        // The last colon splits host from port so an IPv6 address works: "[::1]:8443" gives host
        // "[::1]", then the brackets are stripped to "::1", port 8443. A colon at -1 (none) or 0
        // (empty host) is refused; port 0 is allowed.
        const int colon = listen.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        settings.port = listen.mid(colon + 1).toInt(&ok);
        settings.host = listen.left(colon);
        if (settings.host.startsWith(QLatin1Char('[')) && settings.host.endsWith(QLatin1Char(']')))
            settings.host = settings.host.mid(1, settings.host.size() - 2);
        if (colon <= 0 || !ok || settings.port < 0 || settings.port > 65535)
            throw UsageError{QStringLiteral("--listen 应形如 127.0.0.1:8443 或 0.0.0.0:8443")};
    }
    settings.certificate = parser.value(QStringLiteral("cert"));
    settings.key = parser.value(QStringLiteral("key"));
    if (parser.isSet(QStringLiteral("max-file-size")))
        settings.maxFileSize = parseSize(parser.value(QStringLiteral("max-file-size")));
    if (parser.isSet(QStringLiteral("max-files-per-day"))) {
        bool ok = false;
        settings.maxFilesPerDay = parser.value(QStringLiteral("max-files-per-day")).toInt(&ok);
        if (!ok || settings.maxFilesPerDay <= 0)
            throw UsageError{QStringLiteral("--max-files-per-day 应为正整数")};
    }
    if (parser.isSet(QStringLiteral("check-cpu-seconds")))
        settings.checkLimits.cpuSeconds = std::max(1, parser.value(QStringLiteral("check-cpu-seconds")).toInt());
    if (parser.isSet(QStringLiteral("check-memory")))
        settings.checkLimits.memoryBytes = parseSize(parser.value(QStringLiteral("check-memory")));
    if (parser.isSet(QStringLiteral("stop-wait")))
        settings.stopWaitSeconds = std::max(1, parser.value(QStringLiteral("stop-wait")).toInt());
    if (parser.isSet(QStringLiteral("workers")))
        settings.workers = std::clamp(parser.value(QStringLiteral("workers")).toInt(), 4, 1024);
    // Arrival checks run this same executable, whose check-file command is handled first in main.
    settings.checkProgram = QCoreApplication::applicationFilePath();

    // SIGTERM and SIGINT are taken by a thread of their own; the workers never see them.
    sigset_t stopSignals;
    // The stop signals are blocked before any server thread starts, so threads started later
    // inherit the mask and only the sigwait in the stopper thread receives them.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a connection the client has closed fails with an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Refused before the store is made: nothing is left behind.
    if (const QString problem = server::listenProblem(settings); !problem.isEmpty())
        throw Error(problem);
    server::findDepartment(settings.department);
    server::ServerStore store(settings.storeFolder, server::databaseKey(keyFile(parser, settings.storeFolder)));
    server::SubmissionServer http(settings, store);
    // An IPv6 host is bracketed again for the printed address, and the port is the one the server
    // reports.
    const QString address
        = QStringLiteral("%1://%2:%3")
              .arg(http.usesTls() ? QStringLiteral("https") : QStringLiteral("http"),
                   settings.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(settings.host) : settings.host)
              .arg(http.port());
    if (const QString portFile = parser.value(QStringLiteral("port-file")); !portFile.isEmpty()) {
        // A caller that asked for port 0 learns the port taken from this file.
        const QString failure = files::writeWhole(portFile, QByteArray::number(http.port()) + '\n');
        if (!failure.isEmpty())
            throw Error(QStringLiteral("无法写入端口文件 %1").arg(portFile), failure);
    }
    // The bare address on standard output is for scripts; the sentence on standard error is for
    // people.
    std::fputs((address + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
    say(QStringLiteral("qvr-server 为遴选部门“%1”在 %2 上服务").arg(settings.department, address));

    // Set once run has returned; the stopper thread reads it to tell a real stop signal from its
    // own wake-up.
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // done already set means this signal is the wake-up sent after run returned, and there is
        // nothing left to stop.
        if (done)
            return;
        say(QStringLiteral("收到停止信号：不再接受新的请求，等待进行中的上传完成"));
        http.stop();
        // The wait is bounded: an upload that stalls does not hold the stop forever; what
        // it left is removed at the next start.
        for (int waited = 0; waited < settings.stopWaitSeconds * 10 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Polling every 100 ms for stopWaitSeconds * 10 rounds gives the full wait, e.g. 30
        // seconds gives 300 rounds; if run still has not returned, _exit ends the process at once
        // with status 0, skipping destructors.
        if (!done) {
            say(QStringLiteral("进行中的上传在 %1 秒内没有完成，服务器停止").arg(settings.stopWaitSeconds));
            ::_exit(0);
        }
    });
    // run blocks until the server ends, either after http.stop() or on its own.
    http.run();
    done = true;
    // Wakes the signal thread when the server ended on its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // join must come after the wake-up signal, since the stopper thread is otherwise still inside
    // sigwait.
    stopper.join();
    say(QStringLiteral("qvr-server 已停止"));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // check-file is dispatched outside the try, so the child's own exit statuses and errors are
    // not rewritten here.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    if (command == QStringLiteral("check-file"))
        return server::runCheckFileCommand(arguments);
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        if (command == QStringLiteral("serve"))
            return runServe(arguments);
        if (command == QStringLiteral("admin"))
            return runAdmin(arguments);
        return refuse(command.isEmpty() ? QStringLiteral("缺少命令") : QStringLiteral("未知命令“%1”").arg(command));
    } catch (const UsageError& e) {
        return refuse(e.message);
    } catch (const Error& e) {
        // Any Error from serve or admin is reported in full and gives status 1.
        say(e.fullText());
        return 1;
    }
}
