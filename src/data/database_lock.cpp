/*
 * Programs coordinate through flock on a hidden lock file beside the real database file. A shared
 * lock is retried without blocking until a deadline, while an exclusive lock fails at once. The
 * processes holding the lock are found by matching the lock file's inode in /proc/locks.
 * openWorkingDatabase takes the lock before opening the connection, and WorkingDatabase declares
 * `connection` after `lock`, so the connection is destroyed first.
 */
#include "database_lock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvr::data {

namespace {

constexpr int kNoDescriptor = -1;

int openLockFile(const QString& path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    // The file is created with mode 0600. If write access is refused or the file system is
    // read-only, it is opened read-only instead, which is still enough for flock.
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // flock needs no write access
    return fd;
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// When no holder can be named (no /proc, or only this process), the message says "another
// program".
QString holdersText(const QString& databasePath)
{
    const QStringList holders = databaseLockHolders(databasePath);
    return holders.isEmpty() ? QStringLiteral("另一个程序") : holders.join(QStringLiteral("、"));
}

} // namespace

QString realDatabasePath(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    // canonicalFilePath() is empty for a file that does not exist yet, so a database still to be
    // made falls back to its absolute path.
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

QString databaseLockPath(const QString& databasePath)
{
    const QFileInfo real(realDatabasePath(databasePath));
    // For example, /data/qvr2011.mdb gives /data/.qvr2011.mdb.lock.
    return real.dir().filePath(QStringLiteral(".%1.lock").arg(real.fileName()));
}

QStringList databaseLockHolders(const QString& databasePath)
{
    struct stat lockFile { };
    // With no lock file, no program can hold the lock.
    if (::stat(QFile::encodeName(databaseLockPath(databasePath)).constData(), &lockFile) != 0)
        return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    // "1: FLOCK  ADVISORY  READ  1234 fd:00:5678 0 EOF"; a waiter's line has "->" after the
    // number. The device is left out: a layered file system shows another one than stat().
    const QString inode = QStringLiteral(":%1").arg(quint64(lockFile.st_ino));
    QStringList holders;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiter's line has "->" as its second field, so it fails the FLOCK test and is skipped.
        // For inode 5678, "fd:00:5678" ends with ":5678".
        if (fields.size() < 6 || fields[1] != "FLOCK" || !QString::fromLatin1(fields[5]).endsWith(inode))
            continue;
        bool ok = false;
        const qint64 pid = fields[4].toLongLong(&ok);
        // This process's own shared lock is not another holder.
        if (!ok || pid == ::getpid())
            continue;
        const QString name = processName(pid);
        const QString holder
            = QStringLiteral("%1（进程 %2）").arg(name.isEmpty() ? QStringLiteral("程序") : name).arg(pid);
        // A process that holds several descriptors on the file is named once.
        if (!holders.contains(holder))
            holders << holder;
    }
    return holders;
}

std::unique_ptr<DatabaseLock> DatabaseLock::shared(const QString& databasePath, int waitMs)
{
    const int fd = openLockFile(databaseLockPath(databasePath), true);
    // An object with no descriptor stands for "no lock held".
    if (fd < 0)
        return std::unique_ptr<DatabaseLock>(new DatabaseLock(kNoDescriptor));
    std::unique_ptr<DatabaseLock> lock(new DatabaseLock(fd));
    QElapsedTimer waited;
    waited.start();
    // EWOULDBLOCK means an exclusive holder (a restore). The lock is retried every 50 ms, so the
    // default 30000 ms allows about 600 tries.
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return std::unique_ptr<DatabaseLock>(new DatabaseLock(kNoDescriptor)); // no locks on this file system
        if (waited.elapsed() >= waitMs)
            throw DatabaseInUse(QStringLiteral("数据库 %1 正在由 %2 从备份恢复，请稍后再试。")
                                    .arg(databasePath, holdersText(databasePath)));
        QThread::msleep(50);
    }
    return lock;
}

std::unique_ptr<DatabaseLock> DatabaseLock::exclusive(const QString& databasePath)
{
    const QString path = databaseLockPath(databasePath);
    const int fd = openLockFile(path, true);
    // Unlike shared(), a lock file that cannot be made is an error here.
    if (fd < 0)
        throw Error(QStringLiteral("无法建立文件 %1，请检查数据库所在文件夹的权限。").arg(path),
                    QString::fromLocal8Bit(std::strerror(errno)));
    std::unique_ptr<DatabaseLock> lock(new DatabaseLock(fd));
    // Only EINTR is retried. Any holder, shared or exclusive, makes the call throw at once.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            throw DatabaseInUse(
                QStringLiteral("数据库 %1 正被其他程序使用：%2。").arg(databasePath, holdersText(databasePath)));
        throw Error(QStringLiteral("无法锁定数据库 %1。").arg(databasePath),
                    QString::fromLocal8Bit(std::strerror(errno)));
    }
    return lock;
}

DatabaseLock::~DatabaseLock()
{
    // Closing the descriptor releases the flock.
    if (m_descriptor != kNoDescriptor)
        ::close(m_descriptor);
}

WorkingDatabase openWorkingDatabase(const QString& path, const QString& password)
{
    WorkingDatabase working;
    working.lock = DatabaseLock::shared(path);
    working.connection = Connection::open(path, password);
    return working;
}

} // namespace qvr::data
