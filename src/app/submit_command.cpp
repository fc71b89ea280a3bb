/*
 * Implements the submit batch command. It exports the chosen candidates to the --out file the way
 * export does, uploads that file with a blocking client to the server given by the server options,
 * reports progress in tenths, and prints the receipt on stdout. Parsing happens when the command
 * is built, and the work runs later through the returned closure, so a wrong command line is
 * reported before anything is exported. A failed upload leaves the exported file in place and
 * throws an Error that names it.
 */
#include "submit_command.h"

#include "export_command.h"
#include "server_options.h"

#include "net/blocking_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace qvr::app {

namespace {

using batch::say;
using batch::UsageError;

struct SubmitRequest {
    QString database;
    QString output;
    QList<qint64> ids;
    net::ServerAccess access;
    bool json = false;
};

SubmitRequest parse(const QStringList& arguments)
{
    batch::CommandLine line(QStringList{QStringLiteral("db"), QStringLiteral("out"), QStringLiteral("id")}
                                + kServerOptions,
                            {QStringLiteral("all"), QStringLiteral("json")});
    line.parse(arguments, 2);
    line.refusePositionalArguments();
    // The result is not kept; allOrIds below gives the list that is used.
    line.ids();
    SubmitRequest request;
    request.database = line.database();
    request.output = line.value(QStringLiteral("out"));
    if (request.output.isEmpty())
        throw UsageError{QStringLiteral("缺少 --out")};
    request.ids = line.allOrIds();
    // The server options are read after the export options, so a missing --out is reported before
    // a missing server or credential.
    request.access = serverAccess(line);
    request.json = line.isSet(QStringLiteral("json"));
    return request;
}

// Counts the findings whose "severity" equals the given text. A value that is not an array counts
// as no findings.
int countOf(const QJsonValue& findings, const QString& severity)
{
    int n = 0;
    for (const QJsonValue& finding : findings.toArray())
        n += finding.toObject().value(QStringLiteral("severity")).toString() == severity ? 1 : 0;
    return n;
}

void run(const SubmitRequest& request)
{
    exportCandidates(request.database, request.output, request.ids);
    net::BlockingClient client(request.access);
    // Starts at -1 so the first callback is printed whatever its tenth. After that, a line is
    // printed only on entering a new tenth: 350 of 1000 bytes gives tenth 3 and prints 30%, and
    // 399 prints nothing more.
    int lastTenth = -1;
    const auto sent = client.send(request.output, [&](qint64 done, qint64 total) {
        const int tenth = int(done * 10 / total);
        if (tenth != lastTenth) {
            lastTenth = tenth;
            say(QStringLiteral("上报 %1：%2%").arg(request.output).arg(tenth * 10));
        }
    });
    // The exported file is kept, and the message names its path so the file can be sent again.
    if (!sent.ok())
        throw Error(QStringLiteral("上报失败，数据文件保留在 %1：%2").arg(request.output, sent.error.message));
    const net::Submission& s = *sent.value;
    say(QStringLiteral("已上报到 %1：回执号 %2，%3 名候选人；检查发现 %4 个错误，%5 个提示")
            .arg(request.access.address.toString(), s.receipt)
            .arg(s.counts.value(QStringLiteral("candidates")).toInt())
            .arg(countOf(s.findings, QStringLiteral("error")))
            .arg(countOf(s.findings, QStringLiteral("warning"))));
    // With --json the whole submission goes out as one compact JSON line; otherwise only the
    // receipt number is printed. Either way it is a single line on stdout, apart from the progress
    // lines.
    const QByteArray out = request.json ? QJsonDocument(net::submissionToJson(s)).toJson(QJsonDocument::Compact) + '\n'
                                        : s.receipt.toUtf8() + '\n';
    // Written as raw UTF-8 bytes and flushed, so a process reading the pipe gets the line at once.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

} // namespace

const batch::Command kSubmitCommand{
    "submit",
    "用法：qvr-batch submit --db 数据库 --out 文件 (--all | --id N ...) --server 地址 [--credential-file 文件]\n"
    "                       [--trust 证书] [--json]\n"
    "像 export 一样把候选人导出到数据文件，再上报到遴选部门的服务器，把回执号写到标准输出。\n"
    "  --db 文件               要读取的数据库\n"
    "  --out 文件              要写出的数据文件；上报失败时文件保留\n"
    "  --all | --id N ...      导出哪些候选人（同 export）\n"
    "  --server 地址           服务器地址，如 https://nominate.example.cn:8443\n"
    "  --credential-file 文件  凭据文件（第一行为凭据）；不给时取环境变量 QVR_CREDENTIAL\n"
    "  --trust 证书            另外信任的服务器证书（PEM），用于自签名证书的服务器\n"
    "  --json                  把回执（含检查结果）以 JSON 写到标准输出\n"
    "凭据不写在命令行上，也从不显示。\n"
    "示例：QVR_CREDENTIAL=... qvr-batch submit --db qvr2011.mdb --out 上报.mdb --all --server https://服务器:8443\n",
    [](const QStringList& arguments) -> std::function<void()> {
        // Any UsageError from parsing escapes here. Only the returned closure exports and talks to
        // the server.
        const SubmitRequest request = parse(arguments);
        return [request] { run(request); };
    },
};

} // namespace qvr::app
