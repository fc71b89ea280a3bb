// The batch tool's restore while the real desktop program has the same database open: the
// file is not replaced under the program, and the refusal names what holds it.
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "support/test_databases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::testing;

namespace {

// Whether the process has the file open, as the system sees it.
bool holdsOpen(qint64 pid, const QString& path)
{
    // The canonical path has symbolic links resolved, so it can be compared with the targets of
    // the descriptor links below.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    // Linux only: each entry under /proc/<pid>/fd is a symbolic link to whatever that descriptor
    // has open. If the process is gone or the folder can't be read, the list is empty and the
    // answer is false.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is included so that links to sockets, pipes and other targets that are not
    // regular files are listed as well. Only the link that points at the database matters.
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == wanted)
            return true;
    }
    return false;
}

// The result of one run of the batch tool. A status of -1 means it did not exit normally, so it
// can never equal an expected 0 or 1.
struct BatchRun {
    int status = -1;
    QString errors;
};

BatchRun runBatch(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QVR_BATCH_PROGRAM), arguments);
    // Waits at most a minute. The errors returned are whatever standard error holds by then.
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(RestoreWhileOpen, TheDesktopProgramsDatabaseIsNotReplacedUnderItAndTheRefusalNamesIt)
{
    TempFolder work;
    const QString database = copyDeliveredDatabase(work);
    const QString saved = work.path(QStringLiteral("saved.mdb"));
    {
        auto db = data::Connection::open(database, data::databasePassword());
        // The backup is taken before the insert, so the final row count of 0 shows that the saved
        // copy really replaced the file.
        data::writeBackup(*db, data::databasePassword(), saved);
        db->execute(QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 是否删除) VALUES ('甲', '110', '否')"));
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display. The temporary HOME keeps its
    // per-user files out of the real home folder.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), work.path(QStringLiteral("home")));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work.path(QString()));
    program.start(QStringLiteral(QVR_DESKTOP_PROGRAM), {QStringLiteral("--db"), database});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Open, and past its first start of the day, which writes a backup of its own.
    const auto started
        = [&] { return holdsOpen(program.processId(), database) && !data::datedBackups(database).isEmpty(); };
    // Polls every 50 ms for up to 30 seconds.
    while (!started() && waited.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_TRUE(started()) << "the program did not open the database";

    const QByteArray before = fileFingerprint(database);
    const QStringList backupsBefore = data::datedBackups(database);
    const BatchRun refused = runBatch({QStringLiteral("restore"), QStringLiteral("--db"), database, saved});
    EXPECT_EQ(refused.status, 1) << refused.errors.toStdString();
    // The refusal must name the holder as the program qvr with the desktop program's own process
    // id.
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("qvr（进程 %1）").arg(program.processId())))
        << refused.errors.toStdString();
    EXPECT_EQ(fileFingerprint(database), before);
    EXPECT_EQ(data::datedBackups(database), backupsBefore) << "a refused restore writes no backup";

    // Killing the program and waiting for it to end releases its hold on the file before the
    // second restore, which must then succeed with status 0.
    program.kill();
    program.waitForFinished();
    const BatchRun restored = runBatch({QStringLiteral("restore"), QStringLiteral("--db"), database, saved});
    EXPECT_EQ(restored.status, 0) << restored.errors.toStdString();
    EXPECT_EQ(data::Connection::open(database, data::databasePassword())
                  ->scalar(QStringLiteral("SELECT count(*) FROM 候选人"))
                  .toInt(),
              0);
}
