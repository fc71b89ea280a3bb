/*
 * Implements the receive command, which takes submissions from the selection department's server
 * into a database or sends one back to its unit. parse turns the command line into a
 * ReceiveRequest, and run carries it out through a BlockingClient. A request with a return number
 * only marks that submission as returned, with a message. Any other request lists the submissions,
 * fetches the chosen files into the run folder, imports them all with importFiles and marks each
 * one read as soon as its import is done. kReceiveCommand parses when the command is prepared and
 * hands back a closure that runs the request later.
 */
#include "receive_command.h"

#include "import_command.h"
#include "server_options.h"

#include "core/files.h"
#include "net/blocking_client.h"

#include <QDir>

namespace qvr::app {

namespace {

using batch::say;
using batch::UsageError;

// A nonzero returned selects the return mode; database, ids, replace and committee are only filled
// and used otherwise.
struct ReceiveRequest {
    QString database;
    net::ServerAccess access;
    QList<qint64> ids; // empty: every new submission
    bool replace = false;
    bool committee = false;
    qint64 returned = 0; // a submission to return instead
    QString message;
};

ReceiveRequest parse(const QStringList& arguments)
{
    batch::CommandLine line(QStringList{QStringLiteral("db"), QStringLiteral("id"), QStringLiteral("replace"),
                                        QStringLiteral("committee"), QStringLiteral("return"),
                                        QStringLiteral("message")}
                                + kServerOptions,
                            {QStringLiteral("all-new")});
    line.parse(arguments, 2);
    line.refusePositionalArguments();
    ReceiveRequest request;
    request.access = serverAccess(line);
    // Return mode needs only the server access, the submission number and a message that is not
    // blank; the database and the import options are never read on this path.
    if (line.isSet(QStringLiteral("return"))) {
        request.returned = batch::candidateId(line.value(QStringLiteral("return")));
        request.message = line.value(QStringLiteral("message")).trimmed();
        if (request.message.isEmpty())
            throw UsageError{QStringLiteral("--return 需要 --message 写明退回的原因")};
        return request;
    }
    request.database = line.database();
    request.ids = line.ids();
    // The two sides are equal when both --all-new and --id are given or when neither is, and both
    // cases are refused.
    if (line.isSet(QStringLiteral("all-new")) == !request.ids.isEmpty())
        throw UsageError{QStringLiteral("需要 --all-new 或 --id（二者选一）")};
    const std::optional<bool> replace = line.yesNo(QStringLiteral("replace"));
    const std::optional<bool> committee = line.yesNo(QStringLiteral("committee"));
    // Both answers must be present: an import never falls back to a default for either question.
    if (!replace || !committee)
        throw UsageError{QStringLiteral("需要 --replace yes|no 和 --committee yes|no")};
    request.replace = *replace;
    request.committee = *committee;
    return request;
}

void run(const ReceiveRequest& request)
{
    net::BlockingClient client(request.access);
    if (request.returned != 0) {
        const auto marked = client.markReturned(request.returned, request.message);
        if (!marked.ok())
            throw Error(QStringLiteral("退回失败：%1").arg(marked.error.message));
        say(QStringLiteral("已退回 %1（%2）").arg(marked.value->receipt, marked.value->unit));
        return;
    }
    // With --all-new the list holds only submissions in the received status; with --id it is
    // unfiltered, so a submission in any status can be fetched again by its number.
    const auto listed = client.list(request.ids.isEmpty() ? net::kStatusReceived : QString());
    if (!listed.ok())
        throw Error(QStringLiteral("无法取得上报列表：%1").arg(listed.error.message));
    QList<net::Submission> chosen;
    // Every asked number is looked up before anything is fetched, so one unknown number stops the
    // run with the database untouched; chosen keeps the order of the --id flags.
    for (const qint64 id : request.ids) {
        const auto found = std::find_if(listed.value->begin(), listed.value->end(),
                                        [id](const net::Submission& s) { return s.id == id; });
        if (found == listed.value->end())
            throw Error(QStringLiteral("服务器上没有编号为 %1 的上报材料，没有导入任何数据").arg(id));
        chosen << *found;
    }
    if (request.ids.isEmpty()) {
        // Oldest first: a unit's newer file is imported after its older one.
        for (auto it = listed.value->crbegin(); it != listed.value->crend(); ++it)
            chosen << *it;
    }
    if (chosen.isEmpty()) {
        say(QStringLiteral("服务器上没有新的上报材料"));
        return;
    }
    // The fetched files hold personal data: in this run's owner-only folder, gone with it.
    const QDir folder(files::runFolder());
    QStringList fetched;
    // Each ScopedFile lives until run returns or throws, so the fetched files last exactly as long
    // as the import needs them.
    std::vector<std::unique_ptr<files::ScopedFile>> keep;
    for (const net::Submission& s : chosen) {
        const QString path = folder.filePath(QStringLiteral("%1.mdb").arg(s.receipt));
        const auto got = client.fetch(s.id, path);
        // A failed fetch ends the run before importFiles is called, so either every chosen file is
        // imported or none is.
        if (!got.ok())
            throw Error(
                QStringLiteral("无法取回 %1（%2）：%3，没有导入任何数据").arg(s.receipt, s.unit, got.error.message));
        keep.push_back(std::make_unique<files::ScopedFile>(path));
        fetched << path;
        say(QStringLiteral("已取回 %1（%2，%3）").arg(s.receipt, s.unit, s.fileName));
    }
    // The index given to the callback points into fetched, which was built in the same order as
    // chosen, so chosen.at(index) is the submission of the file just imported; a failed mark
    // throws after that file is already in the database.
    importFiles(request.database, fetched, request.replace, request.committee, [&](int index) {
        const net::Submission& s = chosen.at(index);
        const auto marked = client.markRead(s.id);
        if (!marked.ok())
            throw Error(
                QStringLiteral("%1 已导入，但未能在服务器上标记为已读取：%2").arg(s.receipt, marked.error.message));
        say(QStringLiteral("%1 已导入并标记为已读取").arg(s.receipt));
    });
}

} // namespace

const batch::Command kReceiveCommand{
    "receive",
    "用法：qvr-batch receive --db 数据库 --server 地址 [--credential-file 文件] [--trust 证书]\n"
    "                        (--id N ... | --all-new) --replace yes|no --committee yes|no\n"
    "      qvr-batch receive --server 地址 [--credential-file 文件] [--trust 证书] --return N --message 说明\n"
    "从遴选部门的服务器取回提名单位上报的数据文件，像 import 一样导入（先备份数据库），导入后标记为已读取；\n"
    "或把一份上报材料退回给提名单位修改。\n"
    "  --db 文件               要写入的数据库\n"
    "  --server 地址           服务器地址，如 https://nominate.example.cn:8443\n"
    "  --credential-file 文件  操作员凭据文件（第一行为凭据）；不给时取环境变量 QVR_CREDENTIAL\n"
    "  --trust 证书            另外信任的服务器证书（PEM），用于自签名证书的服务器\n"
    "  --all-new               所有状态为“已接收”的上报材料，先收到的先导入\n"
    "  --id N ...              只取这些编号的上报材料\n"
    "  --replace yes|no        已有同一证件号码的候选人时，是否用文件中的替换\n"
    "  --committee yes|no      文件包含遴选部门或遴选委员会信息时，是否导入\n"
    "  --return N --message 说明   把编号为 N 的上报材料退回修改，提名单位会看到说明\n"
    "示例：qvr-batch receive --db qvr2011.mdb --server https://服务器:8443 --credential-file 操作员.txt \\\n"
    "        --all-new --replace yes --committee no\n",
    [](const QStringList& arguments) -> std::function<void()> {
        // Parsing here, at prepare time, lets a UsageError reach main and end with status 2 before
        // any work starts; the closure keeps its own copy of the request.
        const ReceiveRequest request = parse(arguments);
        return [request] { run(request); };
    },
};

} // namespace qvr::app
