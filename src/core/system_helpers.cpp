/*
 * Groups small system services the program shares: environment lookup, reserving unique temporary
 * names, writing owner-only files, removing a file when its scope ends, locating the documents
 * folder and an optional debug log. Functions hold no shared state between calls; the temporary
 * name is reserved by actually creating the file, so two callers never get the same name.
 */
#include "system_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace qvr {

QString envVar(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv(name.toLocal8Bit().constData()));
}

QString makeTempFileName(const QString& extension)
{
    QString folder = envVar(QStringLiteral("Temp"));
    if (folder.isEmpty())
        folder = envVar(QStringLiteral("TMPDIR"));
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");

    // O_EXCL makes the creation fail rather than reuse a name that exists.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Up to 100 random 32-bit numbers are tried, each printed in upper-case hexadecimal:
        // 0x1A2B gives "_1A2B.tmp". Only EEXIST leads to another try; any other open error throws
        // at once.
        const quint32 number = QRandomGenerator::global()->generate();
        const QString name = QDir(folder).filePath(QStringLiteral("_%1.tmp").arg(QString::number(number, 16).toUpper()));
        const QByteArray path = QFile::encodeName(name);
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw std::runtime_error(QStringLiteral("无法在临时文件夹 %1 中建立临时文件，请检查该文件夹是否存在、是否可写。（%2）")
                                         .arg(folder, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toStdString());
        }
        ::close(fd);
        // The empty file exists only to reserve the name; with an extension it is dropped, and
        // when name + extension (e.g. "_1A2B.tmp.docx") already exists a new number is tried.
        if (extension.isEmpty())
            return name;
        QFile::remove(name);
        const QString withExtension = name + extension;
        if (QFile::exists(withExtension))
            continue;
        return withExtension;
    }
    throw std::runtime_error(
        QStringLiteral("无法在临时文件夹 %1 中找到未被占用的临时文件名，请清理该文件夹后重试。").arg(folder).toStdString());
}

void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly refuses a file that already exists, and the owner-only permissions apply as the file
    // is created rather than being set afterwards.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(QStringLiteral("无法创建临时文件 %1，请检查临时文件夹是否可写。（%2）")
                                     .arg(path, file.errorString())
                                     .toStdString());
    // A short write or a failed flush closes and removes the file, so the caller sees either the
    // whole content or no file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(path);
        throw std::runtime_error(
            QStringLiteral("无法写入临时文件 %1，请检查磁盘是否已满。（%2）").arg(path, error).toStdString());
    }
}

ScopedFile::~ScopedFile()
{
    // A ScopedFile built with an empty path removes nothing.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QString specialFolder(int folder)
{
    // Only kPersonalFolder is answered; every other number yields an empty string.
    if (folder != kPersonalFolder)
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString personalFolder()
{
    const QString path = specialFolder(kPersonalFolder) + QStringLiteral("/QVR2009/");
    // The documents folder itself may not exist yet on a fresh account.
    if (!QDir(path).exists() && !QDir().mkpath(path))
        throw std::runtime_error(
            QStringLiteral("无法创建文件夹 %1，请检查文档文件夹是否存在、是否可写。").arg(path).toStdString());
    return path;
}

void debugTrace(const QString& text)
{
    // The variable is read on every call, and the log is reopened, appended to and closed each
    // time; a log that cannot be opened is skipped without notice.
    if (qgetenv("QVR_DEBUG_TRACE") != "1")
        return;
    QFile log(QStringLiteral("debug.log"));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&log);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ' ' << text << '\n';
}

} // namespace qvr
