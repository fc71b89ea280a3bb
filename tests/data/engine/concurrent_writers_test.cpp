// Two programs writing to one database: the second waits for the first, and a lock held
// too long or a full disk ends with a message the user can read, nothing half-written.
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/transaction.h"
#include "support/test_databases.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <chrono>
#include <thread>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

const QString kScript
    = QStringLiteral("CREATE TABLE 经历 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 单位 TEXT(20), 职务 TEXT(20));"
                     "INSERT INTO 经历 (单位, 职务) VALUES ('甲所', '研究员'), ('乙所', '所长');");

const QString kBusyMessage = QStringLiteral("数据库正被其他程序使用，请稍后再试。");

// Another program holding a write lock on the database, started and waited for until it
// holds it. It keeps the lock until release() (or its end), so no test races a clock.
class LockHolder {
public:
    LockHolder(const QString& database, const char* lock, const QString& sql)
        : m_releaseFile(database + QStringLiteral(".release"))
    {
        QFile::remove(m_releaseFile);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QVR_DB_PASSWORD"), kTestPassword);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(QVR_WRITE_LOCK_HOLDER),
                        {database, QString::fromLatin1(lock), m_releaseFile, sql});
        while (!m_process.readAllStandardOutput().contains("held") && m_process.waitForReadyRead(30000)) { }
    }
    ~LockHolder() { finish(); }

    // Lets the holder commit and end.
    void release()
    {
        QFile file(m_releaseFile);
        file.open(QIODevice::WriteOnly);
    }
    // Releases the holder and waits for it to commit; true when it did.
    bool finish()
    {
        release();
        m_process.waitForFinished(60000);
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QString m_releaseFile;
    QProcess m_process;
};

std::string rows(Connection& db)
{
    QStringList result;
    for (int id = 1; id <= 2; ++id)
        result << db.scalar(QStringLiteral("SELECT 单位 || '/' || 职务 FROM 经历 WHERE ID = :id"),
                            {{QStringLiteral("id"), id}})
                      .toString();
    return result.join(QStringLiteral(" | ")).toStdString();
}

// The writes of one user action that reads before it writes, as saves do.
void readThenWrite(Connection& db)
{
    Transaction transaction(db);
    db.scalar(QStringLiteral("SELECT count(*) FROM 经历"));
    db.execute(QStringLiteral("UPDATE 经历 SET 单位 = '丙所' WHERE ID = 2"));
    transaction.commit();
}

} // namespace

TEST(ConcurrentWriters, ASecondWriterWaitsForTheFirstThenProceeds)
{
    const struct {
        const char* name;
        const char* lock;
    } cases[] = {
        {"another program is writing", "immediate"},
        // Nobody may read then, not even the probe that opens a connection.
        {"another program is committing", "exclusive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        makeDatabase(folder, kScript);
        const QString path = folder.path(QStringLiteral("test.db"));

        LockHolder holder(path, c.lock, QStringLiteral("UPDATE 经历 SET 职务 = '主任' WHERE ID = 1"));
        ASSERT_TRUE(holder.running());
        QElapsedTimer waited;
        waited.start();
        // The holder lets go a second from now, well inside the writer's busy timeout.
        std::thread releaser([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            holder.release();
        });
        try {
            auto db = Connection::open(path, kTestPassword);
            readThenWrite(*db);
        } catch (const EngineError& e) {
            ADD_FAILURE() << "the second writer gave up: " << e.message().toStdString();
        }
        releaser.join();
        EXPECT_GE(waited.elapsed(), 1000) << "the second writer did not wait";
        EXPECT_TRUE(holder.finish());
        EXPECT_EQ(rows(*Connection::open(path, kTestPassword)), "甲所/主任 | 丙所/所长");
    }
}

TEST(ConcurrentWriters, AWriterHeldPastTheTimeoutEndsWithTheChineseMessageAndNothingWritten)
{
    const struct {
        const char* name;
        void (*write)(Connection&);
    } cases[] = {
        {"a transaction that reads first", readThenWrite},
        {"a single statement",
         [](Connection& db) { db.execute(QStringLiteral("UPDATE 经历 SET 单位 = '丙所' WHERE ID = 2")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        makeDatabase(folder, kScript);
        const QString path = folder.path(QStringLiteral("test.db"));
        auto db = Connection::open(path, kTestPassword);
        db->setBusyTimeout(300);

        LockHolder holder(path, "immediate", QStringLiteral("UPDATE 经历 SET 职务 = '主任' WHERE ID = 1"));
        ASSERT_TRUE(holder.running());
        QElapsedTimer waited;
        waited.start();
        try {
            c.write(*db);
            ADD_FAILURE() << "the write went through while another program held the database";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), SQLITE_BUSY);
            EXPECT_TRUE(e.message().contains(kBusyMessage)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("locked"))) << e.message().toStdString();
        }
        EXPECT_GE(waited.elapsed(), 250) << "gave up without waiting";
        EXPECT_FALSE(db->inTransaction());
        EXPECT_TRUE(holder.finish());
        EXPECT_EQ(rows(*db), "甲所/主任 | 乙所/所长");
    }
}

TEST(EngineMessages, AFullDiskSaysSoInChineseAndNothingIsWritten)
{
    TempFolder folder;
    auto db = makeDatabase(folder, kScript);
    const std::string before = rows(*db);
    // The engine's own limit on the file's size ends a write exactly as a full disk does.
    const int pages = db->scalar(QStringLiteral("PRAGMA page_count")).toInt();
    db->scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
    try {
        Transaction transaction(*db);
        db->execute(QStringLiteral("UPDATE 经历 SET 职务 = '主任' WHERE ID = 1"));
        for (int i = 0; i < 200; ++i)
            db->execute(QStringLiteral("INSERT INTO 经历 (单位) VALUES (:text)"),
                        {{QStringLiteral("text"), QString(20, QChar(0x4E00 + i))}});
        transaction.commit();
        ADD_FAILURE() << "the database grew past its limit";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), SQLITE_FULL);
        EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘空间已满"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("full"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(rows(*db), before);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 经历")).toInt(), 2);
}
