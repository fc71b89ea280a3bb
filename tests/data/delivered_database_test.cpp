/*
 * Checks the delivered database file itself, with no DataModule involved: its password, table
 * layouts, column types, defaults and reference data. One connection is opened for the whole suite
 * and shared by all tests through a static pointer. Read-only checks use that connection, and the
 * single test that writes works on a temporary copy so the shared file stays unchanged. Small
 * helpers turn SQL counts and column lists into values that gtest assertions can compare.
 */
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

class DeliveredDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // release() passes ownership to the raw static pointer, and TearDownTestSuite deletes it
        // after the last test.
        db = Connection::open(QStringLiteral(QVR_DELIVERED_DB), databasePassword()).release();
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    static int count(const QString& sql) { return db->scalar(sql).toInt(); }
    static QStringList columnsOf(const QString& table)
    {
        QStringList names;
        // LIMIT 0 prepares the query without fetching rows, so only the result's column metadata
        // is read. quoteIdentifier lets non-ASCII table names pass as identifiers.
        Statement statement(*db, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Connection::quoteIdentifier(table)));
        for (int i = 0; i < statement.columnCount(); ++i)
            names << statement.columnInfo(i).name;
        return names;
    }

    static Connection* db;
};

Connection* DeliveredDatabase::db = nullptr;

// Splits on bare commas without trimming, so the expected column lists must contain no spaces.
QStringList split(const char* names)
{
    return QString::fromUtf8(names).split(QLatin1Char(','));
}

} // namespace

TEST_F(DeliveredDatabase, OpensOnlyWithTheDatabasePassword)
{
    EXPECT_THROW(Connection::open(QStringLiteral(QVR_DELIVERED_DB), QStringLiteral("90671525")), EngineError);
    // Both a different password and an empty one must be rejected with EngineError; only
    // databasePassword() opens the file.
    EXPECT_THROW(Connection::open(QStringLiteral(QVR_DELIVERED_DB), QString()), EngineError);
}

TEST_F(DeliveredDatabase, TablesHaveTheirColumnsInOrder)
{
    const struct {
        const char* table;
        const char* columns;
    } tables[] = {
        {"候选人",
         "ID,增选年度,收文号,收文日期,姓名,姓拼音,名拼音,证件类型,证件号码,性别,民族ID,出生日期,籍贯省市ID,"
         "籍贯地区,出生地省市ID,出生地地区,技术职称ID,学科ID,一级学科ID,二级学科ID,三级学科ID,专业专长,"
         "Qelmar提名历史,Tesvon提名历史,拟提名学部ID,提名渠道ID,提名单位名称,提名单位负责人,"
         "提名单位材料审查负责人,遴选部门ID,遴选委员会序号,遴选得票数,是否接收,审查通过,审查无效原因,主提名书,"
         "参选学部ID,参选组ID,组内序号,提名书号,当选学部ID,是否当选,第一学历ID,第一学位ID,最高学历ID,"
         "最高学位ID,是否有博士后经历,籍贯国家ID,出生地国家ID,候选人UUID,创建时间,修改时间,提名院士列表,"
         "是否删除,遴选委员会UUID"},
        {"候选人主要学历",
         "ID,增选年度,候选人ID,序号,开始年月,结束年月,专业,学历ID,学位ID,学校,创建时间,修改时间,候选人UUID,老学位"},
        {"候选人所属党派", "ID,增选年度,候选人ID,候选人UUID,序号,党派ID,党派名称,党内职务,参加日期,创建时间,修改时间"},
        {"候选人主要经历",
         "ID,增选年度,候选人ID,序号,开始年月,结束年月,单位,行政职务,技术职务,职称ID,创建时间,修改时间,候选人UUID,"
         "老职称"},
        {"候选人主要兼职", "ID,增选年度,候选人ID,序号,开始年月,结束年月,单位名称,职务,创建时间,修改时间,候选人UUID"},
        {"候选人科技奖项",
         "ID,增选年度,候选人ID,序号,获奖年份,奖项名称,排名,证书号码,主要贡献,主要合作者,有关情况,创建时间,"
         "修改时间,候选人UUID,获奖等级,获奖类别"},
        {"候选人发明专利",
         "ID,增选年度,候选人ID,序号,年份,名称,专利号,专利类型,主要作用,主要贡献,排名,创建时间,修改时间,"
         "候选人UUID,发明人,主要合作者"},
        {"候选人论文专著",
         "ID,增选年度,候选人ID,序号,发表年份,著作名称,排名,主要合作者,发表刊物,有关情况,主要贡献,创建时间,"
         "修改时间,候选人UUID"},
        {"候选人主要成果", "ID,增选年度,候选人ID,序号,成果简介,个人主要贡献,创建时间,修改时间,候选人UUID"},
        {"候选人补充信息",
         "候选人ID,候选人UUID,增选年度,创建时间,修改时间,照片,主要成就文档,提名单位材料审查意见,提名单位意见,"
         "遴选部门意见,提名院士意见,成就贡献简介"},
        {"候选人工作单位",
         "ID,增选年度,创建时间,修改时间,候选人ID,候选人UUID,序号,全称,简称,技术职务,行政职务,通讯地址,邮编,"
         "电话,传真,国家ID,省市ID,地区,单位性质ID,产业性质ID,部门类别ID,所属部门ID"},
        {"候选人联系信息",
         "ID,增选年度,创建时间,修改时间,候选人ID,候选人UUID,类别,移动电话,固定电话,传真,电子邮箱,通讯地址,"
         "邮政编码,配偶姓名,家庭地址,家庭邮政编码,联系人姓名,联系人联系方式"},
        {"候选人社会职务",
         "ID,增选年度,候选人ID,序号,开始年月,结束年月,单位,类别,身份及职务,省市ID,创建时间,修改时间,候选人UUID"},
        {"候选人提名院士", "ID,增选年度,创建时间,修改时间,候选人ID,候选人UUID,提名院士ID,审查通过,提名院士所在学部ID"},
        {"遴选委员会", "ID,遴选委员会UUID,增选年度,遴选部门ID,序号,名称,投票人数"},
        {"遴选委员会成员", "ID,增选年度,遴选委员会ID,遴选委员会UUID,序号,姓名,工作单位,专业,技术职称ID,遴选委员会职务"},
        {"遴选单位信息", "ID,增选年度,遴选部门ID,单位名称,联系人,固定电话,手机,电子邮箱,传真,通讯地址,邮政编码"},
        {"打印模板", "名称,内容"},
        {"下发系统设置", "字段,值"},
        {"视图有效学部", "ID,编码,名称,列表名"},
        {"视图年度学部", "ID,编码,列表名,增选年度"},
        {"视图省市", "ID,编码,名称"},
        {"视图省市部委", "ID,编码,名称,提名渠道ID,单位部门ID"},
        {"视图高级职称", "ID,编码,名称"},
        {"视图一级学科", "ID,学部ID,编码,名称"},
        {"视图二级学科", "ID,编码,名称,父学科ID"},
        {"视图三级学科", "ID,编码,名称,父学科ID"},
    };
    // Compares the full ordered list, so a renamed, added, removed or reordered column fails for
    // that table.
    for (const auto& t : tables)
        EXPECT_EQ(columnsOf(QString::fromUtf8(t.table)), split(t.columns)) << t.table;
}

TEST_F(DeliveredDatabase, ColumnTypesCarryKindsAndWidths)
{
    const struct {
        const char* table;
        const char* column;
        const char* type;
    } cases[] = {
        {"候选人", "增选年度", "CHAR(4)"},         {"候选人", "姓名", "TEXT(30)"},
        {"候选人", "出生日期", "DATETIME"},        {"候选人", "提名院士列表", "CHAR(255)"},
        {"候选人", "候选人UUID", "TEXT(40)"},      {"候选人补充信息", "照片", "BLOB"},
        {"候选人补充信息", "增选年度", "TEXT(4)"}, {"候选人补充信息", "提名单位意见", "LONGTEXT"},
        {"候选人科技奖项", "获奖年份", "CHAR(4)"}, {"遴选委员会成员", "姓名", "TEXT(12)"},
    };
    for (const auto& c : cases) {
        QString type;
        // Scans every column of the table. If the column is absent, type stays empty and the
        // comparison reports it.
        for (const TableColumn& column : db->tableColumns(QString::fromUtf8(c.table)))
            if (column.name == QString::fromUtf8(c.column))
                type = column.declaredType;
        EXPECT_EQ(type, QString::fromUtf8(c.type)) << c.table << "." << c.column;
    }
    for (const char* table :
         {"候选人", "候选人主要学历", "候选人提名院士", "遴选委员会", "遴选委员会成员", "遴选单位信息"}) {
        // front() relies on ID being the first column, which the column-order test also checks for
        // these tables.
        const TableColumn& id = db->tableColumns(QString::fromUtf8(table)).front();
        // Each of these six tables must number its ID automatically, as a primary key with
        // auto-increment.
        EXPECT_TRUE(id.primaryKey && id.autoIncrement) << table << " has no AutoNumber ID";
    }
}

TEST_F(DeliveredDatabase, CandidateRowsDefaultToLiveAndIdentityNumbersMayRepeat)
{
    auto copyFolder = TempFolder();
    // Writes go to a private copy so the shared suite connection keeps seeing the delivered
    // contents.
    auto copy = Connection::open(copyDeliveredDatabase(copyFolder), databasePassword());
    copy->execute(QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 是否删除) VALUES ('甲', '110', '是')"));
    // Inserting a second row with the same identity number must succeed, so 证件号码 carries no
    // uniqueness rule.
    copy->execute(QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码) VALUES ('甲', '110')"));
    // The copy starts with no candidate rows, so the two inserts receive IDs 1 and 2. Row 2
    // omitted 是否删除 and must get the default '否'.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT 是否删除 FROM 候选人 WHERE ID = 2")).toString(),
              QStringLiteral("否"));
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT 增选年度 IS NULL FROM 候选人 WHERE ID = 2")).toInt(), 1);
    copy->execute(QStringLiteral("UPDATE 候选人 SET 提名院士列表 = '甲' WHERE ID = 2"));
    // 提名院士列表 is CHAR(255), so the one-character value reads back padded to the full width of 255.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT length(提名院士列表) FROM 候选人 WHERE ID = 2")).toInt(), 255);
    // The statement updates every row with a value the 性别 column rejects, and the engine reports
    // that as EngineError.
    EXPECT_THROW(copy->execute(QStringLiteral("UPDATE 候选人 SET 性别 = '男性'")), EngineError);
}

TEST_F(DeliveredDatabase, ReferenceDataIsCompleteEnoughForRealUse)
{
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 字典民族")), 56);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 字典国家 WHERE ID = 1")).toString(), QStringLiteral("中国"));
    // This check and the join below together require the senior-title view to hold exactly the
    // titles flagged '是', with no extras.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 视图高级职称")),
              count(QStringLiteral("SELECT COUNT(*) FROM 字典职称 WHERE 是否高级 = '是'")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 视图高级职称 v JOIN 字典职称 t ON t.ID = v.ID "
                                   "WHERE t.是否高级 = '是'")),
              count(QStringLiteral("SELECT COUNT(*) FROM 视图高级职称")));
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM 视图省市")), 31);
    // Regions hang under provinces; a province may have none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 字典省市地区 r WHERE r.属地ID IS NOT NULL "
                                   "AND r.属地ID NOT IN (SELECT ID FROM 视图省市)")),
              0);
    // At least one province has no regions at all.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM 视图省市 p WHERE NOT EXISTS "
                                   "(SELECT 1 FROM 字典省市地区 r WHERE r.属地ID = p.ID)")),
              0);
    // Zero is never used for 属地ID; a region with no province leaves the column NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 字典省市地区 WHERE 属地ID=0")), 0);
    // Channel 1 is the academicians' channel, without a selection department; every other has some.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 视图省市部委 WHERE 提名渠道ID = 1")), 0);
    // Every channel except 1 appears at least once in the province and ministry view.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 字典提名渠道 c WHERE c.ID <> 1 AND NOT EXISTS "
                                   "(SELECT 1 FROM 视图省市部委 d WHERE d.提名渠道ID = c.ID)")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 字典党派 WHERE 名称 = '中国共产党'")), 1);
    // Disciplines: three levels under every valid division.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM 视图有效学部 d WHERE NOT EXISTS (SELECT 1 FROM 视图三级学科 s3 "
                             "JOIN 视图二级学科 s2 ON s3.父学科ID = s2.ID JOIN 视图一级学科 s1 ON s2.父学科ID = s1.ID "
                             "WHERE s1.学部ID = d.ID)")),
        0);
    // Every valid division has at least one academician.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 视图有效学部 d WHERE NOT EXISTS "
                                   "(SELECT 1 FROM 院士 a WHERE a.学部ID = d.ID)")),
              0);
    // The nomination year comes from the settings table, so the groups and year divisions checked
    // next must exist for that same year.
    const int year = db->scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = '提名年份'")).toInt();
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM 学部小组 WHERE 增选年度 = %1").arg(year)), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM 视图年度学部 WHERE 增选年度 = %1").arg(year)), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM 字典Qelmar提名年份")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM 字典Tesvon提名年份")), 0);
}

TEST_F(DeliveredDatabase, SettingsAndTemplateRowsArePresent)
{
    const struct {
        const char* key;
        const char* value; // nullptr: any value, possibly empty
    } settings[] = {
        {"提名年份", nullptr},
        {"遴选部门类别ID", "0"},
        {"遴选部门ID", "-1"},
        {"是否提名单位", "0"},
        {"提名单位名称", nullptr},
        {"提名单位负责人", nullptr},
        {"提名单位材料审查负责人", nullptr},
        {"是否分组", "1"},
        {"软件版本", nullptr},
    };
    for (const auto& s : settings) {
        const QString key = QString::fromUtf8(s.key);
        // Each listed key must occur exactly once. The key is spliced into the SQL text, which
        // works only because the keys come from this fixed table.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 下发系统设置 WHERE 字段 = '%1'").arg(key)), 1) << s.key;
        if (s.value) {
            // A key with a non-null expected value must also hold exactly that value.
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = '%1'").arg(key)).toString(),
                      QString::fromUtf8(s.value));
        }
    }
    // Nine rows, one per listed key, so the table holds no keys beyond those checked above.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 下发系统设置")), 9);
    // Each print template name must occur exactly once in 打印模板.
    for (const char* name : {"提名名单院士", "提名名单单位", "提名书个人信息", "提名书院士意见", "提名书单位意见",
                             "提名书遴选意见", "提名书封皮院士", "提名书封皮", "提名书主要成就", "遴选名单"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 打印模板 WHERE 名称 = '%1'").arg(QString::fromUtf8(name))),
                  1)
            << name;
}
