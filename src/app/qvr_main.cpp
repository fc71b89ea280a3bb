// The desktop program. Until the shell lands it opens the local database (copied from
// the delivered one when missing), prints the installation's settings and exits.
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "data/global_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace qvr::data;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString databasePath;
    try {
        databasePath = ensureLocalDatabase(QDir::currentPath(), deliveredDatabasePath());
    } catch (const EngineError& e) {
        err << e.message() << Qt::endl;
        return 1;
    }

    TGlobalData data;
    const QStringList errors = data.DataModuleCreate(databasePath, databasePassword());
    for (const QString& message : errors)
        err << message << Qt::endl;
    if (!data.connection())
        return 1;

    out << "Qelmar院士候选人提名系统" << Qt::endl;
    out << "数据库：" << databasePath << Qt::endl;
    const char* keys[] = {"提名年份", "遴选部门类别ID", "遴选部门ID", "是否提名单位", "提名单位名称",
                          "提名单位负责人", "提名单位材料审查负责人", "是否分组", "软件版本"};
    for (const char* key : keys)
        out << "  " << QString::fromUtf8(key) << " = " << data.GetSetting(QString::fromUtf8(key)) << Qt::endl;
    return errors.isEmpty() ? 0 : 1;
}
