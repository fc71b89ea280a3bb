/*
 * Exercises Query over a small database built from kScript, covering opening, field kinds,
 * parameters, posting, required fields, vetoes, filters, searching, bookmarks, master and detail
 * queries, lookups, large values read late, display orders, row tests and how stored date-times
 * are read. QueryTest builds a fresh database for each test. Its query helper hands back an
 * unopened Query on that database, so a test can set parameters, a master source or lookup fields
 * before it calls open. The names helper walks a dataset from its first row to its end, so it
 * moves the dataset's current row.
 */
#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/engine_error.h"
#include "data/engine/query.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// The AUTOINCREMENT keys of 小组 run 1 to 4 in insert order: 不分组 1, 机械组 2, 运载组 3, 信息组 4. 成员 gets IDs
// 1 to 3, two members in group 2 and one in group 3, so its next ID is 4. 职称 has keys 1 and 2 with
// no autoincrement. 资料 has no key at all and holds one row for 候选人ID 7.
const QString kScript = QStringLiteral(
    "CREATE TABLE 小组 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 序号 INTEGER, 名称 TEXT(50), 学部ID INTEGER);"
    "CREATE TABLE 成员 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 小组ID INTEGER, 序号 INTEGER, 姓名 TEXT(12),"
    " 职称ID INTEGER, 是否删除 CHAR(1) DEFAULT '否');"
    "CREATE TABLE 职称 (ID INTEGER PRIMARY KEY, 名称 TEXT(30));"
    "CREATE TABLE 资料 (候选人ID INTEGER, 照片 BLOB, 意见 LONGTEXT);"
    "INSERT INTO 小组 (序号, 名称, 学部ID) VALUES (0, '不分组', 1), (1, '机械组', 3), (2, '运载组', 3), (3, '信息组', "
    "2);"
    "INSERT INTO 职称 VALUES (1, '教授'), (2, '研究员');"
    "INSERT INTO 成员 (小组ID, 序号, 姓名, 职称ID) VALUES (2, 1, '赵', 1), (2, 2, '钱', 2), (3, 1, '孙', 2);"
    "INSERT INTO 资料 VALUES (7, X'AABB', '同意');");

// db is declared after folder, so db is destroyed first, because members are destroyed in reverse
// order.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override { db = makeDatabase(folder, kScript); }

    // The Query is returned unopened, with only its SQL set.
    std::unique_ptr<Query> query(const QString& sql)
    {
        auto q = std::make_unique<Query>(db.get());
        q->setSql(sql);
        return q;
    }
    QVariant scalar(const QString& sql) { return db->scalar(sql); }

    TempFolder folder;
    std::unique_ptr<Connection> db;
};

// The dataset is left at its end, so a caller that needs a current row afterwards has to move to
// it again.
QStringList names(DataSet& ds, const QString& field)
{
    QStringList result;
    for (ds.first(); !ds.atEnd(); ds.next())
        result << ds.field(field).asString();
    return result;
}

} // namespace

TEST_F(QueryTest, ReadsRowsWithFieldKindsFromDeclaredTypes)
{
    // With no ORDER BY, the first row read here is 不分组, whose 序号 is 0, so the computed 显示 column
    // reads 不分组-0.
    auto q = query(QStringLiteral("SELECT *, (名称 || '-' || 序号) AS 显示 FROM 小组"));
    q->open();
    EXPECT_EQ(q->recordCount(), 4);
    // The kind of each field comes from its declared type. INTEGER PRIMARY KEY AUTOINCREMENT gives
    // AutoInc, and TEXT(50) gives Text with size 50.
    EXPECT_EQ(q->field(QStringLiteral("ID")).kind(), FieldKind::AutoInc);
    EXPECT_EQ(q->field(QStringLiteral("名称")).kind(), FieldKind::Text);
    EXPECT_EQ(q->field(QStringLiteral("名称")).size(), 50);
    EXPECT_EQ(q->field(QStringLiteral("显示")).asString(), QStringLiteral("不分组-0"));

    // Group 2 holds 赵 and 钱, so the COUNT read through the bound :group is 2.
    auto count = query(QStringLiteral("SELECT COUNT(*) FROM 成员 WHERE 小组ID = :group"));
    count->setParam(QStringLiteral("group"), 2);
    count->open();
    EXPECT_EQ(count->field(0).asInteger(), 2);

    // An unknown table is reported at open as EngineError.
    EXPECT_THROW(query(QStringLiteral("SELECT * FROM 无此表"))->open(), EngineError);
}

TEST_F(QueryTest, PostWritesAtOnceAndReadsBackKeyDefaultsAndPadding)
{
    auto q = query(QStringLiteral("SELECT * FROM 成员 ORDER BY ID"));
    q->open();
    // append puts the dataset in Insert. submit writes the row at once and returns the dataset to
    // Browse.
    q->append();
    EXPECT_EQ(q->state(), DataSetState::Insert);
    q->field(QStringLiteral("姓名")).setValue(QStringLiteral("李"));
    q->field(QStringLiteral("小组ID")).setValue(QStringLiteral("3"));
    q->submit();
    EXPECT_EQ(q->state(), DataSetState::Browse);
    // Three members already exist, so the key read back after the post is 4. 是否删除 was never set,
    // and it comes back as the column default 否.
    EXPECT_EQ(q->field(QStringLiteral("ID")).asInteger(), 4);
    EXPECT_EQ(q->field(QStringLiteral("是否删除")).asString(), QStringLiteral("否"));
    // The group was given as the text "3", and the database returns 3 for it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 小组ID FROM 成员 WHERE 姓名 = '李'")).toInt(), 3);

    q->edit();
    q->field(QStringLiteral("姓名")).setValue(QStringLiteral("周"));
    q->submit();
    // Editing then submitting updates the row the insert created, which has ID 4.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 FROM 成员 WHERE ID = 4")).toString(), QStringLiteral("周"));

    // Deleting row 4 brings both the table and the dataset back to three rows.
    q->removeCurrentRow();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 成员")).toInt(), 3);
    EXPECT_EQ(q->recordCount(), 3);
}

TEST_F(QueryTest, RequiredFieldRefusesThePostAndKeepsTheRowInEdit)
{
    auto q = query(QStringLiteral("SELECT * FROM 成员"));
    q->open();
    // required is set on the field object after open. From then on, a value of only spaces counts
    // as missing.
    q->field(QStringLiteral("姓名")).required = true;
    q->append();
    q->field(QStringLiteral("序号")).setValue(9);
    q->field(QStringLiteral("姓名")).setValue(QStringLiteral("   "));
    try {
        q->submit();
        FAIL() << "posted without a required value";
    } catch (const DataError& e) {
        // The refusal names the field it was about.
        EXPECT_TRUE(e.message().contains(QStringLiteral("姓名"))) << e.message().toStdString();
    }
    // Nothing was written, since the table still has 3 rows. The row stays in Insert, and the
    // other value typed, 9, is kept for the user.
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_EQ(q->field(QStringLiteral("序号")).asInteger(), 9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 成员")).toInt(), 3);

    // A handler that vetoes keeps the row in edit too.
    q->revert();
    q->first();
    // A handler that throws Abort stops the post. The Abort comes out of submit unchanged.
    q->beforeSubmit = [](DataSet&) { throw Abort(); };
    q->edit();
    q->field(QStringLiteral("序号")).setValue(5);
    EXPECT_THROW(q->submit(), Abort);
    EXPECT_EQ(q->state(), DataSetState::Edit);
}

TEST_F(QueryTest, EditingAnEmptyDatasetInsertsARow)
{
    // No member has group 99, so the dataset opens with no rows.
    auto q = query(QStringLiteral("SELECT * FROM 成员 WHERE 小组ID = 99"));
    q->open();
    DataSource source(q.get());
    ASSERT_TRUE(q->isEmpty());
    // On an empty dataset with auto-edit on, DataSource::edit starts an insert and returns true.
    EXPECT_TRUE(source.edit());
    EXPECT_EQ(q->state(), DataSetState::Insert);

    DataSource readOnly(q.get());
    // With auto-edit off, edit neither inserts nor edits. It returns false and the dataset stays
    // in Browse.
    readOnly.setAutoEdit(false);
    q->revert();
    EXPECT_FALSE(readOnly.edit());
    EXPECT_EQ(q->state(), DataSetState::Browse);
}

TEST_F(QueryTest, FiltersOfThePlatformsTextForm)
{
    auto q = query(QStringLiteral("SELECT * FROM 小组 ORDER BY 序号"));
    q->open();
    // The filters use column names, quoted text, <>, = and >, joined with AND. The last case
    // matches no row.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"学部ID=3", {QStringLiteral("机械组"), QStringLiteral("运载组")}},
        {"名称<>'不分组'", {QStringLiteral("机械组"), QStringLiteral("运载组"), QStringLiteral("信息组")}},
        {"名称='不分组'", {QStringLiteral("不分组")}},
        {"学部ID=3 AND 序号>1", {QStringLiteral("运载组")}},
        {"学部ID=9", {}},
    };
    // Each setFilter replaces the one before it. recordCount counts only the rows that pass, so it
    // must equal the number of names listed.
    for (const auto& c : cases) {
        q->setFilter(QString::fromUtf8(c.filter));
        q->setFiltered(true);
        EXPECT_EQ(names(*q, QStringLiteral("名称")), c.expected) << c.filter;
        EXPECT_EQ(q->recordCount(), c.expected.size()) << c.filter;
    }
    // With filtering off, all four rows count again.
    q->setFiltered(false);
    EXPECT_EQ(q->recordCount(), 4);
    // A filter the parser cannot read throws DataError already at setFilter.
    EXPECT_THROW(q->setFilter(QStringLiteral("名称 ~ 1")), DataError);
}

TEST_F(QueryTest, FindRowAndBookmarksMoveTheCurrentRow)
{
    auto q = query(QStringLiteral("SELECT ID, 名称 FROM 小组 ORDER BY 序号"));
    q->open();
    int scrolls = 0;
    // Counting currentRowChanged shows that findRow moves the row through the normal signal.
    QObject::connect(q.get(), &qvr::data::DataSet::currentRowChanged, [&] { ++scrolls; });
    EXPECT_TRUE(q->findRow(QStringLiteral("名称"), QStringLiteral("信息组")));
    // Ordered by 序号, the row positions counted from 0 are 不分组 0, 机械组 1, 运载组 2, 信息组 3.
    EXPECT_EQ(q->currentRow(), 3);
    EXPECT_GT(scrolls, 0);
    const Bookmark mark = q->bookmark();
    // A failed search leaves the current row at 3.
    EXPECT_FALSE(q->findRow(QStringLiteral("名称"), QStringLiteral("无")));
    EXPECT_EQ(q->currentRow(), 3);
    q->first();
    // The bookmark taken at 信息组 brings the dataset back there after first moved it away.
    q->gotoBookmark(mark);
    EXPECT_EQ(q->field(QStringLiteral("名称")).asString(), QStringLiteral("信息组"));

    auto settings = query(QStringLiteral("SELECT 'Alpha' AS 键 UNION ALL SELECT 'beta'"));
    settings->open();
    // By default the text is compared case by case, so BETA misses beta. With true as the third
    // argument, it matches.
    EXPECT_FALSE(settings->findRow(QStringLiteral("键"), QStringLiteral("BETA")));
    EXPECT_TRUE(settings->findRow(QStringLiteral("键"), QStringLiteral("BETA"), true));
}

TEST_F(QueryTest, DetailQueryFollowsTheMastersCurrentRow)
{
    // ID AS CommID gives the master a field named like the detail's :CommID parameter. The * then
    // selects ID a second time.
    auto groups = query(QStringLiteral("SELECT ID AS CommID, * FROM 小组 ORDER BY 序号"));
    groups->open();
    DataSource master(groups.get());
    auto members = query(QStringLiteral("SELECT * FROM 成员 WHERE 小组ID=:CommID ORDER BY 序号"));
    // The detail's :CommID is taken from the master's current row through the DataSource, and it
    // follows that row as it moves.
    members->setMasterSource(&master);
    members->open();
    EXPECT_TRUE(members->isEmpty()); // the "不分组" row has no members

    // Moving the master to 机械组 (ID 2) reloads the detail with 赵 and 钱 in 序号 order. next moves it
    // to 运载组 (ID 3), whose only member is 孙.
    groups->findRow(QStringLiteral("名称"), QStringLiteral("机械组"));
    EXPECT_EQ(names(*members, QStringLiteral("姓名")), (QStringList{QStringLiteral("赵"), QStringLiteral("钱")}));
    groups->next();
    EXPECT_EQ(names(*members, QStringLiteral("姓名")), QStringList{QStringLiteral("孙")});

    // Writing through a query that selects the key twice writes the key column once.
    groups->edit();
    groups->field(QStringLiteral("名称")).setValue(QStringLiteral("运载二组"));
    groups->submit();
    // The edit wrote 运载组's row, ID 3, even though ID is selected twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 名称 FROM 小组 WHERE ID = 3")).toString(), QStringLiteral("运载二组"));
    groups->append();
    groups->field(QStringLiteral("名称")).setValue(QStringLiteral("新组"));
    groups->submit();
    // The appended group takes ID 5, which is read back through CommID. The detail follows the new
    // master row, which has no members.
    EXPECT_EQ(groups->field(QStringLiteral("CommID")).asInteger(), 5);
    EXPECT_TRUE(members->isEmpty());
}

TEST_F(QueryTest, LookupFieldsShowAndSetThroughAnotherDataset)
{
    auto titles = query(QStringLiteral("SELECT * FROM 职称"));
    titles->open();
    titles->setFilter(QStringLiteral("ID=1"));
    titles->setFiltered(true); // lookups see every row, whatever the filter
    auto members = query(QStringLiteral("SELECT * FROM 成员 ORDER BY ID"));
    // The lookup field 职称 takes each member's 职称ID, finds the row of titles whose ID equals it,
    // and shows that row's 名称.
    members->addLookupField(QStringLiteral("职称"),
                            {QStringLiteral("职称ID"), titles.get(), QStringLiteral("ID"), QStringLiteral("名称")}, 30);
    members->open();
    // Members 1 to 3 hold 职称ID 1, 2 and 2. The filter on titles to ID=1 does not hide 研究员.
    EXPECT_EQ(names(*members, QStringLiteral("职称")),
              (QStringList{QStringLiteral("教授"), QStringLiteral("研究员"), QStringLiteral("研究员")}));

    members->first();
    members->edit();
    // Setting the lookup field to a shown name writes that row's key, 2, into 职称ID.
    members->field(QStringLiteral("职称")).setValue(QStringLiteral("研究员"));
    EXPECT_EQ(members->field(QStringLiteral("职称ID")).asInteger(), 2);
    members->submit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 职称ID FROM 成员 WHERE ID = 1")).toInt(), 2);
}

// Lookups follow every change of the rows they look into, find the first of equal keys, and
// compare keys as values (a number stored as text finds its row) whatever the keys hold.
TEST_F(QueryTest, LookupsFollowTheRowsTheyLookIntoAsTheyChange)
{
    auto titles = query(QStringLiteral("SELECT * FROM 职称 ORDER BY ID"));
    titles->open();
    auto members = query(QStringLiteral("SELECT * FROM 成员 ORDER BY ID"));
    // Closes members, adds a lookup into list, and opens members again.
    const auto lookInto = [&](DataSet& list) {
        members->close();
        members->addLookupField(QStringLiteral("职称"),
                                {QStringLiteral("职称ID"), &list, QStringLiteral("ID"), QStringLiteral("名称")}, 30);
        members->open();
    };
    const auto shown = [&] { return names(*members, QStringLiteral("职称")); };
    lookInto(*titles);
    ASSERT_EQ(shown(), (QStringList{QStringLiteral("教授"), QStringLiteral("研究员"), QStringLiteral("研究员")}));

    titles->first();
    titles->edit();
    titles->field(QStringLiteral("名称")).setValue(QStringLiteral("正教授"));
    titles->submit();
    titles->last();
    titles->removeCurrentRow();
    // The rename of ID 1 shows at once. Deleting ID 2, the last row by ID, leaves members 2 and 3
    // with no match, so they read as empty strings.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("正教授"), QString(), QString()}));
    titles->append();
    titles->field(QStringLiteral("ID")).setValue(2);
    titles->field(QStringLiteral("名称")).setValue(QStringLiteral("院士"));
    titles->submit();
    // The new row with key 2 is found again by members 2 and 3.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("正教授"), QStringLiteral("院士"), QStringLiteral("院士")}));

    // 级别 holds two rows with ID 2, 乙 before 丙, and one with a NULL ID. 文本级别 stores its keys as
    // text, with '2.0' ahead of the other 2. Both tables must show 甲, 乙, 乙: the first of equal
    // keys is taken, and the text '2.0' equals the number 2.
    db->executeScript(QStringLiteral("CREATE TABLE 级别 (ID INTEGER, 名称 TEXT(30));"
                                     "INSERT INTO 级别 VALUES (2, '乙'), (NULL, '丁'), (2, '丙'), (1, '甲');"
                                     "CREATE TABLE 文本级别 (ID TEXT(5), 名称 TEXT(30));"
                                     "INSERT INTO 文本级别 VALUES ('1', '甲'), ('2.0', '乙'), (2, '丙');"));
    for (const char* table : {"级别", "文本级别"}) {
        SCOPED_TRACE(table);
        auto levels = query(QStringLiteral("SELECT * FROM %1").arg(QString::fromUtf8(table)));
        levels->open();
        lookInto(*levels);
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("乙")}));
    }
}

TEST_F(QueryTest, LargeValuesAreFetchedWhenFirstRead)
{
    auto q = query(QStringLiteral("SELECT * FROM 资料 WHERE 候选人ID=:ID"));
    // 资料 has no primary key, so the field that finds the row when writing is named here.
    q->setKeyFields({QStringLiteral("候选人ID")});
    q->setParam(QStringLiteral("ID"), 7);
    q->open();
    // Changed behind the query's back after opening: a value read at open would be the old one.
    db->execute(QStringLiteral("UPDATE 资料 SET 照片 = X'CCDD'"));
    EXPECT_EQ(q->field(QStringLiteral("照片")).asBytes(), QByteArray("\xCC\xDD"));
    // The LONGTEXT 意见 reads as its stored text.
    EXPECT_EQ(q->field(QStringLiteral("意见")).asString(), QStringLiteral("同意"));

    // Editing another field does not write the photo back.
    q->edit();
    q->field(QStringLiteral("意见")).setValue(QStringLiteral("不同意"));
    q->submit();
    // The new 意见 is written, and the photo is still the one set by the UPDATE.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 意见 FROM 资料")).toString(), QStringLiteral("不同意"));
    q->edit();
    q->field(QStringLiteral("照片")).setValue(QByteArray("\x01"));
    q->submit();
    // Setting the photo itself does write it, as the one byte 0x01.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 照片 FROM 资料")).toByteArray(), QByteArray("\x01"));
}

TEST_F(QueryTest, ADisplayOrderAndARowTestLieOverTheIndexOrderAndKeepTheCurrentRow)
{
    // Adds two members in group 1, with IDs 4 and 5, for five rows in all.
    db->execute(
        QStringLiteral("INSERT INTO 成员 (小组ID, 序号, 姓名, 职称ID) VALUES (1, 1, '李', 2), (1, 2, '赵', 1)"));
    Query titles(db.get());
    titles.setSql(QStringLiteral("SELECT * FROM 职称"));
    titles.open();
    auto members = query(QStringLiteral("SELECT * FROM 成员 ORDER BY ID"));
    members->addLookupField(QStringLiteral("职称"),
                            {QStringLiteral("职称ID"), &titles, QStringLiteral("ID"), QStringLiteral("名称")});
    members->open();
    // The index order is by 序号, with ties kept in ID order. IDs 1, 3 and 4 have 序号 1, and IDs 2
    // and 5 have 序号 2.
    members->setSortFields(QStringLiteral("序号"));
    ASSERT_EQ(names(*members, QStringLiteral("姓名")), (QStringList{"赵", "孙", "李", "钱", "赵"}));

    // Pinyin (li, qian, sun, zhao); the two 赵 keep the index order either way; a lookup by its name.
    const struct {
        const char* field;
        bool descending;
        QStringList names;
        QStringList ids;
    } orders[] = {
        {"姓名", false, {"李", "钱", "孙", "赵", "赵"}, {"4", "2", "3", "1", "5"}},
        {"姓名", true, {"赵", "赵", "孙", "钱", "李"}, {"1", "5", "3", "2", "4"}},
        {"职称", false, {"赵", "赵", "孙", "李", "钱"}, {"1", "5", "3", "4", "2"}}, // 教授 jiao before 研究员 yan
        {"", false, {"赵", "孙", "李", "钱", "赵"}, {"1", "3", "4", "2", "5"}},
    };
    // Each order is set while ID 3 is current, and ID 3 must still be current afterwards. An empty
    // field name, the last case, goes back to the index order.
    for (const auto& o : orders) {
        SCOPED_TRACE(std::string(o.field) + (o.descending ? " descending" : ""));
        ASSERT_TRUE(members->findRow(QStringLiteral("ID"), 3));
        members->setDisplayOrder(QString::fromUtf8(o.field), o.descending);
        EXPECT_EQ(members->field(QStringLiteral("ID")).asInteger(), 3) << "the current row stays";
        EXPECT_EQ(names(*members, QStringLiteral("姓名")), o.names);
        EXPECT_EQ(names(*members, QStringLiteral("ID")), o.ids);
    }

    // A row test beside the text filter: counted apart, kept across a reopen, the current row
    // moves to the first shown when it is hidden.
    members->setDisplayOrder(QStringLiteral("姓名"), false);
    // The text filter hides 孙 (group 3) and leaves four rows, shown by name as 李, 钱, 赵, 赵.
    members->setFilter(QStringLiteral("小组ID<>3"));
    members->setFiltered(true);
    ASSERT_TRUE(members->findRow(QStringLiteral("ID"), 2));
    const Bookmark qian = members->bookmark();
    // The row test hides both 赵. hiddenByRowTest counts only those 2, not 孙, which the filter
    // hides.
    members->setRowTest([](const DataSet::RowValues& valueOf) {
        return valueOf(QStringLiteral("姓名")).toString() != QStringLiteral("赵");
    });
    EXPECT_EQ(names(*members, QStringLiteral("姓名")), (QStringList{"李", "钱"}));
    EXPECT_EQ(members->hiddenByRowTest(), 2);
    // Among the shown rows, 钱 sits at row 1, after 李.
    EXPECT_EQ(members->rowOfBookmark(qian), 1);
    EXPECT_EQ(members->bookmarkAt(1), qian);
    // Reopening keeps the row test, so the same two names show.
    members->close();
    members->open();
    EXPECT_EQ(names(*members, QStringLiteral("姓名")), (QStringList{"李", "钱"}));
    ASSERT_TRUE(members->findRow(QStringLiteral("ID"), 4));
    // With 李 current, a test that keeps only 钱 hides the current row. The current row then moves
    // to 钱, the first one shown.
    members->setRowTest([](const DataSet::RowValues& valueOf) {
        return valueOf(QStringLiteral("姓名")).toString() == QStringLiteral("钱");
    });
    EXPECT_EQ(members->field(QStringLiteral("姓名")).asString(), QStringLiteral("钱"));
    EXPECT_EQ(members->rowOfBookmark(qian), -1) << "bookmarks do not outlive a reload";
    // An empty test removes it. Four rows show again, since the text filter still holds, and none
    // are counted as hidden.
    members->setRowTest({});
    EXPECT_EQ(members->recordCount(), 4);
    EXPECT_EQ(members->hiddenByRowTest(), 0);
}

TEST_F(QueryTest, StoredDateTimesReadAsQtsParserReadsThem)
{
    // The stored form is read by hand; every other text, and every wrong one, as Qt reads it.
    const char* texts[] = {
        "2010-05-01 08:30:00",     "1899-12-30 00:00:00", "2012-02-29 23:59:59", "9999-12-31 23:59:59",
        "2011-02-29 08:30:00",     "2010-13-01 08:30:00", "2010-05-01 24:00:00", "2010-05-01 08:60:00",
        "0000-05-01 08:30:00",     "-010-05-01 08:30:00", "2010-5-01 08:30:00",  "2010-05-01 8:30:00 ",
        "2010/05/01 08:30:00",     "2010-05-01T08:30:00", "2010-05-01",          "2010-05-01 08:30",
        "２０１０-05-01 08:30:00", "2010-05-01 08:3a:00",
    };
    db->executeScript(QStringLiteral("CREATE TABLE 日程 (ID INTEGER PRIMARY KEY, 时刻 DATETIME);"));
    // Each text is bound as a string, one row per text in array order, so ID order follows the
    // array.
    for (const char* text : texts)
        db->execute(QStringLiteral("INSERT INTO 日程 (时刻) VALUES (:text)"),
                    {{QStringLiteral("text"), QString::fromUtf8(text)}});
    auto q = query(QStringLiteral("SELECT * FROM 日程 ORDER BY ID"));
    q->open();
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString stored = QString::fromUtf8(text);
        // The expected value is built as Qt reads it: first the fixed stored form, then an ISO
        // date-time, then a bare ISO date at midnight.
        QDateTime expected = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!expected.isValid())
            expected = QDateTime::fromString(stored, Qt::ISODate);
        if (!expected.isValid() && QDate::fromString(stored, Qt::ISODate).isValid())
            expected = QDateTime(QDate::fromString(stored, Qt::ISODate), QTime(0, 0));
        const QVariant read = q->field(QStringLiteral("时刻")).value();
        // A text Qt reads must come back as a QDateTime with the same time spec. Any other text
        // must come back unchanged as a string.
        if (expected.isValid()) {
            ASSERT_EQ(read.typeId(), QMetaType::QDateTime);
            EXPECT_EQ(read.toDateTime(), expected);
            EXPECT_EQ(read.toDateTime().timeSpec(), expected.timeSpec());
        } else {
            EXPECT_EQ(read, QVariant(stored)) << "a text that is no date stays as it was";
        }
        // Moving one row per text keeps the dataset in step with the array.
        q->next();
    }
}

// Date-times come back as the moments they were stored as; other texts as Qt's parser reads
// them (ISO forms, a day's end as the next midnight, a date with an unreadable time as the
// date), impossible dates as the text they are.
TEST_F(QueryTest, StoredDateTimesReadAsTheirMomentsAndOtherTextsAsBefore)
{
    // DATETIME has NUMERIC affinity in SQLite, so the text 1990.9 is stored as a real and reads
    // back as the double 1990.9.
    const struct {
        const char* stored;
        QVariant read;
    } cases[] = {
        {"1962-03-15 00:00:00", QDateTime(QDate(1962, 3, 15), QTime(0, 0))},
        {"2010-12-31 23:59:59", QDateTime(QDate(2010, 12, 31), QTime(23, 59, 59))},
        {"0099-01-01 08:05:09", QDateTime(QDate(99, 1, 1), QTime(8, 5, 9))},
        {"2012-02-29 12:00:00", QDateTime(QDate(2012, 2, 29), QTime(12, 0))},
        {"2010-05-01T08:30:00", QDateTime(QDate(2010, 5, 1), QTime(8, 30))},
        {"2010-05-01", QDateTime(QDate(2010, 5, 1), QTime(0, 0))},
        {"2011-02-29 00:00:00", QStringLiteral("2011-02-29 00:00:00")},
        {"2010-05-01 24:00:00", QDateTime(QDate(2010, 5, 2), QTime(0, 0))},
        {"2010-13-01 00:00:00", QStringLiteral("2010-13-01 00:00:00")},
        {"2010-05-01 08:3x:00", QDateTime(QDate(2010, 5, 1), QTime(0, 0))},
        {"２０１０-05-01 08:30:00", QStringLiteral("２０１０-05-01 08:30:00")},
        {"2010/05/01 08:30:00", QDateTime(QDate(2010, 5, 1), QTime(8, 30))},
        {"1990.9", 1990.9},
    };
    db->execute(QStringLiteral("CREATE TABLE 日期 (ID INTEGER PRIMARY KEY, 时间 DATETIME)"));
    int id = 0;
    for (const auto& c : cases)
        db->execute(QStringLiteral("INSERT INTO 日期 VALUES (:id, :stored)"),
                    {{QStringLiteral("id"), ++id}, {QStringLiteral("stored"), QString::fromUtf8(c.stored)}});
    auto q = query(QStringLiteral("SELECT 时间 FROM 日期 ORDER BY ID"));
    q->open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QVariant read = q->field(QStringLiteral("时间")).value();
        // The type is checked as well as the value, so a string that would compare equal after
        // conversion still fails.
        EXPECT_EQ(read.typeId(), c.read.typeId());
        EXPECT_EQ(read, c.read);
        q->next();
    }
}
