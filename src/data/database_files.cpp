#include "database_files.h"

#include "engine/engine_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvr::data {

namespace {
// The installation's default database password, used when no other is configured.
constexpr const char* kDefaultDatabasePassword = "90671524";
}

QString databasePassword()
{
    const QByteArray configured = qgetenv("QVR_DB_PASSWORD");
    return configured.isEmpty() ? QString::fromLatin1(kDefaultDatabasePassword) : QString::fromUtf8(configured);
}

QString deliveredDatabasePath()
{
    const QByteArray configured = qgetenv("QVR_DELIVERED_DB");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    const QString programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                                 : QDir::currentPath();
    return QDir(programFolder).absoluteFilePath(QStringLiteral("../share/qvr/") + QLatin1String(kLocalDatabaseName));
}

QString ensureLocalDatabase(const QString& folder, const QString& deliveredPath)
{
    const QString local = QDir(folder).absoluteFilePath(QLatin1String(kLocalDatabaseName));
    if (QFileInfo::exists(local))
        return local;
    if (!QFileInfo(deliveredPath).isFile())
        throw EngineError(QStringLiteral("找不到随系统提供的数据库 %1").arg(deliveredPath));
    // Copy under a temporary name and rename, so that a failed copy leaves no half file.
    const QString partial = local + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(deliveredPath, partial)) {
        QFile::remove(partial);
        throw EngineError(QStringLiteral("无法复制数据库到 %1").arg(local));
    }
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, local)) {
        QFile::remove(partial);
        throw EngineError(QStringLiteral("无法复制数据库到 %1").arg(local));
    }
    return local;
}

} // namespace qvr::data
