// The selection pages never drop typed work without asking: closing the main window, and on
// 遴选意见 choosing another candidate or group, asks 保存 / 不保存 / 取消.
#include "pages/selection/committee_page.h"
#include "pages/selection/group_assignment_page.h"
#include "pages/selection/selection_opinion_page.h"
#include "shell/main_window.h"

#include "selection_test_data.h"
#include "support/typing.h"
#include "widgets/db_editors.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <functional>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Opens the real MainWindow so that the questions asked on closing and on leaving a page can be
// observed with real mouse and key input.
class UnsavedSelectionWorkTest : public SelectionFixture {
protected:
    void TearDown() override
    {
        // The window, together with its pages, is destroyed before the base fixture tears down.
        window.reset();
        SelectionFixture::TearDown();
    }
    void openWindowOn(const QString& pageId)
    {
        // Shows the window and waits for it to be exposed so that QTest events reach laid-out
        // widgets. The page is then opened and confirmed as the current tab, and processEvents
        // flushes anything still pending before the test clicks.
        window = std::make_unique<MainWindow>();
        window->resize(1100, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->showPage(pageId, false);
        ASSERT_TRUE(window->currentPage());
        ASSERT_EQ(window->tabBar()->tabText(window->tabBar()->currentIndex()), pageId);
        QApplication::processEvents();
    }
    static void clickCell(DBGrid* grid, int row, int column)
    {
        // Unlike the fixture's click, this is a real mouse click at the cell's centre, so a cell
        // editor opens as it would for a user.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    // Types at the end of an editor's one line, as after a click into it and End.
    static void typeAtEnd(QWidget* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        typeText(edit, text);
    }
    static void retype(QWidget* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        // Ctrl+A selects the whole content first, so the typed text replaces it entirely.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        typeText(edit, text);
    }
    // The cell editor a click opened, or null.
    static QWidget* cellEditor(DBGrid* grid)
    {
        QWidget* focus = QApplication::focusWidget();
        // The focused widget counts as the cell editor only when it lies inside the grid and is
        // not the grid itself.
        return focus && focus != grid && grid->isAncestorOf(focus) ? focus : nullptr;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(UnsavedSelectionWorkTest, ClosingTheWindowAsksEachPageWithUnsavedWork)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1, 15);
    insertGroup(QStringLiteral("第二组"), 2, 9);
    const int candidate
        = insertCandidate(QStringLiteral("Zhang"), first, 3, QStringLiteral("否"), QStringLiteral("原意见"));
    const int unassigned = insertCandidate(QStringLiteral("Li"), QVariant());
    execute(QStringLiteral("DELETE FROM 遴选单位信息"));
    execute(QStringLiteral("INSERT INTO 遴选单位信息 (增选年度, 遴选部门ID, 联系人) VALUES ('2011', :d, 'Zhao')"),
            {{QStringLiteral("d"), kDepartment}});

    // Each case gives the page's tab name, the exact question, a change made with keys and mouse,
    // a query of the value it touches, and the value that query must return once the change is
    // saved.
    const struct {
        const char* page;
        const char* question;
        std::function<void(BasePage&)> change; // by key and mouse, left as typed
        std::function<QString()> stored;
        QString saved; // what the database holds once the change is saved
    } cases[] = {
        {"遴选分组", "候选人分组尚未保存，要继续吗？",
         [](BasePage& page) {
             DBGrid* grid = static_cast<GroupAssignmentPage&>(page).candidateGrid();
             // The candidate inserted without a group is found by name. Down in its group editor
             // moves it to the first group, which is why the saved value is 第一组.
             const int row = columnTexts(grid, 0).indexOf(QStringLiteral("Li"));
             clickCell(grid, row, 5); // 遴选委员会分组
             QWidget* editor = cellEditor(grid);
             ASSERT_NE(editor, nullptr) << "the click opened no editor";
             QTest::keyClick(editor, Qt::Key_Down); // the next group down the list
         },
         [this, unassigned] {
             return scalar(QStringLiteral("SELECT ifnull(g.名称, '') FROM 候选人 c LEFT JOIN 遴选委员会 g "
                                          "ON g.遴选委员会UUID = c.遴选委员会UUID WHERE c.ID = :id"),
                           {{QStringLiteral("id"), unassigned}})
                 .toString();
         },
         QStringLiteral("第一组")},
        {"遴选委员会", "遴选委员会信息尚未保存，要继续吗？",
         [](BasePage& page) {
             DBGrid* grid = static_cast<CommitteePage&>(page).groupGrid();
             // Appends A to the first group's name, so the names joined in 序号 order read 第一组A,第二组
             // after saving.
             clickCell(grid, 0, 1); // 名称, its cell editor left open
             QWidget* editor = cellEditor(grid);
             ASSERT_NE(editor, nullptr) << "the click opened no editor";
             QTest::keyClick(editor, Qt::Key_End);
             typeText(editor, QStringLiteral("A"));
         },
         [this] {
             return scalar(QStringLiteral("SELECT group_concat(名称, ',') FROM (SELECT 名称 FROM 遴选委员会 "
                                          "WHERE 遴选部门ID = :d ORDER BY 序号)"),
                           {{QStringLiteral("d"), kDepartment}})
                 .toString();
         },
         QStringLiteral("第一组A,第二组")},
        {"遴选意见", "候选人 Zhang 的遴选得票数和遴选意见尚未保存，要继续吗？",
         [](BasePage& page) {
             auto& opinion = static_cast<SelectionOpinionPage&>(page);
             clickCell(opinion.groupGrid(), 0, 1);
             clickCell(opinion.candidateGrid(), 0, 0);
             // The votes become 5 and ok is appended to the old opinion, giving 5/原意见ok once
             // saved.
             retype(opinion.findChild<DBTextEdit*>(QStringLiteral("votesEdit")), QStringLiteral("5"));
             typeAtEnd(opinion.findChild<DBMemo*>(QStringLiteral("opinionEdit")), QStringLiteral("ok"));
         },
         [this, candidate] {
             return candidateValue(candidate, "遴选得票数").toString() + u'/' + opinionOf(candidate).toString();
         },
         QStringLiteral("5/原意见ok")},
        {"遴选单位信息", "遴选单位信息尚未保存，要继续吗？",
         [](BasePage& page) {
             typeAtEnd(page.findChild<DBTextEdit*>(QStringLiteral("contactEdit")), QStringLiteral("Qian"));
         },
         [this] { return scalar(QStringLiteral("SELECT 联系人 FROM 遴选单位信息")).toString(); },
         QStringLiteral("ZhaoQian")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The untouched value is captured before any change, so the Cancel step can show that
        // nothing was written.
        const QString untouched = c.stored();
        const QString question = QString::fromUtf8(c.question);

        // 取消: the program stays open on the page, the change still there to be saved.
        openWindowOn(QString::fromUtf8(c.page));
        BasePage* page = window->currentPage();
        c.change(*page);
        messages.clear();
        // The reply is queued before close is called, because close is what asks the question.
        answer({MessageResult::Cancel});
        // Cancel makes close return false and keeps the window open on the same page with nothing
        // written.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->currentPage(), page);
        EXPECT_EQ(messages, QStringList{question});
        EXPECT_EQ(c.stored(), untouched);
        // 保存: what was kept is written, and the window goes.
        answer({MessageResult::Save});
        EXPECT_TRUE(window->close());
        EXPECT_EQ(c.stored(), c.saved);
        window.reset();

        // Leaving for another page asks the same; 不保存: the page goes and nothing more is written.
        openWindowOn(QString::fromUtf8(c.page));
        c.change(*window->currentPage());
        messages.clear();
        answer({MessageResult::Discard});
        // Switching to another tab asks the same question. Discard lets the tab change and writes
        // nothing, so the stored value still equals the one saved earlier.
        window->showPage(QStringLiteral("候选人列表"), false);
        EXPECT_EQ(window->tabBar()->tabText(window->tabBar()->currentIndex()), QStringLiteral("候选人列表"));
        EXPECT_EQ(messages, QStringList{question});
        EXPECT_EQ(c.stored(), c.saved);
        window.reset();
    }
}

TEST_F(UnsavedSelectionWorkTest, ChoosingAnotherCandidateOrGroupAsksAboutTypedVotesAndOpinion)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1, 15);
    const QString second = insertGroup(QStringLiteral("第二组"), 2, 9);
    const int zhang
        = insertCandidate(QStringLiteral("Zhang"), first, 3, QStringLiteral("否"), QStringLiteral("原意见"));
    insertCandidate(QStringLiteral("Wang"), first, 4);
    insertCandidate(QStringLiteral("Zhou"), second, 2);

    // Cancel keeps the selection and the typed text. Discard moves without writing. Save writes 7
    // with the appended ok and then moves. No case combines a group change with Discard.
    const struct {
        const char* what;
        bool group; // another group chosen, else another candidate
        MessageResult answer;
        bool moves;
        const char* stored; // Zhang's votes and opinion afterwards
    } cases[] = {
        {"candidate, 取消", false, MessageResult::Cancel, false, "3/原意见"},
        {"candidate, 不保存", false, MessageResult::Discard, true, "3/原意见"},
        {"candidate, 保存", false, MessageResult::Save, true, "7/原意见ok"},
        {"group, 取消", true, MessageResult::Cancel, false, "3/原意见"},
        {"group, 保存", true, MessageResult::Save, true, "7/原意见ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first candidate's votes and opinion are reset at each case, because the Save cases
        // overwrite them.
        execute(QStringLiteral("UPDATE 候选人 SET 遴选得票数 = 3 WHERE ID = :id"), {{QStringLiteral("id"), zhang}});
        execute(QStringLiteral("UPDATE 候选人补充信息 SET 遴选部门意见 = '原意见' WHERE 候选人ID = :id"),
                {{QStringLiteral("id"), zhang}});
        auto page = openPage<SelectionOpinionPage>();
        page->resize(900, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        clickCell(page->groupGrid(), 0, 1);
        clickCell(page->candidateGrid(), 0, 0);
        auto* votes = child<DBTextEdit>(*page, "votesEdit");
        auto* opinion = child<DBMemo>(*page, "opinionEdit");
        retype(votes, QStringLiteral("7"));
        typeAtEnd(opinion, QStringLiteral("ok"));
        messages.clear();

        answer({c.answer});
        // Row 1 is the first group's second candidate when the candidate grid is clicked, and the
        // second group when the group grid is clicked.
        clickCell(c.group ? page->groupGrid() : page->candidateGrid(), 1, 0);
        EXPECT_EQ(messages, QStringList{QStringLiteral("候选人 Zhang 的遴选得票数和遴选意见尚未保存，要继续吗？")});
        EXPECT_EQ(candidateValue(zhang, "遴选得票数").toString() + u'/' + opinionOf(zhang).toString(),
                  QString::fromUtf8(c.stored));
        DBGrid* left = c.group ? page->groupGrid() : page->candidateGrid();
        // The clicked grid's current row shows whether the move happened: it is 1 after Save or
        // Discard and stays 0 after Cancel.
        EXPECT_EQ(left->currentIndex().row(), c.moves ? 1 : 0);
        if (!c.moves) {
            EXPECT_EQ(columnTexts(page->candidateGrid(), 0).value(page->candidateGrid()->currentIndex().row()),
                      QStringLiteral("Zhang"));
            EXPECT_EQ(votes->text(), QStringLiteral("7")) << "the typed votes stay";
            EXPECT_EQ(opinion->toPlainText(), QStringLiteral("原意见ok")) << "the typed opinion stays";
        }
    }
}
