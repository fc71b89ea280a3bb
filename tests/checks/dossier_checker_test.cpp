// The dossier checks over a copy of the delivered database: one sound dossier, then one fault
// at a time, each with the finding the user reads.
#include "checks/dossier_checker.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"
#include "support/test_databases.h"

#include <QCryptographicHash>
#include <QSettings>
#include <gtest/gtest.h>

using namespace qvr;
using checks::Severity;

namespace {

// ID of the sound dossier inserted in SetUp; expectFindings and describe(Expected) both take every
// finding to belong to it.
constexpr qint64 kId = 100;

// What a finding says, without the candidate it belongs to.
struct Expected {
    // The row is a QVariant so that a null value can mark a finding about a whole record or table,
    // not one numbered row.
    Severity severity;
    const char* table;
    QVariant row;
    const char* column;
    const char* message;
};

// Each finding becomes one readable string, so a failing EXPECT_EQ on the vectors shows exactly
// which findings differ; a null row prints as "-".
std::string describe(const checks::Finding& f)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(checks::severityText(f.severity), f.table, f.row.isNull() ? QStringLiteral("-") : f.row.toString(),
             f.column, f.message)
        .toStdString();
}

// The name and number are left empty because describe prints neither. Expected and actual findings
// thus go through the same formatting, including severityText.
std::string describe(const Expected& e)
{
    return describe(checks::Finding{kId,
                                    {},
                                    {},
                                    QString::fromUtf8(e.table),
                                    e.row,
                                    QString::fromUtf8(e.column),
                                    e.severity,
                                    QString::fromUtf8(e.message)});
}

// Eight fixed leading bytes followed by 512 filler bytes; the sound-dossier test shows the checker
// accepts these bytes as a readable achievements document.
const QByteArray kWordDocument = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, 'w');

class DossierCheckerTest : public ::testing::Test {
protected:
    // The dossier fills every field the checks require and has one valid row in each child table,
    // two in the career table. Its education ends in '1983.7', so a one-digit month is accepted.
    // The document is bound as a parameter because it is binary.
    void SetUp() override
    {
        db = data::Connection::open(qvr::testing::copyDeliveredDatabase(folder), data::databasePassword());
        db->executeScript(QStringLiteral(
            "INSERT INTO 候选人 (ID, 增选年度, 姓名, 证件类型, 证件号码, 性别, 民族ID, 出生日期, 出生地国家ID, "
            "出生地省市ID,\n"
            "  出生地地区, 技术职称ID, 学科ID, 拟提名学部ID, 提名渠道ID, 提名单位名称, 是否删除, 候选人UUID) VALUES\n"
            "  (100, '2011', '王建国', '居民身份证', '110108196203150033', '男', 1, '1962-03-15 00:00:00', 1, 1, "
            "'海淀区',\n"
            "   1, 1, 1, 2, '北方工业大学', '否', '{0A1B2C3D-0000-0000-0000-000000000100}');\n"
            "INSERT INTO 候选人工作单位 (候选人ID, 序号, 全称, 通讯地址, 邮编, 电话, 传真) VALUES\n"
            "  (100, 1, '北方工业大学', '北京市海淀区学院路 1 号', '100083', '010-6278 1234', '(010)62781235');\n"
            "INSERT INTO 候选人联系信息 (候选人ID, 移动电话, 固定电话, 电子邮箱, 邮政编码) VALUES\n"
            "  (100, '139 0101 0101', '+86 (10) 6278-0001', 'wangjg@example.edu.cn', '100083');\n"
            "INSERT INTO 候选人主要学历 (候选人ID, 序号, 开始年月, 结束年月, 学校, 专业) VALUES\n"
            "  (100, 1, '1979.09', '1983.7', '京华理工大学', '机械制造');\n"
            "INSERT INTO 候选人主要经历 (候选人ID, 序号, 开始年月, 结束年月, 单位) VALUES\n"
            "  (100, 1, '1983.08', '1995.12', '北方工业大学'), (100, 2, '1996.01', '至今', '北方工业大学');\n"
            "INSERT INTO 候选人主要兼职 (候选人ID, 序号, 开始年月, 结束年月, 单位名称, 职务) VALUES\n"
            "  (100, 1, '2002.01', '至今', '中国机械工程学会', '常务理事');\n"
            "INSERT INTO 候选人科技奖项 (候选人ID, 序号, 奖项名称, 获奖年份, 主要贡献) VALUES\n"
            "  (100, 1, '国家科学技术进步奖', '2005', '主持研制样机');\n"
            "INSERT INTO 候选人补充信息 (候选人ID) VALUES (100);"));
        db->execute(QStringLiteral("UPDATE 候选人补充信息 SET 主要成就文档 = :doc WHERE 候选人ID = 100"),
                    {{QStringLiteral("doc"), kWordDocument}});
    }

    // Today is fixed at 2011-06-01 so the future-date and age checks do not depend on the clock.
    // The measures are the fixture's member, default-constructed unless a test loads them from a
    // file.
    checks::Findings findingsOf(qint64 id = kId)
    {
        checks::DossierChecker checker(*db);
        checker.setToday(QDate(2011, 6, 1));
        checker.setDocumentMeasures(measures);
        return checker.check({id});
    }

    // The findings after the statements, which are undone afterwards.
    void expectFindings(const char* what, const QString& sql, const std::vector<Expected>& expected)
    {
        SCOPED_TRACE(what);
        // The transaction is never committed, so each case starts again from the sound dossier.
        data::Transaction undone(*db);
        db->executeScript(sql);
        const checks::Findings found = findingsOf();
        std::vector<std::string> got, want;
        for (const checks::Finding& f : found)
            got.push_back(describe(f));
        for (const Expected& e : expected)
            want.push_back(describe(e));
        // Found and expected strings are compared as vectors, so the order in which the checker
        // reports findings is part of what is tested.
        EXPECT_EQ(got, want);
        // The name and number are read after the statements, inside the transaction, so cases that
        // change them are compared with the changed values.
        const QString name = db->scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE ID = 100")).toString();
        const QString number = db->scalar(QStringLiteral("SELECT 证件号码 FROM 候选人 WHERE ID = 100")).toString();
        for (const checks::Finding& f : found)
            EXPECT_TRUE(f.candidateId == kId && f.name == name && f.idNumber == number) << describe(f);
    }

    qvr::testing::TempFolder folder;
    std::unique_ptr<data::Connection> db;
    checks::StoredDocumentMeasures measures;
};

// Short names keep the expectation tables readable.
const Severity E = Severity::Error;
const Severity H = Severity::Hint;
const QVariant none;

} // namespace

TEST_F(DossierCheckerTest, ASoundDossierHasNoFindings)
{
    const checks::Findings found = findingsOf();
    // Each unexpected finding is reported in full rather than as a count.
    for (const checks::Finding& f : found)
        ADD_FAILURE() << describe(f);
    // An ID with no candidate gives no findings rather than an error.
    EXPECT_TRUE(findingsOf(9999).empty()); // no such candidate
}

TEST_F(DossierCheckerTest, IdentityNumbersFollowTheCardAndTheDossier)
{
    // The sound number's first 17 digits, weighted 7,9,10,5,8,4,2,1,6,3,7,9,10,5,8,4,2, sum to
    // 174. Since 174 mod 11 = 9, the national ID scheme's MOD 11-2 table gives 3 as the check
    // character, so a final 4 is reported with both characters. Its 17th digit, 3, is odd, which
    // is why changing the sex alone gives an error.
    const struct {
        const char* what;
        const char* sql;
        std::vector<Expected> expected;
    } cases[] = {
        {"check character X (the sum gives 10), typed small",
         "UPDATE 候选人 SET 证件号码 = '11010119600101002x', 性别 = '女', 出生日期 = '1960-01-01 00:00:00' WHERE ID = "
         "100",
         {}},
        {"check character 0",
         "UPDATE 候选人 SET 证件号码 = '110101196001010070', 出生日期 = '1960-01-01 00:00:00' WHERE ID = 100",
         {}},
        {"another card: any number", "UPDATE 候选人 SET 证件类型 = '护照', 证件号码 = 'E12345678' WHERE ID = 100", {}},
        {"wrong check character",
         "UPDATE 候选人 SET 证件号码 = '110108196203150034' WHERE ID = 100",
         {{E, "候选人", none, "证件号码", "证件号码的校验位（第18位）应为“3”，现为“4”，号码中有输错的数字。"}}},
        {"the card's short name is the same card",
         "UPDATE 候选人 SET 证件类型 = '身份证', 证件号码 = '110108196203150034' WHERE ID = 100",
         {{E, "候选人", none, "证件号码", "证件号码的校验位（第18位）应为“3”，现为“4”，号码中有输错的数字。"}}},
        {"17 characters",
         "UPDATE 候选人 SET 证件号码 = '11010819620315003' WHERE ID = 100",
         {{E, "候选人", none, "证件号码", "证件号码应为18位，现为17位。"}}},
        {"no province",
         "UPDATE 候选人 SET 证件号码 = '990108196203150037' WHERE ID = 100",
         {{E, "候选人", none, "证件号码", "证件号码的前两位“99”不是省、自治区、直辖市的代码。"}}},
        {"another birth date",
         "UPDATE 候选人 SET 出生日期 = '1962-03-16 00:00:00' WHERE ID = 100",
         {{E, "候选人", none, "证件号码", "证件号码中的出生日期是1962年3月15日，与出生日期1962年3月16日不符。"}}},
        {"odd digit for a woman",
         "UPDATE 候选人 SET 性别 = '女' WHERE ID = 100",
         {{E, "候选人", none, "证件号码", "证件号码第17位“3”是奇数，对应性别“男”，与性别“女”不符。"}}},
        {"older form of 15 digits",
         "UPDATE 候选人 SET 证件号码 = '110108620315003' WHERE ID = 100",
         {{H, "候选人", none, "证件号码", "证件号码为15位的旧号码，请核对是否应填写18位的新号码。"}}},
        {"another card without a number",
         "UPDATE 候选人 SET 证件类型 = '护照', 证件号码 = '  ' WHERE ID = 100",
         {{E, "候选人", none, "证件号码",
           "证件号码为空：候选人个人信息的“证件号码”将是空白，导出和读取时也无法识别这名候选人，请填写。"}}},
        {"no card type",
         "UPDATE 候选人 SET 证件类型 = NULL WHERE ID = 100",
         {{E, "候选人", none, "证件类型", "证件类型为空：候选人个人信息的“证件类型”将是空白，请填写。"}}},
        {"a live namesake of the number, blanks and case aside",
         "INSERT INTO 候选人 (ID, 姓名, 证件号码, 是否删除) VALUES (101, '王建军', ' 110108196203150033 ', '否'), "
         "(102, '王建民', '110108196203150033', '是')",
         {{E, "候选人", none, "证件号码",
           "证件号码与候选人王建军（ID 101）相同：同一个人只能有一份材料，请核对号码或删除其中一份。"}}},
    };
    // In the namesake case only the live candidate 101 is named: candidate 102 has the same number
    // but is marked deleted and is ignored.
    for (const auto& c : cases)
        expectFindings(c.what, QString::fromUtf8(c.sql), c.expected);
}

TEST_F(DossierCheckerTest, EmptyFieldsNameTheDocumentLineLeftBlank)
{
    const struct {
        const char* what;
        const char* sql;
        std::vector<Expected> expected;
    } cases[] = {
        {"name empty",
         "UPDATE 候选人 SET 姓名 = ' ' WHERE ID = 100",
         {{E, "候选人", none, "姓名", "姓名为空：提名书封面的“候选人姓名”和候选人个人信息的“姓名”将是空白，请填写。"}}},
        {"sex",
         "UPDATE 候选人 SET 性别 = NULL WHERE ID = 100",
         {{E, "候选人", none, "性别", "性别为空：候选人个人信息的“性别”将是空白，请填写。"}}},
        {"birth date",
         "UPDATE 候选人 SET 出生日期 = NULL WHERE ID = 100",
         {{E, "候选人", none, "出生日期", "出生日期为空：候选人个人信息的“出生日期”将是空白，请填写。"}}},
        {"nationality, also one that names nothing",
         "UPDATE 候选人 SET 民族ID = 99999 WHERE ID = 100",
         {{E, "候选人", none, "民族ID", "民族为空：候选人个人信息的“民族”将是空白，请填写。"}}},
        {"birthplace",
         "UPDATE 候选人 SET 出生地国家ID = NULL, 出生地省市ID = NULL, 出生地地区 = '' WHERE ID = 100",
         {{E, "候选人", none, "出生地省市ID", "出生地为空：候选人个人信息的“出生地”将是空白，请填写。"}}},
        {"division",
         "UPDATE 候选人 SET 拟提名学部ID = NULL WHERE ID = 100",
         {{E, "候选人", none, "拟提名学部ID", "拟提名学部为空：提名书封面的“拟提名学部”将是空白，请填写。"}}},
        {"discipline",
         "UPDATE 候选人 SET 学科ID = NULL WHERE ID = 100",
         {{E, "候选人", none, "学科ID",
           "学科为空：提名书封面的“专业专长”和候选人个人信息的“专业专长”中的学科将是空白，请填写。"}}},
        {"technical title",
         "UPDATE 候选人 SET 技术职称ID = NULL WHERE ID = 100",
         {{E, "候选人", none, "技术职称ID",
           "专业技术职务为空：提名书封面的“专业技术职务”和候选人个人信息的“专业技术职务”将是空白，请填写。"}}},
        {"nominating unit",
         "UPDATE 候选人 SET 提名单位名称 = NULL WHERE ID = 100",
         {{E, "候选人", none, "提名单位名称", "提名单位为空：提名书封面的“提名单位”将是空白，请填写。"}}},
        {"academicians nominate without a unit",
         "UPDATE 候选人 SET 提名单位名称 = NULL, 提名渠道ID = 1 WHERE ID = 100",
         {}},
        {"employer's address",
         "UPDATE 候选人工作单位 SET 通讯地址 = NULL WHERE 候选人ID = 100",
         {{E, "候选人工作单位", none, "通讯地址",
           "工作单位通讯地址为空：候选人个人信息的“通讯地址”将是空白，请填写。"}}},
        {"no employer",
         "DELETE FROM 候选人工作单位 WHERE 候选人ID = 100",
         {{E, "候选人工作单位", none, "全称", "工作单位为空：候选人个人信息的“工作单位”将是空白，请填写。"},
          {E, "候选人工作单位", none, "通讯地址",
           "工作单位通讯地址为空：候选人个人信息的“通讯地址”将是空白，请填写。"}}},
        {"no education",
         "DELETE FROM 候选人主要学历 WHERE 候选人ID = 100",
         {{E, "候选人主要学历", none, "", "没有主要学历：候选人个人信息的“二、主要学历”将是空白，请至少填写一条。"}}},
        {"no achievements document",
         "UPDATE 候选人补充信息 SET 主要成就文档 = NULL WHERE 候选人ID = 100",
         {{E, "候选人补充信息", none, "主要成就文档",
           "没有主要成就和贡献文档：候选人个人信息的“九、主要成就和贡献”将是空白，请在“主要成就”页编写。"}}},
        {"no supplement row at all",
         "DELETE FROM 候选人补充信息 WHERE 候选人ID = 100",
         {{E, "候选人补充信息", none, "主要成就文档",
           "没有主要成就和贡献文档：候选人个人信息的“九、主要成就和贡献”将是空白，请在“主要成就”页编写。"}}},
        {"a document no word processor reads",
         "UPDATE 候选人补充信息 SET 主要成就文档 = X'68656C6C6F' WHERE 候选人ID = 100",
         {{E, "候选人补充信息", none, "主要成就文档",
           "主要成就和贡献文档不是可读的文档（应为 Word、RTF 或 OpenDocument 文件），打印时无法插入，请重新存入。"}}},
    };
    // A nationality ID that matches no row counts as empty. Channel 1 needs no nominating unit. A
    // missing employer row gives both employer findings, a missing education row gives a finding
    // with an empty column, and a missing supplement row reads the same as a missing document.
    for (const auto& c : cases)
        expectFindings(c.what, QString::fromUtf8(c.sql), c.expected);
}

TEST_F(DossierCheckerTest, DatesAndPeriodsAreRealAndInOrder)
{
    // Age is taken as the nomination year 2011 minus the birth year: 2011 − 1982 = 29 and 2011 −
    // 1915 = 96 give hints. 1981-12-31 counts as 30 although that birthday has not come by the
    // fixed today, so the day and month are not used. The birth-date cases switch the card type so
    // the number's own date is not compared.
    const struct {
        const char* what;
        const char* sql;
        std::vector<Expected> expected;
    } cases[] = {
        {"born after today",
         "UPDATE 候选人 SET 出生日期 = '2012-03-15 00:00:00', 证件号码 = '护照号' , 证件类型 = '护照' WHERE ID = 100",
         {{E, "候选人", none, "出生日期", "出生日期“2012/03/15”晚于今天，应为过去的日期。"}}},
        {"29 in the nomination year",
         "UPDATE 候选人 SET 出生日期 = '1982-03-15 00:00:00', 证件类型 = '护照' WHERE ID = 100",
         {{H, "候选人", none, "出生日期",
           "按2011年计算，候选人29岁，不在通常的30至95岁之间，请核对出生日期1982/03/15。"}}},
        {"96 in the nomination year",
         "UPDATE 候选人 SET 出生日期 = '1915-03-15 00:00:00', 证件类型 = '护照' WHERE ID = 100",
         {{H, "候选人", none, "出生日期",
           "按2011年计算，候选人96岁，不在通常的30至95岁之间，请核对出生日期1915/03/15。"}}},
        {"30 is fine", "UPDATE 候选人 SET 出生日期 = '1981-12-31 00:00:00', 证件类型 = '护照' WHERE ID = 100", {}},
        {"95 is fine", "UPDATE 候选人 SET 出生日期 = '1916-01-01 00:00:00', 证件类型 = '护照' WHERE ID = 100", {}},
        {"a start month in another form",
         "UPDATE 候选人主要学历 SET 开始年月 = '1979-09' WHERE 候选人ID = 100",
         {{E, "候选人主要学历", 1, "开始年月",
           "主要学历第1条：开始年月“1979-09”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"}}},
        {"no such month at the end",
         "UPDATE 候选人主要兼职 SET 结束年月 = '2009.13' WHERE 候选人ID = 100",
         {{E, "候选人主要兼职", 1, "结束年月",
           "主要兼职第1条：结束年月“2009.13”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09，或选“至今”。"}}},
        {"ends before it starts",
         "UPDATE 候选人主要经历 SET 结束年月 = '1983.07' WHERE 候选人ID = 100 AND 序号 = 1",
         {{E, "候选人主要经历", 1, "结束年月",
           "主要经历第1条：结束年月“1983.07”早于开始年月“1983.08”，结束不能早于开始。"}}},
        {"career years that overlap",
         "UPDATE 候选人主要经历 SET 开始年月 = '1995.06' WHERE 候选人ID = 100 AND 序号 = 2",
         {{H, "候选人主要经历", 2, "开始年月",
           "主要经历第2条（1995.06-至今）与主要经历第1条（1983.08-1995.12）的年月重叠，请核对。"}}},
        {"a post ends in the month the next begins",
         "UPDATE 候选人主要经历 SET 开始年月 = '1995.12' WHERE 候选人ID = 100 AND 序号 = 2",
         {}},
        // No document prints the public posts: worth a look only.
        {"a public post that ends before it starts",
         "INSERT INTO 候选人社会职务 (候选人ID, 序号, 开始年月, 结束年月, 类别) VALUES (100, 1, '2003.1', '2001.3', "
         "'全国')",
         {{H, "候选人社会职务", 1, "结束年月",
           "社会职务第1条：结束年月“2001.3”早于开始年月“2003.1”，结束不能早于开始。"}}},
    };
    // A month needs the year.month form with a month from 1 to 12. Overlaps are hints on the later
    // row's start column. A post ending in 1995.12 and another starting in 1995.12 do not count as
    // overlapping.
    for (const auto& c : cases)
        expectFindings(c.what, QString::fromUtf8(c.sql), c.expected);
}

TEST_F(DossierCheckerTest, WhatTheDocumentsCannotHoldAndContactsOfTheWrongShape)
{
    // The text is 244 + 10 + 5 = 259 characters, so left(255) ends on the first character of the
    // cut part. With 254 printed, the finding quotes the last ten printed characters and the one
    // cut off.
    const QString contribution
        = QString(244, QChar(u'甲')) + QStringLiteral("一二三四五六七八九十") + QStringLiteral("截去的部分");
    // Only row 7 of seven education rows is flagged. The employer findings come in postcode,
    // phone, fax order, not the order the UPDATE sets them. The second contact row's mobile number
    // ends in the letter l, not the digit 1.
    const struct {
        const char* what;
        QString sql;
        std::vector<Expected> expected;
    } cases[] = {
        {"seven education rows where six print",
         QStringLiteral(
             "INSERT INTO 候选人主要学历 (候选人ID, 序号, 开始年月, 结束年月) VALUES (100, 2, '1983.9', '1986.7'), "
             "(100, 3, '1986.9', '1990.7'), (100, 4, '1990.9', '1991.7'), (100, 5, '1991.9', '1992.7'), "
             "(100, 6, '1992.9', '1993.7'), (100, 7, '1993.9', '1994.7')"),
         {{H, "候选人主要学历", 7, "", "主要学历第7条不会印出：候选人个人信息只有6条主要学历的位置。"}}},
        {"a contribution of 255 characters, as many as the column holds",
         QStringLiteral("UPDATE 候选人科技奖项 SET 主要贡献 = '%1' WHERE 候选人ID = 100").arg(contribution.left(255)),
         {{H, "候选人科技奖项", 1, "主要贡献",
           "科技奖项第1条的“作用贡献”有255字，文档只印出前254字：“……一二三四五六七八九十”之后的“截”将被截去。"}}},
        {"e-mail without a dot in its domain",
         QStringLiteral("UPDATE 候选人联系信息 SET 电子邮箱 = 'wang@example' WHERE 候选人ID = 100"),
         {{E, "候选人联系信息", 1, "电子邮箱",
           "电子邮箱“wang@example”不是有效的电子邮箱地址，应形如 name@example.com。"}}},
        {"postcode of five digits",
         QStringLiteral("UPDATE 候选人联系信息 SET 邮政编码 = '10008' WHERE 候选人ID = 100"),
         {{E, "候选人联系信息", 1, "邮政编码", "邮政编码“10008”不正确，邮政编码应为6位数字。"}}},
        {"employer's postcode, fax and phone",
         QStringLiteral(
             "UPDATE 候选人工作单位 SET 邮编 = '1000a', 传真 = '无', 电话 = '6278转1234' WHERE 候选人ID = 100"),
         {{E, "候选人工作单位", 1, "邮编", "工作单位第1条：单位邮编“1000a”不正确，邮政编码应为6位数字。"},
          {E, "候选人工作单位", 1, "电话",
           "工作单位第1条：单位电话“6278转1234”不正确，电话号码只能由数字、空格、“-”、“+”和括号组成。"},
          {E, "候选人工作单位", 1, "传真",
           "工作单位第1条：单位传真“无”不正确，电话号码只能由数字、空格、“-”、“+”和括号组成。"}}},
        {"a second contact row's mobile",
         QStringLiteral("INSERT INTO 候选人联系信息 (候选人ID, 移动电话) VALUES (100, '139-0101-010l')"),
         {{E, "候选人联系信息", 2, "移动电话",
           "联系信息第2条：移动电话“139-0101-010l”不正确，电话号码只能由数字、空格、“-”、“+”和括号组成。"}}},
    };
    for (const auto& c : cases)
        expectFindings(c.what, c.sql, c.expected);
}

TEST_F(DossierCheckerTest, TheAchievementsDocumentIsMeasuredFromItsStoredCount)
{
    // Under "documents/" plus the candidate's UUID without braces, the file holds the SHA-256 hex
    // of the document bytes, the page count and the character count.
    const QString ini = folder.path(QStringLiteral("主要成就字数.ini"));
    // The QSettings object is destroyed when the lambda returns, which writes the file before
    // StoredDocumentMeasures reads it.
    const auto remember = [&](const QByteArray& document, int pages, int characters) {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(
            QStringLiteral("documents/0A1B2C3D-0000-0000-0000-000000000100"),
            QStringList{QString::fromLatin1(QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex()),
                        QString::number(pages), QString::number(characters)});
    };
    // The message states the limits: 4 pages and 3000 characters, not counting spaces.
    const std::vector<Expected> overLimit{
        {E, "候选人补充信息", none, "主要成就文档",
         "主要成就和贡献文档上次统计为5页2800字（不含空格），超过了4页3000字的限制，请删减。"}};
    const struct {
        const char* what;
        QByteArray measured;
        int pages;
        int characters;
        std::vector<Expected> expected;
    } cases[] = {
        {"within the limits", kWordDocument, 4, 3000, {}},
        {"five pages", kWordDocument, 5, 2800, overLimit},
        {"a count of other bytes says nothing", kWordDocument + "x", 5, 2800, {}},
    };
    for (const auto& c : cases) {
        remember(c.measured, c.pages, c.characters);
        // The measures are reloaded from the file on every pass, and findingsOf passes them to the
        // checker.
        measures = checks::StoredDocumentMeasures(ini);
        // SELECT 1 changes nothing, so only the stored counts differ between cases.
        expectFindings(c.what, QStringLiteral("SELECT 1"), c.expected);
    }
}
