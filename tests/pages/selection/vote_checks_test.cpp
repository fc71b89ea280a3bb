/*
 * Drives the committee page and the selection-opinion page with real mouse clicks and key presses,
 * then checks against the database which voter counts and vote counts get saved. The fixture's
 * helpers show and activate a page, click a grid cell or the button bound to an action, and retype
 * the focused editor. Each case first clears the captured messages and opens a fresh page. It then
 * types one value and saves. Finally it compares either the stored column with the typed text, or
 * the single expected message while the stored value stays as it was.
 */
#include "pages/selection/committee_page.h"
#include "pages/selection/selection_opinion_page.h"

#include "selection_test_data.h"
#include "widgets/db_editors.h"

#include <QApplication>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Voters typed on 遴选委员会 and votes typed on 遴选意见, with the mouse and the keyboard.
class VoteChecksTest : public SelectionFixture {
protected:
    // QTest key clicks go to the active window's focus widget, so activation must finish before
    // any editor is retyped.
    static void show(QWidget& page)
    {
        page.resize(1000, 700);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    // Clicks the centre of the cell's visual rectangle, in viewport coordinates, which is where
    // the grid opens its editor or moves its current row.
    static void clickCell(DBGrid* grid, int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    // Looks through the page's ActionButtons for the one bound to the action. reevaluate runs
    // first so the button's enabled state reflects the edit just made. If no button is found, a
    // failure is recorded without aborting the test.
    static void clickButtonOf(QWidget& page, Action* action)
    {
        for (ActionButton* button : page.findChildren<ActionButton*>())
            if (button->action() == action) {
                action->reevaluate();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button of " << action->text().toStdString();
    }
    // Ctrl+A and then Delete empty the editor, so the typed text replaces the current value
    // instead of being appended to it.
    static void retype(QWidget* edit, const QString& text)
    {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Reads the stored count straight from the table, so checks see what was saved and not what
    // the grid still shows.
    QVariant voters(const QString& group)
    {
        return scalar(QStringLiteral("SELECT 投票人数 FROM 遴选委员会 WHERE 遴选委员会UUID = :g"),
                      {{QStringLiteral("g"), group}});
    }
};

} // namespace

TEST_F(VoteChecksTest, AGroupIsNotSavedWithFewerThanOneVoter)
{
    const QString group = insertGroup(QStringLiteral("第一组"), 1, 15);
    const struct {
        const char* typed;
        bool saved;
    } cases[] = {{"-3", false}, {"0", false}, {"1", true}, {"21", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        // Read before the page opens, so a refused case can show that the row kept its earlier
        // value. For 0 that is the value left by the -3 case.
        const QVariant before = voters(group);
        auto page = openPage<CommitteePage>();
        show(*page);
        clickCell(page->groupGrid(), 0, 2); // 投票人数
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && page->groupGrid()->isAncestorOf(editor)) << "the click opened no editor";
        retype(editor, QString::fromLatin1(c.typed));
        // Tab commits the editor's text to the grid row before the save button is pressed.
        QTest::keyClick(editor, Qt::Key_Tab);
        clickButtonOf(*page, page->saveGroupAction());
        if (c.saved) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            EXPECT_EQ(voters(group).toString(), QString::fromLatin1(c.typed));
        } else {
            EXPECT_EQ(messages,
                      QStringList{QStringLiteral("投票人数“%1”不正确，投票人数应为不小于1的整数。")
                                      .arg(QString::fromLatin1(c.typed))});
            EXPECT_EQ(voters(group), before);
        }
    }
}

TEST_F(VoteChecksTest, VotesNeedASoundNumberOfVotersAndStayWithinIt)
{
    const struct {
        QVariant voters;
        const char* typed;
        const char* message; // "" when saved
    } cases[] = {
        {-3, "0", "本组的投票人数“-3”不正确，投票人数应为不小于1的整数。请先在“遴选委员会”中改正，再录入遴选得票数。"},
        {0, "0", "本组的投票人数“0”不正确，投票人数应为不小于1的整数。请先在“遴选委员会”中改正，再录入遴选得票数。"},
        {5, "6", "遴选得票数应在 0-5 之间，请重新输入。"},
        {5, "-1", "遴选得票数应在 0-5 之间，请重新输入。"},
        {5, "5", ""},
        {1, "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 voters, %2 votes").arg(c.voters.toString(), QString::fromLatin1(c.typed)).toStdString());
        messages.clear();
        // Both tables are emptied every round, so row 0 of each grid is the one group and the one
        // candidate inserted for this case.
        execute(QStringLiteral("DELETE FROM 候选人"));
        execute(QStringLiteral("DELETE FROM 遴选委员会"));
        // The candidate starts with 3 votes, the value every refused case must leave in place.
        const int id = insertCandidate(QStringLiteral("甲"), insertGroup(QStringLiteral("第一组"), 1, c.voters), 3);
        auto page = openPage<SelectionOpinionPage>();
        show(*page);
        clickCell(page->groupGrid(), 0, 0);
        clickCell(page->candidateGrid(), 0, 0);
        auto* votes = child<DBTextEdit>(*page, "votesEdit");
        QTest::mouseClick(votes, Qt::LeftButton);
        retype(votes, QString::fromLatin1(c.typed));
        clickButtonOf(*page, page->saveAction());
        // An empty message marks a case that must save the typed number.
        if (*c.message == '\0') {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            EXPECT_EQ(candidateValue(id, "遴选得票数").toString(), QString::fromLatin1(c.typed));
        } else {
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(candidateValue(id, "遴选得票数"), QVariant(3));
        }
    }
}
