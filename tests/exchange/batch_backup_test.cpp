// The batch tool's backup and restore, and its backup before an import, run as a program
// on real databases.
#include "data/backup.h"
#include "data/database_files.h"
#include "exchange_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// Opens its own connection to the file at path and returns the first column of sql's result as an
// int, so a file can be read after a batch process has finished without the fixture's connection.
int countIn(const QString& path, const QString& sql)
{
    return Connection::open(path, databasePassword())->scalar(sql).toInt();
}

} // namespace

// Every case runs the batch program on the same database and expects an exit status and a Chinese
// message on standard error. The cases give 2 to command-line mistakes and 1 to jobs that fail on
// their files. None of them, including the two backups that succeed, may change the database file.
TEST(BatchBackup, EachCommandEndsWithItsStatusAndSaysWhy)
{
    Installation installation;
    installation.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const QString db = installation.path;
    // The second case writes this file, and the last check of the test reads it, so that case has
    // to run before the check.
    const QString out = installation.folder.path(QStringLiteral("手动备份.mdb"));
    const QString damaged = installation.folder.path(QStringLiteral("损坏.mdb"));
    // damaged begins as a full backup whose bytes are then overwritten, so the restore case below
    // finds an existing file that no longer holds a sound database.
    writeBackup(*installation.db, databasePassword(), damaged);
    {
        // The inner braces close the file before the batch tool reads it.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The write starts 8192 bytes before the end and covers 4096 bytes, so the backup must be
        // longer than 8192 bytes for this to land inside it.
        file.seek(file.size() - 8192);
        file.write(QByteArray(4096, 'z'));
    }
    // none is never created, so it stands for a missing database or backup in the cases below.
    const QString none = installation.folder.path(QStringLiteral("none.mdb"));
    const struct {
        QStringList arguments;
        int status;
        QString message;
    } cases[] = {
        {{QStringLiteral("backup"), QStringLiteral("--db"), db},
         0,
         QStringLiteral("已备份数据库到 %1").arg(backupFolder(db))},
        {{QStringLiteral("backup"), QStringLiteral("--db"), db, QStringLiteral("--out"), out},
         0,
         QStringLiteral("已备份数据库到 %1").arg(out)},
        {{QStringLiteral("backup")}, 2, QStringLiteral("缺少 --db")},
        {{QStringLiteral("backup"), QStringLiteral("--db"), db, QStringLiteral("--out")},
         2,
         QStringLiteral("--out 缺少取值")},
        {{QStringLiteral("backup"), QStringLiteral("--db"), db, out}, 2, QStringLiteral("未知选项")},
        {{QStringLiteral("backup"), QStringLiteral("--db"), none}, 1, QStringLiteral("找不到数据库文件")},
        {{QStringLiteral("backup"), QStringLiteral("--db"), db, QStringLiteral("--out"), db},
         1,
         QStringLiteral("不能把数据库备份到它自己的文件上")},
        {{QStringLiteral("restore"), QStringLiteral("--db"), db}, 2, QStringLiteral("restore 需要一个")},
        {{QStringLiteral("restore"), QStringLiteral("--db"), db, out, out}, 2, QStringLiteral("restore 需要一个")},
        {{QStringLiteral("restore"), out}, 2, QStringLiteral("缺少 --db")},
        {{QStringLiteral("restore"), QStringLiteral("--db"), db, damaged}, 1, QStringLiteral("文件已损坏")},
        {{QStringLiteral("restore"), QStringLiteral("--db"), db, none}, 1, QStringLiteral("找不到备份文件")},
    };
    // The test's connection is dropped before the fingerprint is taken, so the batch processes run
    // with no handle held by the test and every case is compared against the file at rest.
    installation.db.reset();
    const QByteArray before = fileFingerprint(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const BatchRun run = runBatch(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
        // Checked after every case: neither a failing command nor a successful backup may alter
        // the database file.
        EXPECT_EQ(fileFingerprint(db), before);
    }
    // Only the plain backup case writes a dated copy, and the failed restores must not add one, so
    // exactly one is found.
    EXPECT_EQ(datedBackups(db).size(), 1);
    // The --out case wrote a full copy: the candidate added before the run is in it.
    EXPECT_EQ(countIn(out, QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '110'")), 1);
}

TEST(BatchBackup, RestoreReplacesTheDatabaseAndKeepsItFirst)
{
    Installation installation;
    installation.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const QString saved = installation.folder.path(QStringLiteral("saved.mdb"));
    // saved is taken while only one candidate exists.
    ASSERT_EQ(
        runBatch({QStringLiteral("backup"), QStringLiteral("--db"), installation.path, QStringLiteral("--out"), saved})
            .status,
        0);
    // After this the live database has two candidates and saved still has one, so the two can be
    // told apart after the restore.
    installation.addCandidate(QStringLiteral("乙"), QStringLiteral("120"));
    // The test's connection is closed before the restore replaces the file.
    installation.db.reset();

    const BatchRun run = runBatch({QStringLiteral("restore"), QStringLiteral("--db"), installation.path, saved});
    // The restore's message says where the old database was kept.
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("恢复前的数据库已保存为"))) << run.errors.toStdString();
    // One candidate means the database now holds what saved held.
    EXPECT_EQ(countIn(installation.path, QStringLiteral("SELECT count(*) FROM 候选人")), 1);
    // The database from before the restore, with both candidates, is kept as the single dated
    // copy, so the restore can be undone.
    const QStringList backups = datedBackups(installation.path);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(countIn(backups.first(), QStringLiteral("SELECT count(*) FROM 候选人")), 2);
}

TEST(BatchBackup, AnImportKeepsTheDatabaseFirstAndDoesNotRunWithoutThatCopy)
{
    Installation sender;
    sender.beDepartment(12);
    sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const QString file = sender.folder.path(QStringLiteral("all.mdb"));
    // The exchange file holds the sender's candidates and is imported twice below.
    ASSERT_EQ(runBatch({QStringLiteral("export"), QStringLiteral("--db"), sender.path, QStringLiteral("--out"), file,
                        QStringLiteral("--all")})
                  .status,
              0);
    Installation receiver;
    receiver.beDepartment(12);
    receiver.addCandidate(QStringLiteral("乙"), QStringLiteral("120"));
    // The copy that has to come first cannot be written: a file holds the folder's name.
    QFile(backupFolder(receiver.path)).open(QIODevice::WriteOnly);
    // A dump of the whole receiver, compared after the failed import to show that not one row
    // changed.
    const QStringList before = dumpDatabase(*receiver.db);
    const QStringList import{
        QStringLiteral("import"), QStringLiteral("--db"),        receiver.path,       file, QStringLiteral("--replace"),
        QStringLiteral("yes"),    QStringLiteral("--committee"), QStringLiteral("no")};
    // The same argument list is run twice: first while the backup cannot be written, then after
    // the obstacle is removed.
    BatchRun run = runBatch(import);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("导入前备份数据库失败，没有导入任何数据")))
        << run.errors.toStdString();
    EXPECT_EQ(dumpDatabase(*receiver.db), before);

    // With the blocking file gone, the backup folder can be created and the same import goes
    // through.
    QFile::remove(backupFolder(receiver.path));
    run = runBatch(import);
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    // The local candidate plus the imported one gives 2.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人")), 2);
    const QStringList backups = datedBackups(receiver.path);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(dumpDatabase(*Connection::open(backups.first(), databasePassword())), before)
        << "the backup holds the database as it was before the import";
}

TEST(BatchBackup, ARestoreDuringAnImportLosesNoCommittedImport)
{
    Installation sender;
    sender.beDepartment(12);
    QList<qint64> ids;
    // Numbers are zero-padded to three digits, so candidate 7 gets N007 and every imported number
    // starts with N.
    for (int n = 1; n <= 40; ++n)
        ids << sender.addCandidate(QStringLiteral("候选人%1").arg(n),
                                   QStringLiteral("N%1").arg(n, 3, 10, QLatin1Char('0')));
    const QString file = exportFile(sender, ids, QStringLiteral("all.mdb"));
    // Counts only rows whose number starts with N, that is the rows that came from the file.
    const QString imported = QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 LIKE 'N%'");

    // The timing differs from run to run, so the race is tried four times, each on a new receiver.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Installation receiver;
        receiver.beDepartment(12);
        const QString saved = receiver.folder.path(QStringLiteral("saved.mdb"));
        // saved holds the empty receiver. Restoring it after the import's commit would lose all 40
        // rows unless the restore keeps the database first.
        writeBackup(*receiver.db, databasePassword(), saved);
        receiver.db.reset();

        // Another writer keeps the import waiting for its transaction a while, long enough
        // for the restore to come in between the import's copy and its commit.
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The helper gets the database password through QVR_DB_PASSWORD in its environment.
        environment.insert(QStringLiteral("QVR_DB_PASSWORD"), databasePassword());
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(QVR_WRITE_LOCK_HOLDER),
                     {receiver.path, QStringLiteral("immediate"), QStringLiteral("2000")});
        // The import starts only after the helper has written output, so the helper is already
        // running when the import begins.
        ASSERT_TRUE(writer.waitForReadyRead(30000));
        QProcess import;
        import.setReadChannel(QProcess::StandardError);
        import.start(QStringLiteral(QVR_BATCH_PROGRAM),
                     {QStringLiteral("import"), QStringLiteral("--db"), receiver.path, file,
                      QStringLiteral("--replace"), QStringLiteral("no"), QStringLiteral("--committee"),
                      QStringLiteral("no")});
        // Kept so the test can match a refused restore's message, which names the running import
        // by this process number.
        const qint64 importer = import.processId();
        QString importSaid;
        // Reads standard error until the import reports its backup before import, or until 30 s
        // pass with no output. The restore is started right after that point.
        while (!importSaid.contains(QStringLiteral("导入前已备份")) && import.waitForReadyRead(30000))
            importSaid += QString::fromUtf8(import.readAllStandardError());
        const BatchRun restore = runBatch({QStringLiteral("restore"), QStringLiteral("--db"), receiver.path, saved});
        ASSERT_TRUE(import.state() == QProcess::NotRunning || import.waitForFinished(120000));
        ASSERT_TRUE(writer.state() == QProcess::NotRunning || writer.waitForFinished(30000));
        importSaid += QString::fromUtf8(import.readAllStandardError());

        // A restore may refuse while the import runs, but then it has to name the import process.
        if (restore.status != 0) {
            EXPECT_TRUE(restore.errors.contains(QStringLiteral("qvr-batch（进程 %1）").arg(importer)))
                << restore.errors.toStdString();
        }
        // found is the largest count over the database and every dated copy. For example, if the
        // restore lands after the commit, the database is back to 0 rows and the copy kept by the
        // restore has 40, so found is 40.
        if (import.exitCode() == 0) {
            // What the import committed is in the database, or in the copy the restore kept.
            receiver.db = Connection::open(receiver.path, databasePassword());
            int found = receiver.count(imported);
            for (const QString& backup : datedBackups(receiver.path))
                found = std::max(found, Connection::open(backup, databasePassword())->scalar(imported).toInt());
            EXPECT_EQ(found, 40) << "import: " << importSaid.toStdString()
                                 << "\nrestore: " << restore.errors.toStdString();
        }
    }
}

TEST(BatchBackup, OnlyARegularFileOrNothingIsReplacedByAnExportOrABackup)
{
    Installation installation;
    installation.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    installation.db.reset();
    const QString pipe = installation.folder.path(QStringLiteral("管道.mdb"));
    // A named pipe: a target that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString nothing = installation.folder.path(QStringLiteral("断开.mdb"));
    // Links to a name that is never created, so nothing sits behind the link.
    ASSERT_TRUE(QFile::link(installation.folder.path(QStringLiteral("none.mdb")), nothing));
    QStringList targets{pipe, nothing};
    // A device node of our own (the one /dev/null is): only root may make one.
    const QString device = installation.folder.path(QStringLiteral("设备.mdb"));
    // If mknod fails (the run is not root), the device case is skipped and only the pipe and the
    // dangling link are tried.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        targets << device;

    for (const QString& target : targets) {
        for (const QStringList& command :
             {QStringList{QStringLiteral("export"), QStringLiteral("--db"), installation.path, QStringLiteral("--out"),
                          target, QStringLiteral("--all")},
              QStringList{QStringLiteral("backup"), QStringLiteral("--db"), installation.path, QStringLiteral("--out"),
                          target}}) {
            SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
            // Both export and backup must refuse each target with status 1.
            const BatchRun run = runBatch(command);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.errors.contains(QStringLiteral("不是普通文件"))) << run.errors.toStdString();
            struct stat after { };
            // lstat looks at the name itself and not at what it points to, so a link replaced by a
            // regular file would show up here.
            EXPECT_EQ(::lstat(QFile::encodeName(target).constData(), &after), 0);
            EXPECT_FALSE(S_ISREG(after.st_mode)) << "the target was replaced";
        }
    }
    // A link to a regular file is followed: the file it names takes the copy.
    const QString real = installation.folder.path(QStringLiteral("存档.mdb"));
    // An empty regular file behind the link, which the backup may overwrite.
    QFile(real).open(QIODevice::WriteOnly);
    const QString link = installation.folder.path(QStringLiteral("存档链接.mdb"));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_EQ(
        runBatch({QStringLiteral("backup"), QStringLiteral("--db"), installation.path, QStringLiteral("--out"), link})
            .status,
        0);
    // The link itself is kept; only the file it names received the copy.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(countIn(real, QStringLiteral("SELECT count(*) FROM 候选人")), 1);
}

TEST(BatchBackup, TheDatabaseUnderAnotherNameIsNeverAnExportBackupImportOrRestoreFile)
{
    Installation installation;
    installation.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    installation.db.reset();
    const QString real = installation.path;
    // The same file through a linked folder, a second hard link and, where this run may
    // mount, a bind mount of its folder.
    const QString linkedFolder = installation.folder.path(QStringLiteral("链接文件夹"));
    // A symbolic link to the database's folder, so the database can be reached by a second path.
    ASSERT_TRUE(QFile::link(QFileInfo(real).absolutePath(), linkedFolder));
    const QString hardLink = installation.folder.path(QStringLiteral("硬链接.mdb"));
    // A hard link: a second name for the same file with no link to follow.
    ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(hardLink).constData()), 0);
    QStringList otherNames{QDir(linkedFolder).filePath(QFileInfo(real).fileName()), hardLink};
    const QString mountPoint = installation.folder.path(QStringLiteral("挂载"));
    QDir().mkpath(mountPoint);
    // Binding needs the right to mount. If mount fails, mounted stays false and that name is not
    // tried.
    const bool mounted = QProcess::execute(QStringLiteral("mount"),
                                           {QStringLiteral("--bind"), QFileInfo(real).absolutePath(), mountPoint})
        == 0;
    if (mounted)
        otherNames << QDir(mountPoint).filePath(QFileInfo(real).fileName());
    // Compared after every command to show that the database was never written.
    const QByteArray before = fileFingerprint(real);

    for (const QString& other : otherNames) {
        for (const QStringList& command :
             {QStringList{QStringLiteral("export"), QStringLiteral("--db"), real, QStringLiteral("--out"), other,
                          QStringLiteral("--all")},
              QStringList{QStringLiteral("backup"), QStringLiteral("--db"), real, QStringLiteral("--out"), other},
              QStringList{QStringLiteral("import"), QStringLiteral("--db"), real, other, QStringLiteral("--replace"),
                          QStringLiteral("yes"), QStringLiteral("--committee"), QStringLiteral("no")},
              QStringList{QStringLiteral("restore"), QStringLiteral("--db"), real, other}}) {
            SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
            const BatchRun run = runBatch(command);
            // All four commands must fail on each other name, whether it is used as target or as
            // source.
            EXPECT_EQ(run.status, 1) << run.errors.toStdString();
            EXPECT_EQ(fileFingerprint(real), before);
        }
    }
    if (mounted)
        QProcess::execute(QStringLiteral("umount"), {mountPoint});
    // The database still has as many tables as the delivered database, so no command put an
    // exchange file or anything else in its place.
    EXPECT_EQ(countIn(real, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
              countIn(QStringLiteral(QVR_DELIVERED_DB),
                      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")));
}
