/*
 * Drives SelectionOpinionPage through its group grid, candidate grid, opinion memo and votes
 * editor, and checks the widgets and the rows of 候选人 and 候选人补充信息. Each test seeds groups and
 * candidates with the SelectionFixture helpers and opens a fresh page. It then picks a group row
 * and a candidate row, because the opinion box fills only once a candidate is chosen. Typed votes
 * and opinion are saved through saveAction. Warnings and unsaved-work questions are checked
 * through the fixture's messages list, and the replies to them are queued beforehand with answer.
 */
#include "pages/selection/selection_opinion_page.h"

#include "selection_test_data.h"
#include "widgets/db_editors.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class SelectionOpinionTest : public SelectionFixture {
protected:
    // Each lookup goes by the widget's object name string, so renaming a child widget of the page
    // breaks every test that uses the helper.
    static QGroupBox* opinionBox(SelectionOpinionPage& page) { return child<QGroupBox>(page, "opinionBox"); }
    static DBMemo* opinionEdit(SelectionOpinionPage& page) { return child<DBMemo>(page, "opinionEdit"); }
    static DBTextEdit* votesEdit(SelectionOpinionPage& page) { return child<DBTextEdit>(page, "votesEdit"); }
    // DBTextEdit is a QLineEdit, and setText never emits textEdited, which QLineEdit raises only
    // for user edits. The signal is emitted by hand so the page treats the new votes as typed.
    static void typeVotes(SelectionOpinionPage& page, const QString& text)
    {
        votesEdit(page)->setText(text);
        emit votesEdit(page)->textEdited(text);
    }
    // No extra signal is raised here: setPlainText already emits textChanged, so the page reacts
    // as it would to typing.
    static void typeOpinion(SelectionOpinionPage& page, const QString& text) { opinionEdit(page)->setPlainText(text); }
    // This is the exact warning a refused save shows. max is the group's 投票人数, and it is 0 for a
    // group with no voter count recorded.
    static QString rangeMessage(int max) { return QStringLiteral("遴选得票数应在 0-%1 之间，请重新输入。").arg(max); }
};

} // namespace

TEST_F(SelectionOpinionTest, TheOpinionBoxOpensOnTheClickedCandidate)
{
    const QString group = insertGroup(QStringLiteral("第一组"), 1, 15);
    insertCandidate(QStringLiteral("王五"), group, 3, QStringLiteral("否"), QStringLiteral("原意见"));

    auto page = openPage<SelectionOpinionPage>();
    click(page->groupGrid(), 0);
    EXPECT_TRUE(opinionBox(*page)->isHidden());
    click(page->candidateGrid(), 0);
    EXPECT_FALSE(opinionBox(*page)->isHidden());
    EXPECT_EQ(opinionBox(*page)->title(), QStringLiteral("候选人 王五 遴选意见（限600字）"));
    EXPECT_EQ(opinionEdit(*page)->toPlainText(), QStringLiteral("原意见"));
    EXPECT_EQ(votesEdit(*page)->text(), QStringLiteral("3"));

    // 700 characters are set, but the memo keeps only the first 600, which is the limit the box
    // title announces.
    typeOpinion(*page, QString(700, QChar(u'字')));
    EXPECT_EQ(opinionEdit(*page)->toPlainText().size(), 600);
}

TEST_F(SelectionOpinionTest, TheOpinionBoxFollowsTheCandidateWhenAnotherGroupIsChosen)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1, 15);
    const QString second = insertGroup(QStringLiteral("第二组"), 2, 9);
    const QString empty = insertGroup(QStringLiteral("第三组"), 3, 9);
    insertCandidate(QStringLiteral("王五"), first, 3, QStringLiteral("否"), QStringLiteral("王五的意见"));
    insertCandidate(QStringLiteral("赵六"), second, 4, QStringLiteral("否"), QStringLiteral("赵六的意见"));
    // The third group only has to exist as a grid row with no candidates, so its identity text is
    // never used.
    Q_UNUSED(empty);

    auto page = openPage<SelectionOpinionPage>();
    click(page->groupGrid(), 0);
    click(page->candidateGrid(), 0);
    ASSERT_EQ(opinionBox(*page)->title(), QStringLiteral("候选人 王五 遴选意见（限600字）"));

    // Choosing another group moves straight to that group's first candidate, with no click in the
    // candidate grid.
    click(page->groupGrid(), 1);
    EXPECT_EQ(opinionBox(*page)->title(), QStringLiteral("候选人 赵六 遴选意见（限600字）"));
    EXPECT_EQ(opinionEdit(*page)->toPlainText(), QStringLiteral("赵六的意见"));
    EXPECT_EQ(votesEdit(*page)->text(), QStringLiteral("4"));

    // A group without candidates: no box that names someone else.
    click(page->groupGrid(), 2);
    EXPECT_TRUE(opinionBox(*page)->isHidden());
}

TEST_F(SelectionOpinionTest, VotesAreSavedWithTheOpinionOnlyWithinTheGroupsVoters)
{
    // Rows of the group grid: 序号 1 with 15 voters, 序号 2 with none recorded.
    const int withVoters = insertCandidate(QStringLiteral("甲"), insertGroup(QStringLiteral("第一组"), 1, 15));
    const int withoutVoters = insertCandidate(QStringLiteral("乙"), insertGroup(QStringLiteral("第二组"), 2));

    // Each case gives the group row, the text typed as votes and whether the save should write.
    // Row 0's group allows 0 to 15 inclusive, so 15 saves and 16 is refused. Negative, non-numeric
    // and empty input are also refused. Row 1's group has no voter count, so its range is 0-0 and
    // only 0 passes.
    const struct {
        int groupRow;
        const char* typed;
        bool saved;
    } cases[] = {
        {0, "0", true},    {0, "15", true}, {0, "16", false}, {0, "-1", false},
        {0, "abc", false}, {0, "", false},  {1, "0", true},   {1, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("group row %1, votes \"%2\"").arg(c.groupRow).arg(QString::fromUtf8(c.typed)).toStdString());
        // Before each case, the votes are reset to 3 and the opinion to the old text, because an
        // earlier saved case overwrote both. Messages are cleared so that only this case's warning
        // is compared.
        const int id = c.groupRow == 0 ? withVoters : withoutVoters;
        execute(QStringLiteral("UPDATE 候选人 SET 遴选得票数 = :votes WHERE ID = :id"),
                {{QStringLiteral("votes"), 3}, {QStringLiteral("id"), id}});
        execute(QStringLiteral("UPDATE 候选人补充信息 SET 遴选部门意见 = :opinion WHERE 候选人ID = :id"),
                {{QStringLiteral("opinion"), QStringLiteral("原意见")}, {QStringLiteral("id"), id}});
        messages.clear();

        auto page = openPage<SelectionOpinionPage>();
        // The first group is current on opening; the save itself takes its voters.
        if (c.groupRow != 0)
            click(page->groupGrid(), c.groupRow);
        click(page->candidateGrid(), 0);
        typeOpinion(*page, QStringLiteral("新意见"));
        typeVotes(*page, QString::fromUtf8(c.typed));
        // saveAction reports success even when the range check refuses the votes, so the outcome
        // is judged from messages and the stored values.
        ASSERT_TRUE(page->saveAction()->execute());

        if (c.saved) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            EXPECT_EQ(candidateValue(id, "遴选得票数"), QVariant(QString::fromUtf8(c.typed).toInt()));
            EXPECT_EQ(opinionOf(id).toString(), QStringLiteral("新意见"));
        } else {
            EXPECT_EQ(messages, QStringList{rangeMessage(c.groupRow == 0 ? 15 : 0)});
            // A refused value is replaced by 0 in the editor, and the opinion is not written
            // either, because votes and opinion are saved only together.
            EXPECT_EQ(votesEdit(*page)->text(), QStringLiteral("0"));
            EXPECT_EQ(candidateValue(id, "遴选得票数"), QVariant(3));
            EXPECT_EQ(opinionOf(id).toString(), QStringLiteral("原意见"));
        }
    }
}

TEST_F(SelectionOpinionTest, VotesTypedButNotSavedAreDroppedOnMovingToAnotherCandidate)
{
    const QString group = insertGroup(QStringLiteral("第一组"), 1, 15);
    const int first = insertCandidate(QStringLiteral("甲"), group, 3);
    insertCandidate(QStringLiteral("乙"), group, 4);

    auto page = openPage<SelectionOpinionPage>();
    click(page->candidateGrid(), 0);
    typeVotes(*page, QStringLiteral("9"));
    answer({MessageResult::Discard}); // asked first, and told not to save
    click(page->candidateGrid(), 1);
    EXPECT_EQ(votesEdit(*page)->text(), QStringLiteral("4"));
    EXPECT_EQ(candidateValue(first, "遴选得票数"), QVariant(3));
    // Column 3 of the candidate grid shows the stored votes, so the discarded 9 must not appear in
    // the first row.
    EXPECT_EQ(columnTexts(page->candidateGrid(), 3), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
}

TEST_F(SelectionOpinionTest, VotesAndOpinionAreWrittenTogetherOrNotAtAll)
{
    const QString group = insertGroup(QStringLiteral("第一组"), 1, 15);
    const int id = insertCandidate(QStringLiteral("甲"), group, 3, QStringLiteral("否"), QStringLiteral("原意见"));
    // The trigger makes every update of 候选人补充信息 abort, so the opinion half of the save fails. The
    // stored votes staying at 3 shows that both writes fail together.
    dataModule->connection()->executeScript(QStringLiteral(
        "CREATE TRIGGER 意见只读 BEFORE UPDATE ON 候选人补充信息 BEGIN SELECT RAISE(ABORT, '意见只读'); END;"));

    auto page = openPage<SelectionOpinionPage>();
    click(page->candidateGrid(), 0);
    typeOpinion(*page, QStringLiteral("新意见"));
    typeVotes(*page, QStringLiteral("9"));
    // The save reports failure, and its single message carries the trigger's abort text.
    EXPECT_FALSE(page->saveAction()->execute());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("意见只读"))) << messages[0].toStdString();
    EXPECT_EQ(candidateValue(id, "遴选得票数"), QVariant(3));
    EXPECT_EQ(columnTexts(page->candidateGrid(), 3), QStringList{QStringLiteral("3")})
        << "the page shows what is stored";
    EXPECT_EQ(opinionEdit(*page)->toPlainText(), QStringLiteral("新意见"))
        << "the typed opinion is kept for another try";
}

TEST_F(SelectionOpinionTest, ACandidateWithoutItsCompanionRowGetsOneWithTheOpinion)
{
    const QString group = insertGroup(QStringLiteral("第一组"), 1, 15);
    const int id = insertCandidate(QStringLiteral("甲"), group);
    // With the companion row deleted, the save has to insert one. The final count shows that no
    // row is left with a null 候选人ID.
    execute(QStringLiteral("DELETE FROM 候选人补充信息 WHERE 候选人ID = :id"), {{QStringLiteral("id"), id}});

    auto page = openPage<SelectionOpinionPage>();
    click(page->candidateGrid(), 0);
    typeOpinion(*page, QStringLiteral("新意见"));
    typeVotes(*page, QStringLiteral("2"));
    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_EQ(opinionOf(id).toString(), QStringLiteral("新意见"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人补充信息 WHERE 候选人ID IS NULL")), QVariant(0));
}

TEST_F(SelectionOpinionTest, TheGroupsOfTheModeListTheirLiveCandidates)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1, 15);
    const QString second = insertGroup(QStringLiteral("第二组"), 2, 9);
    // With 是否分组 set to 0, the page lists the group numbered 0. With it set to 1, the page lists
    // the numbered groups instead.
    const QString whole = insertGroup(QStringLiteral("不分组"), 0, 20);
    insertCandidate(QStringLiteral("甲"), first);
    insertCandidate(QStringLiteral("乙"), second);
    insertCandidate(QStringLiteral("丙"), whole);
    // The first of these two candidates refers to a group identity that was never inserted, and
    // the second is marked deleted with 是. Neither may appear under any group.
    insertCandidate(QStringLiteral("丁"), data::newIdentityText()); // its group is gone
    insertCandidate(QStringLiteral("戊"), first, QVariant(), QStringLiteral("是"));

    const struct {
        const char* mode;
        QStringList groups;
        QList<QStringList> candidates; // per group row
    } cases[] = {
        {"1", {QStringLiteral("第一组"), QStringLiteral("第二组")}, {{QStringLiteral("甲")}, {QStringLiteral("乙")}}},
        {"0", {QStringLiteral("不分组")}, {{QStringLiteral("丙")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case writes the mode first and only then opens a fresh page.
        setSetting(QStringLiteral("是否分组"), QString::fromLatin1(c.mode));
        auto page = openPage<SelectionOpinionPage>();
        EXPECT_EQ(columnTexts(page->groupGrid(), 1), c.groups);
        for (int row = 0; row < c.candidates.size(); ++row) {
            click(page->groupGrid(), row);
            EXPECT_EQ(columnTexts(page->candidateGrid(), 0), c.candidates[row]) << "group row " << row;
        }
    }
}

TEST_F(SelectionOpinionTest, TheCandidatesSortByTheClickedTitleAndTheClickedOneIsEdited)
{
    const QString group = insertGroup(QStringLiteral("第一组"), 1, 15);
    // The votes 9, 3 and 12 sort differently as text ("12" before "3" before "9") and as numbers,
    // so the third click proves that the votes column sorts numerically.
    for (const auto& [name, votes] : {std::pair{"赵一", 9}, std::pair{"陈二", 3}, std::pair{"李三", 12}})
        insertCandidate(QString::fromUtf8(name), group, votes);
    auto page = openPage<SelectionOpinionPage>();
    // The page is shown and exposed so that the header has real section geometry to click.
    page->resize(900, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    click(page->groupGrid(), 0);
    DBGrid* grid = page->candidateGrid();
    // Clicks the middle of a header section, found from the section's viewport position plus half
    // its width.
    auto clickHeader = [grid](int column) {
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    // Click after click: 姓名, 姓名 again, then 遴选得票数 (votes as numbers, 3 before 12).
    const struct {
        int column;
        QStringList names;
    } clicks[] = {
        {0, {QStringLiteral("陈二"), QStringLiteral("李三"), QStringLiteral("赵一")}},
        {0, {QStringLiteral("赵一"), QStringLiteral("李三"), QStringLiteral("陈二")}},
        {3, {QStringLiteral("陈二"), QStringLiteral("赵一"), QStringLiteral("李三")}},
    };
    // The second click on 姓名 gives the reverse of the first, and the expected name lists encode
    // that toggle.
    for (const auto& c : clicks) {
        clickHeader(c.column);
        EXPECT_EQ(columnTexts(grid, 0), c.names);
    }
    // After the votes sort, row 2 holds the candidate with 12 votes. The box must name the
    // candidate in the clicked sorted row and show that candidate's votes.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    EXPECT_EQ(opinionBox(*page)->title(), QStringLiteral("候选人 李三 遴选意见（限600字）"));
    EXPECT_EQ(votesEdit(*page)->text(), QStringLiteral("12"));
}

TEST_F(SelectionOpinionTest, ChoosingACandidateLeavesTheListsWhereTheyAre)
{
    const QString group = insertGroup(QStringLiteral("第一组"), 1, 15);
    for (const char* name : {"甲", "乙", "丙"})
        insertCandidate(QString::fromUtf8(name), group);
    auto page = openPage<SelectionOpinionPage>();
    page->resize(1000, 700);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // Maps a candidate row's centre into page coordinates, so that positions can be compared
    // before and after a click.
    const auto rowOnScreen = [&](int row) {
        DBGrid* grid = page->candidateGrid();
        return grid->viewport()->mapTo(page.get(), grid->visualRect(grid->model()->index(row, 0)).center());
    };
    // Clicks whatever widget lies at a page point, as a real pointer would, so a list that had
    // shifted would receive the click on a different row.
    const auto clickAt = [&](QPoint onPage) {
        QWidget* target = page->childAt(onPage);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page.get(), onPage));
    };
    DBGrid* groups = page->groupGrid();
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualRect(groups->model()->index(0, 0)).center());
    // Both points are taken before any candidate is chosen. The later click at the third point
    // picks the third candidate only if showing the opinion box did not move the list.
    const QPoint second = rowOnScreen(1);
    const QPoint third = rowOnScreen(2);
    clickAt(second);
    ASSERT_FALSE(opinionBox(*page)->isHidden());
    EXPECT_EQ(opinionBox(*page)->title().toStdString(), "候选人 乙 遴选意见（限600字）");
    EXPECT_EQ(rowOnScreen(1).y(), second.y()) << "the list moved under the pointer";
    // The next click lands on the row that was under the pointer.
    clickAt(third);
    EXPECT_EQ(opinionBox(*page)->title().toStdString(), "候选人 丙 遴选意见（限600字）");
}
