#include "backup.h"

#include "core/files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "database_copy.h"
#include "database_files.h"
#include "database_lock.h"
#include "page_check.h"
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

const QString kCloseThemFirst = QStringLiteral("请先关闭这些程序，再从备份恢复。数据库没有改变。");
const QString kDiskFullMessage = QStringLiteral("磁盘空间不足。");
const QString kDamagedFile = QStringLiteral("文件已损坏（完整性检查未通过）");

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

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Removes the hidden temporaries (createHiddenTemporary) that programs left in the folder
// when they were killed: those whose process has ended. With a file name, only the
// temporaries written for that file; without, all of them.
void removeAbandonedTemporaries(const QString& folder, const QString& forFile = QString())
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.(\\d+)\\.[0-9a-f]+\\.tmp$"));
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch() || (!forFile.isEmpty() && match.captured(1) != forFile))
            continue;
        if (!processRunning(match.captured(2).toLongLong()))
            removeWithJournal(dir.absoluteFilePath(name));
    }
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

// Opens a finished copy with the password and checks every page's authentication code: a
// page that the copy damaged, or a copy that the password does not open, is found here.
// What the pages hold was the database's, which is checked at every start. Returns empty
// text when it is sound, else the reason.
QString copyFault(const QString& copy, const QString& password)
{
    try {
        return checkPageCodes(copy, password);
    } catch (const EngineError& e) {
        return engineFault(e.code());
    }
}

// Copies the database open on `source` into a new hidden file of the folder, as its
// encrypted file under a read transaction, checks the copy and returns it. Nothing is left
// behind on failure.
QString writeHiddenCopy(Connection& source, const QString& password, const QString& folder, const QString& stem,
                        const BackupProgress& progress)
{
    // Pages of an open transaction may already lie in the file.
    if (source.inTransaction())
        throw BackupError(QStringLiteral("数据库正在写入（一个事务还没有结束），现在不能备份"));
    const QString temporary = createHiddenTemporary(folder, stem);
    try {
        try {
            copyDatabaseFile(source, temporary, [&progress](qint64 done, qint64 total) {
                if (progress)
                    progress(BackupStage::Copying, done, total);
            });
        } catch (const EngineError& e) {
            throw BackupError(QStringLiteral("无法备份数据库：%1").arg(engineFault(e.code())));
        }
        if (progress)
            progress(BackupStage::Checking, 0, 0);
        if (const QString fault = copyFault(temporary, password); !fault.isEmpty())
            throw BackupError(QStringLiteral("备份文件没有通过检查：%1").arg(fault));
    } catch (...) {
        removeWithJournal(temporary);
        throw;
    }
    return temporary;
}

// The name of the database file without its extension, after links: the stem of its backups.
QString databaseStem(const QString& databasePath)
{
    return QFileInfo(realDatabasePath(databasePath)).completeBaseName();
}

QString datedBackupPattern(const QString& databasePath)
{
    return QStringLiteral("^%1-(\\d{8})-(\\d{6})(?:-(\\d+))?\\.mdb$")
        .arg(QRegularExpression::escape(databaseStem(databasePath)));
}

// A file's time later than this is taken to come from a clock that was ahead (or from
// another machine's): it cannot be newer than a backup written now.
constexpr qint64 kClockSlackSeconds = 600;

struct DatedBackup {
    QString path;
    QString stamp; // yyyyMMdd-HHmmss
    int sequence = 1;
    QDateTime written; // the file's own time
    bool inTheFuture = false;
};

// Newest first by the file's own time, not its name: a name tells the clock of the moment
// it was written, and clocks are moved and files copied from other machines. Files whose
// time lies in the future come last. Names break ties.
std::vector<DatedBackup> findDatedBackups(const QString& databasePath)
{
    std::vector<DatedBackup> found;
    const QDateTime latest = QDateTime::currentDateTime().addSecs(kClockSlackSeconds);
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
        backup.written = QFileInfo(backup.path).lastModified();
        backup.inTheFuture = backup.written > latest;
        found.push_back(backup);
    }
    std::sort(found.begin(), found.end(), [](const DatedBackup& a, const DatedBackup& b) {
        if (a.inTheFuture != b.inTheFuture)
            return b.inTheFuture;
        if (a.written != b.written)
            return a.written > b.written;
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
    const QString copy = createHiddenTemporary(folder, databaseStem(databasePath));
    try {
        copySynced(databasePath, copy);
        return moveToDatedName(
            copy, folder,
            QStringLiteral("%1-%2-损坏").arg(databaseStem(databasePath), timeStamp(QDateTime::currentDateTime())));
    } catch (...) {
        removeWithJournal(copy);
        throw;
    }
}

// One entry of a database's catalogue: a table, view, index or trigger of its own.
struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
};

// The engine's own entries (names beginning "sqlite_") follow from the others.
std::vector<SchemaEntry> schemaOf(Connection& db)
{
    std::vector<SchemaEntry> entries;
    Statement statement(db,
                        QStringLiteral("SELECT type, name, ifnull(sql, '') FROM sqlite_master "
                                       "WHERE substr(name, 1, 7) <> 'sqlite_' ORDER BY CASE type "
                                       "WHEN 'table' THEN 0 WHEN 'view' THEN 1 WHEN 'index' THEN 2 ELSE 3 END, name"));
    while (statement.step())
        entries.push_back(
            {statement.value(0).toString(), statement.value(1).toString(), statement.value(2).toString()});
    return entries;
}

// SQL text without what does not change its meaning: runs of blanks, blanks beside
// punctuation and operators, the case of letters outside string literals, a final ";".
QString normalisedSql(const QString& sql)
{
    static const QString tight = QStringLiteral("(),;=<>!+-*/|");
    QString out;
    out.reserve(sql.size());
    bool inLiteral = false;
    bool blank = false;
    for (const QChar c : sql) {
        if (inLiteral) {
            out += c;
            inLiteral = c != QLatin1Char('\'');
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty() && !tight.contains(c) && !tight.contains(out.back()))
            out += QLatin1Char(' ');
        blank = false;
        out += c.unicode() < 128 ? c.toLower() : c;
        inLiteral = c == QLatin1Char('\'');
    }
    while (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    return out;
}

QString kindOf(const QString& type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    return type;
}

// The first column of the reference's table that the file's lacks, or empty text.
QString missingColumnFault(Connection& file, Connection& reference, const QString& table)
{
    const auto& present = file.tableColumns(table);
    for (const TableColumn& column : reference.tableColumns(table)) {
        const bool found
            = std::any_of(present.begin(), present.end(), [&](const TableColumn& c) { return c.name == column.name; });
        if (!found)
            return QStringLiteral("文件的表“%1”中缺少列“%2”").arg(table, column.name);
    }
    return QString();
}

// The first difference of the file's tables, views, indexes and triggers from the
// reference's, their SQL compared as normalisedSql(), or empty text. Anything the file
// has beyond them is a difference too: a trigger or view of its own would run in the
// program's database.
QString schemaFault(Connection& file, Connection& reference)
{
    const auto key = [](const SchemaEntry& entry) { return entry.type + QLatin1Char('\n') + entry.name; };
    const std::vector<SchemaEntry> found = schemaOf(file);
    QHash<QString, QString> inFile;
    for (const SchemaEntry& entry : found)
        inFile.insert(key(entry), normalisedSql(entry.sql));
    for (const SchemaEntry& entry : schemaOf(reference)) {
        const auto it = inFile.constFind(key(entry));
        if (it == inFile.constEnd())
            return QStringLiteral("文件中缺少%1“%2”").arg(kindOf(entry.type), entry.name);
        if (*it != normalisedSql(entry.sql)) {
            if (entry.type == QLatin1String("table")) {
                if (const QString fault = missingColumnFault(file, reference, entry.name); !fault.isEmpty())
                    return fault;
            }
            return QStringLiteral("文件中的%1“%2”与本系统的不同").arg(kindOf(entry.type), entry.name);
        }
        inFile.remove(key(entry));
    }
    for (const SchemaEntry& entry : found) {
        if (inFile.contains(key(entry)))
            return QStringLiteral("文件中有本系统没有的%1“%2”").arg(kindOf(entry.type), entry.name);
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

QString notRegularDatabase(const QString& databasePath)
{
    return QStringLiteral(
               "数据库 %1 不是普通文件（可能是设备、管道或指向不存在的文件的链接），不能用备份替换它。数据库没有改变。")
        .arg(databasePath);
}

} // namespace

QString backupFolder(const QString& databasePath)
{
    return QFileInfo(realDatabasePath(databasePath)).absoluteDir().filePath(kBackupFolderName);
}

int keptBackupCount(Connection& connection)
{
    bool ok = false;
    const int count = readSetting(connection, kKeptBackupsKey).trimmed().toInt(&ok);
    return ok && count > 0 ? count : kDefaultKeptBackups;
}

void storeKeptBackupCount(Connection& connection, int count)
{
    writeSetting(connection, kKeptBackupsKey, QString::number(count));
}

void writeBackup(Connection& source, const QString& password, const QString& target, const BackupProgress& progress)
{
    if (QFileInfo(target).isDir())
        throw BackupError(QStringLiteral("%1 是文件夹，请选择一个文件名").arg(target));
    const QString file = files::fileToReplace(target);
    if (file.isEmpty())
        throw BackupError(
            QStringLiteral("%1 不是普通文件（可能是设备、管道或指向不存在的文件的链接），不能把备份写到那里")
                .arg(target));
    if (files::sameFile(file, source.path()))
        throw BackupError(QStringLiteral("不能把数据库备份到它自己的文件上"));
    if (const QString journal = leftoverJournal(file); !journal.isEmpty())
        throw BackupError(QStringLiteral("文件 %1 旁有日志文件 %2，不能替换它").arg(target, journal));
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        throw BackupError(QStringLiteral("无法创建文件夹 %1").arg(info.absolutePath()));
    removeAbandonedTemporaries(info.absolutePath(), info.fileName());
    const QString copy = writeHiddenCopy(source, password, info.absolutePath(), info.fileName(), progress);
    if (::rename(fileName(copy).constData(), fileName(file).constData()) != 0) {
        const int error = errno;
        removeWithJournal(copy);
        throw BackupError(QStringLiteral("无法写入文件 %1：%2").arg(target, systemFault(error)));
    }
    syncPath(info.absolutePath(), true);
}

QString writeDatedBackup(Connection& source, const QString& password, const QDateTime& when,
                         const BackupProgress& progress)
{
    const QString folder = makeBackupFolder(source.path());
    const QString stem = databaseStem(source.path());
    const QString copy = writeHiddenCopy(source, password, folder, stem, progress);
    QString written;
    try {
        // The file's own time is the moment it holds, as its name says: the order of backups.
        const qint64 ms = when.toMSecsSinceEpoch();
        const struct timespec time = {time_t(ms / 1000), long(ms % 1000) * 1000000};
        const struct timespec times[2] = {time, time};
        ::utimensat(AT_FDCWD, fileName(copy).constData(), times, 0);
        written = moveToDatedName(copy, folder, QStringLiteral("%1-%2").arg(stem, timeStamp(when)));
    } catch (...) {
        removeWithJournal(copy);
        throw;
    }
    // The backup is written; old ones that cannot be pruned now (the count unreadable) go
    // with the next.
    try {
        pruneBackups(source.path(), keptBackupCount(source), written);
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

QStringList pruneBackups(const QString& databasePath, int keep, const QString& justWritten)
{
    QStringList removed;
    const QString written = justWritten.isEmpty() ? QString() : QFileInfo(justWritten).absoluteFilePath();
    int kept = written.isEmpty() ? 0 : 1;
    for (const DatedBackup& backup : findDatedBackups(databasePath)) {
        if (backup.path == written)
            continue;
        // The newest backup always stays.
        if (kept < std::max(keep, 1)) {
            ++kept;
            continue;
        }
        if (QFile::remove(backup.path)) {
            QFile::remove(backup.path + QStringLiteral("-journal"));
            removed << backup.path;
        }
    }
    removeAbandonedTemporaries(backupFolder(databasePath));
    const QFileInfo database(realDatabasePath(databasePath));
    removeAbandonedTemporaries(database.absolutePath(), database.fileName());
    return removed;
}

bool hasBackupOfDay(const QString& databasePath, const QDate& day)
{
    for (const DatedBackup& backup : findDatedBackups(databasePath)) {
        if (!backup.inTheFuture && backup.written.date() == day)
            return true;
    }
    return false;
}

QString checkDatabase(const QString& path, const QString& password, Connection* reference)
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
        // An exchange file has the settings and the candidates but no reference data.
        if (!db->tableExists(QStringLiteral("增选年度")))
            return QStringLiteral("数据库中缺少表“增选年度”，这是一个数据交换文件（“数据存盘”写出的文件），"
                                  "不是本系统的数据库");
        if (reference) {
            if (const QString fault = schemaFault(*db, *reference); !fault.isEmpty())
                return fault;
        }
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
            return QStringLiteral("找不到随系统提供的数据库，无法检查文件");
        const QString expected = readSetting(*reference, kVersionKey);
        if (version != expected)
            return QStringLiteral("文件的软件版本（%1）与本系统的（%2）不符").arg(version, expected);
        return schemaFault(*file, *reference);
    } catch (const EngineError& e) {
        return engineFault(e.code());
    }
}

QString stageRestore(const QString& databasePath, const QString& backupFile, const QString& password,
                     Connection* reference)
{
    const QString database = files::fileToReplace(databasePath);
    if (database.isEmpty())
        throw BackupError(notRegularDatabase(databasePath));
    if (!QFileInfo(backupFile).isFile())
        throw BackupError(QStringLiteral("找不到备份文件 %1").arg(backupFile));
    if (files::sameFile(backupFile, database))
        throw BackupError(QStringLiteral("所选的文件就是正在使用的数据库"));
    if (const QString journal = leftoverJournal(backupFile); !journal.isEmpty())
        throw BackupError(QStringLiteral("不能用文件 %1 恢复：文件旁有日志文件 %2，文件可能正被写入或没有写完整")
                              .arg(backupFile, journal));
    const QFileInfo beside(database);
    // The staged copy of a restore that was killed is of no use to anyone.
    removeAbandonedTemporaries(beside.absolutePath(), beside.fileName());
    const QString staged = createHiddenTemporary(beside.absolutePath(), beside.fileName());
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

namespace {

// The second step of a restore, under the database's exclusive lock: the database as it is
// is kept first (a dated backup, or as it is when it is damaged), then the staged copy takes
// its place in one step. The staged copy is the caller's to remove on failure.
QString replaceDatabase(const QString& stagedCopy, const QString& database, const QString& password)
{
    const bool present = QFileInfo::exists(database);
    // A file cut to nothing has no writer to keep out, and locking it would leave a journal
    // beside it that then refuses the restore.
    const bool sound = present && checkDatabase(database, password).isEmpty();
    // A writer's lock keeps out programs that do not hold the lock file (another version,
    // a support tool) while the file changes: none is in the middle of a transaction, so
    // none has a journal beside it.
    std::unique_ptr<Connection> guard;
    if (sound) {
        try {
            guard = Connection::open(database, password);
            guard->execute(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const EngineError& e) {
            QString fault = engineFault(e.code());
            if (!fault.endsWith(QChar(0x3002)))
                fault += QChar(0x3002);
            throw BackupError(QStringLiteral("无法替换数据库：%1数据库没有改变。").arg(fault));
        }
    }
    if (const QString journal = leftoverJournal(database); !journal.isEmpty())
        throw BackupError(QStringLiteral("数据库旁有日志文件 %1：可能有其他程序正在写入数据库，或上次没有正常结束。"
                                         "数据库没有被替换；请先关闭其他使用该数据库的程序，再试一次。")
                              .arg(journal));
    QString previous;
    if (sound) {
        // Read through a connection of its own: the engine copies no database from a
        // connection that holds a writer's lock.
        try {
            auto source = Connection::open(database, password);
            previous = writeDatedBackup(*source, password);
        } catch (const EngineError& e) {
            throw BackupError(
                QStringLiteral("恢复前备份当前数据库失败，数据库没有改变：%1").arg(engineFault(e.code())));
        } catch (const BackupError& e) {
            throw BackupError(QStringLiteral("恢复前备份当前数据库失败，数据库没有改变：%1").arg(e.message()));
        }
    } else if (present) {
        previous = keepDamagedCopy(database);
    }
    if (::rename(fileName(stagedCopy).constData(), fileName(database).constData()) != 0)
        throw BackupError(QStringLiteral("无法替换数据库 %1：%2。数据库没有改变。").arg(database, systemFault(errno)));
    syncPath(QFileInfo(database).absolutePath(), true);
    if (guard) {
        try {
            guard->execute(QStringLiteral("ROLLBACK"));
        } catch (const EngineError&) {
            // The lock goes with the connection in any case.
        }
    }
    return previous;
}

} // namespace

QString installRestore(const QString& stagedCopy, const QString& databasePath, const QString& password)
{
    try {
        const QString database = files::fileToReplace(databasePath);
        if (database.isEmpty())
            throw BackupError(notRegularDatabase(databasePath));
        std::unique_ptr<DatabaseLock> lock;
        try {
            lock = DatabaseLock::exclusive(database);
        } catch (const DatabaseInUse& e) {
            throw BackupError(e.message() + kCloseThemFirst);
        } catch (const Error& e) {
            throw BackupError(QStringLiteral("%1数据库没有改变。").arg(e.message()));
        }
        return replaceDatabase(stagedCopy, database, password);
    } catch (...) {
        discardRestore(stagedCopy);
        throw;
    }
}

QString restoreBlockedBy(const QString& databasePath)
{
    const QStringList holders = databaseLockHolders(databasePath);
    if (holders.isEmpty())
        return QString();
    return QStringLiteral("数据库 %1 正被其他程序使用：%2。").arg(databasePath, holders.join(QStringLiteral("、")))
        + kCloseThemFirst;
}

void discardRestore(const QString& stagedCopy)
{
    removeWithJournal(stagedCopy);
}

QString restoreDatabase(const QString& databasePath, const QString& backupFile, const QString& password,
                        const QString& referencePath)
{
    auto reference = openIfPossible(referencePath, password);
    if (!reference)
        throw BackupError(
            QStringLiteral("找不到随系统提供的数据库 %1，无法检查备份文件。数据库没有改变。").arg(referencePath));
    const QString staged = stageRestore(databasePath, backupFile, password, reference.get());
    reference.reset();
    return installRestore(staged, databasePath, password);
}

StartupCheck checkDatabaseAtStart(const QString& databasePath, const QString& password, const QString& referencePath,
                                  const std::function<bool(const QString& question)>& offerRestore)
{
    using Outcome = StartupCheck::Outcome;
    QString damage;
    QString usable;
    {
        // Only the schema this program makes is used: a trigger or view of another's would
        // run in every statement.
        auto reference = openIfPossible(referencePath, password);
        try {
            damage = checkDatabase(databasePath, password, reference.get());
        } catch (const BackupError& e) {
            return {Outcome::Unusable, e.message()};
        }
        if (damage.isEmpty())
            return {};
        for (const QString& backup : datedBackups(databasePath)) {
            if (checkBackupFile(backup, password, reference.get()).isEmpty()) {
                usable = backup;
                break;
            }
        }
    }
    const QString finding = QStringLiteral("数据库 %1 不能使用：%2。").arg(databasePath, damage);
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
