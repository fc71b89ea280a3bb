/*
 * Tests a connection to an encrypted database file. It opens only with the right password, never
 * creates a file when opening, and will not create over an existing one. Statements bind named
 * parameters and round-trip text and bytes. The declared text types are enforced for any
 * statement. Transactions nest, and an uncommitted inner one is undone on its own. Failed writes
 * give Chinese messages, including when the file has been replaced or removed under an open
 * connection.
 */
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"
#include "support/test_databases.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// TEXT(4) limits length, CHAR(1) and CHAR(5) are fixed width, and BLOB and LONGTEXT carry large
// values.
const QString kScript = QStringLiteral(
    "CREATE TABLE 人员 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT(4), 性别 CHAR(1), 编号 CHAR(5),"
    " 照片 BLOB, 简介 LONGTEXT);");

} // namespace

TEST(Connection, OpensOnlyWithItsPasswordAndNeverCreatesAFile)
{
    TempFolder folder;
    makeDatabase(folder, kScript);
    const QString path = folder.path(QStringLiteral("test.db"));

    try {
        // A wrong key leaves the file unreadable, which the engine reports as "not a database".
        Connection::open(path, QStringLiteral("wrong"));
        FAIL() << "a wrong password opened the database";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a database"))) << e.message().toStdString();
    }
    EXPECT_NO_THROW(Connection::open(path, kTestPassword));

    const QString missing = folder.path(QStringLiteral("missing.db"));
    // Opening a missing path fails and leaves no file behind.
    EXPECT_THROW(Connection::open(missing, kTestPassword), EngineError);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(Connection, NewDatabaseIsEncryptedAndNeverReplacesAFile)
{
    TempFolder folder;
    const QString path = folder.path(QStringLiteral("new.mdb"));
    Connection::createDatabase(path, kTestPassword);
    ASSERT_TRUE(QFileInfo::exists(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with the text "SQLite format 3". Its absence shows the header was
    // written encrypted.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3")) << "the header is readable without the key";
    file.close();

    EXPECT_THROW(Connection::open(path, QStringLiteral("other")), EngineError);
    // Creating over an existing path fails, and the file still opens with its own password
    // afterwards.
    EXPECT_THROW(Connection::createDatabase(path, kTestPassword), EngineError);
    EXPECT_NO_THROW(Connection::open(path, kTestPassword));
}

TEST(Connection, StatementsTakeNamedParametersAndReturnKeysCountsAndBytes)
{
    TempFolder folder;
    auto db = makeDatabase(folder, kScript);
    // A 300 KiB value whose bytes follow i*7, zeros included, so any change to a byte shows in the
    // comparison.
    QByteArray photo(300 * 1024, '\0');
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 7);

    db->execute(QStringLiteral("INSERT INTO 人员 (姓名, 照片) VALUES (:name, :photo)"),
                {{QStringLiteral("name"), QStringLiteral("张三")}, {QStringLiteral("photo"), photo}});
    const qint64 first = db->lastInsertId();
    // A value that looks like SQL stays a value.
    db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES (:name)"),
                {{QStringLiteral("name"), QStringLiteral("x');")}});
    // One more ID than the first shows that the text went in as a single row's value.
    EXPECT_EQ(db->lastInsertId(), first + 1);

    Statement count(*db, QStringLiteral("SELECT COUNT(*), MAX(ID) FROM 人员 WHERE 姓名 <> :skip"));
    count.bind({{QStringLiteral("skip"), QStringLiteral("nobody")}});
    ASSERT_TRUE(count.step());
    // Neither row is named "nobody", so both are counted.
    EXPECT_EQ(count.value(0).toInt(), 2);

    const QVariant stored
        = db->scalar(QStringLiteral("SELECT 照片 FROM 人员 WHERE ID = :id"), {{QStringLiteral("id"), first}});
    EXPECT_EQ(stored.toByteArray(), photo);

    EXPECT_THROW(db->execute(QStringLiteral("SELECT nonsense FROM 人员")), EngineError);
}

TEST(Connection, TextRulesOfTheDeclaredTypesHoldForEveryWriter)
{
    TempFolder folder;
    auto db = makeDatabase(folder, kScript);

    db->execute(QStringLiteral("INSERT INTO 人员 (姓名, 性别, 编号) VALUES ('李四', '男', 'A1')"));
    // The CHAR(5) column pads 'A1' to five characters, and 'B' later to "B    ".
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 编号 FROM 人员")).toString(), QStringLiteral("A1   "));
    db->execute(QStringLiteral("UPDATE 人员 SET 编号 = 'B'"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 编号 FROM 人员")).toString(), QStringLiteral("B    "));

    try {
        // Five characters into TEXT(4) is refused, the message names the column as table.column,
        // and the row keeps its old name.
        db->execute(QStringLiteral("UPDATE 人员 SET 姓名 = '欧阳长名字'"));
        FAIL() << "a five-character name went into TEXT(4)";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("人员.姓名"))) << e.message().toStdString();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 姓名 FROM 人员")).toString(), QStringLiteral("李四"));
    // CHAR(1) also refuses a value longer than its width, so fixed-width columns both pad and
    // limit.
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO 人员 (性别) VALUES ('男女')")), EngineError);
}

TEST(Connection, TransactionsUndoEverythingUnlessCommitted)
{
    TempFolder folder;
    auto db = makeDatabase(folder, kScript);
    const auto rows = [&] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 人员")).toInt(); };

    // The refused insert throws before commit. The destroyed transaction then undoes the first
    // insert too, leaving 0 rows.
    try {
        Transaction transaction(*db);
        db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('甲')"));
        db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('太长的名字')")); // refused
        transaction.commit();
    } catch (const EngineError&) {
    }
    EXPECT_EQ(rows(), 0);

    {
        // The inner transaction ends without commit and undoes only 丙. The outer one commits 乙, so
        // one row stays.
        Transaction outer(*db);
        db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('乙')"));
        {
            Transaction inner(*db);
            db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('丙')"));
        } // the inner one is undone alone
        outer.commit();
    }
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(db->inTransaction());
}

TEST(Connection, AFailedWriteSaysWhatIsWrongInChinese)
{
    TempFolder folder;
    makeDatabase(folder, kScript);
    auto db = Connection::open(folder.path(QStringLiteral("test.db")), kTestPassword);
    // What a file or folder that may not be written gives the engine.
    db->execute(QStringLiteral("PRAGMA query_only = 1"));
    try {
        db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('甲')"));
        FAIL() << "a read-only database took a row";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库文件是只读的"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("权限"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("请重试"))) << e.message().toStdString();
    }
}

TEST(Connection, AFileReplacedOrRemovedUnderItTakesNoWriteAndSaysSo)
{
    // Removing the file inside a transaction is not among the cases.
    const struct {
        const char* what;
        bool removed; // else another file is renamed onto its name
        bool inTransaction;
    } cases[] = {
        {"replaced, a single statement", false, false},
        {"replaced, a transaction", false, true},
        {"removed, a single statement", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        auto db = makeDatabase(folder, kScript);
        const QString path = db->path();
        // One row before the swap; the copy taken next holds that same row.
        db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('甲')"));
        const QString other = folder.path(QStringLiteral("other.db"));
        ASSERT_TRUE(QFile::copy(path, other));
        const QString moved = folder.path(QStringLiteral("moved.db"));
        // rename() replaces the name in one step, as a restore does.
        ASSERT_EQ(c.removed ? std::rename(QFile::encodeName(path), QFile::encodeName(moved))
                            : std::rename(QFile::encodeName(other), QFile::encodeName(path)),
                  0);

        try {
            if (c.inTransaction) {
                Transaction transaction(*db);
                db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('乙')"));
                transaction.commit();
            } else {
                db->execute(QStringLiteral("INSERT INTO 人员 (姓名) VALUES ('乙')"));
            }
            ADD_FAILURE() << "written into a file that is no longer the database";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("已被替换或删除"))) << e.message().toStdString();
        }
        // A journal left beside the path would be taken as belonging to the file now there.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal"))) << "no journal beside the new file";
        const QString now = c.removed ? moved : path;
        // Whichever file now holds the data still has only its one row: the refused write reached
        // neither.
        EXPECT_EQ(Connection::open(now, kTestPassword)->scalar(QStringLiteral("SELECT count(*) FROM 人员")).toInt(), 1);
        if (!c.removed) {
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 人员")).toInt(), 1)
                << "the old file took nothing either";
        }
    }
}
