/*
 * Implements the import command. parse insists on --db, at least one file, and explicit yes/no
 * answers for --replace and --committee. importFiles holds the working database open, mends shared
 * identities, and makes a dated backup before anything else. It then imports the files in order
 * through one ExchangeReader, answering the reader's questions with the two flags. importFiles is
 * also offered through the header for receive, with a callback after each file that imports.
 */
#include "import_command.h"

#include "data/backup.h"
#include "data/database_files.h"
#include "data/database_lock.h"
#include "data/engine/connection.h"
#include "exchange/exchange_reader.h"

namespace qvr::app {

namespace {

using batch::say;
using batch::UsageError;

struct ImportRequest {
    QString database;
    QStringList files;
    bool replace = false;
    bool committee = false;
};

ImportRequest parse(const QStringList& arguments)
{
    // --replace and --committee are value options, not flags, so each one carries an explicit yes
    // or no.
    batch::CommandLine line({QStringLiteral("db"), QStringLiteral("replace"), QStringLiteral("committee")}, {});
    line.parse(arguments, 2);
    // yesNo is read before --db, so an invalid value such as "--replace maybe" is reported first.
    const std::optional<bool> replace = line.yesNo(QStringLiteral("replace"));
    const std::optional<bool> committee = line.yesNo(QStringLiteral("committee"));
    ImportRequest request;
    request.database = line.database();
    // Every positional argument is an exchange file, imported in the order given.
    request.files = line.positionalArguments();
    if (request.files.isEmpty())
        throw UsageError{QStringLiteral("缺少要导入的数据文件")};
    // Both answers must be present: "--replace yes" alone throws here.
    if (!replace || !committee)
        throw UsageError{QStringLiteral("需要 --replace yes|no 和 --committee yes|no")};
    request.replace = *replace;
    request.committee = *committee;
    return request;
}

void run(const ImportRequest& request)
{
    importFiles(request.database, request.files, request.replace, request.committee);
}

} // namespace

// Each file is imported whole or not at all; the first failure stops the run, and the
// files before it stay imported.
void importFiles(const QString& database, const QStringList& files, bool replace, bool committee,
                 const std::function<void(int index)>& imported)
{
    // Held to the end of the work: the database is not replaced under it.
    const data::WorkingDatabase working = data::openWorkingDatabase(database, data::databasePassword());
    const auto& db = working.connection;
    batch::reportRepairedIdentities(*db);
    // The database as it was is kept first; without that copy nothing is imported.
    try {
        // The backup's path is announced before any file is read.
        say(QStringLiteral("导入前已备份数据库到 %1").arg(data::writeDatedBackup(*db, data::databasePassword())));
    } catch (const data::BackupError& e) {
        // The failure is rethrown with a prefix saying nothing was imported, since no file has
        // been opened yet.
        throw data::BackupError(QStringLiteral("导入前备份数据库失败，没有导入任何数据：%1").arg(e.message()));
    }
    exchange::ExchangeReader reader(*db, data::databasePassword());
    exchange::ImportQuestions questions;
    // Called for each candidate already in the database. Every call is announced and answered with
    // the same flag.
    questions.replaceCandidate = [replace](const exchange::FileCandidate& candidate) {
        say(QStringLiteral("候选人%1[证件号码：%2]已存在，%3")
                .arg(candidate.name, candidate.idNumber,
                     replace ? QStringLiteral("替换") : QStringLiteral("保留现有数据")));
        return replace;
    };
    // The committee question is answered with the flag alone, without a message.
    questions.takeOverCommittee = [committee] { return committee; };

    for (int index = 0; index < files.size(); ++index) {
        const QString& file = files.at(index);
        try {
            // One reader is reopened for each file, and closed only after a successful import.
            reader.open(file);
            const exchange::ImportResult result = reader.import(
                reader.allUuids(), questions, batch::progressLines(QStringLiteral("导入 %1").arg(file)));
            reader.close();
            say(exchange::importSummary(file, result));
        } catch (const exchange::ExchangeError& e) {
            // Only ExchangeError is rewrapped with the file's name; other exceptions pass up
            // unchanged. Either way the loop ends, and earlier files stay imported.
            throw exchange::ExchangeError(QStringLiteral("导入 %1 失败：%2").arg(file, e.message()));
        }
        // Called only after a file succeeds: for files a, b and c with b failing, only imported(0)
        // runs.
        if (imported)
            imported(index);
    }
}

const batch::Command kImportCommand{
    "import",
    "用法：qvr-batch import --db 数据库 文件... --replace yes|no --committee yes|no\n"
    "从一个或多个数据文件导入候选人。导入前先备份数据库；每个文件要么整个导入，要么完全不导入。\n"
    "  --db 文件             要写入的数据库\n"
    "  --replace yes|no      已有同一证件号码的候选人时，是否用文件中的替换\n"
    "  --committee yes|no    文件包含遴选部门或遴选委员会信息时，是否导入\n"
    "示例：qvr-batch import --db qvr2011.mdb a.mdb b.mdb --replace yes --committee no\n",
    [](const QStringList& arguments) -> std::function<void()> {
        const ImportRequest request = parse(arguments);
        return [request] { run(request); };
    },
};

} // namespace qvr::app
