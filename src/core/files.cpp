/*
 * Handles files that hold copies of personal data, kept readable by the owner only. A per-run
 * folder in the temporary folder carries machine, process and random parts in its name, so a later
 * run can find and delete the folders of runs that were killed. Temporary and new files are
 * created exclusively with owner-only permissions. Whole-file writes go through QSaveFile and
 * check the byte count, flush and fsync before commit. runFolder keeps its path in a
 * function-level static RunFolder, whose destructor removes the folder at normal exit in the
 * creating process.
 */
#include "files.h"

#include "error.h"
#include "paths.h"
#include "run_owner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace qvr::files {

namespace {

// That is 0600 for files and 0700 for folders.
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// The process's umask, read without changing it (umask() would, for a moment, for every
// thread); from Linux 4.7 on the kernel tells it.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // A line "Umask:\t0022" loses its first six characters, and the rest is read as
                // octal: 18, that is 022.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    // umask returns the old mask while setting 077, and the next line puts the old mask back at
    // once.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// The run folders of this user: "qvr-run-<uid>.<machine>.<process>.<random>".
QString runFolderPrefix()
{
    return QStringLiteral("qvr-run-%1.").arg(::getuid());
}

// The folder this run made; it goes when the program ends (not in a forked child, whose
// parent still works in it).
struct RunFolder {
    QString base;
    QString path;
    qint64 owner = 0;

    ~RunFolder()
    {
        // A forked child that exits normally also runs this destructor; comparing the process ID
        // keeps the child from deleting its parent's folder.
        if (!path.isEmpty() && owner == ::getpid())
            QDir(path).removeRecursively();
    }
};

} // namespace

void removeFoldersOfEndedRuns()
{
    const QString base = paths::temporaryFolder();
    static const QRegularExpression runName(
        QStringLiteral("^qvr-run-[0-9]+\\.([A-Za-z0-9-]+)\\.([0-9]+)\\.[0-9a-f]+$"));
    const QFileInfoList entries = QDir(base).entryInfoList({runFolderPrefix() + QLatin1Char('*')},
                                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = runName.match(entry.fileName());
        // The whole name must match, with capture 1 as the machine and capture 2 as the process
        // ID. Symbolic links and folders owned by another user are left alone even when they carry
        // the prefix.
        if (!entry.isSymLink() && entry.ownerId() == ::getuid() && match.hasMatch()
            && runs::ownerGone(match.captured(1), match.captured(2).toLongLong()))
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

QString runFolder()
{
    static RunFolder folder;
    const QString base = paths::temporaryFolder();
    // The folder is reused while the temporary folder is unchanged and the folder still exists. If
    // it was removed or Temp changed, a new one is made.
    if (!folder.path.isEmpty() && folder.base == base && QFileInfo(folder.path).isDir())
        return folder.path;
    removeFoldersOfEndedRuns();
    // mkdir fails on a name that already exists, so a collision just tries another random name, up
    // to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(base).filePath(runFolderPrefix()
                                                 + QStringLiteral("%1.%2.%3")
                                                       .arg(runs::machineName())
                                                       .arg(::getpid())
                                                       .arg(QRandomGenerator::global()->generate64(), 0, 16));
        // Made with its permissions, and only if new: a folder someone put there is not ours.
        if (QDir().mkdir(path, kOwnerOnlyFolder)) {
            folder.base = base;
            folder.path = path;
            folder.owner = ::getpid();
            return path;
        }
        // Once the base folder itself is missing, no retry can succeed.
        if (!QFileInfo(base).isDir())
            break;
    }
    throw Error(
        QStringLiteral("无法在临时文件夹 %1 中建立本程序的文件夹，请检查该文件夹是否存在、是否可写。").arg(base));
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first {
    }, second{};
    // stat follows links, so a symbolic link and its target, or two hard links, share device and
    // inode. If either stat fails, canonical paths decide, and a path that does not exist never
    // matches.
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

QString fileToReplace(const QString& path)
{
    const QFileInfo info(path);
    struct stat named { };
    // lstat looks at the name itself, not what a link names. ENOENT means nothing is there yet, so
    // the path can be created; any other failure gives an empty result.
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &named) != 0)
        return errno == ENOENT ? info.absoluteFilePath() : QString();
    if (S_ISREG(named.st_mode))
        return info.absoluteFilePath();
    if (!S_ISLNK(named.st_mode))
        return QString();
    const QString real = info.canonicalFilePath(); // empty for a link to nothing
    struct stat target { };
    // The link must end at an existing regular file.
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return QString();
    return real;
}

bool makeOwnerOnlyFolder(const QString& path)
{
    // An existing folder counts as success, and its permissions are left as they are.
    if (QFileInfo(path).isDir())
        return true;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Parents get default permissions and only the last folder is owner-only. The result of mkpath
    // is ignored; the isDir check at the end decides.
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    // Made with its permissions, not changed after: there is no moment others could look in.
    QDir().mkdir(absolute, kOwnerOnlyFolder);
    return QFileInfo(absolute).isDir();
}

bool openOwnerOnly(QSaveFile& file)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions are set right after opening, before any byte is written.
    file.setPermissions(kOwnerOnlyFile);
    return true;
}

QString writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!openOwnerOnly(file))
        return file.errorString();
    // QSaveFile takes a short write (a full disk, a size limit) for success and ignores a
    // failed sync: both are checked here, before the file takes the target's place.
    const qint64 written = file.write(bytes);
    QString failure;
    // With 100 bytes asked and 60 written, the message reads "只写入了 100 字节中的 60 字节"; a written
    // count of -1 is shown as 0.
    if (written != bytes.size())
        failure = file.error() != QFileDevice::NoError
                      ? file.errorString()
                      : QStringLiteral("只写入了 %1 字节中的 %2 字节，磁盘可能已满")
                            .arg(bytes.size())
                            .arg(std::max<qint64>(written, 0));
    else if (!file.flush())
        failure = file.errorString();
    else if (::fsync(file.handle()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (!failure.isEmpty()) {
        // cancelWriting discards the temporary file, so commit never runs and the target stays
        // untouched.
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

bool followUmask(const QString& path)
{
    // Under umask 022 this gives 0666 & ~022 = 0644; under 077 it gives 0600.
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~currentUmask()) == 0;
}

void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly makes an existing file an error, and the permissions apply at creation.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        throw Error(QStringLiteral("无法创建临时文件 %1，请检查临时文件夹是否可写。").arg(path), file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        // The partial file is removed before throwing, so nothing half-written stays behind.
        QFile::remove(path);
        throw Error(QStringLiteral("无法写入临时文件 %1，请检查磁盘是否已满。").arg(path), error);
    }
}

QString createTemporaryFile(const QString& extension, const QByteArray& bytes)
{
    const QString folder = runFolder();
    // QTemporaryFile creates the name exclusively and readable by the owner only.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("_XXXXXX") + extension));
    // Without this the QTemporaryFile would delete the file when it goes out of scope; the caller
    // removes it instead.
    file.setAutoRemove(false);
    if (!file.open())
        throw Error(
            QStringLiteral("无法在临时文件夹 %1 中建立临时文件，请检查该文件夹是否存在、是否可写。").arg(folder),
            file.errorString());
    QString path = file.fileName();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(path);
        throw Error(QStringLiteral("无法写入临时文件 %1，请检查磁盘是否已满。").arg(path), error);
    }
    return path;
}

ScopedFile::~ScopedFile()
{
    // An empty path removes nothing.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

} // namespace qvr::files
