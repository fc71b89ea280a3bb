/*
 * Finds the temporary folder from the environment and the documents folder through Qt, then
 * derives the program's output folder under the documents folder, creating it when missing.
 */
#include "paths.h"

#include "error.h"

#include <QDir>
#include <QStandardPaths>

namespace qvr::paths {

QString temporaryFolder()
{
    // An empty variable counts as unset, so an empty Temp falls through to TMPDIR.
    QString folder = qEnvironmentVariable("Temp");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    return folder;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString personalFolder()
{
    const QString path = documentsFolder() + QStringLiteral("/QVR2009/");
    // The documents folder itself may not exist yet on a fresh account.
    if (!QDir(path).exists() && !QDir().mkpath(path))
        throw Error(QStringLiteral("无法创建文件夹 %1，请检查文档文件夹是否存在、是否可写。").arg(path));
    return path;
}

} // namespace qvr::paths
