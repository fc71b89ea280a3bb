/*
 * Tests the selection committee page: editing groups and their members, and switching between
 * grouping mode and a single whole-committee row named 不分组 with 序号 0. The fixture configures
 * department category 3, department 101 and grouping on. Helpers insert candidates, groups (year
 * 2011, 15 voters, a fresh UUID) and members straight into the database. The tests read results
 * back with scalar and with committeeGroups and committeeMembers, whose entries read like "1 第一组".
 * Actions are run with execute and read only after reevaluate. answer queues the replies to
 * confirmation questions, and SQLite triggers that RAISE(ABORT) force failures to show that a
 * failed switch, deletion or renumbering leaves both the database and the page as they were.
 */
#include "pages/selection/committee_page.h"

#include "core/identity_text.h"
#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/numbered_rows.h"
#include "support/shell_fixture.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// The name of the whole-committee row that the not-grouping mode uses; the tests expect it with 序号
// 0.
const QString kWhole = QStringLiteral("不分组");

// A selection department (channel 3, department 101) in grouping mode.
class CommitteePageTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
        setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
    }

    std::unique_ptr<CommitteePage> openPage()
    {
        return std::unique_ptr<CommitteePage>(static_cast<CommitteePage*>(createPage(pageClass<CommitteePage>(), 0)));
    }

    // The data module's live connection, shared by the page under test and the helpers below.
    Connection& db() { return *dataModule->connection(); }

    // Group and votes are QVariants so that a null QVariant stores NULL. Passing 是 as deleted adds
    // a deleted candidate. Returns the new row's ID.
    int addCandidate(const QString& name, const QVariant& group, const QVariant& votes,
                     const QString& deleted = QStringLiteral("否"))
    {
        db().execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 遴选委员会UUID, 遴选得票数, 是否删除) VALUES (:n, :g, :v, :d)"),
            {{QStringLiteral("n"), name},
             {QStringLiteral("g"), group},
             {QStringLiteral("v"), votes},
             {QStringLiteral("d"), deleted}});
        return int(db().lastInsertId());
    }

    // The defaults match the fixture's department 101 and the year 2011 the page works in; other
    // departments or years let tests check which rows the numbering counts. Returns the numeric
    // ID, not the UUID.
    int addGroup(int number, const QString& name, int department = 101, const QString& year = QStringLiteral("2011"))
    {
        db().execute(
            QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数) "
                           "VALUES (:u, :y, :d, :n, :name, 15)"),
            {{QStringLiteral("u"), newIdentityText()},
             {QStringLiteral("y"), year},
             {QStringLiteral("d"), department},
             {QStringLiteral("n"), number},
             {QStringLiteral("name"), name}});
        return int(db().lastInsertId());
    }

    // group is the committee's numeric ID; the year is fixed at 2011.
    void addMember(int group, int number, const QString& name)
    {
        db().execute(
            QStringLiteral(
                "INSERT INTO 遴选委员会成员 (增选年度, 遴选委员会ID, 序号, 姓名) VALUES ('2011', :g, :n, :name)"),
            {{QStringLiteral("g"), group}, {QStringLiteral("n"), number}, {QStringLiteral("name"), name}});
    }

    QVariant groupUuid(int group)
    {
        return scalar(QStringLiteral("SELECT 遴选委员会UUID FROM 遴选委员会 WHERE ID=:id"),
                      {{QStringLiteral("id"), group}});
    }

    // Reads the setting row in 下发系统设置 directly, apart from dataModule->setting, so a test can
    // compare the two.
    QString storedSetting(const QString& key)
    {
        return scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段=:k"), {{QStringLiteral("k"), key}})
            .toString();
    }

    // Entries are "序号 名称" strings, for example "1 第一组", in the order committeeGroups returns them.
    QStringList groups() { return committeeGroups(db()); }
    QStringList members(int group) { return committeeMembers(db(), group); }

    static Query* groupsQuery(CommitteePage& page) { return child<Query>(page, "groupsQuery"); }
    static Query* membersQuery(CommitteePage& page) { return child<Query>(page, "membersQuery"); }
    static QRadioButton* inGroupsButton(CommitteePage& page) { return child<QRadioButton>(page, "inGroupsButton"); }
    static QRadioButton* withoutGroupsButton(CommitteePage& page)
    {
        return child<QRadioButton>(page, "withoutGroupsButton");
    }

    // The rows the page's group grid shows, by name.
    static QStringList shownGroups(CommitteePage& page)
    {
        QStringList names;
        Query* groups = groupsQuery(page);
        const Field& name = groups->field(QStringLiteral("名称"));
        for (int row = 0; row < groups->recordCount(); ++row)
            names << groups->valueAt(row, name).toString();
        return names;
    }

    // Candidates not assigned to `group` or still holding votes.
    qlonglong candidatesOutside(const QVariant& group)
    {
        // IS NOT treats NULL as a value. With a null group it counts candidates that hold any
        // group. With a UUID it counts those outside it, those with no group included. Either way
        // it also counts any candidate still holding votes, so 0 means every candidate sits in the
        // group with its votes cleared.
        return scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM 候选人 WHERE 遴选委员会UUID IS NOT :g OR 遴选得票数 IS NOT NULL"),
                      {{QStringLiteral("g"), group}})
            .toLongLong();
    }

    static bool enabled(Action* action)
    {
        // reevaluate comes first because the action's enabled state is recomputed only then.
        action->reevaluate();
        return action->isEnabled();
    }

    static void set(Query* query, const char* fieldName, const QVariant& value)
    {
        // Field names are passed as UTF-8 literals and converted here, so the Chinese names can be
        // written as plain strings.
        query->field(QString::fromUtf8(fieldName)).setValue(value);
    }
};

} // namespace

// Two rounds of switching to whole mode and back. The first round creates the 不分组 row, and the
// second must reuse it. Each switch moves every candidate, deleted ones included, and clears their
// votes.
TEST_F(CommitteePageTest, SwitchingModesMovesEveryCandidateInAndOutOfOneReusedWholeCommitteeRow)
{
    addGroup(1, QStringLiteral("第一组"));
    addCandidate(QStringLiteral("甲"), QStringLiteral("{OLD}"), 30);
    addCandidate(QStringLiteral("乙"), QVariant(), 12, QStringLiteral("是"));
    auto page = openPage();
    // The stored 是否分组 of 1 checks the grouping button on opening.
    EXPECT_TRUE(inGroupsButton(*page)->isChecked());

    QVariant whole;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        withoutGroupsButton(*page)->setChecked(true);
        ASSERT_TRUE(page->saveModeAction()->execute());
        EXPECT_EQ(storedSetting(QStringLiteral("是否分组")), QStringLiteral("0"));
        Query row(&db());
        row.setSql(QStringLiteral("SELECT * FROM 遴选委员会 WHERE 名称=:name"));
        row.setParam(QStringLiteral("name"), kWhole);
        row.open();
        ASSERT_EQ(row.recordCount(), 1);
        EXPECT_EQ(row.field(QStringLiteral("序号")).asInteger(), 0);
        EXPECT_EQ(row.field(QStringLiteral("遴选部门ID")).asInteger(), 101);
        EXPECT_EQ(row.field(QStringLiteral("增选年度")).asString(), QStringLiteral("2011"));
        const QVariant uuid = row.field(QStringLiteral("遴选委员会UUID")).value();
        // A braced, upper-case 8-4-4-4-12 hex identity: 8+4+4+4+12 digits, 4 hyphens and 2 braces
        // make 38 characters, the same length checked in a later test.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                        .match(uuid.toString())
                        .hasMatch());
        if (round == 2) {
            EXPECT_EQ(uuid, whole) << "the second switch reuses the row";
        }
        whole = uuid;
        EXPECT_EQ(candidatesOutside(whole), 0) << "live and deleted candidates alike, votes cleared";
        EXPECT_EQ(shownGroups(*page), QStringList{kWhole});

        inGroupsButton(*page)->setChecked(true);
        ASSERT_TRUE(page->saveModeAction()->execute());
        EXPECT_EQ(storedSetting(QStringLiteral("是否分组")), QStringLiteral("1"));
        // A null group means no candidate holds a group any more, and none holds votes.
        EXPECT_EQ(candidatesOutside(QVariant()), 0);
        // The 不分组 row stays in the table but is left out of the grid while grouping.
        EXPECT_EQ(groups(), (QStringList{QStringLiteral("0 不分组"), QStringLiteral("1 第一组")})) << "the row is kept";
        EXPECT_EQ(shownGroups(*page), QStringList{QStringLiteral("第一组")});
        // Votes are given back to every candidate so that round 2 again has votes for the switch
        // to clear.
        db().execute(QStringLiteral("UPDATE 候选人 SET 遴选得票数 = :v"), {{QStringLiteral("v"), 7}});
    }
    // The messages are joined into the failure output, so an unexpected one shows what was said.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// With the department category or the department ID unset (-1), leaving grouping mode only writes
// 是否分组 = 0. No committee row is made, the candidate keeps its group and votes, and the group grid
// stays empty.
TEST_F(CommitteePageTest, WithoutADepartmentNotGroupingOnlyWritesTheSetting)
{
    const struct {
        const char* channel;
        const char* department;
    } cases[] = {{"3", "-1"}, {"-1", "101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel + std::string(" / ") + c.department);
        // The settings are reset and a page is opened for each case, so the second case does not
        // start from the first one's mode.
        setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
        setSetting(QStringLiteral("遴选部门类别ID"), QString::fromUtf8(c.channel));
        setSetting(QStringLiteral("遴选部门ID"), QString::fromUtf8(c.department));
        const int candidate = addCandidate(QStringLiteral("甲"), QStringLiteral("{KEPT}"), 9);
        auto page = openPage();
        withoutGroupsButton(*page)->setChecked(true);
        ASSERT_TRUE(page->saveModeAction()->execute());
        EXPECT_EQ(storedSetting(QStringLiteral("是否分组")), QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 遴选委员会")).toInt(), 0);
        // The concatenation is NULL if either column is NULL, so "{KEPT}/9" shows both values
        // kept.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选委员会UUID || '/' || 遴选得票数 FROM 候选人 WHERE ID=:id"),
                         {{QStringLiteral("id"), candidate}})
                      .toString(),
                  QStringLiteral("{KEPT}/9"));
        EXPECT_TRUE(groupsQuery(*page)->isEmpty());
    }
}

// The trigger aborts any update of 遴选得票数, which is the last step in either direction. The whole
// switch must roll back: the stored and cached setting, the absent 不分组 row, the candidate's group
// and its 11 votes. The action must stay enabled so the user can try again.
TEST_F(CommitteePageTest, AFailedModeSwitchChangesNothing)
{
    const int group = addGroup(1, QStringLiteral("第一组"));
    const struct {
        const char* from;
        bool toGrouping;
    } cases[] = {{"1", false}, {"0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        setSetting(QStringLiteral("是否分组"), QString::fromUtf8(c.from));
        // Candidates are cleared so each case has exactly the one candidate that the scalar reads
        // below see.
        db().execute(QStringLiteral("DELETE FROM 候选人"));
        addCandidate(QStringLiteral("甲"), groupUuid(group), 11);
        // The last statement of either switch fails.
        db().executeScript(QStringLiteral("CREATE TRIGGER no_votes BEFORE UPDATE OF 遴选得票数 ON 候选人 "
                                          "BEGIN SELECT RAISE(ABORT, '不许改票数'); END;"));
        auto page = openPage();
        (c.toGrouping ? inGroupsButton(*page) : withoutGroupsButton(*page))->setChecked(true);
        // Messages are cleared so the size check counts only this failure.
        messages.clear();
        EXPECT_FALSE(page->saveModeAction()->execute());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("不许改票数")));

        EXPECT_EQ(storedSetting(QStringLiteral("是否分组")), QString::fromUtf8(c.from));
        EXPECT_EQ(dataModule->setting(QStringLiteral("是否分组")), QString::fromUtf8(c.from))
            << "the store shows the database";
        EXPECT_EQ(groups(), QStringList{QStringLiteral("1 第一组")}) << "no 不分组 row";
        EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选委员会UUID FROM 候选人")), groupUuid(group));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选得票数 FROM 候选人")).toInt(), 11);
        EXPECT_TRUE(enabled(page->saveModeAction())) << "the user may try again";
        // The trigger is dropped so the next case starts without it.
        db().executeScript(QStringLiteral("DROP TRIGGER no_votes;"));
    }
}

// In grouping mode a group may not be named 不分组 or numbered 0. Each save warns and corrects the
// value: the name becomes 请输入名称 and number 0 becomes 999. The next new group then takes the
// highest number plus one, 999 + 1 = 1000.
TEST_F(CommitteePageTest, GroupingModeCorrectsTheReservedNumberAndName)
{
    auto page = openPage();
    const QString warning = QStringLiteral("分组模式下序号不能为'0'且组名不能为'不分组'");

    ASSERT_TRUE(page->addGroupAction()->execute());
    set(groupsQuery(*page), "名称", kWhole);
    ASSERT_TRUE(page->saveGroupAction()->execute());
    ASSERT_TRUE(page->addGroupAction()->execute());
    set(groupsQuery(*page), "名称", QStringLiteral("第二组"));
    set(groupsQuery(*page), "序号", 0);
    ASSERT_TRUE(page->saveGroupAction()->execute());
    EXPECT_EQ(messages, (QStringList{warning, warning}));
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("1 请输入名称"), QStringLiteral("999 第二组")}));

    ASSERT_TRUE(page->addGroupAction()->execute());
    EXPECT_EQ(groupsQuery(*page)->field(QStringLiteral("序号")).asInteger(), 1000);
    // Cancel drops the unsaved group numbered 1000.
    page->cancelGroupAction()->execute();

    // Without groups the whole-committee row is edited as it is.
    withoutGroupsButton(*page)->setChecked(true);
    ASSERT_TRUE(page->saveModeAction()->execute());
    messages.clear();
    groupsQuery(*page)->edit();
    set(groupsQuery(*page), "投票人数", 21);
    ASSERT_TRUE(page->saveGroupAction()->execute());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT 序号 || ' ' || 名称 || ' ' || 投票人数 FROM 遴选委员会 WHERE 序号=0")).toString(),
        QStringLiteral("0 不分组 21"));
}

// The first page is opened in its own scope and destroyed before any groups exist, and its first
// group gets number 1. Later, rows of department 102 (number 7) and of year 2009 (number 9) are
// ignored, so after 1 and 2 the new group gets 3 with year 2011, department 101 and a 38-character
// UUID.
TEST_F(CommitteePageTest, NewGroupsAreNumberedAfterTheDepartmentsRowsOfTheYear)
{
    {
        auto page = openPage();
        ASSERT_TRUE(page->addGroupAction()->execute());
        EXPECT_EQ(groupsQuery(*page)->field(QStringLiteral("序号")).asInteger(), 1) << "first group";
    }
    addGroup(7, QStringLiteral("他部门"), 102);
    addGroup(9, QStringLiteral("往年"), 101, QStringLiteral("2009"));
    addGroup(1, QStringLiteral("第一组"));
    addGroup(2, QStringLiteral("第二组"));
    auto page = openPage();
    ASSERT_TRUE(page->addGroupAction()->execute());
    set(groupsQuery(*page), "名称", QStringLiteral("第三组"));
    ASSERT_TRUE(page->saveGroupAction()->execute());
    Query row(&db());
    row.setSql(QStringLiteral("SELECT * FROM 遴选委员会 WHERE 名称=:name"));
    row.setParam(QStringLiteral("name"), QStringLiteral("第三组"));
    row.open();
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.field(QStringLiteral("序号")).asInteger(), 3);
    EXPECT_EQ(row.field(QStringLiteral("增选年度")).asString(), QStringLiteral("2011"));
    EXPECT_EQ(row.field(QStringLiteral("遴选部门ID")).asInteger(), 101);
    EXPECT_EQ(row.field(QStringLiteral("遴选委员会UUID")).asString().size(), 38);
}

TEST_F(CommitteePageTest, DeletingAGroupTakesItsMembersAndClosesTheGap)
{
    addGroup(1, QStringLiteral("第一组"));
    const int two = addGroup(2, QStringLiteral("第二组"));
    const int three = addGroup(3, QStringLiteral("第三组"));
    addGroup(4, QStringLiteral("第四组"));
    addMember(two, 1, QStringLiteral("张"));
    addMember(two, 2, QStringLiteral("李"));
    addMember(three, 1, QStringLiteral("王"));
    const int candidate = addCandidate(QStringLiteral("甲"), groupUuid(two), 5);
    // The UUID is read before the deletion, because afterwards groupUuid(two) finds no row.
    const QVariant staleUuid = groupUuid(two);
    auto page = openPage();
    ASSERT_TRUE(groupsQuery(*page)->findRow(QStringLiteral("序号"), 2));

    // answer queues the reply to the confirmation question; No leaves all 4 groups in place.
    answer({false});
    page->deleteGroupAction()->execute();
    EXPECT_EQ(groups().size(), 4) << "kept on No";

    answer({true});
    ASSERT_TRUE(page->deleteGroupAction()->execute());
    // The question counts the 1 candidate in the group and warns that its group and votes will be
    // cleared.
    EXPECT_EQ(messages.last(),
              QStringLiteral("您确定要删除该条遴选委员会分组信息吗？\n"
                             "该分组中有 1 名候选人，删除后将同时清除他们的分组和遴选得票数。"));
    // The groups after the deleted one move down by one, 3 to 2 and 4 to 3. The members of 第三组
    // keep their own numbers.
    EXPECT_EQ(groups(),
              (QStringList{QStringLiteral("1 第一组"), QStringLiteral("2 第三组"), QStringLiteral("3 第四组")}));
    EXPECT_TRUE(members(two).isEmpty());
    EXPECT_EQ(members(three), QStringList{QStringLiteral("1 王")});
    // Its candidate keeps neither the gone group nor the votes counted in it.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM 候选人 WHERE ID=:id AND 遴选委员会UUID IS NULL AND 遴选得票数 IS NULL"),
                     {{QStringLiteral("id"), candidate}})
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 遴选委员会UUID=:g"),
                     {{QStringLiteral("g"), staleUuid}})
                  .toInt(),
              0);
    // The current row moves to the group that followed, and its members are shown.
    EXPECT_EQ(groupsQuery(*page)->field(QStringLiteral("名称")).asString(), QStringLiteral("第三组"));
    EXPECT_EQ(membersQuery(*page)->field(QStringLiteral("姓名")).asString(), QStringLiteral("王"));

    // The last group: nothing follows it.
    groupsQuery(*page)->last();
    answer({true});
    ASSERT_TRUE(page->deleteGroupAction()->execute());
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("1 第一组"), QStringLiteral("2 第三组")}));
}

// The triggers block the renumbering that deleting group 2 of 3, or member 1 of 3, needs. Each
// deletion must then roll back entirely, and the page must re-read the database so its queries
// show all 3 rows again.
TEST_F(CommitteePageTest, AFailedDeletionLeavesTheListAsItWas)
{
    const int two = addGroup(2, QStringLiteral("第二组"));
    addGroup(1, QStringLiteral("第一组"));
    addGroup(3, QStringLiteral("第三组"));
    // Three members give the member deletion something to renumber.
    for (int n = 1; n <= 3; ++n)
        addMember(two, n, QStringLiteral("成员%1").arg(n));
    // Renumbering fails after the rows were deleted.
    db().executeScript(QStringLiteral(
        "CREATE TRIGGER no_renumber BEFORE UPDATE OF 序号 ON 遴选委员会 BEGIN SELECT RAISE(ABORT, '不许改号'); END;"
        "CREATE TRIGGER no_member_renumber BEFORE UPDATE OF 序号 ON 遴选委员会成员 BEGIN SELECT RAISE(ABORT, "
        "'不许改号'); END;"));
    auto page = openPage();
    ASSERT_TRUE(groupsQuery(*page)->findRow(QStringLiteral("序号"), 2));
    answer({true});
    EXPECT_FALSE(page->deleteGroupAction()->execute());
    EXPECT_EQ(groups().size(), 3);
    EXPECT_EQ(members(two).size(), 3);
    EXPECT_EQ(groupsQuery(*page)->recordCount(), 3) << "the page shows the database again";

    ASSERT_TRUE(groupsQuery(*page)->findRow(QStringLiteral("序号"), 2));
    ASSERT_TRUE(membersQuery(*page)->findRow(QStringLiteral("序号"), 1));
    answer({true});
    EXPECT_FALSE(page->deleteMemberAction()->execute());
    EXPECT_EQ(members(two).size(), 3);
    EXPECT_EQ(membersQuery(*page)->recordCount(), 3);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("不许改号")));
}

// Members are inserted as 3, 1, 2 but listed by 序号. A new member takes the highest number plus
// one: 4 in the full group and 1 in the empty one. It stores the group's ID, its UUID and the
// year.
TEST_F(CommitteePageTest, MembersAreListedNumberedAndRenumberedPerGroup)
{
    const int empty = addGroup(1, QStringLiteral("第一组"));
    const int full = addGroup(2, QStringLiteral("第二组"));
    for (int n : {3, 1, 2})
        addMember(full, n, QStringLiteral("成员%1").arg(n));
    auto page = openPage();

    // The clicked signal is emitted directly on row 1, 第二组 by 序号, without a shown window.
    const QModelIndex second = page->groupGrid()->model()->index(1, 1);
    emit page->groupGrid()->clicked(second);
    EXPECT_EQ(child<QGroupBox>(*page, "membersBox")->title(), QStringLiteral("遴选委员会 2-第二组 分组成员"));
    ASSERT_EQ(membersQuery(*page)->recordCount(), 3);
    EXPECT_EQ(membersQuery(*page)->field(QStringLiteral("姓名")).asString(), QStringLiteral("成员1"))
        << "in member order";
    ASSERT_TRUE(page->addMemberAction()->execute());
    EXPECT_EQ(membersQuery(*page)->field(QStringLiteral("序号")).asInteger(), 4);
    page->cancelMemberAction()->execute();

    ASSERT_TRUE(groupsQuery(*page)->findRow(QStringLiteral("序号"), 1));
    EXPECT_TRUE(membersQuery(*page)->isEmpty());
    ASSERT_TRUE(page->addMemberAction()->execute());
    set(membersQuery(*page), "姓名", QStringLiteral("赵"));
    set(membersQuery(*page), "ProfTitle", QStringLiteral("研究员"));
    ASSERT_TRUE(page->saveMemberAction()->execute());
    Query row(&db());
    row.setSql(QStringLiteral("SELECT * FROM 遴选委员会成员 WHERE 姓名=:name"));
    row.setParam(QStringLiteral("name"), QStringLiteral("赵"));
    row.open();
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.field(QStringLiteral("序号")).asInteger(), 1);
    EXPECT_EQ(row.field(QStringLiteral("遴选委员会ID")).asInteger(), empty);
    EXPECT_EQ(row.field(QStringLiteral("遴选委员会UUID")).value(), groupUuid(empty));
    EXPECT_EQ(row.field(QStringLiteral("增选年度")).asString(), QStringLiteral("2011"));
    EXPECT_EQ(row.field(QStringLiteral("技术职称ID")).asInteger(), 5);

    // Only senior titles are offered and shown.
    membersQuery(*page)->edit();
    set(membersQuery(*page), "技术职称ID", 3);
    EXPECT_TRUE(membersQuery(*page)->field(QStringLiteral("ProfTitle")).isNull());
    page->cancelMemberAction()->execute();

    ASSERT_TRUE(groupsQuery(*page)->findRow(QStringLiteral("序号"), 2));
    ASSERT_TRUE(membersQuery(*page)->findRow(QStringLiteral("序号"), 2));
    answer({true});
    // Deleting 成员2 renumbers 成员3 to 2.
    ASSERT_TRUE(page->deleteMemberAction()->execute());
    EXPECT_EQ(messages.last(), QStringLiteral("您确定要从小组中删除吗？"));
    EXPECT_EQ(members(full), (QStringList{QStringLiteral("1 成员1"), QStringLiteral("2 成员3")}));
    EXPECT_EQ(members(empty), QStringList{QStringLiteral("1 赵")});
}

// Each case gives the stored 是否分组, the button then chosen and whether saving is offered. On
// opening, the grouping button is checked only for "1", so an empty value counts as not grouping,
// and saving is offered only when the choice differs from that.
TEST_F(CommitteePageTest, SaveModeIsOfferedOnlyForAChangedChoice)
{
    const struct {
        const char* stored;
        bool grouping;
        bool offered;
    } cases[] = {{"1", true, false},  {"1", false, true}, {"0", true, true},
                 {"0", false, false}, {"", true, true},   {"", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.grouping ? " 分组" : " 不分组"));
        setSetting(QStringLiteral("是否分组"), QString::fromUtf8(c.stored));
        auto page = openPage();
        EXPECT_EQ(inGroupsButton(*page)->isChecked(), QByteArray(c.stored) == "1") << "as stored on opening";
        (c.grouping ? inGroupsButton(*page) : withoutGroupsButton(*page))->setChecked(true);
        EXPECT_EQ(enabled(page->saveModeAction()), c.offered);
    }
}

TEST_F(CommitteePageTest, CommandsFollowWhatIsBeingEdited)
{
    auto page = openPage();
    // Eight digits, one per action in the order listed, then " grid" if the member grid is
    // enabled. For example, "11001000 grid" means group add and delete and member add are on.
    auto state = [&] {
        QString s;
        for (Action* a : {page->addGroupAction(), page->deleteGroupAction(), page->saveGroupAction(),
                          page->cancelGroupAction(), page->addMemberAction(), page->deleteMemberAction(),
                          page->saveMemberAction(), page->cancelMemberAction()})
            s += enabled(a) ? QLatin1Char('1') : QLatin1Char('0');
        return s + (page->memberGrid()->isEnabled() ? QStringLiteral(" grid") : QString());
    };
    // Columns: group add, delete, save, cancel; member add, delete, save, cancel.
    EXPECT_EQ(state(), QStringLiteral("10000000")) << "no group yet";
    ASSERT_TRUE(page->addGroupAction()->execute());
    EXPECT_EQ(state(), QStringLiteral("00110000")) << "a new group is unsaved";
    set(groupsQuery(*page), "名称", QStringLiteral("第一组"));
    ASSERT_TRUE(page->saveGroupAction()->execute());
    EXPECT_EQ(state(), QStringLiteral("11001000 grid"));
    groupsQuery(*page)->edit();
    EXPECT_EQ(state(), QStringLiteral("00110000")) << "an edited group";
    page->cancelGroupAction()->execute();
    ASSERT_TRUE(page->addMemberAction()->execute());
    EXPECT_EQ(state(), QStringLiteral("11000011 grid")) << "a new member";
    set(membersQuery(*page), "姓名", QStringLiteral("赵"));
    ASSERT_TRUE(page->saveMemberAction()->execute());
    EXPECT_EQ(state(), QStringLiteral("11001100 grid"));

    // The whole-committee row can take members but is never added to or deleted here.
    withoutGroupsButton(*page)->setChecked(true);
    ASSERT_TRUE(page->saveModeAction()->execute());
    ASSERT_EQ(shownGroups(*page), QStringList{kWhole});
    EXPECT_EQ(state(), QStringLiteral("00001000 grid"));
}

// Each case presses Home first, so its keys count from row 0. With three groups, End Up lands on
// row 1 and Page Down Home on row 0.
TEST_F(CommitteePageTest, MembersGoToTheGroupTheKeysHighlighted)
{
    const int groupIds[] = {addGroup(1, QStringLiteral("第一组")), addGroup(2, QStringLiteral("第二组")),
                            addGroup(3, QStringLiteral("第三组"))};
    const struct {
        const char* what;
        std::vector<Qt::Key> keys;
        int row;
    } cases[] = {
        {"Down", {Qt::Key_Down}, 1},
        {"Down Down", {Qt::Key_Down, Qt::Key_Down}, 2},
        {"End Up", {Qt::Key_End, Qt::Key_Up}, 1},
        {"Page Down Home", {Qt::Key_PageDown, Qt::Key_Home}, 0},
    };
    auto page = openPage();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    DBGrid* grid = page->groupGrid();
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home);
        for (Qt::Key key : c.keys)
            QTest::keyClick(grid, key);
        const QString name = shownGroups(*page).value(c.row);
        // Groups are numbered 1 to 3, so row + 1 is the 序号 in the members box title.
        EXPECT_EQ(child<QGroupBox>(*page, "membersBox")->title(),
                  QStringLiteral("遴选委员会 %1-%2 分组成员").arg(c.row + 1).arg(name));
        ASSERT_TRUE(page->addMemberAction()->execute());
        // Each member gets a fresh name, so exactly one match proves it went to the group that was
        // highlighted.
        const QString member = QStringLiteral("成员%1").arg(++added);
        set(membersQuery(*page), "姓名", member);
        ASSERT_TRUE(page->saveMemberAction()->execute());
        EXPECT_EQ(members(groupIds[c.row]).filter(member).size(), 1) << "added to another group";
    }
}

// Opening a cell editor and leaving it with Tab, without typing, must leave the group query in
// Browse state. The actions and the member grid must stay as they are for a saved group.
TEST_F(CommitteePageTest, ACellLeftWithoutAChangeLeavesTheGroupOutOfEdit)
{
    addGroup(1, QStringLiteral("第一组"));
    addGroup(2, QStringLiteral("第二组"));
    auto page = openPage();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    DBGrid* grid = page->groupGrid();
    const struct {
        int row;
        int column;
    } cells[] = {{1, 1}, {0, 2}}; // 名称, 投票人数
    for (const auto& c : cells) {
        SCOPED_TRACE(c.column);
        const QPoint cell = grid->visualRect(grid->model()->index(c.row, c.column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QWidget* editor = QApplication::focusWidget();
        // The focus must have moved to a widget inside the grid, not the grid itself, or no editor
        // was opened.
        ASSERT_TRUE(editor && editor != grid && grid->isAncestorOf(editor)) << "the click opened no editor";
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(groupsQuery(*page)->state(), DataSetState::Browse);
        EXPECT_TRUE(enabled(page->addGroupAction()));
        EXPECT_TRUE(enabled(page->deleteGroupAction()));
        EXPECT_FALSE(enabled(page->saveGroupAction()));
        EXPECT_TRUE(page->memberGrid()->isEnabled());
    }
}

// The name is edited in the grid, then a click into the next cell commits 第二组b to the row without
// saving it. Clicking 保存 then stores it, and the members box and the new member follow that group.
TEST_F(CommitteePageTest, AfterSavingAGroupItsMembersAreShownAndAddedToIt)
{
    addGroup(1, QStringLiteral("第一组"));
    const int two = addGroup(2, QStringLiteral("第二组"));
    auto page = openPage();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    DBGrid* grid = page->groupGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "the click opened no editor";
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("b"));
    // 保存 clicked with the mouse, the cell still open.
    ActionButton* save = nullptr;
    // The button bound to saveGroupAction is searched for so it can be clicked with the mouse, as
    // a user would.
    for (ActionButton* button : page->findChildren<ActionButton*>())
        if (button->action() == page->saveGroupAction())
            save = button;
    ASSERT_TRUE(save);
    // Into the next cell of the row: the name is taken, the row not saved yet.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
    page->saveGroupAction()->reevaluate();
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);

    EXPECT_EQ(groups(), (QStringList{QStringLiteral("1 第一组"), QStringLiteral("2 第二组b")}));
    EXPECT_EQ(child<QGroupBox>(*page, "membersBox")->title(), QStringLiteral("遴选委员会 2-第二组b 分组成员"));
    ASSERT_TRUE(page->addMemberAction()->execute());
    set(membersQuery(*page), "姓名", QStringLiteral("新成员"));
    ASSERT_TRUE(page->saveMemberAction()->execute());
    EXPECT_EQ(members(two), QStringList{QStringLiteral("1 新成员")}) << "added to another group";
}

// In whole mode the 不分组 row must keep its name whatever is typed into it, and it cannot be
// deleted.
TEST_F(CommitteePageTest, WithoutGroupsTheWholeCommitteeRowCannotBeRenamedOrDeleted)
{
    setSetting(QStringLiteral("是否分组"), QStringLiteral("0"));
    addGroup(0, kWhole);
    auto page = openPage();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    DBGrid* grid = page->groupGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The save runs only if the typing enabled it. Either way the name must come out unchanged.
    if (enabled(page->saveGroupAction()))
        page->saveGroupAction()->execute();
    EXPECT_EQ(shownGroups(*page), QStringList{kWhole});
    EXPECT_EQ(groups(), QStringList{QStringLiteral("0 ") + kWhole});
    EXPECT_FALSE(enabled(page->deleteGroupAction()));
}
