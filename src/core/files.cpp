#include "files.h"

#include "error.h"
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace qvr::files {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    struct stat first {
    }, second{};
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

QString fileToReplace(const QString& path)
{
    const QFileInfo info(path);
    struct stat named { };
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &named) != 0)
        return errno == ENOENT ? info.absoluteFilePath() : QString();
    if (S_ISREG(named.st_mode))
        return info.absoluteFilePath();
    if (!S_ISLNK(named.st_mode))
        return QString();
    const QString real = info.canonicalFilePath(); // empty for a link to nothing
    struct stat target { };
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return QString();
    return real;
}

bool makeOwnerOnlyFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    // Made with its permissions, not changed after: there is no moment others could look in.
    QDir().mkdir(absolute, kOwnerOnlyFolder);
    return QFileInfo(absolute).isDir();
}

bool openOwnerOnly(QSaveFile& file)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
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
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        throw Error(QStringLiteral("无法创建临时文件 %1，请检查临时文件夹是否可写。").arg(path), file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(path);
        throw Error(QStringLiteral("无法写入临时文件 %1，请检查磁盘是否已满。").arg(path), error);
    }
}

QString createTemporaryFile(const QString& extension, const QByteArray& bytes)
{
    const QString folder = paths::temporaryFolder();
    // QTemporaryFile creates the name exclusively and readable by the owner only.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("_XXXXXX") + extension));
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
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

} // namespace qvr::files
