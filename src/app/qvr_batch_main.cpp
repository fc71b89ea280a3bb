// The batch tool: writes and reads exchange files without the desktop program.
//   qvr-batch export --db DB --out FILE (--all | --id N ...)
//   qvr-batch import --db DB FILE... --replace yes|no --committee yes|no
//   qvr-batch print list --db DB (--all | --id N ...) [--out DIR]
//   qvr-batch print cover|info|nominate|select --db DB (--all | --id N ...) [--pdf] [--jobs N] [--out DIR]
//   qvr-batch backup --db DB [--out FILE]
//   qvr-batch restore --db DB FILE
//   qvr-batch stats --db DB --out DIR [--png] [--pdf]
//   qvr-batch check --db DB (--all | --id N ...) [--format text|csv|json]
//   qvr-batch submit --db DB --out FILE (--all | --id N ...) --server URL [--credential-file F] [--trust PEM] [--json]
//   qvr-batch receive --db DB --server URL [...] (--id N ... | --all-new) --replace yes|no --committee yes|no
//   qvr-batch receive --server URL [...] --return N --message TEXT
//   qvr-batch --version | --help | COMMAND --help
// The flags answer the questions that the pages ask. Progress goes to standard error;
// the exit status is 0 on success, 1 when the work fails and 2 for a wrong command line.
// Each command lives in a file of its own.
#include "backup_command.h"
#include "batch_support.h"
#include "check_command.h"
#include "export_command.h"
#include "import_command.h"
#include "print_command.h"
#include "receive_command.h"
#include "statistics_command.h"
#include "submit_command.h"

#include "core/error.h"
#include "core/files.h"
#include "core/time_zone.h"
#include "office/office_process.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

using namespace qvr;

namespace {

using batch::say;
using batch::UsageError;

const char* const kUsage
    = "用法：\n"
      "  qvr-batch export --db 数据库 --out 文件 (--all | --id N ...)\n"
      "  qvr-batch import --db 数据库 文件... --replace yes|no --committee yes|no\n"
      "  qvr-batch print list --db 数据库 (--all | --id N ...) [--out 文件夹]\n"
      "  qvr-batch print cover|info|nominate|select --db 数据库 (--all | --id N ...) [--pdf] [--jobs N]\n"
      "                  [--out 文件夹]\n"
      "  qvr-batch backup --db 数据库 [--out 文件]\n"
      "  qvr-batch restore --db 数据库 备份文件\n"
      "  qvr-batch stats --db 数据库 --out 文件夹 [--png] [--pdf]\n"
      "  qvr-batch check --db 数据库 (--all | --id N ...) [--format text|csv|json]\n"
      "  qvr-batch submit --db 数据库 --out 文件 (--all | --id N ...) --server 地址 [--credential-file 文件]\n"
      "                   [--trust 证书] [--json]\n"
      "  qvr-batch receive --db 数据库 --server 地址 [--credential-file 文件] [--trust 证书]\n"
      "                    (--id N ... | --all-new) --replace yes|no --committee yes|no\n"
      "  qvr-batch receive --server 地址 [--credential-file 文件] [--trust 证书] --return N --message 说明\n"
      "文档默认写入个人文件夹（文档/QVR2009）；备份默认写入数据库旁的“备份”文件夹。\n";

const char* const kGeneralHelp
    = "qvr-batch：不打开桌面程序，导出、导入、打印候选人材料，备份和恢复数据库。\n"
      "\n"
      "命令：\n"
      "  export   把候选人导出到数据文件\n"
      "  import   从数据文件导入候选人\n"
      "  print    打印候选人名单或提名材料\n"
      "  backup   备份数据库\n"
      "  restore  用备份文件恢复数据库\n"
      "  stats    统计提名年份的候选人，写出 CSV、图片和 PDF\n"
      "  check    检查候选人材料中的错误和值得核对之处\n"
      "  submit   导出候选人并上报到遴选部门的服务器\n"
      "  receive  从服务器取回上报的数据文件并导入，或退回修改\n"
      "\n"
      "  qvr-batch 命令 --help   显示该命令的用法\n"
      "  qvr-batch --version     显示版本号\n"
      "\n"
      "进度和结果写到标准错误输出。退出码：0 全部成功；1 工作失败（已说明原因，未写出半个文件）；\n"
      "2 命令行有误。数据库密码取自环境变量 QVR_DB_PASSWORD。\n";

const batch::Command* const kCommands[]
    = {&app::kExportCommand,  &app::kImportCommand, &app::kPrintCommand,  &app::kBackupCommand,
       &app::kRestoreCommand, &app::kSubmitCommand, &app::kReceiveCommand};

const batch::Command* findCommand(const QString& name)
{
    for (const batch::Command* command : kCommands)
        if (name == QLatin1String(command->name))
            return command;
    return nullptr;
}

int refuse(const QString& message)
{
    say(message);
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    qvr::settleLocalTimeZone();
    // The statistics draw charts and so make an application object of their own.
    if (argc > 1 && qstrcmp(argv[1], "stats") == 0)
        return statistics::runStatisticsCommand(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Checking has exit statuses of its own (1: the dossiers have errors; 2: it could not run).
    if (arguments.value(1) == QStringLiteral("check"))
        return app::runCheckCommand(arguments);
    // --version and --help are answered on standard output before any work.
    if (arguments.value(1) == QStringLiteral("--version")) {
        std::fputs("qvr-batch " QVR_VERSION "\n", stdout);
        return 0;
    }
    if (arguments.value(1) == QStringLiteral("--help") || arguments.value(1) == QStringLiteral("-h")) {
        std::fputs(kGeneralHelp, stdout);
        return 0;
    }
    if (arguments.size() < 2)
        return refuse(QStringLiteral("缺少命令"));
    const batch::Command* command = findCommand(arguments.at(1));
    if (!command)
        return refuse(QStringLiteral("未知命令“%1”").arg(arguments.at(1)));
    if (batch::asksForHelp(arguments)) {
        std::fputs(command->help, stdout);
        return 0;
    }
    std::function<void()> work;
    try {
        work = command->prepare(arguments);
    } catch (const UsageError& e) {
        return refuse(e.message);
    }
    // A LibreOffice started for printing ends with the run, whatever happens, also when
    // this process is killed.
    office::OfficeSession officeSession(office::OfficeEnding::Always);
    files::removeFoldersOfEndedRuns();
    try {
        work();
    } catch (const Error& e) {
        // A damaged database fails with the engine's words; what helps is knowing that.
        const QString unusable
            = command == &app::kRestoreCommand ? QString() : batch::unusableDatabaseMessage(arguments);
        say(unusable.isEmpty() ? e.fullText() : unusable);
        return 1;
    }
    return 0;
}
