/*
 * Tests GroupAssignmentPage by seeding groups and candidates, opening the page, and editing its
 * candidate grid through the data model or header clicks, then reading the database back with the
 * fixture's helpers. Edits in the group column are held until the save action runs. Cancel
 * restores the loaded values. The 是否分组 setting decides which groups are offered and shown. A row
 * changed in the database after loading is not overwritten. After sorting, an edit lands on the
 * candidate shown in that row. Each test inserts its rows before openPage, because the page reads
 * them when it opens.
 */
#include "pages/selection/group_assignment_page.h"

#include "selection_test_data.h"

#include <QHeaderView>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// 姓名, 证件号码, 工作单位, 性别, 拟提名学部, 遴选委员会分组.
constexpr int kGroupColumn = 5;

class GroupAssignmentTest : public SelectionFixture {
protected:
    // Chooses a group name in a candidate's drop-down.
    static void choose(GroupAssignmentPage& page, int row, const QString& group)
    {
        // Writes straight through the grid's model with EditRole, so no drop-down editor has to be
        // opened and the page need not be shown.
        DataSetModel* model = page.candidateGrid()->dataModel();
        // If setData refuses the value, ASSERT_TRUE marks the test failed and returns from this
        // helper only; the calling test keeps running.
        ASSERT_TRUE(model->setData(model->index(row, kGroupColumn), group, Qt::EditRole));
    }
    // The candidate's identity number and work unit.
    void identify(int id, const QString& number, const QString& unit)
    {
        // Writes 证件号码 on the 候选人 row directly, behind the page's back, so identify must run before
        // openPage for the page to load it.
        execute(QStringLiteral("UPDATE 候选人 SET 证件号码 = :number WHERE ID = :id"),
                {{QStringLiteral("number"), number}, {QStringLiteral("id"), id}});
        // Adds the candidate's unit as 序号 1 in 候选人工作单位; the later test expects it in grid column
        // 2, with the number in column 1.
        execute(QStringLiteral("INSERT INTO 候选人工作单位 (候选人ID, 序号, 全称) VALUES (:id, 1, :unit)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("unit"), unit}});
    }
    static void clickHeader(DBGrid* grid, int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // sectionViewportPosition is measured in the header viewport's coordinates, so the click
        // goes to header->viewport(), at the middle of the section's width and of the header's
        // height; the grid must be shown and laid out first for these positions to mean anything.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
};

} // namespace

TEST_F(GroupAssignmentTest, AssignmentsAreSavedTogetherAndLeaveTheVotesAlone)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1, 15);
    const QString second = insertGroup(QStringLiteral("第二组"), 2, 9);
    // The third argument becomes 遴选得票数, which the check after saving expects to stay 7.
    const int zhang = insertCandidate(QStringLiteral("张三"), first, 7);
    const int li = insertCandidate(QStringLiteral("李四"), QVariant());
    // This candidate, inserted with 是 as the last argument, must not appear: the grid lists only
    // 张三 and 李四.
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
    // Both edits are pending: the database still holds the loaded group until the save action
    // runs.
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), first) << "nothing is written before the save";

    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), second);
    // Changing the group keeps the stored vote count of 7, and 李四's count stays null.
    EXPECT_EQ(candidateValue(zhang, "遴选得票数"), QVariant(7));
    EXPECT_EQ(candidateValue(li, "遴选委员会UUID").toString(), first);
    EXPECT_TRUE(candidateValue(li, "遴选得票数").isNull());
    EXPECT_FALSE(enabled(page->saveAction()));
    // An empty messages list means the save raised no prompt or error.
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
    // Both rows were edited before cancelling, so this checks one pending row and one row in the
    // change log.
    ASSERT_TRUE(page->cancelAction()->execute());
    EXPECT_EQ(columnTexts(page->candidateGrid(), kGroupColumn), (QStringList{QStringLiteral("第一组"), QString()}));
    EXPECT_FALSE(enabled(page->saveAction()));
    EXPECT_FALSE(enabled(page->cancelAction()));
    // Cancel never reached the database, so the stored group is still the loaded one.
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), first);
}

TEST_F(GroupAssignmentTest, OnlyTheGroupsOfTheModeAreShownAndOffered)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1);
    insertGroup(QStringLiteral("第二组"), 2);
    const QString whole = insertGroup(QStringLiteral("不分组"), 0);
    insertCandidate(QStringLiteral("分组"), first);
    insertCandidate(QStringLiteral("全体"), whole);
    // 旧组 points at a group ID that matches no row, so it shows an empty cell in both modes.
    insertCandidate(QStringLiteral("旧组"), data::newIdentityText()); // its group is gone

    const struct {
        const char* mode;
        QStringList offered;
        // Mode 1 offers the groups inserted with 序号 1 and 2; mode 0 offers only the 序号 0 group. A
        // candidate whose group belongs to the other mode shows an empty cell.
        QStringList shown; // for the three candidates in order
    } cases[] = {
        {"1", {QStringLiteral("第一组"), QStringLiteral("第二组")}, {QStringLiteral("第一组"), QString(), QString()}},
        {"0", {QStringLiteral("不分组")}, {QString(), QStringLiteral("不分组"), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The setting is written before openPage in each round, because a fresh page is opened for
        // each mode.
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
    // 李四 is renamed in the database after the page loaded; the save then must skip that row and
    // still write 张三's.
    execute(QStringLiteral("UPDATE 候选人 SET 姓名 = :name WHERE ID = :id"),
            {{QStringLiteral("name"), QStringLiteral("李四（改）")}, {QStringLiteral("id"), li}});

    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_EQ(candidateValue(zhang, "遴选委员会UUID").toString(), second);
    EXPECT_EQ(candidateValue(li, "遴选委员会UUID").toString(), first);
    ASSERT_EQ(messages.size(), 1);
    // The message counts the skipped rows: here one.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("有 1 名候选人的分组未能保存"))) << messages[0].toStdString();
    // Save stays enabled because 李四's edit is still pending.
    EXPECT_TRUE(enabled(page->saveAction())) << "the failed row can still be cancelled";
}

TEST_F(GroupAssignmentTest, GroupsAreOfferedInTheirOrderAndPeopleOfOneNameAreToldApart)
{
    // The groups are inserted as 2, 1, 3 but must be offered as 1, 2, 3, so the order comes from
    // the number argument, not from insertion.
    const QString second = insertGroup(QStringLiteral("第二组"), 2);
    insertGroup(QStringLiteral("第一组"), 1);
    insertGroup(QStringLiteral("第三组"), 3);
    const int zhangA = insertCandidate(QStringLiteral("张伟"), QVariant());
    // Both candidates are named 张伟; only the 证件号码 and 工作单位 columns tell them apart.
    const int zhangB = insertCandidate(QStringLiteral("张伟"), QVariant());
    identify(zhangA, QStringLiteral("110101195001010011"), QStringLiteral("北京大学"));
    identify(zhangB, QStringLiteral("310101196002020022"), QStringLiteral("复旦大学"));

    auto page = openPage<GroupAssignmentPage>();
    EXPECT_EQ(offered(page->candidateGrid(), 0, kGroupColumn),
              (QStringList{QStringLiteral("第一组"), QStringLiteral("第二组"), QStringLiteral("第三组")}));
    DataSetModel* model = page->candidateGrid()->dataModel();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("证件号码"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("工作单位"));
    EXPECT_EQ(columnTexts(page->candidateGrid(), 1),
              (QStringList{QStringLiteral("110101195001010011"), QStringLiteral("310101196002020022")}));
    EXPECT_EQ(columnTexts(page->candidateGrid(), 2),
              (QStringList{QStringLiteral("北京大学"), QStringLiteral("复旦大学")}));

    // Sorted by unit the other way, the first row is the second candidate: its group is the one chosen.
    page->resize(900, 400);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    clickHeader(page->candidateGrid(), 2);
    // Two clicks on the unit header leave 复旦大学 first, and the ASSERT checks that order before
    // anything is edited.
    clickHeader(page->candidateGrid(), 2);
    ASSERT_EQ(columnTexts(page->candidateGrid(), 2),
              (QStringList{QStringLiteral("复旦大学"), QStringLiteral("北京大学")}));
    choose(*page, 0, QStringLiteral("第二组"));
    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_EQ(candidateValue(zhangB, "遴选委员会UUID").toString(), second);
    // Only 张伟 of 复旦大学 gets the group; the other candidate keeps a null group.
    EXPECT_TRUE(candidateValue(zhangA, "遴选委员会UUID").isNull());
}
