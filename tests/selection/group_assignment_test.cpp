#include "selection/group_assignment_page.h"

#include "selection_test_data.h"

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

constexpr int kGroupColumn = 3;

class GroupAssignmentTest : public SelectionFixture {
protected:
    // Chooses a group name in a candidate's drop-down.
    static void choose(GroupAssignmentPage& page, int row, const QString& group)
    {
        DataSetModel* model = page.candidateGrid()->dataModel();
        ASSERT_TRUE(model->setData(model->index(row, kGroupColumn), group, Qt::EditRole));
    }
};

} // namespace

TEST_F(GroupAssignmentTest, AssignmentsAreSavedTogetherAndLeaveTheVotesAlone)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1, 15);
    const QString second = insertGroup(QStringLiteral("第二组"), 2, 9);
    const int zhang = insertCandidate(QStringLiteral("张三"), first, 7);
    const int li = insertCandidate(QStringLiteral("李四"), QVariant());
    insertCandidate(QStringLiteral("已删除"), first, 3, QStringLiteral("是"));

    auto page = openPage<GroupAssignmentPage>();
    EXPECT_EQ(columnTexts(page->candidateGrid(), 0), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(columnTexts(page->candidateGrid(), kGroupColumn), (QStringList{QStringLiteral("第一组"), QString()}));
    EXPECT_FALSE(enabled(page->saveAction()));
    EXPECT_FALSE(enabled(page->cancelAction()));

    choose(*page, 0, QStringLiteral("第二组"));
    choose(*page, 1, QStringLiteral("第一组")); // the first row goes to the change log, the second is still edited
    EXPECT_TRUE(enabled(page->saveAction()));
    EXPECT_TRUE(enabled(page->cancelAction()));
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), first) << "nothing is written before the save";

    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), second);
    EXPECT_EQ(candidateValue(zhang, "遴选得票数"), QVariant(7));
    EXPECT_EQ(candidateValue(li, "遴选委员会UUID").toString(), first);
    EXPECT_TRUE(candidateValue(li, "遴选得票数").isNull());
    EXPECT_FALSE(enabled(page->saveAction()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(GroupAssignmentTest, CancelRestoresTheLoadedGroups)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1);
    insertGroup(QStringLiteral("第二组"), 2);
    const int zhang = insertCandidate(QStringLiteral("张三"), first);
    insertCandidate(QStringLiteral("李四"), QVariant());

    auto page = openPage<GroupAssignmentPage>();
    choose(*page, 0, QStringLiteral("第二组"));
    choose(*page, 1, QStringLiteral("第二组"));
    ASSERT_TRUE(page->cancelAction()->execute());
    EXPECT_EQ(columnTexts(page->candidateGrid(), kGroupColumn), (QStringList{QStringLiteral("第一组"), QString()}));
    EXPECT_FALSE(enabled(page->saveAction()));
    EXPECT_FALSE(enabled(page->cancelAction()));
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), first);
}

TEST_F(GroupAssignmentTest, OnlyTheGroupsOfTheModeAreShownAndOffered)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1);
    insertGroup(QStringLiteral("第二组"), 2);
    const QString whole = insertGroup(QStringLiteral("不分组"), 0);
    insertCandidate(QStringLiteral("分组"), first);
    insertCandidate(QStringLiteral("全体"), whole);
    insertCandidate(QStringLiteral("旧组"), data::newIdentityText()); // its group is gone

    const struct {
        const char* mode;
        QStringList offered;
        QStringList shown; // for the three candidates in order
    } cases[] = {
        {"1", {QStringLiteral("第一组"), QStringLiteral("第二组")}, {QStringLiteral("第一组"), QString(), QString()}},
        {"0", {QStringLiteral("不分组")}, {QString(), QStringLiteral("不分组"), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setSetting(QStringLiteral("是否分组"), QString::fromLatin1(c.mode));
        auto page = openPage<GroupAssignmentPage>();
        EXPECT_EQ(offered(page->candidateGrid(), 0, kGroupColumn), c.offered);
        EXPECT_EQ(columnTexts(page->candidateGrid(), kGroupColumn), c.shown);
    }
}

TEST_F(GroupAssignmentTest, ACandidateChangedElsewhereIsNotOverwrittenAndStaysPending)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1);
    const QString second = insertGroup(QStringLiteral("第二组"), 2);
    const int zhang = insertCandidate(QStringLiteral("张三"), first);
    const int li = insertCandidate(QStringLiteral("李四"), first);

    auto page = openPage<GroupAssignmentPage>();
    choose(*page, 0, QStringLiteral("第二组"));
    choose(*page, 1, QStringLiteral("第二组"));
    execute(QStringLiteral("UPDATE 候选人 SET 姓名 = :name WHERE ID = :id"),
            {{QStringLiteral("name"), QStringLiteral("李四（改）")}, {QStringLiteral("id"), li}});

    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), second);
    EXPECT_EQ(candidateValue(li, "遴选委员会UUID").toString(), first);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("有 1 名候选人的分组未能保存"))) << messages[0].toStdString();
    EXPECT_TRUE(enabled(page->saveAction())) << "the failed row can still be cancelled";
}
