/*
 * Runs the data layer's backup functions through runInBackground, each on a worker thread with a
 * database connection of its own. The helper opens that connection inside the work, turns an open
 * failure into BackupError, and maps each backup stage onto the dialog's label and counts. The two
 * public functions differ only in which backup they call and which path they return.
 */
#include "backup_progress.h"

#include "background_work.h"
#include "data/backup.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"

#include <memory>

namespace qvr::widgets {

namespace {

const QString kCopying = QStringLiteral("正在备份数据…");

// Runs `backUp` on a connection of its own on a worker thread, its progress in the dialog.
QString backUpShowingProgress(QWidget* parent, const QString& databasePath, const QString& password,
                              const std::function<QString(data::Connection&, const data::BackupProgress&)>& backUp)
{
    // Written by the worker and read here only after runInBackground has joined the thread.
    QString written;
    runInBackground(parent, kCopying, [&](const WorkProgress& progress) {
        std::unique_ptr<data::Connection> connection;
        // Opened on the worker thread itself, so the work never uses a connection of the GUI
        // thread.
        try {
            connection = data::Connection::open(databasePath, password);
        } catch (const data::EngineError& e) {
            // Turns an open failure into BackupError, the one error type the public functions are
            // documented to throw.
            throw data::BackupError(e.message());
        }
        written = backUp(*connection, [&progress](data::BackupStage stage, qint64 done, qint64 total) {
            // Copying reports real counts; any other stage shows the checking label with a busy
            // bar (total 0).
            if (stage == data::BackupStage::Copying)
                progress(kCopying, done, total);
            else
                progress(QStringLiteral("正在检查备份…"), 0, 0);
        });
    });
    return written;
}

} // namespace

QString writeDatedBackupShowingProgress(QWidget* parent, const QString& databasePath, const QString& password)
{
    return backUpShowingProgress(
        parent, databasePath, password, [&password](data::Connection& source, const data::BackupProgress& progress) {
            // The current time is read on the worker thread when the backup starts and decides the
            // backup's date.
            return data::writeDatedBackup(source, password, QDateTime::currentDateTime(), progress);
        });
}

void writeBackupShowingProgress(QWidget* parent, const QString& databasePath, const QString& password,
                                const QString& target)
{
    backUpShowingProgress(parent, databasePath, password,
                          [&](data::Connection& source, const data::BackupProgress& progress) {
                              // The chosen path is returned only to fit the helper's QString
                              // result; the public function discards it.
                              data::writeBackup(source, password, target, progress);
                              return target;
                          });
}

} // namespace qvr::widgets
