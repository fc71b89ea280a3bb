// Backups, their checks, the restore and the start-up check, on real encrypted databases.
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "support/test_databases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// The delivered database, passed where the code under test needs the schema it expects, and opened
// as the reference connection in the schema test.
const QString kDelivered = QStringLiteral(QVR_DELIVERED_DB);

QStringList candidateNames(Connection& db)
{
    QStringList names;
    // Ordered by ID, so names come back in the order they were added; the query has no filter on
    // the deletion flag.
    Statement statement(db, QStringLiteral("SELECT 姓名 FROM 候选人 ORDER BY ID"));
    while (statement.step())
        names << statement.value(0).toString();
    return names;
}

QStringList candidateNames(const QString& path)
{
    // Opens its own connection, so it reads what is on disk; the connection is closed at the end
    // of this statement.
    return candidateNames(*Connection::open(path, databasePassword()));
}

void addCandidate(Connection& db, const QString& name)
{
    // The one parameter fills both the name and the number column, so each call needs only a name.
    db.execute(QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 是否删除) VALUES (:n, :n, '否')"),
               {{QStringLiteral("n"), name}});
}

int permissions(const QString& path)
{
    struct stat info { };
    // Only the permission bits are kept, to compare with octal values such as 0600; -1 when the
    // path cannot be read.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Overwrites four pages in the middle of the file (there, of the schema: it no longer
// opens), or near its end (of a table: it opens, and reading them fails).
void damage(const QString& path, bool nearTheEnd = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The middle offset is rounded down to a multiple of 1024 by clearing the low ten bits: a file
    // of 1,000,000 bytes is written from 499,712. Near the end, writing starts 8192 bytes before
    // the end, so the last 4096 bytes stay as they were.
    ASSERT_TRUE(file.seek(nearTheEnd ? file.size() - 8192 : (file.size() / 2) & ~qint64(1023)));
    file.write(QByteArray(4096, '\x5a'));
}

// A journal of an unfinished write beside the file (its content is never read here).
void writeJournal(const QString& path)
{
    // The name the engine looks for beside a database file, so the file under test counts as
    // having an unfinished write.
    QFile journal(path + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(512, '\x01'));
}

void onFile(const QString& path, const QString& sql)
{
    // The connection lives only for this statement, so the change is on disk and the file is
    // closed before any check opens it.
    Connection::open(path, databasePassword())->executeScript(sql);
}

// A copy of the database encrypted with another password: a backup keeps the database's key.
void copyWithAnotherKey(Connection& db, const QString& path)
{
    // Makes an empty database under the other password, attaches it with that key and exports
    // schema and rows into it, so the copy holds the same data under a different key.
    Connection::createDatabase(path, QStringLiteral("another password"));
    db.execute(QStringLiteral("ATTACH DATABASE :file AS other KEY 'another password'"),
               {{QStringLiteral("file"), path}});
    db.scalar(QStringLiteral("SELECT sqlcipher_export('other')"));
    db.execute(QStringLiteral("DETACH DATABASE other"));
}

// Gives the file its own time, as a copy keeps it or a clock sets it.
void setFileTime(const QString& path, const QDateTime& when)
{
    QFile file(path);
    // setFileTime needs an open file; ReadWrite keeps the contents untouched.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// The time a dated backup's name says ("qvr2011-20250102-000000-2.mdb").
QDateTime timeInName(const QString& name)
{
    // "qvr2011-" is eight characters, and the next fifteen are the date and time:
    // "qvr2011-20250102-000000-2.mdb" gives 2 January 2025, 00:00:00, and the "-2" suffix is
    // ignored.
    return QDateTime::fromString(name.mid(8, 15), QStringLiteral("yyyyMMdd-HHmmss"));
}

// The name of a file of a process that has ended, as one killed would leave it: the
// temporaries' names carry their program's process ID.
QString nameOfAnEndedProgram(const QString& pattern)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ended.waitForFinished();
    return pattern.arg(ended.processId());
}

// The files of a folder, hidden ones too, sorted.
QStringList entries(const QString& folder)
{
    // QDir::Hidden is needed because the temporaries and the lock file start with a dot.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// A database that passes its checks, in a folder of its own, with one candidate.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh copy of the delivered database in its own folder, with one
        // candidate so copies can be told apart by their rows.
        databasePath = copyDeliveredDatabase(folder);
        db = Connection::open(databasePath, databasePassword());
        addCandidate(*db, QStringLiteral("甲"));
    }
    // The backup folder lies beside the database, inside the test's folder.
    QString backups() const { return folder.path(kBackupFolderName); }
    // A copy of the database as it is now, outside the backup folder.
    QString copyNow(const QString& name)
    {
        // The copy lies outside the backup folder, so it is not counted among the dated backups or
        // pruned.
        const QString path = folder.path(name);
        writeBackup(*db, databasePassword(), path);
        return path;
    }

    TempFolder folder;
    QString databasePath;
    // Stands for the program's own connection; tests reset it whenever the file must be closed,
    // before a restore or before damaging the file.
    std::unique_ptr<Connection> db;
};

} // namespace

TEST_F(BackupTest, ACopyIsConsistentKeyedAndOwnerOnlyWhileAnotherConnectionWrites)
{
    auto writer = Connection::open(databasePath, databasePassword());
    // The writer holds an open write transaction with an uncommitted row while both backups are
    // taken.
    writer->execute(QStringLiteral("BEGIN IMMEDIATE"));
    addCandidate(*writer, QStringLiteral("未提交"));

    const QDateTime when(QDate(2026, 12, 15), QTime(9, 30, 12));
    const QString first = writeDatedBackup(*db, databasePassword(), when);
    // The same time twice: the second backup gets a "-2" suffix instead of replacing the first.
    const QString second = writeDatedBackup(*db, databasePassword(), when);
    EXPECT_EQ(first, QDir(backups()).absoluteFilePath(QStringLiteral("qvr2011-20261215-093012.mdb")));
    EXPECT_EQ(second, QDir(backups()).absoluteFilePath(QStringLiteral("qvr2011-20261215-093012-2.mdb")));
    writer->execute(QStringLiteral("COMMIT")); // the backup did not keep the writer out

    for (const QString& path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(permissions(path), 0600);
        // The uncommitted row of the writer is not in either copy.
        EXPECT_EQ(candidateNames(path), QStringList{QStringLiteral("甲")}) << "committed rows only";
        EXPECT_EQ(checkBackupFile(path, databasePassword(), db.get()), QString());
        // The copies open only with the database's password.
        EXPECT_THROW(Connection::open(path, QStringLiteral("another password")), EngineError);
    }
    // The backup folder itself is closed to group and others.
    EXPECT_EQ(permissions(backups()), 0700);
    QStringList written{QFileInfo(first).fileName(), QFileInfo(second).fileName()};
    written.sort();
    EXPECT_EQ(entries(backups()), written) << "no temporary is left";
    // Newest first, so the second backup, written later at the same nominal time, leads the list.
    EXPECT_EQ(datedBackups(databasePath), (QStringList{second, first}));
    EXPECT_TRUE(hasBackupOfDay(databasePath, QDate(2026, 12, 15)));
    EXPECT_FALSE(hasBackupOfDay(databasePath, QDate(2026, 12, 16)));

    // A chosen file is replaced whole; the database itself is never a target.
    const QString chosen = folder.path(QStringLiteral("手动.mdb"));
    // The chosen file is made beforehand, empty, so the backup has to replace an existing file.
    QFile(chosen).open(QIODevice::WriteOnly);
    writeBackup(*db, databasePassword(), chosen);
    // Written after the commit, so the writer's row is now in the copy.
    EXPECT_EQ(candidateNames(chosen), (QStringList{QStringLiteral("甲"), QStringLiteral("未提交")}));
    EXPECT_EQ(permissions(chosen), 0600);
    const QByteArray before = fileFingerprint(databasePath);
    // Choosing the database as the target throws, and its bytes are compared before and after to
    // show it was not touched.
    EXPECT_THROW(writeBackup(*db, databasePassword(), databasePath), BackupError);
    EXPECT_EQ(fileFingerprint(databasePath), before);
}

TEST_F(BackupTest, ACopyTakenWhileAnotherWriterCommitsHoldsItsWholeTransaction)
{
    // The writer's transaction is larger than its cache: its pages reach the database file
    // before the commit, while the journal beside it holds the old ones.
    std::atomic<bool> writing{false};
    // Set by the writer when it fails, so the main thread can stop with an assertion instead of
    // trusting a copy taken without a writer.
    std::atomic<bool> writerFailed{false};
    std::thread writer([&] {
        try {
            auto other = Connection::open(databasePath, databasePassword());
            other->execute(QStringLiteral("PRAGMA cache_size = 8"));
            other->execute(QStringLiteral("BEGIN IMMEDIATE"));
            for (int i = 0; i < 40; ++i)
                other->execute(QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID, 照片) VALUES (:id, :photo)"),
                               {{QStringLiteral("id"), 1000 + i},
                                {QStringLiteral("photo"), QByteArray(64 * 1024, char('a' + i % 26))}});
            // Set only after all 40 rows are written, so the backup starts while the transaction
            // is large and still open.
            writing = true;
            // Keeps the transaction open long enough for the backup to begin before the commit.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            other->execute(QStringLiteral("COMMIT"));
        } catch (const EngineError&) {
            writerFailed = true;
            // Also set on failure, so the waiting loop below ends instead of spinning forever.
            writing = true;
        }
    });
    while (!writing)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Confirms the situation the test needs: a journal beside the file while the writer's pages
    // are in it.
    EXPECT_TRUE(QFileInfo::exists(databasePath + QStringLiteral("-journal")));
    QString copy;
    EXPECT_NO_THROW(copy = writeDatedBackup(*db, databasePassword()));
    // Joined before any assertion can return early, because destroying a thread that can still be
    // joined ends the program.
    writer.join();
    ASSERT_FALSE(writerFailed);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(checkBackupFile(copy, databasePassword(), db.get()), QString());
    // All 40 rows are in the copy, so it holds the whole transaction and not part of it.
    EXPECT_EQ(Connection::open(copy, databasePassword())
                  ->scalar(QStringLiteral("SELECT count(*) FROM 候选人补充信息 WHERE 候选人ID >= 1000"))
                  .toInt(),
              40)
        << "the copy waited for the commit";
}

TEST_F(BackupTest, ACopyTakenAfterAProgramDiedMidWriteHoldsTheStateBeforeThatWrite)
{
    // A child writes more than its cache holds, so its pages reach the file, and dies
    // without committing: the journal beside the file is hot.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child opens its own connection rather than using one from before the fork.
    if (child == 0) {
        auto writer = Connection::open(databasePath, databasePassword());
        writer->execute(QStringLiteral("PRAGMA cache_size = 8"));
        writer->execute(QStringLiteral("BEGIN IMMEDIATE"));
        addCandidate(*writer, QStringLiteral("未提交"));
        for (int i = 0; i < 40; ++i)
            writer->execute(QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID, 照片) VALUES (:id, :photo)"),
                            {{QStringLiteral("id"), 1000 + i}, {QStringLiteral("photo"), QByteArray(64 * 1024, 'x')}});
        ::_exit(0);
    }
    int status = 0;
    // Waits for the child so its process has ended and the journal it left is hot.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFileInfo::exists(databasePath + QStringLiteral("-journal")));

    // The backup is taken through the program's own connection while the hot journal still lies
    // beside the file.
    const QString copy = writeDatedBackup(*db, databasePassword());
    EXPECT_EQ(checkBackupFile(copy, databasePassword(), db.get()), QString());
    // The copy holds only the row from before the child's write: neither the candidate nor the 40
    // photos the child added.
    EXPECT_EQ(candidateNames(copy), QStringList{QStringLiteral("甲")});
    EXPECT_EQ(Connection::open(copy, databasePassword())
                  ->scalar(QStringLiteral("SELECT count(*) FROM 候选人补充信息 WHERE 候选人ID >= 1000"))
                  .toInt(),
              0);
}

TEST_F(BackupTest, ABackupThatCannotBeTakenOrCheckedLeavesTheEarlierFileAsItWas)
{
    // The earlier file holds only the first candidate; the second, added next, would show in it if
    // an overwrite went through.
    const QString earlier = copyNow(QStringLiteral("存档.mdb"));
    addCandidate(*db, QStringLiteral("乙"));
    const struct {
        const char* name;
        QString password;
        bool inTransaction;
        const char* reason;
    } cases[] = {
        {"a password that does not open the copy", QStringLiteral("another password"), false,
         "不是用本系统的数据库密码加密的"},
        {"the database inside a transaction", databasePassword(), true, "事务"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = fileFingerprint(earlier);
        const QStringList beside = entries(folder.path(QString()));
        // A transaction opened on the program's own connection; the backup must refuse while it is
        // open.
        if (c.inTransaction)
            db->execute(QStringLiteral("BEGIN"));
        try {
            writeBackup(*db, c.password, earlier);
            // Reached only when writeBackup did not throw.
            ADD_FAILURE() << "written";
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
        }
        // Rolled back so the next case starts outside a transaction.
        if (c.inTransaction)
            db->execute(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(fileFingerprint(earlier), before);
        // The folder holds the same files as before, so a refused backup leaves no temporary
        // behind.
        EXPECT_EQ(entries(folder.path(QString())), beside) << "no temporary is left";
    }
    EXPECT_EQ(candidateNames(earlier), QStringList{QStringLiteral("甲")});
}

TEST_F(BackupTest, ThePruningKeepsTheNewestAsTheSettingSays)
{
    const struct {
        const char* stored; // nullptr: no row
        int kept;
    } counts[] = {{nullptr, 20}, {"5", 5}, {" 7 ", 7}, {"abc", 20}, {"0", 20}, {"-3", 20}, {"", 20}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        // The row is removed before each case so every case starts from no setting.
        db->execute(QStringLiteral("DELETE FROM 下发系统设置 WHERE 字段 = :k"),
                    {{QStringLiteral("k"), kKeptBackupsKey}});
        if (c.stored)
            db->execute(QStringLiteral("INSERT INTO 下发系统设置 (字段, 值) VALUES (:k, :v)"),
                        {{QStringLiteral("k"), kKeptBackupsKey}, {QStringLiteral("v"), QString::fromUtf8(c.stored)}});
        EXPECT_EQ(keptBackupCount(*db), c.kept);
    }
    storeKeptBackupCount(*db, 3);
    EXPECT_EQ(keptBackupCount(*db), 3);

    // Temporaries carry their program's PID: the dead one's has ended and must be removed, the
    // live one carries this process's PID and must stay.
    const QString deadTemporary = nameOfAnEndedProgram(QStringLiteral(".qvr2011.%1.1f.tmp"));
    const QString liveTemporary = QStringLiteral(".qvr2011.%1.2e.tmp").arg(::getpid());
    const QStringList older{
        QStringLiteral("qvr2011-20250101-000000.mdb"), QStringLiteral("qvr2011-20250102-000000.mdb"),
        QStringLiteral("qvr2011-20250102-000000-2.mdb"), QStringLiteral("qvr2011-20250103-120000.mdb")};
    // Files that do not have the exact dated-backup name, including a damaged file's kept copy,
    // are never pruned.
    const QStringList others{QStringLiteral("notes.txt"), QStringLiteral("other-20250101-000000.mdb"),
                             QStringLiteral("qvr2011-20250101-000000-损坏.mdb"), liveTemporary};
    QDir().mkpath(backups());
    for (const QString& name : older + others + QStringList{deadTemporary})
        QFile(QDir(backups()).filePath(name)).open(QIODevice::WriteOnly);
    // Each file's time is set to the one its name says, so file time and name agree.
    for (const QString& name : older)
        setFileTime(QDir(backups()).filePath(name), timeInName(name));

    // With three kept, the new backup and the two newest older ones remain: 3 January, then the
    // "-2" file of 2 January. That file and the plain 2 January one have the same time, yet the
    // one with the suffix counts as newer.
    const QString newest = writeDatedBackup(*db, databasePassword(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    EXPECT_EQ(
        datedBackups(databasePath),
        (QStringList{newest, QDir(backups()).absoluteFilePath(older[3]), QDir(backups()).absoluteFilePath(older[2])}));
    QStringList expected = others + QStringList{QFileInfo(newest).fileName(), older[2], older[3]};
    expected.sort();
    EXPECT_EQ(entries(backups()), expected) << "other files and the temporaries of running programs stay";
}

TEST_F(BackupTest, TheCheckRefusesABadFileWithItsReason)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* reason;
    } cases[] = {
        {"sound", [](const QString&) {}, ""},
        {"damaged schema", [](const QString& p) { damage(p); }, "文件已损坏"},
        {"a damaged table", [](const QString& p) { damage(p, true); }, "文件已损坏（完整性检查未通过）"},
        {"another key",
         [this](const QString& p) {
             // The copy is removed and rebuilt at the same name under the other key.
             QFile::remove(p);
             copyWithAnotherKey(*db, p);
         },
         "不是用本系统的数据库密码加密的"},
        {"not a database",
         [](const QString& p) {
             QFile file(p);
             file.open(QIODevice::WriteOnly);
             file.write(QByteArray(8192, 'x'));
         },
         "不是本系统的数据库"},
        {"a table missing", [](const QString& p) { onFile(p, QStringLiteral("DROP TABLE 候选人主要成果")); },
         "文件中缺少表“候选人主要成果”"},
        {"a column missing",
         [](const QString& p) {
             // The table is rebuilt without its expected column, so only the column check can
             // catch it.
             onFile(p, QStringLiteral("DROP TABLE 增选年度; CREATE TABLE 增选年度 (其他 INTEGER)"));
         },
         "文件的表“增选年度”中缺少列“增选年度”"},
        {"a view missing", [](const QString& p) { onFile(p, QStringLiteral("DROP VIEW 视图有效学部")); },
         "文件中缺少视图“视图有效学部”"},
        {"no version",
         [](const QString& p) { onFile(p, QStringLiteral("DELETE FROM 下发系统设置 WHERE 字段 = '软件版本'")); },
         "文件中没有软件版本记录"},
        {"another version",
         [](const QString& p) {
             onFile(p, QStringLiteral("UPDATE 下发系统设置 SET 值 = '2009.1.0' WHERE 字段 = '软件版本'"));
         },
         "文件的软件版本（2009.1.0）与本系统的（2011.1.0）不符"},
        {"a journal beside it", [](const QString& p) { writeJournal(p); }, "日志文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, named after the case.
        const QString file = copyNow(QStringLiteral("%1.mdb").arg(QString::fromUtf8(c.name)));
        c.spoil(file);
        const QString reason = checkBackupFile(file, databasePassword(), db.get());
        // An empty C string means the case expects the check to pass.
        if (*c.reason)
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QString());
    }
}

TEST_F(BackupTest, ARestoreBacksUpTheDatabaseThenReplacesIt)
{
    const QString saved = copyNow(QStringLiteral("saved.mdb"));
    addCandidate(*db, QStringLiteral("乙"));
    // Closed before the restore, which replaces the file the program would otherwise hold open.
    db.reset();

    // The return value is the backup taken of the database just before it was replaced.
    const QString previous = restoreDatabase(databasePath, saved, databasePassword(), kDelivered);
    EXPECT_EQ(candidateNames(databasePath), QStringList{QStringLiteral("甲")});
    EXPECT_EQ(checkDatabase(databasePath, databasePassword()), QString());
    EXPECT_EQ(permissions(databasePath), 0600);
    EXPECT_EQ(datedBackups(databasePath), QStringList{previous});
    // That backup holds the state before the restore, with both candidates.
    EXPECT_EQ(candidateNames(previous), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // Only the lock file is left beside the database, apart from the two database files.
    EXPECT_EQ(
        entries(folder.path(QString())),
        (QStringList{QStringLiteral(".qvr2011.mdb.lock"), QStringLiteral("qvr2011.mdb"), QStringLiteral("saved.mdb")}))
        << "no staged copy or journal is left beside the database, only the lock file";

    // The program's own connection is closed between the two steps.
    db = Connection::open(databasePath, databasePassword());
    // A row added after the copy was saved, which the staged restore must discard.
    addCandidate(*db, QStringLiteral("丙"));
    // Staged while the program's connection is still open; the staged copy is owner-only and lies
    // in the database's folder.
    const QString staged = stageRestore(databasePath, saved, databasePassword(), db.get());
    EXPECT_EQ(permissions(staged), 0600);
    EXPECT_EQ(QFileInfo(staged).absolutePath(), QFileInfo(databasePath).absolutePath());
    // The connection is closed only now, between staging and installing.
    db.reset();
    installRestore(staged, databasePath, databasePassword());
    EXPECT_EQ(candidateNames(databasePath), QStringList{QStringLiteral("甲")});
    // Installing consumes the staged copy.
    EXPECT_FALSE(QFileInfo::exists(staged));
}

TEST_F(BackupTest, ARefusedRestoreChangesNothing)
{
    const struct {
        const char* name;
        std::function<QString()> chooseFile;
        const char* reason;
    } cases[] = {
        {"damaged",
         [this] {
             const QString f = copyNow(QStringLiteral("damaged.mdb"));
             damage(f);
             return f;
         },
         "文件已损坏"},
        {"another key",
         [this] {
             const QString f = folder.path(QStringLiteral("key.mdb"));
             copyWithAnotherKey(*db, f);
             return f;
         },
         "密码"},
        {"a table missing",
         [this] {
             const QString f = copyNow(QStringLiteral("table.mdb"));
             onFile(f, QStringLiteral("DROP TABLE 候选人发明专利"));
             return f;
         },
         "缺少表“候选人发明专利”"},
        {"missing", [this] { return folder.path(QStringLiteral("none.mdb")); }, "找不到备份文件"},
        {"the database itself", [this] { return databasePath; }, "正在使用的数据库"},
        {"a journal beside it",
         [this] {
             const QString f = copyNow(QStringLiteral("journal.mdb"));
             writeJournal(f);
             return f;
         },
         "日志文件"},
    };
    // The database gets a second candidate before its fingerprint is taken, so it differs from
    // every chosen file.
    addCandidate(*db, QStringLiteral("乙"));
    db.reset();
    const QByteArray before = fileFingerprint(databasePath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened only while the case's file is made, since copies are written through the
        // connection, and closed again before the restore.
        db = Connection::open(databasePath, databasePassword());
        const QString file = c.chooseFile();
        db.reset();
        const QStringList besideBefore = entries(folder.path(QString()));
        try {
            restoreDatabase(databasePath, file, databasePassword(), kDelivered);
            ADD_FAILURE() << "restored";
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
        }
        EXPECT_EQ(fileFingerprint(databasePath), before);
        // The listing must match, so a refused restore leaves no staged copy or journal.
        EXPECT_EQ(entries(folder.path(QString())), besideBefore);
        EXPECT_TRUE(datedBackups(databasePath).isEmpty()) << "a refused file is refused before the backup";
    }
}

TEST_F(BackupTest, ARestoreWaitsForAnotherWriterThenGivesUpChangingNothing)
{
    const QString saved = copyNow(QStringLiteral("saved.mdb"));
    db.reset();
    auto writer = Connection::open(databasePath, databasePassword());
    // Another connection holds a write transaction, so the restore cannot get the lock it waits
    // for.
    writer->execute(QStringLiteral("BEGIN IMMEDIATE"));
    addCandidate(*writer, QStringLiteral("乙"));
    const QByteArray before = fileFingerprint(databasePath);
    try {
        restoreDatabase(databasePath, saved, databasePassword(), kDelivered);
        ADD_FAILURE() << "restored under another writer";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("数据库正被其他程序使用，请稍后再试。")))
            << e.message().toStdString();
    }
    EXPECT_EQ(fileFingerprint(databasePath), before);
    // The writer can still commit after the refused restore, and its row is kept.
    writer->execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(candidateNames(databasePath), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
}

TEST_F(BackupTest, AtStartADamagedDatabaseIsReplacedByTheNewestSoundBackupOnlyWhenTheUserAgrees)
{
    using Outcome = StartupCheck::Outcome;
    const struct {
        const char* name;
        bool damaged;
        bool backups;
        bool agree;
        Outcome outcome;
        bool asked;
        // "asked" is whether the user is asked at all: not when the file is sound, and not when no
        // backup passes its check.
        const char* message;
    } cases[] = {
        {"sound", false, true, true, Outcome::Sound, false, ""},
        {"damaged, restored", true, true, true, Outcome::Restored, true,
         "已用备份 qvr2011-20260101-080000.mdb 恢复数据库"},
        {"damaged, declined", true, true, false, Outcome::Unusable, true, "程序将退出"},
        {"damaged, no backup", true, false, true, Outcome::Unusable, false, "没有能通过检查的备份"},
    };
    db.reset();
    // A pristine copy from which every case restarts the database.
    const QString original = folder.path(QStringLiteral("original.mdb"));
    ASSERT_TRUE(QFile::copy(databasePath, original));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no backups, so only the ones made below can be offered.
        QDir(backups()).removeRecursively();
        QFile::remove(databasePath);
        ASSERT_TRUE(QFile::copy(original, databasePath));
        if (c.backups) {
            db = Connection::open(databasePath, databasePassword());
            // The older backup holds only the first candidate; the newer one, written after the
            // second candidate was added, is damaged.
            writeDatedBackup(*db, databasePassword(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
            addCandidate(*db, QStringLiteral("乙"));
            // The newest backup is itself damaged: the one before it is offered.
            damage(writeDatedBackup(*db, databasePassword(), QDateTime(QDate(2026, 1, 2), QTime(8, 0))));
            db.reset();
        }
        if (c.damaged)
            damage(databasePath);
        const QByteArray before = fileFingerprint(databasePath);

        QStringList questions;
        const StartupCheck check
            = checkDatabaseAtStart(databasePath, databasePassword(), kDelivered, [&](const QString& question) {
                  questions << question;
                  return c.agree;
              });
        EXPECT_EQ(check.outcome, c.outcome);
        EXPECT_TRUE(check.message.contains(QString::fromUtf8(c.message))) << check.message.toStdString();
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0);
        if (c.asked && !questions.isEmpty()) {
            // The question names the older backup, since the newer one does not pass its check.
            EXPECT_TRUE(questions.first().contains(QStringLiteral("qvr2011-20260101-080000.mdb")))
                << questions.first().toStdString();
        }
        if (c.outcome == Outcome::Restored) {
            EXPECT_EQ(checkDatabase(databasePath, databasePassword()), QString());
            EXPECT_EQ(candidateNames(databasePath), QStringList{QStringLiteral("甲")});
            // The damaged database is kept in the backup folder under a name ending in "-损坏", byte
            // for byte as it was.
            const QStringList kept = QDir(backups()).entryList({QStringLiteral("*-损坏.mdb")});
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(fileFingerprint(QDir(backups()).filePath(kept.first())), before)
                << "the damaged file is kept as it was";
        } else {
            // When nothing is restored, the file is left exactly as it was.
            EXPECT_EQ(fileFingerprint(databasePath), before);
        }
    }
}

TEST_F(BackupTest, BackupsGoByTheirOwnTimeSoLaterNamesNeitherPushOutANewOneNorComeFirst)
{
    const struct {
        const char* what;
        int secondsFromNow; // the 20 later-named files' own time
    } cases[] = {
        {"the clock was ahead when they were written", 400 * 86400},
        {"copied from another machine", -7200},
    };
    const QString older = copyNow(QStringLiteral("older.mdb"));
    addCandidate(*db, QStringLiteral("乙"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(backups()).removeRecursively();
        QDir().mkpath(backups());
        // The files are named from 1 January 2030 on, one day apart, so every name is later than
        // any backup written now.
        const QDateTime named(QDate(2030, 1, 1), QTime(8, 0));
        // As many files as the default number kept, so every new backup forces a pruning.
        for (int n = 0; n < kDefaultKeptBackups; ++n) {
            const QString path = QDir(backups()).filePath(
                QStringLiteral("qvr2011-%1.mdb").arg(named.addDays(n).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            ASSERT_TRUE(QFile::copy(older, path));
            // Their file times are set far ahead or two hours behind, as the case says.
            setFileTime(path, QDateTime::currentDateTime().addSecs(c.secondsFromNow));
        }

        const QString first = writeDatedBackup(*db, databasePassword());
        const QString second = writeDatedBackup(*db, databasePassword());
        const QStringList kept = datedBackups(databasePath);
        // Both new backups exist after the pruning, the list keeps the default count, and the
        // second comes first, ahead of all twenty later names.
        EXPECT_TRUE(QFileInfo::exists(first) && QFileInfo::exists(second)) << "a new backup is never pushed out";
        EXPECT_EQ(kept.size(), kDefaultKeptBackups);
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(kept.first(), second);
        EXPECT_TRUE(hasBackupOfDay(databasePath, QDate::currentDate()));

        // The start-up check offers the newest, not the latest-named.
        db.reset();
        // With the database damaged, the start-up check must name the second new backup in its
        // question; the answer is no, so nothing is replaced.
        damage(databasePath);
        QString offered;
        checkDatabaseAtStart(databasePath, databasePassword(), kDelivered, [&](const QString& question) {
            offered = question;
            return false;
        });
        EXPECT_TRUE(offered.contains(QFileInfo(second).fileName())) << offered.toStdString();
        // A sound copy from the second backup replaces the damaged file so the next case starts
        // from a working database.
        QFile::remove(databasePath);
        ASSERT_TRUE(QFile::copy(second, databasePath));
        db = Connection::open(databasePath, databasePassword());
    }
}

TEST_F(BackupTest, TheStagedCopyOfAKilledRestoreIsRemovedByTheNextRestoreOrBackup)
{
    const QString saved = copyNow(QStringLiteral("saved.mdb"));
    // Carries this process's PID, so it stands for the staged copy of a restore still running.
    const QString running = QStringLiteral(".qvr2011.mdb.%1.2e.tmp").arg(::getpid());
    // Two steps that must each clear the leftovers: a restore, and a dated backup through a fresh
    // connection.
    const std::function<void()> nextSteps[] = {
        [&] { restoreDatabase(databasePath, saved, databasePassword(), kDelivered); },
        [&] {
            auto again = Connection::open(databasePath, databasePassword());
            writeDatedBackup(*again, databasePassword());
        },
    };
    db.reset();
    for (const auto& next : nextSteps) {
        // A new ended PID for each step, so the second step has fresh leftovers to clear.
        const QString killed = nameOfAnEndedProgram(QStringLiteral(".qvr2011.mdb.%1.1f.tmp"));
        // The killed restore's staged copy, its journal and the live copy are made before each
        // step.
        for (const QString& name : {killed, running, killed + QStringLiteral("-journal")}) {
            QFile file(folder.path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'k'));
        }
        next();
        const QStringList beside = entries(folder.path(QString()));
        EXPECT_FALSE(beside.contains(killed)) << beside.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(beside.contains(killed + QStringLiteral("-journal")));
        EXPECT_TRUE(beside.contains(running)) << "the copy of a restore still running stays";
    }
}

TEST_F(BackupTest, ARestoreThroughASymbolicLinkReplacesTheFileItNames)
{
    const QString saved = copyNow(QStringLiteral("saved.mdb"));
    addCandidate(*db, QStringLiteral("乙"));
    db.reset();
    const QString link = folder.path(QStringLiteral("链接.mdb"));
    ASSERT_TRUE(QFile::link(databasePath, link));

    // The link is given as the database; the file it names is replaced and the link itself is
    // kept.
    const QString previous = restoreDatabase(link, saved, databasePassword(), kDelivered);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is left as it is";
    EXPECT_EQ(candidateNames(databasePath), QStringList{QStringLiteral("甲")});
    // The backup taken before the restore goes to the usual backup folder.
    EXPECT_EQ(QFileInfo(previous).absolutePath(), QDir(backups()).absolutePath());
    EXPECT_EQ(candidateNames(previous), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));

    // A link to nothing, a folder or a pipe is no database to replace.
    const QString nothing = folder.path(QStringLiteral("断开.mdb"));
    ASSERT_TRUE(QFile::link(folder.path(QStringLiteral("none.mdb")), nothing));
    const QString pipe = folder.path(QStringLiteral("管道.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A dangling link, a pipe and the folder itself are each refused with a BackupError.
    for (const QString& target : {nothing, pipe, folder.path(QString())}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_THROW(restoreDatabase(target, saved, databasePassword(), kDelivered), BackupError);
    }
    // The link and the pipe are left as they were.
    EXPECT_TRUE(QFileInfo(nothing).isSymLink());
    EXPECT_FALSE(QFileInfo(pipe).isFile());
}

TEST_F(BackupTest, OnlyTheSchemaThisProgramMakesIsAccepted)
{
    // The first trigger on the candidate table by name; the assertion makes sure the delivered
    // schema has one to drop.
    const QString ruleTrigger
        = db->scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '候选人' "
                                    "ORDER BY name LIMIT 1"))
              .toString();
    ASSERT_FALSE(ruleTrigger.isEmpty());
    // The view's own SQL, rewritten in the last case.
    const QString viewSql
        = db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '视图有效学部'")).toString();
    const struct {
        const char* name;
        QString sql;
        QString reason; // empty: accepted
    } cases[] = {
        {"a trigger of its own",
         QStringLiteral("CREATE TRIGGER 全部删除 AFTER INSERT ON 候选人 BEGIN UPDATE 候选人 SET 是否删除 = '是'; END"),
         QStringLiteral("文件中有本系统没有的触发器“全部删除”")},
        {"a rule's trigger dropped", QStringLiteral("DROP TRIGGER \"%1\"").arg(ruleTrigger),
         QStringLiteral("文件中缺少触发器“%1”").arg(ruleTrigger)},
        {"a view that calls itself",
         QStringLiteral(
             "DROP VIEW 视图有效学部; CREATE VIEW 视图有效学部 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
             "SELECT i + 1 FROM n) SELECT i AS ID, i AS 编码, i AS 名称, i AS 列表名 FROM n"),
         QStringLiteral("文件中的视图“视图有效学部”与本系统的不同")},
        {"an index of its own", QStringLiteral("CREATE INDEX 多余 ON 候选人 (姓名)"),
         QStringLiteral("文件中有本系统没有的索引“多余”")},
        {"a table of its own", QStringLiteral("CREATE TABLE 多余表 (x)"),
         QStringLiteral("文件中有本系统没有的表“多余表”")},
        {"the same view written with other blanks and letter case",
         QStringLiteral("DROP VIEW 视图有效学部; ")
             + QString(viewSql)
                   .replace(QStringLiteral("\n"), QStringLiteral(" \n\t "))
                   .replace(QStringLiteral("SELECT"), QStringLiteral("select"))
                   .replace(QStringLiteral("FROM"), QStringLiteral("From")),
         QString()},
    };
    // The delivered database's connection is the schema every file is compared against here.
    auto reference = Connection::open(kDelivered, databasePassword());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = copyNow(QStringLiteral("%1.mdb").arg(QString::fromUtf8(c.name)));
        onFile(file, c.sql);
        // The backup check and the database check must give the same reason for each file.
        EXPECT_EQ(checkBackupFile(file, databasePassword(), reference.get()), c.reason);
        EXPECT_EQ(checkDatabase(file, databasePassword(), reference.get()), c.reason) << "nor is it used at start";
        if (!c.reason.isEmpty()) {
            // Each refused file is refused by a restore as well.
            EXPECT_THROW(restoreDatabase(databasePath, file, databasePassword(), kDelivered), BackupError);
        }
    }
}
