// The batch tool: writes and reads exchange files without the desktop program.
//   qvr-batch export --db DB --out FILE (--all | --id N ...)
//   qvr-batch import --db DB FILE... --replace yes|no --committee yes|no
//   qvr-batch print list --db DB (--all | --id N ...) [--out DIR]
//   qvr-batch print cover|info|nominate|select --db DB (--all | --id N ...) [--pdf] [--out DIR]
//   qvr-batch backup --db DB [--out FILE]
//   qvr-batch restore --db DB FILE
//   qvr-batch stats --db DB --out DIR [--png] [--pdf]
//   qvr-batch check --db DB (--all | --id N ...) [--format text|csv|json]
//   qvr-batch --version | --help | COMMAND --help
// The flags answer the questions that the pages ask. Progress goes to standard error;
// the exit status is 0 on success, 1 when the work fails and 2 for a wrong command line.
#include "check_command.h"
#include "data/backup.h"
#include "batch_support.h"
#include "data/live_candidates.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "exchange/candidate_identity.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "printing/candidate_list.h"
#include "printing/nomination_documents.h"
#include "office/office_process.h"
#include "printing/printable_candidates.h"
#include "statistics_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <optional>

using namespace qvr;

namespace {

using batch::say;
using batch::UsageError;

const char* const kUsage =
    "用法：\n"
    "  qvr-batch export --db 数据库 --out 文件 (--all | --id N ...)\n"
    "  qvr-batch import --db 数据库 文件... --replace yes|no --committee yes|no\n"
    "  qvr-batch print list --db 数据库 (--all | --id N ...) [--out 文件夹]\n"
    "  qvr-batch print cover|info|nominate|select --db 数据库 (--all | --id N ...) [--pdf] [--out 文件夹]\n"
    "  qvr-batch backup --db 数据库 [--out 文件]\n"
    "  qvr-batch restore --db 数据库 备份文件\n"
    "  qvr-batch stats --db 数据库 --out 文件夹 [--png] [--pdf]\n"
    "  qvr-batch check --db 数据库 (--all | --id N ...) [--format text|csv|json]\n"
    "文档默认写入个人文件夹（文档/QVR2009）；备份默认写入数据库旁的“备份”文件夹。\n";

const char* const kGeneralHelp =
    "qvr-batch：不打开桌面程序，导出、导入、打印候选人材料，备份和恢复数据库。\n"
    "\n"
    "命令：\n"
    "  export   把候选人导出到数据文件\n"
    "  import   从数据文件导入候选人\n"
    "  print    打印候选人名单或提名材料\n"
    "  backup   备份数据库\n"
    "  restore  用备份文件恢复数据库\n"
    "  stats    统计提名年份的候选人，写出 CSV、图片和 PDF\n"
    "  check    检查候选人材料中的错误和值得核对之处\n"
    "\n"
    "  qvr-batch 命令 --help   显示该命令的用法\n"
    "  qvr-batch --version     显示版本号\n"
    "\n"
    "进度和结果写到标准错误输出。退出码：0 全部成功；1 工作失败（已说明原因，未写出半个文件）；\n"
    "2 命令行有误。数据库密码取自环境变量 QVR_DB_PASSWORD。\n";

struct CommandHelp {
    const char* command;
    const char* text;
};

const CommandHelp kCommandHelp[] = {
    {"export",
     "用法：qvr-batch export --db 数据库 --out 文件 (--all | --id N ...)\n"
     "把候选人导出到一个数据文件（与数据库同样加密）。\n"
     "  --db 文件     要读取的数据库\n"
     "  --out 文件    要写出的数据文件；写出失败时不留下半个文件\n"
     "  --all         导出所有未删除的候选人\n"
     "  --id N ...    只导出这些 ID 的候选人（如 --id 3 5 8）\n"
     "示例：qvr-batch export --db qvr2011.mdb --out 候选人.mdb --all\n"},
    {"import",
     "用法：qvr-batch import --db 数据库 文件... --replace yes|no --committee yes|no\n"
     "从一个或多个数据文件导入候选人。导入前先备份数据库；每个文件要么整个导入，要么完全不导入。\n"
     "  --db 文件             要写入的数据库\n"
     "  --replace yes|no      已有同一证件号码的候选人时，是否用文件中的替换\n"
     "  --committee yes|no    文件包含遴选部门或遴选委员会信息时，是否导入\n"
     "示例：qvr-batch import --db qvr2011.mdb a.mdb b.mdb --replace yes --committee no\n"},
    {"print",
     "用法：qvr-batch print list --db 数据库 (--all | --id N ...) [--out 文件夹]\n"
     "      qvr-batch print cover|info|nominate|select --db 数据库 (--all | --id N ...) [--pdf] [--out 文件夹]\n"
     "打印候选人名单（list，Excel 97 工作簿）或每名候选人的材料（Word 97 文档）：\n"
     "  cover 封面，info 个人信息，nominate 提名意见，select 遴选意见。\n"
     "  --db 文件       要读取的数据库\n"
     "  --all           所有未删除的候选人\n"
     "  --id N ...      只打印这些 ID 的候选人\n"
     "  --out 文件夹    写到这个文件夹（默认：个人文件夹 文档/QVR2009）\n"
     "  --pdf           同时写出 PDF（名单除外）\n"
     "示例：qvr-batch print info --db qvr2011.mdb --id 3 --pdf --out 存档\n"},
    {"backup",
     "用法：qvr-batch backup --db 数据库 [--out 文件]\n"
     "备份数据库（与数据库同样加密，只有本人可读）。\n"
     "  --db 文件     要备份的数据库\n"
     "  --out 文件    备份到这个文件；不给出时写入数据库旁的“备份”文件夹，按日期时间命名，只保留最近 N 份\n"
     "示例：qvr-batch backup --db qvr2011.mdb\n"},
    {"restore",
     "用法：qvr-batch restore --db 数据库 备份文件\n"
     "检查备份文件，通过后用它替换数据库；原数据库先保存到“备份”文件夹。请先关闭桌面程序。\n"
     "  --db 文件     要恢复的数据库\n"
     "示例：qvr-batch restore --db qvr2011.mdb 备份/qvr2011-20261215-093012.mdb\n"},
};

// What --version and --help ask for, answered on standard output before any work;
// nullptr when the command line asks for neither.
const char* requestedHelp(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return nullptr;
    if (arguments.at(1) == QStringLiteral("--version"))
        return "qvr-batch " QVR_VERSION "\n";
    if (arguments.at(1) == QStringLiteral("--help") || arguments.at(1) == QStringLiteral("-h"))
        return kGeneralHelp;
    if (!arguments.contains(QStringLiteral("--help")) && !arguments.contains(QStringLiteral("-h")))
        return nullptr;
    for (const CommandHelp& help : kCommandHelp)
        if (arguments.at(1) == QLatin1String(help.command))
            return help.text;
    return nullptr;
}

struct Command {
    QString action;
    QString printWhat;
    bool pdf = false;
    QString database;
    QString output;
    bool all = false;
    QList<qint64> ids;
    QStringList files;
    std::optional<bool> replace;
    std::optional<bool> committee;
};

bool yesNo(const QString& flag, const QString& value)
{
    if (value == QStringLiteral("yes"))
        return true;
    if (value == QStringLiteral("no"))
        return false;
    throw UsageError{QStringLiteral("%1 只能是 yes 或 no").arg(flag)};
}

// backup --db DB [--out FILE] and restore --db DB FILE.
Command parseBackupCommand(const QStringList& arguments)
{
    Command command;
    command.action = arguments.at(1);
    const bool restoring = command.action == QStringLiteral("restore");
    for (int i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("%1 缺少取值").arg(argument)};
            return arguments.at(++i);
        };
        if (argument == QStringLiteral("--db"))
            command.database = value();
        else if (!restoring && argument == QStringLiteral("--out"))
            command.output = value();
        else if (restoring && !argument.startsWith(QStringLiteral("--")))
            command.files << argument;
        else
            throw UsageError{QStringLiteral("未知选项“%1”").arg(argument)};
    }
    if (command.database.isEmpty())
        throw UsageError{QStringLiteral("缺少 --db")};
    if (restoring && command.files.size() != 1)
        throw UsageError{QStringLiteral("restore 需要一个（且只要一个）备份文件")};
    return command;
}

Command parse(const QStringList& arguments)
{
    if (arguments.size() < 2)
        throw UsageError{QStringLiteral("缺少命令")};
    if (arguments.at(1) == QStringLiteral("backup") || arguments.at(1) == QStringLiteral("restore"))
        return parseBackupCommand(arguments);
    Command command;
    command.action = arguments.at(1);
    if (command.action != QStringLiteral("export") && command.action != QStringLiteral("import") &&
        command.action != QStringLiteral("print"))
        throw UsageError{QStringLiteral("未知命令“%1”").arg(command.action)};
    const bool printing = command.action == QStringLiteral("print");
    // Printing picks candidates the way exporting does.
    const bool exporting = command.action == QStringLiteral("export") || printing;
    int first = 2;
    if (printing) {
        static const QStringList kinds{QStringLiteral("list"), QStringLiteral("cover"), QStringLiteral("info"),
                                       QStringLiteral("nominate"), QStringLiteral("select")};
        command.printWhat = arguments.value(2);
        if (!kinds.contains(command.printWhat))
            throw UsageError{QStringLiteral("print 之后需要 list、cover、info、nominate 或 select")};
        first = 3;
    }

    for (int i = first; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("%1 缺少取值").arg(argument)};
            return arguments.at(++i);
        };
        if (argument == QStringLiteral("--db")) {
            command.database = value();
        } else if (exporting && argument == QStringLiteral("--out")) {
            command.output = value();
        } else if (printing && command.printWhat != QStringLiteral("list") && argument == QStringLiteral("--pdf")) {
            command.pdf = true;
        } else if (exporting && argument == QStringLiteral("--all")) {
            command.all = true;
        } else if (exporting && argument == QStringLiteral("--id")) {
            command.ids << batch::candidateIds(arguments, i);
        } else if (!exporting && argument == QStringLiteral("--replace")) {
            command.replace = yesNo(argument, value());
        } else if (!exporting && argument == QStringLiteral("--committee")) {
            command.committee = yesNo(argument, value());
        } else if (!exporting && !argument.startsWith(QStringLiteral("--"))) {
            command.files << argument;
        } else {
            throw UsageError{QStringLiteral("未知选项“%1”").arg(argument)};
        }
    }

    if (command.database.isEmpty())
        throw UsageError{QStringLiteral("缺少 --db")};
    if (exporting) {
        if (command.output.isEmpty() && !printing)
            throw UsageError{QStringLiteral("缺少 --out")};
        if (command.all == !command.ids.isEmpty())
            throw UsageError{QStringLiteral("需要 --all 或 --id（二者选一）")};
    } else {
        if (command.files.isEmpty())
            throw UsageError{QStringLiteral("缺少要导入的数据文件")};
        if (!command.replace || !command.committee)
            throw UsageError{QStringLiteral("需要 --replace yes|no 和 --committee yes|no")};
    }
    return command;
}

// Progress lines, at most one per tenth of the work.
exchange::ProgressCallback progressLines(const QString& what)
{
    auto lastTenth = std::make_shared<int>(-1);
    return [what, lastTenth](int done, int total) {
        const int tenth = total > 0 ? done * 10 / total : 10;
        if (tenth != *lastTenth) {
            *lastTenth = tenth;
            say(QStringLiteral("%1：%2/%3").arg(what).arg(done).arg(total));
        }
        return true;
    };
}

void runExport(data::Connection& db, const Command& command)
{
    const QList<qint64> ids = command.all ? data::liveCandidateIds(db) : command.ids;
    if (ids.isEmpty())
        throw exchange::ExchangeError(QStringLiteral("数据库中没有可导出的候选人"));
    exchange::ExchangeWriter writer(db, data::databasePassword());
    writer.write(command.output, ids, progressLines(QStringLiteral("导出 %1").arg(command.output)));
    say(QStringLiteral("已导出 %1 名候选人到 %2").arg(ids.size()).arg(command.output));
}

// Each file is imported whole or not at all; the first failure stops the run, and the
// files before it stay imported.
void runImport(data::Connection& db, const Command& command)
{
    // The database as it was is kept first; without that copy nothing is imported.
    try {
        say(QStringLiteral("导入前已备份数据库到 %1").arg(data::writeDatedBackup(db, data::databasePassword())));
    } catch (const data::BackupError& e) {
        throw data::BackupError(QStringLiteral("导入前备份数据库失败，没有导入任何数据：%1").arg(e.message()));
    }
    exchange::ExchangeReader reader(db, data::databasePassword());
    exchange::ImportQuestions questions;
    const bool replace = *command.replace;
    const bool committee = *command.committee;
    questions.replaceCandidate = [replace](const exchange::FileCandidate& candidate) {
        say(QStringLiteral("候选人%1[证件号码：%2]已存在，%3").arg(candidate.name, candidate.idNumber,
                                                             replace ? QStringLiteral("替换") : QStringLiteral("保留现有数据")));
        return replace;
    };
    questions.takeOverCommittee = [committee] { return committee; };

    for (const QString& file : command.files) {
        try {
            reader.open(file);
            const exchange::ImportResult result =
                reader.import(reader.allUuids(), questions, progressLines(QStringLiteral("导入 %1").arg(file)));
            reader.close();
            say(exchange::importSummary(file, result));
        } catch (const exchange::ExchangeError& e) {
            throw exchange::ExchangeError(QStringLiteral("导入 %1 失败：%2").arg(file, e.message()));
        }
    }
}

void runBackup(data::Connection& db, const Command& command)
{
    if (!command.output.isEmpty()) {
        data::writeBackup(db, data::databasePassword(), command.output);
        say(QStringLiteral("已备份数据库到 %1").arg(command.output));
        return;
    }
    const QString written = data::writeDatedBackup(db, data::databasePassword());
    say(QStringLiteral("已备份数据库到 %1（备份文件夹保留最近 %2 份）").arg(written).arg(data::keptBackupCount(db)));
}

// Holds no connection of its own: the database is replaced while nothing of this run has it open.
void runRestore(const Command& command)
{
    const QString file = command.files.first();
    say(QStringLiteral("检查备份文件 %1……").arg(file));
    const QString previous =
        data::restoreDatabase(command.database, file, data::databasePassword(), data::deliveredDatabasePath());
    say(QStringLiteral("已用 %1 恢复数据库 %2").arg(file, command.database));
    if (!previous.isEmpty())
        say(QStringLiteral("恢复前的数据库已保存为 %1").arg(previous));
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

// Every document is written whole or not at all; the first failure stops the run.
// A database that holds candidates sharing one identity is mended before any work on it.
void reportRepairedIdentities(data::Connection& db)
{
    if (const int repaired = exchange::repairSharedCandidateUuids(db))
        say(exchange::repairedIdentitiesMessage(repaired));
}

void runPrint(data::Connection& db, const Command& command)
{
    const QList<qint64> ids = command.all ? data::liveCandidateIds(db) : command.ids;
    if (ids.isEmpty())
        throw printing::PrintError(QString(), QStringLiteral("数据库中没有可打印的候选人"));
    if (!command.output.isEmpty() && !QDir().mkpath(command.output))
        throw printing::PrintError(QString(), QStringLiteral("无法创建文件夹 %1").arg(command.output));

    if (command.printWhat == QStringLiteral("list")) {
        say(QStringLiteral("打印候选人名单：%1 名候选人").arg(ids.size()));
        say(QStringLiteral("已写入 %1").arg(printing::printCandidateList(db, ids, command.output, false)));
        return;
    }
    printing::PrintOptions options;
    options.folder = command.output;
    options.pdf = command.pdf;
    options.show = false;
    const printing::NominationDocument kind = documentKind(command.printWhat);
    // A deleted candidate among the chosen ones stops the run before any document is written.
    printing::refuseDeletedCandidates(db, ids);
    int done = 0;
    QElapsedTimer all;
    all.start();
    for (qint64 id : ids) {
        QElapsedTimer one;
        one.start();
        const QString path = printing::printNominationDocument(db, kind, id, options);
        say(QStringLiteral("%1/%2 已写入 %3（%4 秒）")
                .arg(++done)
                .arg(ids.size())
                .arg(path)
                .arg(one.elapsed() / 1000.0, 0, 'f', 2));
    }
    say(QStringLiteral("共 %1 份，用时 %2 秒，平均每份 %3 秒")
            .arg(done)
            .arg(all.elapsed() / 1000.0, 0, 'f', 1)
            .arg(all.elapsed() / 1000.0 / done, 0, 'f', 2));
}

} // namespace

int main(int argc, char* argv[])
{
    // The statistics draw charts and so make an application object of their own.
    if (argc > 1 && qstrcmp(argv[1], "stats") == 0)
        return statistics::runStatisticsCommand(argc, argv);
    QCoreApplication app(argc, argv);
    // Checking has exit statuses of its own (1: the dossiers have errors; 2: it could not run).
    if (QCoreApplication::arguments().value(1) == QStringLiteral("check"))
        return app::runCheckCommand(QCoreApplication::arguments());
    if (const char* help = requestedHelp(QCoreApplication::arguments())) {
        std::fputs(help, stdout);
        return 0;
    }
    Command command;
    try {
        command = parse(QCoreApplication::arguments());
    } catch (const UsageError& e) {
        say(e.message);
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A LibreOffice started for printing ends with the run, whatever happens, also when
    // this process is killed.
    office::OfficeSession officeSession(office::OfficeEnding::Always);
    try {
        if (command.action == QStringLiteral("restore")) {
            runRestore(command);
            return 0;
        }
        auto db = data::Connection::open(command.database, data::databasePassword());
        if (command.action != QStringLiteral("backup"))
            reportRepairedIdentities(*db);
        if (command.action == QStringLiteral("export"))
            runExport(*db, command);
        else if (command.action == QStringLiteral("print"))
            runPrint(*db, command);
        else if (command.action == QStringLiteral("backup"))
            runBackup(*db, command);
        else
            runImport(*db, command);
    } catch (const data::BackupError& e) {
        say(e.message());
        return 1;
    } catch (const printing::PrintError& e) {
        say(e.caption().isEmpty() ? e.message() : e.caption() + QStringLiteral("：") + e.message());
        return 1;
    } catch (const office::OfficeError& e) {
        say(e.message());
        return 1;
    } catch (const exchange::ExchangeError& e) {
        say(e.message());
        return 1;
    } catch (const data::EngineError& e) {
        say(e.message());
        return 1;
    } catch (const data::DataError& e) {
        say(e.message());
        return 1;
    } catch (const std::runtime_error& e) {
        say(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
