#include "backup.h"

#include "core/files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "database_files.h"
#include "settings_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvr::data {

namespace {

const QString kDiskFullMessage = QStringLiteral("磁盘空间不足。");
const QString kDamagedFile = QStringLiteral("文件已损坏（完整性检查未通过）");
// How long a backup waits for a writer of another program to finish its commit.
constexpr int kBusyWaitMs = Connection::kDefaultBusyTimeout;

QByteArray fileName(const QString& path)
{
    return QFile::encodeName(path);
}

bool isBusy(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The engine's codes in words a user understands, for what a backup file can suffer; the
// rest (busy, full disk, ...) as the engine words them everywhere.
QString engineFault(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是本系统的数据库，或已损坏，或不是用本系统的数据库密码加密的");
    case SQLITE_CORRUPT:
        return QStringLiteral("文件已损坏");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return QStringLiteral("无法打开或写入文件（请检查文件夹的权限）");
    default:
        return engineErrorMessage(code, QString());
    }
}

QString systemFault(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return kDiskFullMessage;
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("文件夹是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    default:
        return QStringLiteral("系统错误（代码 %1）").arg(error);
    }
}

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Flushes a file or a folder (after a rename) to the disk.
bool syncPath(const QString& path, bool folder)
{
    const int fd = ::open(fileName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A new, empty, hidden file in the folder, readable by the owner only from the start. The
// name carries the process ID, so that the temporaries of a program that has ended can be
// told from those being written.
QString createHiddenTemporary(const QString& folder, const QString& stem)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir(folder).filePath(QStringLiteral(".%1.%2.%3.tmp")
                                                       .arg(stem)
                                                       .arg(::getpid())
                                                       .arg(QRandomGenerator::global()->generate(), 0, 16));
        const int fd = ::open(fileName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw BackupError(QStringLiteral("无法在文件夹 %1 中写入文件：%2").arg(folder, systemFault(errno)));
    }
    throw BackupError(QStringLiteral("无法在文件夹 %1 中写入文件").arg(folder));
}

const QRegularExpression& temporaryPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(\\d+)\\.[0-9a-f]+\\.tmp$"));
    return pattern;
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Copies a file's bytes into an existing empty file and flushes it to the disk.
void copySynced(const QString& from, const QString& to)
{
    const int in = ::open(fileName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw BackupError(QStringLiteral("无法读取文件 %1：%2").arg(from, systemFault(errno)));
    const int out = ::open(fileName(to).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw BackupError(QStringLiteral("无法写入文件 %1：%2").arg(to, systemFault(error)));
    }
    std::vector<char> buffer(1 << 20);
    int error = 0;
    bool reading = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = errno;
                reading = false;
                break;
            }
            done += put;
        }
        if (error != 0)
            break;
    }
    if (error == 0 && ::fsync(out) != 0) {
        error = errno;
        reading = false;
    }
    ::close(in);
    if (::close(out) != 0 && error == 0) {
        error = errno;
        reading = false;
    }
    if (error != 0)
        throw BackupError(reading ? QStringLiteral("无法读取文件 %1：%2").arg(from, systemFault(error))
                                  : QStringLiteral("无法写入文件 %1：%2").arg(to, systemFault(error)));
}

// Moves a file to a name nothing holds yet. False when the name is taken.
bool moveToFreeName(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, fileName(from).constData(), AT_FDCWD, fileName(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw BackupError(QStringLiteral("无法写入文件 %1：%2").arg(to, systemFault(errno)));
    // A file system without that kind of rename: a hard link fails the same way on a taken name.
    if (::link(fileName(from).constData(), fileName(to).constData()) == 0) {
        ::unlink(fileName(from).constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (QFileInfo::exists(to))
        return false;
    if (::rename(fileName(from).constData(), fileName(to).constData()) == 0)
        return true;
    throw BackupError(QStringLiteral("无法写入文件 %1：%2").arg(to, systemFault(errno)));
}

// Copies the database open on `source` into a new hidden file of the folder, through the
// online backup, and returns that file. Nothing is left behind on failure.
QString writeHiddenCopy(Connection& source, const QString& password, const QString& folder, const QString& stem)
{
    const QString temporary = createHiddenTemporary(folder, stem);
    try {
        std::unique_ptr<Connection> target;
        try {
            target = Connection::open(temporary, password);
        } catch (const EngineError& e) {
            throw BackupError(QStringLiteral("无法写入备份文件：%1").arg(engineFault(e.code())));
        }
        sqlite3_backup* backup = sqlite3_backup_init(target->handle(), "main", source.handle(), "main");
        if (!backup)
            throw BackupError(QStringLiteral("无法备份数据库：%1").arg(engineFault(sqlite3_errcode(target->handle()))));
        // One step copies every page under one read lock, so the copy is one moment of the
        // database. A commit of another program in that moment is waited for.
        QElapsedTimer waited;
        waited.start();
        int rc = SQLITE_OK;
        for (;;) {
            rc = sqlite3_backup_step(backup, -1);
            if (!isBusy(rc) || waited.elapsed() > kBusyWaitMs)
                break;
            sqlite3_sleep(20);
        }
        const int finished = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw BackupError(QStringLiteral("无法备份数据库：%1").arg(engineFault(rc)));
        if (finished != SQLITE_OK)
            throw BackupError(QStringLiteral("无法备份数据库：%1").arg(engineFault(finished)));
        target.reset();
        if (!syncPath(temporary, false))
            throw BackupError(QStringLiteral("无法写入备份文件：%1").arg(systemFault(errno)));
    } catch (...) {
        removeWithJournal(temporary);
        throw;
    }
    return temporary;
}

QString datedBackupPattern(const QString& databasePath)
{
    return QStringLiteral("^%1-(\\d{8})-(\\d{6})(?:-(\\d+))?\\.mdb$")
        .arg(QRegularExpression::escape(QFileInfo(databasePath).completeBaseName()));
}

struct DatedBackup {
    QString path;
    QString stamp; // yyyyMMdd-HHmmss
    int sequence = 1;
};

// Newest first: by time, then by the number that keeps names of one second apart.
std::vector<DatedBackup> findDatedBackups(const QString& databasePath)
{
    std::vector<DatedBackup> found;
    const QDir folder(backupFolder(databasePath));
    const QRegularExpression pattern(datedBackupPattern(databasePath));
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        DatedBackup backup;
        backup.path = folder.absoluteFilePath(name);
        backup.stamp = match.captured(1) + QLatin1Char('-') + match.captured(2);
        backup.sequence = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
        found.push_back(backup);
    }
    std::sort(found.begin(), found.end(), [](const DatedBackup& a, const DatedBackup& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.sequence > b.sequence;
    });
    return found;
}

// Moves a finished copy to "<stem>-<stamp>[-n].mdb" in the folder, the first such name free.
QString moveToDatedName(const QString& copy, const QString& folder, const QString& stem)
{
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("%1.mdb").arg(stem) : QStringLiteral("%1-%2.mdb").arg(stem).arg(n);
        const QString target = QDir(folder).filePath(name);
        if (moveToFreeName(copy, target)) {
            syncPath(folder, true);
            return target;
        }
    }
}

QString makeBackupFolder(const QString& databasePath)
{
    const QString folder = backupFolder(databasePath);
    // Only the owner lists the copies of the dossiers.
    if (!files::makeOwnerOnlyFolder(folder))
        throw BackupError(QStringLiteral("无法创建备份文件夹 %1").arg(folder));
    return folder;
}

QString timeStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Keeps a database that fails its check, byte for byte, in the backup folder before it is
// replaced: whatever can still be saved from it is not lost.
QString keepDamagedCopy(const QString& databasePath)
{
    const QString folder = makeBackupFolder(databasePath);
    const QString copy = createHiddenTemporary(folder, QFileInfo(databasePath).completeBaseName());
    try {
        copySynced(databasePath, copy);
        return moveToDatedName(
            copy, folder,
            QStringLiteral("%1-%2-损坏")
                .arg(QFileInfo(databasePath).completeBaseName(), timeStamp(QDateTime::currentDateTime())));
    } catch (...) {
        removeWithJournal(copy);
        throw;
    }
}

QStringList schemaNames(Connection& db, const QString& type)
{
    QStringList names;
    Statement statement(db,
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = :type AND name NOT LIKE 'sqlite_%' "
                                       "ORDER BY name"));
    statement.bind({{QStringLiteral("type"), type}});
    while (statement.step())
        names << statement.value(0).toString();
    return names;
}

// The first difference of the file's tables and views from the reference's, or empty text.
QString layoutFault(Connection& file, Connection& reference)
{
    for (const QString& table : schemaNames(reference, QStringLiteral("table"))) {
        if (!file.tableExists(table))
            return QStringLiteral("文件中缺少表“%1”").arg(table);
        const auto& expected = reference.tableColumns(table);
        const auto& present = file.tableColumns(table);
        for (const TableColumn& column : expected) {
            const bool found = std::any_of(present.begin(), present.end(),
                                           [&](const TableColumn& c) { return c.name == column.name; });
            if (!found)
                return QStringLiteral("文件的表“%1”中缺少列“%2”").arg(table, column.name);
        }
        const bool same = std::equal(expected.begin(), expected.end(), present.begin(), present.end(),
                                     [](const TableColumn& a, const TableColumn& b) {
                                         return a.name == b.name && a.declaredType == b.declaredType;
                                     });
        if (!same)
            return QStringLiteral("文件的表“%1”的列与本系统的不同").arg(table);
    }
    const QStringList views = schemaNames(file, QStringLiteral("view"));
    for (const QString& view : schemaNames(reference, QStringLiteral("view"))) {
        if (!views.contains(view))
            return QStringLiteral("文件中缺少视图“%1”").arg(view);
    }
    return QString();
}

std::unique_ptr<Connection> openIfPossible(const QString& path, const QString& password)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    try {
        return Connection::open(path, password);
    } catch (const EngineError&) {
        return nullptr;
    }
}

} // namespace

QString backupFolder(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(kBackupFolderName);
}

int keptBackupCount(Connection& connection)
{
    bool ok = false;
    const int count = readSetting(connection, kKeptBackupsKey).trimmed().toInt(&ok);
    return ok && count > 0 ? count : kDefaultKeptBackups;
}

void storeKeptBackupCount(Connection& connection, int count)
{
    const Params row{{QStringLiteral("key"), kKeptBackupsKey}, {QStringLiteral("value"), QString::number(count)}};
    if (connection.execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :value WHERE 字段 = :key"), row) == 0)
        connection.execute(QStringLiteral("INSERT INTO 下发系统设置 (字段, 值) VALUES (:key, :value)"), row);
}

void writeBackup(Connection& source, const QString& password, const QString& target)
{
    const QFileInfo info(QFileInfo(target).absoluteFilePath());
    if (info.isDir())
        throw BackupError(QStringLiteral("%1 是文件夹，请选择一个文件名").arg(target));
    if (files::sameFile(info.filePath(), source.path()))
        throw BackupError(QStringLiteral("不能把数据库备份到它自己的文件上"));
    if (const QString journal = leftoverJournal(info.filePath()); !journal.isEmpty())
        throw BackupError(QStringLiteral("文件 %1 旁有日志文件 %2，不能替换它").arg(target, journal));
    if (!QDir().mkpath(info.absolutePath()))
        throw BackupError(QStringLiteral("无法创建文件夹 %1").arg(info.absolutePath()));
    const QString copy = writeHiddenCopy(source, password, info.absolutePath(), info.fileName());
    if (::rename(fileName(copy).constData(), fileName(info.filePath()).constData()) != 0) {
        const int error = errno;
        removeWithJournal(copy);
        throw BackupError(QStringLiteral("无法写入文件 %1：%2").arg(target, systemFault(error)));
    }
    syncPath(info.absolutePath(), true);
}

QString writeDatedBackup(Connection& source, const QString& password, const QDateTime& when)
{
    const QString folder = makeBackupFolder(source.path());
    const QString stem = QFileInfo(source.path()).completeBaseName();
    const QString copy = writeHiddenCopy(source, password, folder, stem);
    QString written;
    try {
        written = moveToDatedName(copy, folder, QStringLiteral("%1-%2").arg(stem, timeStamp(when)));
    } catch (...) {
        removeWithJournal(copy);
        throw;
    }
    // The backup is written; old ones that cannot be pruned now (the count unreadable) go
    // with the next.
    try {
        pruneBackups(source.path(), keptBackupCount(source));
    } catch (const Error&) {
    }
    return written;
}

QStringList datedBackups(const QString& databasePath)
{
    QStringList paths;
    for (const DatedBackup& backup : findDatedBackups(databasePath))
        paths << backup.path;
    return paths;
}

QStringList pruneBackups(const QString& databasePath, int keep)
{
    QStringList removed;
    const std::vector<DatedBackup> backups = findDatedBackups(databasePath);
    // The newest backup always stays.
    for (size_t i = size_t(std::max(keep, 1)); i < backups.size(); ++i) {
        if (QFile::remove(backups[i].path)) {
            QFile::remove(backups[i].path + QStringLiteral("-journal"));
            removed << backups[i].path;
        }
    }
    const QDir folder(backupFolder(databasePath));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = temporaryPattern().match(name);
        if (match.hasMatch() && !processRunning(match.captured(1).toLongLong()))
            removeWithJournal(folder.absoluteFilePath(name));
    }
    return removed;
}

bool hasBackupOfDay(const QString& databasePath, const QDate& day)
{
    const QString date = day.toString(QStringLiteral("yyyyMMdd"));
    for (const DatedBackup& backup : findDatedBackups(databasePath)) {
        if (backup.stamp.startsWith(date))
            return true;
    }
    return false;
}

QString checkDatabase(const QString& path, const QString& password)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("找不到数据库文件 %1").arg(path);
    try {
        auto db = Connection::open(path, password);
        Statement check(*db, QStringLiteral("PRAGMA quick_check"));
        if (!check.step() || check.value(0).toString() != QStringLiteral("ok"))
            return QStringLiteral("快速检查发现数据库已损坏");
        // A file cut to nothing reads as an empty database, which passes the quick check.
        if (!db->tableExists(kSettingsTable))
            return QStringLiteral("数据库中缺少表“%1”，文件已被清空或不是本系统的数据库").arg(kSettingsTable);
    } catch (const EngineError& e) {
        // A database that cannot be read now is not a damaged one: it is not to be replaced.
        const int primary = e.code() & 0xff;
        if (isBusy(e.code()) || primary == SQLITE_IOERR || primary == SQLITE_FULL)
            throw BackupError(engineFault(e.code()));
        return engineFault(e.code());
    }
    return QString();
}

QString checkBackupFile(const QString& path, const QString& password, Connection* reference)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("找不到文件 %1").arg(path);
    if (const QString journal = leftoverJournal(path); !journal.isEmpty())
        return QStringLiteral("文件旁有日志文件 %1，文件可能正被写入或没有写完整").arg(journal);
    std::unique_ptr<Connection> file;
    try {
        file = Connection::open(path, password);
    } catch (const EngineError& e) {
        return engineFault(e.code());
    }
    try {
        Statement check(*file, QStringLiteral("PRAGMA integrity_check"));
        if (!check.step() || check.value(0).toString() != QStringLiteral("ok"))
            return kDamagedFile;
    } catch (const EngineError& e) {
        // A page that fails its authentication is found only when the check reads it.
        const int code = e.code() & 0xff;
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? kDamagedFile : engineFault(e.code());
    }
    try {
        if (!file->tableExists(kSettingsTable))
            return QStringLiteral("文件中缺少表“%1”").arg(kSettingsTable);
        const QString version = readSetting(*file, kVersionKey);
        if (version.isEmpty())
            return QStringLiteral("文件中没有软件版本记录");
        if (!reference)
            return QString();
        const QString expected = readSetting(*reference, kVersionKey);
        if (version != expected)
            return QStringLiteral("文件的软件版本（%1）与本系统的（%2）不符").arg(version, expected);
        return layoutFault(*file, *reference);
    } catch (const EngineError& e) {
        return engineFault(e.code());
    }
}

QString stageRestore(const QString& databasePath, const QString& backupFile, const QString& password,
                     Connection* reference)
{
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    if (!QFileInfo(backupFile).isFile())
        throw BackupError(QStringLiteral("找不到备份文件 %1").arg(backupFile));
    if (files::sameFile(backupFile, database))
        throw BackupError(QStringLiteral("所选的文件就是正在使用的数据库"));
    if (const QString journal = leftoverJournal(backupFile); !journal.isEmpty())
        throw BackupError(QStringLiteral("不能用文件 %1 恢复：文件旁有日志文件 %2，文件可能正被写入或没有写完整")
                              .arg(backupFile, journal));
    const QString staged = createHiddenTemporary(QFileInfo(database).absolutePath(), QFileInfo(database).fileName());
    try {
        copySynced(backupFile, staged);
        const QString fault = checkBackupFile(staged, password, reference);
        if (!fault.isEmpty())
            throw BackupError(QStringLiteral("不能用文件 %1 恢复：%2。数据库没有改变。")
                                  .arg(backupFile, fault.endsWith(QChar(0x3002)) ? fault.chopped(1) : fault));
    } catch (...) {
        discardRestore(staged);
        throw;
    }
    return staged;
}

void installRestore(const QString& stagedCopy, const QString& databasePath, const QString& password)
{
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    // An exclusive lock keeps other programs out while the file changes: none is in the
    // middle of a transaction, so none has a journal beside it.
    std::unique_ptr<Connection> guard;
    try {
        // A file cut to nothing has no writer to keep out, and locking it would leave a
        // journal beside it that then refuses the restore.
        if (QFileInfo(database).size() > 0) {
            guard = openIfPossible(database, password);
            if (guard)
                guard->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        }
    } catch (const EngineError& e) {
        discardRestore(stagedCopy);
        throw BackupError(QStringLiteral("无法替换数据库：%1").arg(engineFault(e.code())));
    }
    if (const QString journal = leftoverJournal(database); !journal.isEmpty()) {
        discardRestore(stagedCopy);
        throw BackupError(QStringLiteral("数据库旁有日志文件 %1：可能有其他程序正在写入数据库，或上次没有正常结束。"
                                         "数据库没有被替换；请先关闭其他使用该数据库的程序，再试一次。")
                              .arg(journal));
    }
    if (::rename(fileName(stagedCopy).constData(), fileName(database).constData()) != 0) {
        const int error = errno;
        discardRestore(stagedCopy);
        throw BackupError(QStringLiteral("无法替换数据库 %1：%2").arg(database, systemFault(error)));
    }
    syncPath(QFileInfo(database).absolutePath(), true);
    if (guard) {
        try {
            guard->execute(QStringLiteral("ROLLBACK"));
        } catch (const EngineError&) {
            // The lock goes with the connection in any case.
        }
    }
}

void discardRestore(const QString& stagedCopy)
{
    removeWithJournal(stagedCopy);
}

QString restoreDatabase(const QString& databasePath, const QString& backupFile, const QString& password,
                        const QString& referencePath)
{
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    const bool present = QFileInfo::exists(database);
    const bool sound = present && checkDatabase(database, password).isEmpty();
    // A sound database is backed up before it is replaced; one that cannot be opened now is
    // not taken for a damaged one.
    std::unique_ptr<Connection> working;
    if (sound) {
        try {
            working = Connection::open(database, password);
        } catch (const EngineError& e) {
            throw BackupError(QStringLiteral("无法打开数据库 %1：%2").arg(database, engineFault(e.code())));
        }
    }
    std::unique_ptr<Connection> reference = working ? nullptr : openIfPossible(referencePath, password);
    const QString staged = stageRestore(database, backupFile, password, working ? working.get() : reference.get());
    QString previous;
    try {
        if (working) {
            previous = writeDatedBackup(*working, password);
        } else if (present) {
            if (const QString journal = leftoverJournal(database); !journal.isEmpty())
                throw BackupError(
                    QStringLiteral("数据库旁有日志文件 %1：可能有其他程序正在写入数据库。数据库没有被替换。")
                        .arg(journal));
            previous = keepDamagedCopy(database);
        }
    } catch (...) {
        discardRestore(staged);
        throw;
    }
    working.reset();
    reference.reset();
    installRestore(staged, database, password);
    return previous;
}

StartupCheck checkDatabaseAtStart(const QString& databasePath, const QString& password, const QString& referencePath,
                                  const std::function<bool(const QString& question)>& offerRestore)
{
    using Outcome = StartupCheck::Outcome;
    QString damage;
    try {
        damage = checkDatabase(databasePath, password);
    } catch (const BackupError& e) {
        return {Outcome::Unusable, e.message()};
    }
    if (damage.isEmpty())
        return {};

    const QString finding = QStringLiteral("数据库 %1 不能使用：%2。").arg(databasePath, damage);
    QString usable;
    {
        auto reference = openIfPossible(referencePath, password);
        for (const QString& backup : datedBackups(databasePath)) {
            if (checkBackupFile(backup, password, reference.get()).isEmpty()) {
                usable = backup;
                break;
            }
        }
    }
    if (usable.isEmpty())
        return {Outcome::Unusable,
                finding
                    + QStringLiteral("\n备份文件夹 %1 中没有能通过检查的备份。程序将退出，请与系统管理员联系。")
                          .arg(backupFolder(databasePath))};
    const QString question = finding
        + QStringLiteral("\n\n要用最近一份完好的备份 %1 恢复数据库吗？\n"
                         "（损坏的数据库会原样保存在备份文件夹中。）")
              .arg(QFileInfo(usable).fileName());
    if (!offerRestore(question))
        return {Outcome::Unusable,
                finding
                    + QStringLiteral("\n程序将退出。下次启动时可以再选择恢复，也可以用 "
                                     "qvr-batch restore 从备份恢复。")};
    try {
        const QString kept = restoreDatabase(databasePath, usable, password, referencePath);
        return {Outcome::Restored,
                QStringLiteral("已用备份 %1 恢复数据库。损坏的数据库已保存为 %2。\n"
                               "该备份之后录入的数据需要重新录入。")
                    .arg(QFileInfo(usable).fileName(), kept)};
    } catch (const BackupError& e) {
        return {Outcome::Unusable, finding + QStringLiteral("\n恢复失败：%1\n程序将退出。").arg(e.message())};
    }
}

} // namespace qvr::data
