#include "print_command.h"

#include "data/database_files.h"
#include "data/database_lock.h"
#include "data/engine/connection.h"
#include "data/live_candidates.h"
#include "printing/candidate_list.h"
#include "printing/nomination_documents.h"
#include "printing/printable_candidates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace qvr::app {

namespace {

using batch::say;
using batch::UsageError;

struct PrintRequest {
    QString what;
    QString database;
    QString output;
    bool pdf = false;
    bool selection = false; // the department's list, with groups and votes
    QList<qint64> ids; // empty: all live candidates
    int jobs = 0; // LibreOffice processes for the documents; 0: as many as pay
};

// An extra LibreOffice takes about as long to start as ten documents take to print.
constexpr int kDocumentsPerJob = 10;

int parseJobs(const QString& text)
{
    bool number = false;
    const int jobs = text.toInt(&number);
    if (!number || jobs < 1)
        throw UsageError{QStringLiteral("--jobs 需要一个不小于 1 的整数，而不是“%1”").arg(text)};
    return jobs;
}

// Without --jobs: one per core, but none that would do less than it costs to start.
int defaultJobs(qsizetype documents)
{
    const qsizetype paying = (documents + kDocumentsPerJob - 1) / kDocumentsPerJob;
    return int(std::clamp<qsizetype>(paying, 1, std::max(1, QThread::idealThreadCount())));
}

PrintRequest parse(const QStringList& arguments)
{
    static const QStringList kinds{QStringLiteral("list"), QStringLiteral("cover"), QStringLiteral("info"),
                                   QStringLiteral("nominate"), QStringLiteral("select")};
    PrintRequest request;
    request.what = arguments.value(2);
    if (!kinds.contains(request.what))
        throw UsageError{QStringLiteral("print 之后需要 list、cover、info、nominate 或 select")};
    const bool list = request.what == QStringLiteral("list");
    // The list is a workbook: there is no PDF of it.
    QStringList flags{QStringLiteral("all")};
    flags << (list ? QStringLiteral("selection") : QStringLiteral("pdf"));
    QStringList values{QStringLiteral("db"), QStringLiteral("out"), QStringLiteral("id")};
    if (!list)
        values << QStringLiteral("jobs");
    batch::CommandLine line(values, flags);
    line.parse(arguments, 3);
    line.refusePositionalArguments();
    line.ids();
    request.database = line.database();
    request.output = line.value(QStringLiteral("out"));
    request.pdf = !list && line.isSet(QStringLiteral("pdf"));
    request.selection = list && line.isSet(QStringLiteral("selection"));
    request.ids = line.allOrIds();
    if (!list && line.isSet(QStringLiteral("jobs")))
        request.jobs = parseJobs(line.value(QStringLiteral("jobs")));
    return request;
}

printing::NominationDocument documentKind(const QString& name)
{
    if (name == QStringLiteral("cover"))
        return printing::NominationDocument::Cover;
    if (name == QStringLiteral("info"))
        return printing::NominationDocument::PersonalInfo;
    if (name == QStringLiteral("nominate"))
        return printing::NominationDocument::NominationOpinions;
    return printing::NominationDocument::SelectionOpinions;
}

// Every document is written whole or not at all; a failure stops the run, and the documents
// written by then stay.
void run(const PrintRequest& request)
{
    // Held to the end of the work: the database is not replaced under it.
    const data::WorkingDatabase working = data::openWorkingDatabase(request.database, data::databasePassword());
    const auto& db = working.connection;
    batch::reportRepairedIdentities(*db);
    const QList<qint64> ids = request.ids.isEmpty() ? data::liveCandidateIds(*db) : request.ids;
    if (ids.isEmpty())
        throw printing::PrintError(QString(), QStringLiteral("数据库中没有可打印的候选人"));
    if (!request.output.isEmpty() && !QDir().mkpath(request.output))
        throw printing::PrintError(QString(), QStringLiteral("无法创建文件夹 %1").arg(request.output));

    if (request.what == QStringLiteral("list")) {
        say(QStringLiteral("%1：%2 名候选人")
                .arg(request.selection ? QStringLiteral("打印遴选名单") : QStringLiteral("打印候选人名单"))
                .arg(ids.size()));
        const QString path = request.selection ? printing::printSelectionList(*db, ids, request.output, false)
                                               : printing::printCandidateList(*db, ids, request.output, false);
        say(QStringLiteral("已写入 %1").arg(path));
        return;
    }
    printing::PrintOptions options;
    options.folder = request.output;
    options.pdf = request.pdf;
    options.show = false;
    options.jobs = request.jobs > 0 ? request.jobs : defaultJobs(ids.size());
    // A deleted candidate among the chosen ones stops the run before any document is written.
    // The lines come as the documents are done, in the candidates' order with one job.
    int done = 0;
    QElapsedTimer all;
    all.start();
    printing::printNominationDocuments(*db, documentKind(request.what), ids, options,
                                       [&](int written, int total, const QString& path, double milliseconds) {
                                           done = written;
                                           say(QStringLiteral("%1/%2 已写入 %3（%4 秒）")
                                                   .arg(written)
                                                   .arg(total)
                                                   .arg(path)
                                                   .arg(milliseconds / 1000.0, 0, 'f', 2));
                                       });
    say(QStringLiteral("共 %1 份，用时 %2 秒，平均每份 %3 秒")
            .arg(done)
            .arg(all.elapsed() / 1000.0, 0, 'f', 1)
            .arg(all.elapsed() / 1000.0 / done, 0, 'f', 2));
}

} // namespace

const batch::Command kPrintCommand{
    "print",
    "用法：qvr-batch print list --db 数据库 (--all | --id N ...) [--selection] [--out 文件夹]\n"
    "      qvr-batch print cover|info|nominate|select --db 数据库 (--all | --id N ...) [--pdf] [--jobs N]\n"
    "                      [--out 文件夹]\n"
    "打印候选人名单（list，Excel 97 工作簿）或每名候选人的材料（Word 97 文档）：\n"
    "  cover 封面，info 个人信息，nominate 提名意见，select 遴选意见。\n"
    "  --db 文件       要读取的数据库\n"
    "  --all           所有未删除的候选人\n"
    "  --id N ...      只打印这些 ID 的候选人\n"
    "  --out 文件夹    写到这个文件夹（默认：个人文件夹 文档/QVR2009）\n"
    "  --pdf           同时写出 PDF（名单除外）\n"
    "  --jobs N        （材料）同时用 N 个 LibreOffice 进程打印，写出的文件与 N 为 1 时相同\n"
    "                  （默认：处理器核数，但每 10 份材料至多一个进程）\n"
    "  --selection     （名单）遴选部门的遴选名单：遴选分组、遴选得票数和得票率\n"
    "示例：qvr-batch print info --db qvr2011.mdb --id 3 --pdf --out 存档\n",
    [](const QStringList& arguments) -> std::function<void()> {
        const PrintRequest request = parse(arguments);
        return [request] { run(request); };
    },
};

} // namespace qvr::app
