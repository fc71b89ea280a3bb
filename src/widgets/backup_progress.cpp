#include "backup_progress.h"

#include "background_work.h"
#include "data/backup.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"

namespace qvr::widgets {

QString writeDatedBackupShowingProgress(QWidget* parent, const QString& databasePath, const QString& password)
{
    const QString copying = QStringLiteral("正在备份数据…");
    QString written;
    runInBackground(parent, copying, [&](const WorkProgress& progress) {
        std::unique_ptr<data::Connection> connection;
        try {
            connection = data::Connection::open(databasePath, password);
        } catch (const data::EngineError& e) {
            throw data::BackupError(e.message());
        }
        written = data::writeDatedBackup(*connection, password, QDateTime::currentDateTime(),
                                         [&](data::BackupStage stage, qint64 done, qint64 total) {
                                             if (stage == data::BackupStage::Copying)
                                                 progress(copying, done, total);
                                             else
                                                 progress(QStringLiteral("正在检查备份…"), 0, 0);
                                         });
    });
    return written;
}

} // namespace qvr::widgets
