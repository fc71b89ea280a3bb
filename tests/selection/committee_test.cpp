/*
 * Tests of the selection committee's operations: switching between working in groups and as a
 * whole, deleting groups and members with renumbering, filling new rows, correcting the reserved
 * number and name, checking voter counts and wording the delete question. Each test drives
 * Committee through Query data sets opened as the committee page lists them, then reads the
 * database back with the fixture's helpers. The failure tests add SQLite triggers that
 * RAISE(ABORT) partway, expect EngineError, and check that nothing written before the abort
 * survived.
 */
#include "selection/committee.h"

#include "committee_data.h"
#include "data/engine/engine_error.h"

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using selection::Committee;

namespace {

class CommitteeTest : public CommitteeData {
protected:
    // The department's groups as the committee page lists them.
    std::unique_ptr<Query> openGroups()
    {
        auto groups = std::make_unique<Query>(&db());
        // ID is aliased as CommID so a group row can be found by it. The list covers department
        // 101 for every year.
        groups->setSql(QStringLiteral("SELECT ID AS CommID, * FROM 遴选委员会 WHERE 遴选部门ID=101 ORDER BY 序号"));
        groups->open();
        return groups;
    }
    std::unique_ptr<Query> openMembers(int group)
    {
        auto members = std::make_unique<Query>(&db());
        members->setSql(QStringLiteral("SELECT * FROM 遴选委员会成员 WHERE 遴选委员会ID=:g ORDER BY 序号"));
        members->setParam(QStringLiteral("g"), group);
        members->open();
        return members;
    }
    QVariant wholeCommittee()
    {
        // The whole-committee row is identified by the name 不分组, number 0 and department 101.
        return scalar(
            QStringLiteral("SELECT 遴选委员会UUID FROM 遴选委员会 WHERE 名称='不分组' AND 序号=0 AND 遴选部门ID=101"));
    }

    // Built with the fixture, before SetUp opens the database copy.
    Committee committee{data};
};

} // namespace

TEST_F(CommitteeTest, SwitchingTheModeMovesEveryCandidateAndClearsTheVotes)
{
    const QVariant group = groupUuid(addGroup(1, QStringLiteral("第一组")));
    const struct {
        const char* what;
        const char* channel;
        const char* department;
        bool inGroups;
        const char* place; // of each candidate afterwards: "whole", "none" or "kept"
    } cases[] = {
        {"without groups", "3", "101", false, "whole"},
        {"without groups again", "3", "101", false, "whole"},
        {"in groups", "3", "101", true, "none"},
        {"without groups, no department", "3", "-1", false, "kept"},
        {"without groups, no channel", "-1", "101", false, "kept"},
        {"in groups, no department", "3", "-1", true, "none"},
    };
    // Holds the first whole-committee UUID, so the later whole case can check that the same row is
    // reused.
    QVariant firstWhole;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.setSetting(QStringLiteral("遴选部门类别ID"), QString::fromUtf8(c.channel));
        data.setSetting(QStringLiteral("遴选部门ID"), QString::fromUtf8(c.department));
        // The setting is made the opposite of the target mode, so each case is a real switch. The
        // candidates are then recreated: one live in the group with 30 votes, and one deleted with
        // no group and 12 votes.
        data.setSetting(QStringLiteral("是否分组"), c.inGroups ? QStringLiteral("0") : QStringLiteral("1"));
        db().execute(QStringLiteral("DELETE FROM 候选人"));
        const int live = addCandidate(QStringLiteral("甲"), group, 30);
        const int deleted = addCandidate(QStringLiteral("乙"), QVariant(), 12, QStringLiteral("是"));

        committee.switchGroupingMode(c.inGroups);
        EXPECT_EQ(storedSetting(QStringLiteral("是否分组")), c.inGroups ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(committee.worksInGroups(), c.inGroups);
        const QString place(QString::fromUtf8(c.place));
        // whole: both candidates, the deleted one too, move to the 不分组 row with their votes
        // cleared. none: both lose their group and votes. kept: with channel or department set to
        // -1, a switch to whole leaves them untouched, though the setting still changes.
        if (place == QLatin1String("whole")) {
            const QVariant whole = wholeCommittee();
            ASSERT_FALSE(whole.isNull());
            if (firstWhole.isNull())
                firstWhole = whole;
            EXPECT_EQ(whole, firstWhole) << "one row, reused";
            EXPECT_EQ(placeOf(live), whole.toString() + QLatin1Char('/'));
            EXPECT_EQ(placeOf(deleted), whole.toString() + QLatin1Char('/'));
        } else if (place == QLatin1String("none")) {
            EXPECT_EQ(placeOf(live), QStringLiteral("/"));
            EXPECT_EQ(placeOf(deleted), QStringLiteral("/"));
        } else {
            EXPECT_EQ(placeOf(live), group.toString() + QStringLiteral("/30"));
            EXPECT_EQ(placeOf(deleted), QStringLiteral("/12"));
        }
    }
    // After all cases, exactly one 不分组 row, numbered 0, sits beside 第一组.
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("0 不分组"), QStringLiteral("1 第一组")}));
}

TEST_F(CommitteeTest, AFailedModeSwitchChangesNothing)
{
    const QVariant group = groupUuid(addGroup(1, QStringLiteral("第一组")));
    const int candidate = addCandidate(QStringLiteral("甲"), group, 11);
    // The last statement of either switch fails.
    db().executeScript(QStringLiteral("CREATE TRIGGER no_votes BEFORE UPDATE OF 遴选得票数 ON 候选人 "
                                      "BEGIN SELECT RAISE(ABORT, '不许改票数'); END;"));
    // The trigger aborts any update of the votes. Whatever the switch wrote before that, the
    // setting or a 不分组 row, must be rolled back.
    for (const bool inGroups : {false, true}) {
        SCOPED_TRACE(inGroups);
        const QString before = inGroups ? QStringLiteral("0") : QStringLiteral("1");
        data.setSetting(QStringLiteral("是否分组"), before);
        EXPECT_THROW(committee.switchGroupingMode(inGroups), EngineError);
        EXPECT_EQ(storedSetting(QStringLiteral("是否分组")), before);
        EXPECT_EQ(data.setting(QStringLiteral("是否分组")), before) << "the store shows the database";
        EXPECT_EQ(groups(), QStringList{QStringLiteral("1 第一组")}) << "no 不分组 row";
        EXPECT_EQ(placeOf(candidate), group.toString() + QStringLiteral("/11"));
    }
}

TEST_F(CommitteeTest, DeletingAGroupTakesItsMembersAndCandidatesAndClosesTheGap)
{
    // Number 1, 2 or 4 of four groups is deleted, and the rest are renumbered 1 to 3 in order. The
    // list's current row moves to the next group, or to the new last group when the last one is
    // deleted.
    const struct {
        int deleted; // 序号
        QStringList left;
        const char* currentAfter;
    } cases[] = {
        {1, {QStringLiteral("1 第二组"), QStringLiteral("2 第三组"), QStringLiteral("3 第四组")}, "第二组"},
        {2, {QStringLiteral("1 第一组"), QStringLiteral("2 第三组"), QStringLiteral("3 第四组")}, "第三组"},
        {4, {QStringLiteral("1 第一组"), QStringLiteral("2 第二组"), QStringLiteral("3 第三组")}, "第三组"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        // All three tables are emptied, so each case starts from four fresh groups. Each group has
        // two members and one candidate with 5 votes.
        for (const char* table : {"遴选委员会", "遴选委员会成员", "候选人"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        int ids[4];
        int candidates[4];
        const char* names[] = {"第一组", "第二组", "第三组", "第四组"};
        for (int n = 0; n < 4; ++n) {
            ids[n] = addGroup(n + 1, QString::fromUtf8(names[n]));
            addMember(ids[n], 1, QStringLiteral("张%1").arg(n + 1));
            addMember(ids[n], 2, QStringLiteral("李%1").arg(n + 1));
            candidates[n] = addCandidate(QStringLiteral("甲%1").arg(n + 1), groupUuid(ids[n]), 5);
        }
        const QVariant gone = groupUuid(ids[c.deleted - 1]);
        EXPECT_EQ(committee.candidatesIn(gone), 1);
        auto list = openGroups();
        // deleteGroup acts on the list's current row, so the row is positioned first.
        ASSERT_TRUE(list->findRow(QStringLiteral("序号"), c.deleted));

        committee.deleteGroup(*list);
        EXPECT_EQ(groups(), c.left);
        EXPECT_EQ(list->field(QStringLiteral("名称")).asString(), QString::fromUtf8(c.currentAfter));
        for (int n = 0; n < 4; ++n) {
            const bool deleted = n == c.deleted - 1;
            EXPECT_EQ(members(ids[n]).size(), deleted ? 0 : 2) << n;
            // The deleted group's candidate stays but loses its group and votes; the others keep
            // both.
            EXPECT_EQ(placeOf(candidates[n]),
                      deleted ? QStringLiteral("/") : groupUuid(ids[n]).toString() + QStringLiteral("/5"))
                << n;
        }
    }
}

TEST_F(CommitteeTest, DeletingAMemberClosesTheGapInItsGroupOnly)
{
    const int group = addGroup(1, QStringLiteral("第一组"));
    const int other = addGroup(2, QStringLiteral("第二组"));
    for (int n = 1; n <= 3; ++n) {
        addMember(group, n, QStringLiteral("成员%1").arg(n));
        addMember(other, n, QStringLiteral("他组%1").arg(n));
    }
    auto list = openMembers(group);
    ASSERT_TRUE(list->findRow(QStringLiteral("序号"), 1));
    // Deleting number 1 renumbers 2 and 3 to 1 and 2 in this group only; the other group keeps 1
    // to 3.
    committee.deleteMember(*list);
    EXPECT_EQ(members(group), (QStringList{QStringLiteral("1 成员2"), QStringLiteral("2 成员3")}));
    EXPECT_EQ(members(other).size(), 3);
}

TEST_F(CommitteeTest, AFailedDeletionWritesNothing)
{
    const int two = addGroup(2, QStringLiteral("第二组"));
    addGroup(1, QStringLiteral("第一组"));
    addGroup(3, QStringLiteral("第三组"));
    for (int n = 1; n <= 3; ++n)
        addMember(two, n, QStringLiteral("成员%1").arg(n));
    const int candidate = addCandidate(QStringLiteral("甲"), groupUuid(two), 5);
    // Renumbering fails after the rows were deleted.
    db().executeScript(QStringLiteral(
        "CREATE TRIGGER no_renumber BEFORE UPDATE OF 序号 ON 遴选委员会 BEGIN SELECT RAISE(ABORT, '不许改号'); END;"
        "CREATE TRIGGER no_member_renumber BEFORE UPDATE OF 序号 ON 遴选委员会成员 BEGIN SELECT RAISE(ABORT, "
        "'不许改号'); END;"));
    // Deleting the middle group or the first member forces renumbering, which the triggers abort
    // after the rows were deleted. The counts and the candidate's place show that the deletes were
    // rolled back too.
    auto list = openGroups();
    ASSERT_TRUE(list->findRow(QStringLiteral("序号"), 2));
    EXPECT_THROW(committee.deleteGroup(*list), EngineError);
    EXPECT_EQ(groups().size(), 3);
    EXPECT_EQ(members(two).size(), 3);
    EXPECT_EQ(placeOf(candidate), groupUuid(two).toString() + QStringLiteral("/5"));

    auto memberList = openMembers(two);
    ASSERT_TRUE(memberList->findRow(QStringLiteral("序号"), 1));
    EXPECT_THROW(committee.deleteMember(*memberList), EngineError);
    EXPECT_EQ(members(two).size(), 3);
}

TEST_F(CommitteeTest, NewRowsAreNumberedAfterTheLargestOfTheirList)
{
    // Rows that must not affect numbering are another department's 7 and the 2009 row numbered 9.
    // The next group number is therefore 3, after 1 and the 不分组 row's 2.
    addGroup(7, QStringLiteral("他部门"), 15, 102);
    addGroup(9, QStringLiteral("往年"), 15, 101, QStringLiteral("2009"));
    const int first = addGroup(1, QStringLiteral("第一组"));
    const int hidden = addGroup(2, QStringLiteral("不分组"));
    for (int n : {3, 1})
        addMember(first, n, QStringLiteral("成员%1").arg(n));

    auto list = openGroups();
    // fillNewGroup runs on insertStarted, so append fills the number, year, department and a
    // 38-character UUID. revert drops the row unsaved.
    QObject::connect(list.get(), &qvr::data::DataSet::insertStarted,
                     [this, &ds = *list] { committee.fillNewGroup(ds); });
    list->append();
    EXPECT_EQ(list->field(QStringLiteral("序号")).asInteger(), 3) << "after the department's rows of the year";
    EXPECT_EQ(list->field(QStringLiteral("增选年度")).asString(), QStringLiteral("2011"));
    EXPECT_EQ(list->field(QStringLiteral("遴选部门ID")).asInteger(), 101);
    EXPECT_EQ(list->field(QStringLiteral("遴选委员会UUID")).asString().size(), 38);
    list->revert();

    ASSERT_TRUE(list->findRow(QStringLiteral("CommID"), first));
    auto members = openMembers(first);
    // fillNewMember reads the list's current group at each append. The first group has members 3
    // and 1, so the next is 4: the largest plus one, not the count plus one. The hidden group has
    // none, so its first is 1. The group ID, UUID and year come from that group even though
    // members stays opened on the first group.
    QObject::connect(members.get(), &qvr::data::DataSet::insertStarted,
                     [&, &ds = *members] { committee.fillNewMember(ds, *list); });
    for (const int group : {first, hidden}) {
        SCOPED_TRACE(group);
        ASSERT_TRUE(list->findRow(QStringLiteral("CommID"), group));
        members->append();
        EXPECT_EQ(members->field(QStringLiteral("序号")).asInteger(), group == first ? 4 : 1);
        EXPECT_EQ(members->field(QStringLiteral("遴选委员会ID")).asInteger(), group);
        EXPECT_EQ(members->field(QStringLiteral("遴选委员会UUID")).value(), groupUuid(group));
        EXPECT_EQ(members->field(QStringLiteral("增选年度")).asString(), QStringLiteral("2011"));
        members->revert();
    }
}

TEST_F(CommitteeTest, InGroupsTheReservedNumberAndNameAreCorrected)
{
    addGroup(5, QStringLiteral("第五组"));
    const QString warning = QStringLiteral("分组模式下序号不能为'0'且组名不能为'不分组'");
    // In grouping mode 1, number 0 becomes 999 and the name 不分组 becomes 请输入名称, with the one
    // warning even when both are corrected. A null number stays null. With mode 0 or an empty
    // setting, the values stay as entered.
    const struct {
        const char* mode;
        QVariant number;
        const char* name;
        QVariant numberAfter;
        const char* nameAfter;
        bool told;
    } cases[] = {
        {"1", 0, "第五组", 999, "第五组", true},     {"1", 5, "不分组", 5, "请输入名称", true},
        {"1", 0, "不分组", 999, "请输入名称", true}, {"1", QVariant(), "第五组", QVariant(), "第五组", false},
        {"1", 5, "第五组", 5, "第五组", false},      {"0", 0, "不分组", 0, "不分组", false},
        {"", 0, "不分组", 0, "不分组", false},
    };
    auto list = openGroups();
    for (const auto& c : cases) {
        // The trace shows the mode, the expected number and the entered name. Each edit is
        // reverted, so the next case starts from the stored row.
        SCOPED_TRACE(std::string(c.mode) + " " + c.numberAfter.toString().toStdString() + " " + c.name);
        data.setSetting(QStringLiteral("是否分组"), QString::fromUtf8(c.mode));
        list->edit();
        list->field(QStringLiteral("序号")).setValue(c.number);
        list->field(QStringLiteral("名称")).setValue(QString::fromUtf8(c.name));
        EXPECT_EQ(committee.correctReservedNumberAndName(*list), c.told ? warning : QString());
        EXPECT_EQ(list->field(QStringLiteral("序号")).value().toString(), c.numberAfter.toString());
        EXPECT_EQ(list->field(QStringLiteral("名称")).asString(), QString::fromUtf8(c.nameAfter));
        list->revert();
    }
}

TEST_F(CommitteeTest, AGroupNeedsAtLeastOneVoter)
{
    addGroup(1, QStringLiteral("第一组"));
    // Null, 1 and 21 pass. 0 and -3 give a message that quotes the entered value.
    const struct {
        QVariant voters;
        const char* problem; // "" when they may be stored
    } cases[] = {
        {1, ""},
        {21, ""},
        {QVariant(), ""},
        {0, "投票人数“0”不正确，投票人数应为不小于1的整数。"},
        {-3, "投票人数“-3”不正确，投票人数应为不小于1的整数。"},
    };
    auto list = openGroups();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voters.toString().toStdString());
        list->edit();
        list->field(QStringLiteral("投票人数")).setValue(c.voters);
        EXPECT_EQ(Committee::votersProblem(*list), QString::fromUtf8(c.problem));
        list->revert();
    }
}

TEST_F(CommitteeTest, TheDeleteQuestionCountsTheGroupsLiveCandidates)
{
    const QVariant group = groupUuid(addGroup(1, QStringLiteral("第一组")));
    const QString question = QStringLiteral("您确定要删除该条遴选委员会分组信息吗？");
    // Only live candidates of this group count, so the count is two: not the deleted 丙, nor 丁 in
    // another group. With none, the question stands alone.
    EXPECT_EQ(Committee::deleteGroupQuestion(committee.candidatesIn(group)), question);
    addCandidate(QStringLiteral("甲"), group);
    addCandidate(QStringLiteral("乙"), group);
    addCandidate(QStringLiteral("丙"), group, QVariant(), QStringLiteral("是"));
    addCandidate(QStringLiteral("丁"), QStringLiteral("{OTHER}"));
    EXPECT_EQ(Committee::deleteGroupQuestion(committee.candidatesIn(group)),
              question + QStringLiteral("\n该分组中有 2 名候选人，删除后将同时清除他们的分组和遴选得票数。"));
}
