#include "database_files.h"

#include "core/files.h"
#include "data/engine/engine_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qvr::data {

namespace {
// The installation's default database password, used when no other is configured.
constexpr const char* kDefaultDatabasePassword = "90671524";
} // namespace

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
    const QString programFolder
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(programFolder).absoluteFilePath(QStringLiteral("../share/qvr/") + QLatin1String(kLocalDatabaseName));
}

namespace {

// The engine marks a rollback journal as one to play back only once the journal is on the
// disk: until then the first bytes of its header are zero. A journal cut off by a crash
// before that point is ignored by the engine, which writes over it with the next change.
bool isUnmarkedRollbackJournal(const QString& path)
{
    QFile journal(path);
    char first = 0;
    return journal.open(QIODevice::ReadOnly) && journal.getChar(&first) && first == 0;
}

} // namespace

QString leftoverJournal(const QString& databasePath)
{
    // An empty journal holds no write to complete or undo.
    for (const char* suffix : {"-journal", "-wal"}) {
        const QFileInfo journal(databasePath + QLatin1String(suffix));
        if (!journal.exists() || (journal.isFile() && journal.size() == 0))
            continue;
        if (journal.isFile() && qstrcmp(suffix, "-journal") == 0 && isUnmarkedRollbackJournal(journal.filePath()))
            continue;
        return journal.filePath();
    }
    return QString();
}

QString ensureLocalDatabase(const QString& folder, const QString& deliveredPath)
{
    return ensureDatabaseFile(QDir(folder).absoluteFilePath(QLatin1String(kLocalDatabaseName)), deliveredPath);
}

QString userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .absoluteFilePath(QStringLiteral("qvr"));
}

QString workingDatabasePath(const QString& commandLineFile, const QString& workingFolder)
{
    if (!commandLineFile.isEmpty())
        return QDir(workingFolder).absoluteFilePath(commandLineFile);
    const QString configured = qEnvironmentVariable(kDatabasePathVariable);
    if (!configured.isEmpty())
        return QDir(workingFolder).absoluteFilePath(configured);
    const QString local = QDir(workingFolder).absoluteFilePath(QLatin1String(kLocalDatabaseName));
    if (QFileInfo::exists(local))
        return local;
    return QDir(userDataFolder()).absoluteFilePath(QLatin1String(kLocalDatabaseName));
}

QString ensureDatabaseFile(const QString& path, const QString& deliveredPath)
{
    const QString local = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(local))
        return local;
    // A fresh copy beside the journal of the missing file would take that journal for its
    // own when it is opened, and be damaged by it.
    const QString localJournal = leftoverJournal(local);
    if (!localJournal.isEmpty())
        throw EngineError(
            QStringLiteral("找不到数据库文件 %1，但它的日志文件 %2 还在。为免损坏数据，程序不会另建数据库；"
                           "请找回该数据库文件，或在确认不再需要后移走这个日志文件。")
                .arg(local, localJournal));
    if (!QFileInfo(deliveredPath).isFile())
        throw EngineError(QStringLiteral("找不到随系统提供的数据库 %1").arg(deliveredPath));
    const QString deliveredJournal = leftoverJournal(deliveredPath);
    if (!deliveredJournal.isEmpty())
        throw EngineError(QStringLiteral("随系统提供的数据库 %1 旁有未完成写入的日志文件 %2，它可能正被其他程序修改，"
                                         "暂不能复制。请稍后再试。")
                              .arg(deliveredPath, deliveredJournal));
    const QString folder = QFileInfo(local).absolutePath();
    // The folder holds the user's database and its backups.
    if (!files::makeOwnerOnlyFolder(folder))
        throw EngineError(QStringLiteral("无法创建文件夹 %1，请检查是否有权限在那里建立文件夹。").arg(folder));
    // Copy under a temporary name and rename, so that a failed copy leaves no half file.
    const QString partial = local + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(deliveredPath, partial)) {
        QFile::remove(partial);
        throw EngineError(QStringLiteral("无法复制数据库到 %1，请检查该文件夹是否可写、磁盘是否已满。").arg(local));
    }
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, local)) {
        QFile::remove(partial);
        throw EngineError(QStringLiteral("无法复制数据库到 %1，请检查该文件夹是否可写、磁盘是否已满。").arg(local));
    }
    return local;
}

} // namespace qvr::data
