/*
 * Checks that ExternalDatabase, built over an open connection with another encrypted file and its
 * password, copies the rows of a query into a new table of that file. The first test traces one
 * such copy and then reads the target back through its own Connection. The copy keeps each
 * column's name and declared type, but no key, autoincrement, default or index. A second copy into
 * a table that already exists throws. The second test shows that a file made with another password
 * fails at construction and leaves the connection usable.
 */
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/external_database.h"
#include "data/engine/statement.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

TEST(ExternalDatabase, CopiesQueryRowsIntoANewTableOfAnotherEncryptedFile)
{
    TempFolder folder;
    // Three rows, two of them of year 2011. The index, the AUTOINCREMENT key and the default on 姓名
    // are set up here so the checks below can show that none of them reaches the copy.
    auto db = makeDatabase(folder,
                           QStringLiteral("CREATE TABLE 候选 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 年度 CHAR(4), 姓名 "
                                          "TEXT(30) DEFAULT '无名', 照片 BLOB);"
                                          "CREATE INDEX 候选_姓名 ON 候选 (姓名);"
                                          "INSERT INTO 候选 (年度, 姓名, 照片) VALUES ('2011', '甲', X'0102'), "
                                          "('2011', '乙', NULL), ('2009', '丙', NULL);"));
    const QString target = folder.path(QStringLiteral("exchange.mdb"));
    Connection::createDatabase(target, kTestPassword);

    {
        // The block ends the ExternalDatabase before Connection::open reads the target file below.
        ExternalDatabase file(*db, target, kTestPassword);
        file.copyQueryInto(QStringLiteral("候选"), QStringLiteral("SELECT * FROM 候选 WHERE 年度 = :year"),
                           {{QStringLiteral("year"), QStringLiteral("2011")}});
        // A query that matches nothing still creates its table, with no rows in it.
        file.copyQueryInto(QStringLiteral("空表"), QStringLiteral("SELECT * FROM 候选 WHERE 1 = 0"));
        // The table name already exists in the target, so this copy throws instead of adding rows
        // to it.
        EXPECT_THROW(file.copyQueryInto(QStringLiteral("候选"), QStringLiteral("SELECT * FROM 候选")), EngineError);
    }

    EXPECT_THROW(Connection::open(target, QStringLiteral("wrong")), EngineError);
    auto copy = Connection::open(target, kTestPassword);
    const auto& columns = copy->tableColumns(QStringLiteral("候选"));
    // All four source columns come across in order, and none of them is a primary key, not even
    // ID.
    ASSERT_EQ(columns.size(), 4u);
    const char* expected[][2] = {{"ID", "INTEGER"}, {"年度", "CHAR(4)"}, {"姓名", "TEXT(30)"}, {"照片", "BLOB"}};
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].name, QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(columns[i].declaredType, QString::fromUtf8(expected[i][1]));
        EXPECT_FALSE(columns[i].primaryKey);
    }
    // Only the two 2011 rows were copied, because :year was bound to '2011'.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT COUNT(*) FROM 候选")).toInt(), 2);
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT COUNT(*) FROM 空表")).toInt(), 0);
    // The source's index on 姓名 is not made in the copy.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'")).toInt(), 0);
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT 照片 FROM 候选 WHERE 姓名 = '甲'")).toByteArray(),
              QByteArray("\x01\x02"));
    // No AutoNumber and no default: the sender's keys are plain values.
    copy->execute(QStringLiteral("INSERT INTO 候选 (年度) VALUES ('2013')"));
    // ID is no longer a primary key here, so the new row's ID stays NULL instead of taking the
    // next number.
    EXPECT_TRUE(copy->scalar(QStringLiteral("SELECT ID FROM 候选 WHERE 年度 = '2013'")).isNull());
    EXPECT_TRUE(copy->scalar(QStringLiteral("SELECT 姓名 FROM 候选 WHERE 年度 = '2013'")).isNull());
}

TEST(ExternalDatabase, AFileWithAnotherPasswordCannotBeAttached)
{
    TempFolder folder;
    auto db = makeDatabase(folder, QStringLiteral("CREATE TABLE t (a INTEGER);"));
    const QString target = folder.path(QStringLiteral("other.mdb"));
    Connection::createDatabase(target, QStringLiteral("another"));
    // The target was made with "another", so attaching it with kTestPassword fails.
    EXPECT_THROW(ExternalDatabase(*db, target, kTestPassword), EngineError);
    // The failed attach leaves the connection usable.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
}
