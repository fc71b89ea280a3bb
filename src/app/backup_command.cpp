/*
 * Provides the backup and restore commands of the batch tool. Each command's prepare function
 * parses its arguments into a BackupRequest and throws UsageError before any database is touched.
 * The returned function does the work when it is called later. Backup holds the working database
 * open while it writes either the file named by --out or a dated copy. Restore opens nothing
 * itself and hands the whole replacement to data::restoreDatabase.
 */
#include "backup_command.h"

#include "data/backup.h"
#include "data/database_files.h"
#include "data/database_lock.h"
#include "data/engine/connection.h"

namespace qvr::app {

namespace {

using batch::say;
using batch::UsageError;

struct BackupRequest {
    QString database;
    QString file; // backup: where to (empty: the dated one); restore: where from
};

BackupRequest parseBackup(const QStringList& arguments)
{
    // Backup accepts two value options, --db and --out, and no flags.
    batch::CommandLine line({QStringLiteral("db"), QStringLiteral("out")}, {});
    // The command's own arguments start at index 2, after the program name and the word "backup".
    line.parse(arguments, 2);
    line.refusePositionalArguments();
    // --out reads as empty when it is not given, and runBackup takes an empty file to mean the
    // dated backup.
    return {line.database(), line.value(QStringLiteral("out"))};
}

BackupRequest parseRestore(const QStringList& arguments)
{
    batch::CommandLine line({QStringLiteral("db")}, {});
    line.parse(arguments, 2);
    const QString database = line.database();
    // Restore takes exactly one positional argument, the backup file. "restore --db a.mdb x y"
    // gives two and throws, and no file at all gives zero and also throws.
    const QStringList files = line.positionalArguments();
    if (files.size() != 1)
        throw UsageError{QStringLiteral("restore 需要一个（且只要一个）备份文件")};
    return {database, files.first()};
}

void runBackup(const BackupRequest& request)
{
    // Held to the end of the work: the database is not replaced under it.
    const data::WorkingDatabase working = data::openWorkingDatabase(request.database, data::databasePassword());
    const auto& db = working.connection;
    // With no --out, the dated-backup branch below is taken instead.
    if (!request.file.isEmpty()) {
        data::writeBackup(*db, data::databasePassword(), request.file);
        say(QStringLiteral("已备份数据库到 %1").arg(request.file));
        return;
    }
    // writeDatedBackup returns the path it chose, and the kept count is read from the same open
    // connection so the message reports it.
    const QString written = data::writeDatedBackup(*db, data::databasePassword());
    say(QStringLiteral("已备份数据库到 %1（备份文件夹保留最近 %2 份）").arg(written).arg(data::keptBackupCount(*db)));
}

// Holds no connection of its own: the database is replaced while nothing of this run has it open.
void runRestore(const BackupRequest& request)
{
    say(QStringLiteral("检查备份文件 %1……").arg(request.file));
    // A non-empty result names where the replaced database was saved. An empty one adds no second
    // line.
    const QString previous = data::restoreDatabase(request.database, request.file, data::databasePassword(),
                                                   data::deliveredDatabasePath());
    say(QStringLiteral("已用 %1 恢复数据库 %2").arg(request.file, request.database));
    if (!previous.isEmpty())
        say(QStringLiteral("恢复前的数据库已保存为 %1").arg(previous));
}

} // namespace

const batch::Command kBackupCommand{
    "backup",
    "用法：qvr-batch backup --db 数据库 [--out 文件]\n"
    "备份数据库（与数据库同样加密，只有本人可读）。\n"
    "  --db 文件     要备份的数据库\n"
    "  --out 文件    备份到这个文件；不给出时写入数据库旁的“备份”文件夹，按日期时间命名，只保留最近 N 份\n"
    "示例：qvr-batch backup --db qvr2011.mdb\n",
    [](const QStringList& arguments) -> std::function<void()> {
        const BackupRequest request = parseBackup(arguments);
        // The request is captured by value, so the work no longer depends on the parse step's
        // locals.
        return [request] { runBackup(request); };
    },
};

const batch::Command kRestoreCommand{
    "restore",
    "用法：qvr-batch restore --db 数据库 备份文件\n"
    "检查备份文件，通过后用它替换数据库；原数据库先保存到“备份”文件夹。请先关闭桌面程序。\n"
    "  --db 文件     要恢复的数据库\n"
    "示例：qvr-batch restore --db qvr2011.mdb 备份/qvr2011-20261215-093012.mdb\n",
    [](const QStringList& arguments) -> std::function<void()> {
        const BackupRequest request = parseRestore(arguments);
        return [request] { runRestore(request); };
    },
};

} // namespace qvr::app
