/*
 * Implements the export command. prepare parses --db, --out and either --all or --id into an
 * ExportRequest, and the deferred work calls exportCandidates, which the header also offers for
 * submit. exportCandidates holds the working database open and mends shared candidate identities
 * first. It then resolves the candidates and writes them through ExchangeWriter with progress
 * lines, ending with a count.
 */
#include "export_command.h"

#include "data/database_files.h"
#include "data/database_lock.h"
#include "data/engine/connection.h"
#include "data/live_candidates.h"
#include "exchange/exchange_writer.h"

namespace qvr::app {

namespace {

using batch::say;
using batch::UsageError;

struct ExportRequest {
    QString database;
    QString output;
    QList<qint64> ids; // empty: all live candidates
};

ExportRequest parse(const QStringList& arguments)
{
    batch::CommandLine line({QStringLiteral("db"), QStringLiteral("out"), QStringLiteral("id")},
                            {QStringLiteral("all")});
    line.parse(arguments, 2);
    line.refusePositionalArguments();
    // The result is discarded: the call only validates the --id values before the other checks.
    line.ids();
    ExportRequest request;
    request.database = line.database();
    request.output = line.value(QStringLiteral("out"));
    // Unlike backup, export has no default file, so --out is required.
    if (request.output.isEmpty())
        throw UsageError{QStringLiteral("缺少 --out")};
    request.ids = line.allOrIds();
    return request;
}

void run(const ExportRequest& request)
{
    exportCandidates(request.database, request.output, request.ids);
}

} // namespace

void exportCandidates(const QString& database, const QString& output, const QList<qint64>& chosen)
{
    // Held to the end of the work: the database is not replaced under it.
    const data::WorkingDatabase working = data::openWorkingDatabase(database, data::databasePassword());
    const auto& db = working.connection;
    // Mending runs before the live IDs are read, so the export sees the mended rows.
    batch::reportRepairedIdentities(*db);
    const QList<qint64> ids = chosen.isEmpty() ? data::liveCandidateIds(*db) : chosen;
    // --all on a database with no live candidates fails rather than writing an empty file.
    if (ids.isEmpty())
        throw exchange::ExchangeError(QStringLiteral("数据库中没有可导出的候选人"));
    exchange::ExchangeWriter writer(*db, data::databasePassword());
    // The progress label names the output file, for example "导出 候选人.mdb：10/100".
    writer.write(output, ids, batch::progressLines(QStringLiteral("导出 %1").arg(output)));
    say(QStringLiteral("已导出 %1 名候选人到 %2").arg(ids.size()).arg(output));
}

const batch::Command kExportCommand{
    "export",
    "用法：qvr-batch export --db 数据库 --out 文件 (--all | --id N ...)\n"
    "把候选人导出到一个数据文件（与数据库同样加密）。\n"
    "  --db 文件     要读取的数据库\n"
    "  --out 文件    要写出的数据文件；写出失败时不留下半个文件\n"
    "  --all         导出所有未删除的候选人\n"
    "  --id N ...    只导出这些 ID 的候选人（如 --id 3 5 8）\n"
    "示例：qvr-batch export --db qvr2011.mdb --out 候选人.mdb --all\n",
    [](const QStringList& arguments) -> std::function<void()> {
        const ExportRequest request = parse(arguments);
        // The request is captured by value for the deferred work.
        return [request] { run(request); };
    },
};

} // namespace qvr::app
