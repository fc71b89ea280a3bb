#include "data/engine/engine_error.h"
#include "shell/page_registry.h"
#include "shell/settings_page.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace qvr;
using namespace qvr::testing;

namespace {

class SettingsPageTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        setSetting(QStringLiteral("遴选部门ID"), QString::number(departmentOf(3, 1)));
        dataModule->connection()->execute(QStringLiteral(
            "INSERT INTO 候选人 (姓名, 提名渠道ID, 遴选部门ID, 提名单位名称, 是否删除) VALUES ('甲', 5, 7, '旧单位', '是'),"
            " ('乙', 5, 7, '旧单位', '否')"));
    }
    std::unique_ptr<SettingsPage> openPage()
    {
        return std::unique_ptr<SettingsPage>(static_cast<SettingsPage*>(createPage(pageClass<SettingsPage>(), 0)));
    }
    // The n-th department (1-based, in code order) of a channel.
    int departmentOf(int channel, int n)
    {
        return scalar(QStringLiteral("SELECT ID FROM 视图省市部委 WHERE 提名渠道ID = :c ORDER BY 编码 LIMIT 1 OFFSET :n"),
                      {{QStringLiteral("c"), channel}, {QStringLiteral("n"), n - 1}})
            .toInt();
    }
    void chooseChannel(SettingsPage& page, int channel)
    {
        auto* channels = child<QComboBox>(page, "channelList");
        channels->setCurrentIndex(channels->findData(channel));
    }
    QStringList candidates(const char* column)
    {
        QStringList values;
        auto* db = dataModule->connection();
        for (const char* name : {"甲", "乙"})
            values << db->scalar(QStringLiteral("SELECT %1 FROM 候选人 WHERE 姓名 = :n").arg(QString::fromUtf8(column)),
                                 {{QStringLiteral("n"), QString::fromUtf8(name)}})
                          .toString();
        return values;
    }
};

} // namespace

TEST_F(SettingsPageTest, OpensWithTheStoredChoices)
{
    auto page = openPage();
    EXPECT_EQ(child<QLineEdit>(*page, "yearEdit")->text(), dataModule->setting(QStringLiteral("提名年份")));
    EXPECT_EQ(child<QComboBox>(*page, "channelList")->currentData().toInt(), 3);
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->currentData().toInt(), departmentOf(3, 1));
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->count(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM 视图省市部委 WHERE 提名渠道ID = 3")).toInt());
    EXPECT_FALSE(child<QLineEdit>(*page, "unitNameEdit")->isEnabled());

    // Another channel lists only its departments, the first one chosen.
    chooseChannel(*page, 2);
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->count(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM 视图省市部委 WHERE 提名渠道ID = 2")).toInt());
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->currentData().toInt(), departmentOf(2, 1));
}

TEST_F(SettingsPageTest, ChannelOneHasNoDepartmentAndNoUnit)
{
    auto page = openPage();
    child<QCheckBox>(*page, "namedUnitCheck")->setChecked(true);
    child<QLineEdit>(*page, "unitNameEdit")->setText(QStringLiteral("某单位"));
    chooseChannel(*page, 1);
    EXPECT_FALSE(child<QComboBox>(*page, "departmentList")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(*page, "namedUnitCheck")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*page, "unitNameEdit")->isEnabled());

    page->applyToData();
    EXPECT_TRUE(messages.isEmpty()) << "nothing is asked under channel 1";
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("1"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门ID")), QStringLiteral("-1"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("是否提名单位")), QStringLiteral("0"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("提名单位名称")), QString());
    EXPECT_EQ(candidates("提名渠道ID"), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(candidates("遴选部门ID"), (QStringList{QStringLiteral("-1"), QStringLiteral("-1")}));
    EXPECT_EQ(candidates("提名单位名称"), (QStringList{QStringLiteral("旧单位"), QStringLiteral("旧单位")}));
}

TEST_F(SettingsPageTest, ANominatingUnitIsAskedBeforeItsDataReachTheCandidates)
{
    auto page = openPage();
    child<QCheckBox>(*page, "namedUnitCheck")->setChecked(true);
    child<QLineEdit>(*page, "unitNameEdit")->setText(QStringLiteral("O'Neil 研究所"));
    child<QLineEdit>(*page, "unitHeadEdit")->setText(QStringLiteral("张三"));
    chooseChannel(*page, 4);

    answer({false});
    page->applyToData();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("您确定提名途径及具体提名单位信息应用到所有候选人？"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("3"));
    EXPECT_EQ(candidates("提名单位名称"), (QStringList{QStringLiteral("旧单位"), QStringLiteral("旧单位")}));

    answer({true});
    page->applyToData();
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("4"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("是否提名单位")), QStringLiteral("1"));
    EXPECT_EQ(candidates("提名单位名称"), (QStringList{QStringLiteral("O'Neil 研究所"), QStringLiteral("O'Neil 研究所")}));
    EXPECT_EQ(candidates("提名渠道ID"), (QStringList{QStringLiteral("4"), QStringLiteral("4")}));
    EXPECT_EQ(candidates("遴选部门ID").first(), QString::number(departmentOf(4, 1)));
}

TEST_F(SettingsPageTest, SavingMovesTheCommitteeRowsToTheNewDepartment)
{
    dataModule->connection()->execute(QStringLiteral("INSERT INTO 遴选委员会 (名称, 遴选部门ID) VALUES ('一组', 1)"));
    auto page = openPage();
    child<QComboBox>(*page, "departmentList")->setCurrentIndex(1);
    page->save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选部门ID FROM 遴选委员会")).toInt(), departmentOf(3, 2));
    EXPECT_EQ(candidates("遴选部门ID"), (QStringList{QStringLiteral("7"), QStringLiteral("7")})) << "save alone leaves candidates";
}

TEST_F(SettingsPageTest, AFailedSaveLeavesSettingsAndDataAsTheyWere)
{
    auto page = openPage();
    child<QCheckBox>(*page, "namedUnitCheck")->setChecked(true);
    child<QLineEdit>(*page, "unitNameEdit")->setText(QString(60, QChar(0x540D))); // longer than a candidate's unit name
    chooseChannel(*page, 4);
    answer({true});
    EXPECT_THROW(page->applyToData(), data::EngineError);
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = '遴选部门类别ID'")).toString(), QStringLiteral("3"));
    EXPECT_EQ(candidates("提名渠道ID"), (QStringList{QStringLiteral("5"), QStringLiteral("5")}));
}

TEST_F(SettingsPageTest, ASettingThatIsNotANumberKeepsThePageFromOpening)
{
    setSetting(QStringLiteral("是否提名单位"), QStringLiteral("x"));
    EXPECT_THROW(openPage(), data::DataError);
}
