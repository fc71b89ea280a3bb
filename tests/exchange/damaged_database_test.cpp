// A working database that cannot serve (damaged, or an exchange file put in its place) is
// named as such, with what to do, by the batch tool and by the check at start.
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/statement.h"
#include "exchange_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// Overwrites a few bytes inside the first page of the table: the file still opens.
void damageTable(Installation& at, const QString& table)
{
    // Reads the table's root page number from sqlite_master. Pages count from 1, so the page
    // starts at (page - 1) * pageSize, and the write lands 200 bytes into it. For example, page 5
    // with 4096-byte pages is written at 16584.
    const qint64 page = at.db
                            ->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = :t"),
                                     {{QStringLiteral("t"), table}})
                            .toLongLong();
    const qint64 pageSize = at.db->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    // The connection is closed before the file is written directly.
    at.db.reset();
    QFile file(at.path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((page - 1) * pageSize + 200);
    file.write(QByteArray(16, '\x5a'));
}

} // namespace

TEST(DamagedDatabase, TheBatchToolSaysTheDatabaseIsDamagedAndHowToRestoreIt)
{
    Installation sender;
    sender.beUnit(12);
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});

    Installation damaged;
    damaged.addCandidate(QStringLiteral("乙"), QStringLiteral("120"));
    // A dated backup is taken before the damage, so the tool has a backup to name in its advice.
    writeDatedBackup(*damaged.db, databasePassword(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    damageTable(damaged, QStringLiteral("候选人主要学历"));
    const QString out = damaged.folder.path(QStringLiteral("out.mdb"));
    const QStringList runs[] = {
        {QStringLiteral("backup"), QStringLiteral("--db"), damaged.path},
        {QStringLiteral("export"), QStringLiteral("--db"), damaged.path, QStringLiteral("--out"), out,
         QStringLiteral("--all")},
        {QStringLiteral("import"), QStringLiteral("--db"), damaged.path, file, QStringLiteral("--replace"),
         QStringLiteral("yes"), QStringLiteral("--committee"), QStringLiteral("no")},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.first().toStdString());
        const BatchRun run = runBatch(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("已损坏"))) << run.errors.toStdString();
        // The message must contain the exact restore command, with the damaged database and the
        // first dated backup.
        EXPECT_TRUE(run.errors.contains(
            QStringLiteral("qvr-batch restore --db %1 %2").arg(damaged.path, datedBackups(damaged.path).value(0))))
            << run.errors.toStdString();
        // Damage is not a passing fault, so the tool must not ask the user to retry.
        EXPECT_FALSE(run.errors.contains(QStringLiteral("请重试"))) << run.errors.toStdString();
        // The export must not leave an output file.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST(DamagedDatabase, AnExchangeFileInPlaceOfTheDatabaseIsFoundAtStartAndABackupOffered)
{
    Installation installation;
    installation.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    writeDatedBackup(*installation.db, databasePassword(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    const QString file = exportFile(installation, {installation.liveIdOf(QStringLiteral("110"))});
    installation.db.reset();
    // The database file is swapped for the exchange file exported just above.
    ASSERT_TRUE(QFile::remove(installation.path));
    ASSERT_TRUE(QFile::copy(file, installation.path));

    // checkDatabase names the exchange file as what sits in the database's place.
    EXPECT_TRUE(checkDatabase(installation.path, databasePassword()).contains(QStringLiteral("数据交换文件")));
    QStringList questions;
    // The callback records each question and answers yes. Exactly one question is expected, and
    // the yes leads to the outcome Restored.
    const StartupCheck check = checkDatabaseAtStart(installation.path, databasePassword(),
                                                    QStringLiteral(QVR_DELIVERED_DB), [&](const QString& q) {
                                                        questions << q;
                                                        return true;
                                                    });
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(QStringLiteral("数据交换文件"))) << questions.first().toStdString();
    EXPECT_EQ(check.outcome, StartupCheck::Outcome::Restored) << check.message.toStdString();
    // After the restore, checkDatabase finds nothing wrong.
    EXPECT_EQ(checkDatabase(installation.path, databasePassword()), QString());
}

TEST(DamagedDatabase, ADatabaseThatMayNotBeWrittenIsToldWithWhatToCheck)
{
    Installation sender;
    sender.beUnit(12);
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});
    Installation receiver;
    receiver.db.reset();
    // The file mounted read-only in a namespace of this run only: the superuser may not
    // write it either.
    QProcess process;
    // unshare -m gives the command a private mount namespace. There sh binds the database file
    // over itself read-only ($0 is the path), exits with 97 if that mount fails, and otherwise
    // replaces itself with the batch import.
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount --bind -o ro \"$0\" \"$0\" || exit 97; exec \"$@\""), receiver.path,
                   QStringLiteral(QVR_BATCH_PROGRAM), QStringLiteral("import"), QStringLiteral("--db"), receiver.path,
                   file, QStringLiteral("--replace"), QStringLiteral("yes"), QStringLiteral("--committee"),
                   QStringLiteral("no")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Skips when the read-only mount failed (97) or unshare itself reported an error.
    if (process.exitCode() == 97 || (process.exitCode() != 0 && errors.contains(QStringLiteral("unshare"))))
        GTEST_SKIP() << "no mount namespace here: " << errors.toStdString();
    EXPECT_EQ(process.exitCode(), 1);
    // The error must say the file is read-only and point to the permissions, not fall back to the
    // general message for the administrator.
    EXPECT_TRUE(errors.contains(QStringLiteral("数据库文件是只读的"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("请检查文件和文件夹的权限"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("请把以下信息告诉系统管理员"))) << errors.toStdString();
    receiver.db = Connection::open(receiver.path, databasePassword());
    // The refused import wrote nothing: the receiver still has no candidates.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人")), 0);
}
