/*
 * Runs the check command directly and returns its exit status, rather than going through
 * batch::Command. Help goes to standard output with status 0, and a command-line mistake prints
 * its message and the short usage with status 2. The work opens the working database, resolves all
 * live candidates or the chosen ones, and refuses outright if any ID is unknown. It then writes
 * the findings in the chosen format to standard output and a count summary to standard error,
 * ending with status 1 if any error was found and 0 otherwise. Any exception during the work gives
 * status 2.
 */
#include "check_command.h"

#include "batch_support.h"
#include "data/database_lock.h"
#include "data/live_candidates.h"

#include "checks/dossier_checker.h"
#include "checks/finding_report.h"
#include "data/database_files.h"
#include "data/engine/connection.h"

#include <cstdio>

namespace qvr::app {

namespace {

using batch::say;
using batch::UsageError;

// This short form is printed after a usage error. The full kCheckHelp is printed only for --help.
const char* const kCheckUsage = "  qvr-batch check --db 数据库 (--all | --id N ...) [--format text|csv|json]\n";

const char* const kCheckHelp
    = "用法：qvr-batch check --db 数据库 (--all | --id N ...) [--format text|csv|json]\n"
      "检查候选人材料：证件号码、打印时会空白的栏目、日期、超出文档行数的记录、会被截断的文字、\n"
      "联系方式和主要成就文档。只读取，不修改数据库。\n"
      "  --db 文件                 要检查的数据库\n"
      "  --all                     检查所有未删除的候选人\n"
      "  --id N ...                只检查这些 ID 的候选人\n"
      "  --format text|csv|json    结果的格式（默认 text：每行一条；csv 带标题行；json 为对象数组）\n"
      "结果写到标准输出，统计写到标准错误输出。\n"
      "退出码：0 没有错误（可以有提示）；1 至少有一个错误；2 无法检查（命令行有误、数据库打不开、ID 不存在）。\n"
      "示例：qvr-batch check --db qvr2011.mdb --all --format csv > 检查结果.csv\n";

struct CheckRequest {
    QString database;
    QList<qint64> ids; // empty: all live candidates
    QString format = QStringLiteral("text");
};

CheckRequest parse(const QStringList& arguments)
{
    batch::CommandLine line({QStringLiteral("db"), QStringLiteral("id"), QStringLiteral("format")},
                            {QStringLiteral("all")});
    line.parse(arguments, 2);
    line.refusePositionalArguments();
    // The result is discarded: the call only validates the --id values, so a bad ID is reported
    // before --format or a missing --db.
    line.ids();
    CheckRequest request;
    if (line.isSet(QStringLiteral("format"))) {
        request.format = line.value(QStringLiteral("format"));
        if (request.format != QStringLiteral("text") && request.format != QStringLiteral("csv")
            && request.format != QStringLiteral("json"))
            throw UsageError{QStringLiteral("--format 只能是 text、csv 或 json")};
    }
    request.database = line.database();
    // The --all / --id choice is checked last, after --db.
    request.ids = line.allOrIds();
    return request;
}

} // namespace

int runCheckCommand(const QStringList& arguments)
{
    // Help is checked before parsing, so "check --help" works without --db or --all.
    if (batch::asksForHelp(arguments)) {
        std::fputs(kCheckHelp, stdout);
        return 0;
    }
    CheckRequest request;
    try {
        request = parse(arguments);
    } catch (const UsageError& e) {
        say(e.message);
        std::fputs("用法：\n", stderr);
        std::fputs(kCheckUsage, stderr);
        // Status 2 marks a check that could not run, as distinct from 1 for findings with errors.
        return 2;
    }
    try {
        // Held to the end of the work: the database is not replaced under it.
        const data::WorkingDatabase working = data::openWorkingDatabase(request.database, data::databasePassword());
        const auto& db = working.connection;
        // An empty request list means --all and is resolved only once the database is open.
        const QList<qint64> ids = request.ids.isEmpty() ? data::liveCandidateIds(*db) : request.ids;
        // Every unknown ID is named together, joined with "、", and nothing is checked, so the
        // output never covers only part of the request.
        if (const QList<qint64> unknown = checks::DossierChecker::unknownCandidateIds(*db, ids); !unknown.isEmpty()) {
            QStringList names;
            for (qint64 id : unknown)
                names << QString::number(id);
            say(QStringLiteral("数据库中没有 ID 为 %1 的候选人，没有检查。").arg(names.join(QStringLiteral("、"))));
            return 2;
        }
        const checks::Findings findings = checks::checkCandidates(*db, ids);
        // format has already been limited to text, csv or json by parse, so anything else falls
        // through to text.
        const QByteArray out = request.format == QStringLiteral("csv") ? checks::findingsAsCsv(findings)
            : request.format == QStringLiteral("json")                 ? checks::findingsAsJson(findings)
                                                                       : checks::findingsAsText(findings);
        // The formatted bytes are written as they are. Only the summary goes through say, which
        // keeps standard output to results alone.
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
        const int errors = checks::errorCount(findings);
        say(QStringLiteral("检查了 %1 名候选人：%2 个错误，%3 个提示。")
                .arg(ids.size())
                .arg(errors)
                .arg(checks::hintCount(findings)));
        return errors > 0 ? 1 : 0;
    } catch (const std::exception& e) {
        // A failure on a database that fails its integrity check is replaced by advice on
        // restoring it. Otherwise the exception's own text is shown.
        const QString unusable = batch::unusableDatabaseMessage(arguments);
        say(QStringLiteral("无法检查：%1").arg(unusable.isEmpty() ? QString::fromUtf8(e.what()) : unusable));
    }
    return 2;
}

} // namespace qvr::app
