/*
 * Tests DataModule against a fresh copy of the delivered database, plus the helper that sets up
 * the local database file. The fixture copies the file into a temporary folder and opens it in
 * SetUp, so every test starts from unmodified data. Settings, display columns and query filters
 * are checked both through the module and by direct SQL on its connection.
 */
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "support/test_databases.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = copyDeliveredDatabase(folder);
        // open returns a list of error messages, and an empty list means the connection is usable.
        ASSERT_TRUE(data.open(path, databasePassword()).isEmpty());
    }
    QString storedSetting(const QString& key)
    {
        // Reads the stored value straight from the settings table, so a test can confirm that a
        // write reached the database.
        return data.connection()
            ->scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = :k"), {{QStringLiteral("k"), key}})
            .toString();
    }

    TempFolder folder;
    QString path;
    DataModule data;
};

} // namespace

TEST_F(DataModuleTest, OpensEveryStartUpQueryAndLeavesTheOthersClosed)
{
    for (Query* query : data.queries())
        EXPECT_EQ(query->active(), query->openAtSetUp) << query->objectName().toStdString();
    // Once opened, the process-wide shared() accessor resolves to this same instance.
    EXPECT_EQ(&DataModule::shared(), &data);
    EXPECT_NE(data.findQuery(QStringLiteral("academiciansQuery")), nullptr);
}

TEST_F(DataModuleTest, SettingsStoreReadsAndWritesExistingKeysOnly)
{
    const QString year = data.setting(QStringLiteral("提名年份"));
    EXPECT_EQ(year.size(), 4);
    EXPECT_GE(year.toInt(), 1994);
    // A key that is not in the settings table reads as a null QString rather than failing.
    EXPECT_EQ(data.setting(QStringLiteral("没有这个键")), QString());

    data.setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
    EXPECT_EQ(data.setting(QStringLiteral("是否提名单位")), QStringLiteral("1"));
    EXPECT_EQ(storedSetting(QStringLiteral("是否提名单位")), QStringLiteral("1"));

    const int rows = data.connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM 下发系统设置")).toInt();
    // Writing an unknown key must not insert a row: the row count stays the same and the key still
    // reads as empty.
    data.setSetting(QStringLiteral("没有这个键"), QStringLiteral("x"));
    EXPECT_EQ(data.connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM 下发系统设置")).toInt(), rows);
    EXPECT_EQ(data.setting(QStringLiteral("没有这个键")), QString());
}

TEST_F(DataModuleTest, DisplayColumnsJoinCodeAndName)
{
    ASSERT_TRUE(data.ethnicGroupsQuery().findRow(QStringLiteral("名称"), QStringLiteral("汉族")));
    // Ethnic groups join code and name with a bare hyphen, while provinces below use " - " with
    // spaces.
    EXPECT_EQ(data.ethnicGroupsQuery().field(QStringLiteral("Name")).asString(), QStringLiteral("01-汉族"));
    data.provincesQuery().first();
    const QString code = data.provincesQuery().field(QStringLiteral("编码")).asString();
    const QString name = data.provincesQuery().field(QStringLiteral("名称")).asString();
    EXPECT_EQ(data.provincesQuery().field(QStringLiteral("Name")).asString(), code + QStringLiteral(" - ") + name);
}

TEST_F(DataModuleTest, AcademicianListFiltersByDivision)
{
    data.academiciansQuery().open();
    const int all = data.academiciansQuery().recordCount();
    data.academiciansQuery().setFilter(QStringLiteral("学部ID=3"));
    // The filter text takes effect only once filtering is switched on, and the count must drop
    // below the unfiltered total.
    data.academiciansQuery().setFiltered(true);
    ASSERT_GT(data.academiciansQuery().recordCount(), 0);
    EXPECT_LT(data.academiciansQuery().recordCount(), all);
    for (data.academiciansQuery().first(); !data.academiciansQuery().atEnd(); data.academiciansQuery().next())
        EXPECT_EQ(data.academiciansQuery().field(QStringLiteral("学部ID")).asInteger(), 3);
}

TEST(DataModule, AWrongPasswordIsReportedAndLeavesNoConnection)
{
    TempFolder folder;
    const QString path = copyDeliveredDatabase(folder);
    DataModule data;
    const QStringList errors = data.open(path, QStringLiteral("not-the-password"));
    ASSERT_FALSE(errors.isEmpty());
    // The error text must not echo the password that was supplied.
    EXPECT_FALSE(errors.first().contains(QStringLiteral("not-the-password")));
    EXPECT_EQ(data.connection(), nullptr);
    // With no connection, setting() returns an empty string instead of dereferencing null.
    EXPECT_EQ(data.setting(QStringLiteral("提名年份")), QString());
}

TEST(LocalDatabase, CopiedFromTheDeliveredOneOnlyWhenMissing)
{
    TempFolder folder;
    const QString local = ensureLocalDatabase(folder.path(QString()), QStringLiteral(QVR_DELIVERED_DB));
    ASSERT_TRUE(QFileInfo::exists(local));
    // The local copy must not be readable by group or others.
    EXPECT_EQ(QFileInfo(local).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    {
        auto db = Connection::open(local, databasePassword());
        db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = '2' WHERE 字段 = '是否分组'"));
    }
    // A second call must leave the existing copy alone, so the value changed above survives.
    ensureLocalDatabase(folder.path(QString()), QStringLiteral(QVR_DELIVERED_DB));
    auto db = Connection::open(local, databasePassword());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = '是否分组'")).toString(),
              QStringLiteral("2"));

    TempFolder empty;
    // A delivered database path that does not exist raises EngineError instead of producing an
    // empty local file.
    EXPECT_THROW(ensureLocalDatabase(empty.path(QString()), empty.path(QStringLiteral("none.mdb"))), EngineError);
}
