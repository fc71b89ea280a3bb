/*
 * Tests how keys act on the selection pages. Ctrl+S saves, Esc cancels, and Delete removes either
 * text or a row, depending on which grid has the focus or is being edited. Each case opens a fresh
 * page and shows it as the active window so key events reach the focused widget. It then queues
 * the answers to any confirmation question with answer(), presses the keys, and checks the stored
 * values, the number of questions asked, and that no save action is left enabled. The committee
 * cases run in order on the same database rows, so each expected text builds on what the previous
 * case saved.
 */
#include "pages/selection/committee_page.h"
#include "pages/selection/group_assignment_page.h"
#include "pages/selection/selection_opinion_page.h"
#include "pages/selection/selection_unit_info_page.h"

#include "selection_test_data.h"
#include "widgets/db_editors.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <functional>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class PageKeysTest : public SelectionFixture {
protected:
    // Shows a page as the active window, as the main window would show it.
    static void showActive(QWidget& page)
    {
        // Keys go to the focused widget of the active window, so the test waits until the page
        // really is active; the ASSERT returns from this helper only.
        page.resize(1000, 600);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    // Clicks a cell open, as a user starts typing into it; returns the cell's editor.
    static QWidget* openCell(DBGrid* grid, int row, int column)
    {
        // The grid gets the focus first, so the click on the cell lands in the grid's viewport.
        grid->setFocus();
        const QPoint cell = grid->visualRect(grid->model()->index(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        // When the first click only made the row current, focus is still on the grid itself, and a
        // second click opens the editor.
        if (QApplication::focusWidget() == grid) // the first click made the row current
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QWidget* editor = QApplication::focusWidget();
        // The editor must be a focused descendant of the grid other than the grid itself; a
        // failure is recorded but the widget is still returned.
        EXPECT_TRUE(editor && editor != grid && grid->isAncestorOf(editor)) << "the click opened no editor";
        return editor;
    }
    static void typeAtEnd(QWidget* editor, const QString& text)
    {
        // End puts the caret after the existing text, so typing A onto 第一组 gives 第一组A.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, text);
    }
    QVariant groupName(int number)
    {
        // Looks the group up by its 序号 within kDepartment, so the checks read back the same two
        // groups each round.
        return scalar(QStringLiteral("SELECT 名称 FROM 遴选委员会 WHERE 序号 = :n AND 遴选部门ID = :d"),
                      {{QStringLiteral("n"), number}, {QStringLiteral("d"), kDepartment}});
    }
    QString memberNames()
    {
        // Joins the member names in 序号 order with commas, so two members 甲 and 乙 read as "甲,乙".
        return scalar(QStringLiteral(
                          "SELECT group_concat(姓名, ',') FROM (SELECT 姓名 FROM 遴选委员会成员 ORDER BY 序号)"))
            .toString();
    }
};

} // namespace

TEST_F(PageKeysTest, OnTheCommitteeTheKeysActOnTheListWithTheFocusOrBeingEdited)
{
    // The member rows inserted before the loop need the numeric ID of group 1, so it is read back
    // by 序号 right after insertion.
    const int firstGroup = [&] {
        insertGroup(QStringLiteral("第一组"), 1, 15);
        return scalar(QStringLiteral("SELECT ID FROM 遴选委员会 WHERE 序号 = 1")).toInt();
    }();
    insertGroup(QStringLiteral("第二组"), 2, 9);
    constexpr int kName = 1; // 序号, 名称 / 姓名, ...
    const struct {
        const char* what;
        std::function<void(CommitteePage&)> act;
        std::initializer_list<bool> answers;
        const char* group;
        const char* members;
        int questions;
    } cases[] = {
        {"Ctrl+S in a group's cell",
         [](CommitteePage& page) {
             QWidget* cell = openCell(page.groupGrid(), 0, kName);
             typeAtEnd(cell, QStringLiteral("A"));
             QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);
         },
         {},
         "第一组A",
         "甲,乙",
         0},
        {"Ctrl+S in a member's cell",
         [](CommitteePage& page) {
             QWidget* cell = openCell(page.memberGrid(), 1, kName);
             typeAtEnd(cell, QStringLiteral("B"));
             QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);
         },
         {},
         "第一组A",
         "甲,乙B",
         0},
        {"Ctrl+S elsewhere saves the group being edited",
         [](CommitteePage& page) {
             QWidget* cell = openCell(page.groupGrid(), 0, kName);
             typeAtEnd(cell, QStringLiteral("C"));
             // Return commits the cell before the focus moves, so the Ctrl+S on the radio button
             // outside both grids must still save the group.
             QTest::keyClick(cell, Qt::Key_Return);
             auto* mode = child<QRadioButton>(page, "inGroupsButton");
             mode->setFocus();
             QTest::keyClick(mode, Qt::Key_S, Qt::ControlModifier);
         },
         {},
         "第一组AC",
         "甲,乙B",
         0},
        {"Esc on the group list, answered 不保存, drops its edit",
         [](CommitteePage& page) {
             QWidget* cell = openCell(page.groupGrid(), 0, kName);
             typeAtEnd(cell, QStringLiteral("D"));
             QTest::keyClick(cell, Qt::Key_Return);
             // Return has already put D into the model, and Esc on the list asks one question; the
             // queued answer (the one labelled 不保存) must bring back the saved 第一组AC.
             QTest::keyClick(page.groupGrid(), Qt::Key_Escape);
             EXPECT_EQ(page.groupGrid()->model()->index(0, kName).data().toString(), QStringLiteral("第一组AC"));
         },
         {true},
         "第一组AC",
         "甲,乙B",
         1},
        {"Delete in a member's cell deletes text",
         [](CommitteePage& page) {
             QWidget* cell = openCell(page.memberGrid(), 0, kName);
             // Home and Delete remove the first character of 甲, and E is typed in its place, so
             // the member reads E.
             QTest::keyClick(cell, Qt::Key_Home);
             QTest::keyClick(cell, Qt::Key_Delete);
             QTest::keyClicks(cell, QStringLiteral("E"));
             QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);
         },
         {},
         "第一组AC",
         "E,乙B",
         0},
        {"Delete on the member list, answered No",
         [](CommitteePage& page) {
             page.memberGrid()->setFocus();
             // Delete on the list itself, not in an editor, asks before removing a row; answered
             // No, both members stay.
             QTest::keyClick(page.memberGrid(), Qt::Key_Delete);
         },
         {false},
         "第一组AC",
         "E,乙B",
         1},
        {"Delete on the member list, answered Yes",
         [](CommitteePage& page) {
             page.memberGrid()->setFocus();
             // Down moves to the second member, 乙B, so the Yes answer removes that one and leaves
             // only E.
             QTest::keyClick(page.memberGrid(), Qt::Key_Down);
             QTest::keyClick(page.memberGrid(), Qt::Key_Delete);
         },
         {true},
         "第一组AC",
         "E",
         1},
    };
    // The two members are inserted after the cases are built but before the first case runs; every
    // case reads them back through memberNames.
    execute(
        QStringLiteral("INSERT INTO 遴选委员会成员 (增选年度, 遴选委员会ID, 序号, 姓名) VALUES ('2011', :g, 1, '甲'), "
                       "('2011', :g, 2, '乙')"),
        {{QStringLiteral("g"), firstGroup}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = openPage<CommitteePage>();
        showActive(*page);
        // Messages and queued answers are cleared for each case, so questions counts only the
        // current case's prompts.
        messages.clear();
        m_answers.clear();
        answer(c.answers);
        c.act(*page);
        EXPECT_EQ(groupName(1).toString().toStdString(), c.group);
        EXPECT_EQ(groupName(2).toString(), QStringLiteral("第二组"));
        EXPECT_EQ(memberNames().toStdString(), c.members);
        EXPECT_EQ(messages.size(), c.questions) << messages.join(u'|').toStdString();
        // After each case nothing may be left unsaved in either grid.
        EXPECT_FALSE(enabled(page->saveGroupAction()) || enabled(page->saveMemberAction())) << "nothing left unsaved";
    }
}

TEST_F(PageKeysTest, CtrlSSavesAndEscCancelsOnThePagesWithOneSave)
{
    const QString first = insertGroup(QStringLiteral("第一组"), 1, 15);
    const QString second = insertGroup(QStringLiteral("第二组"), 2, 9);
    const int zhang = insertCandidate(QStringLiteral("张三"), first, 7);
    // Existing rows are deleted so that contact reads back the only row in 遴选单位信息.
    execute(QStringLiteral("DELETE FROM 遴选单位信息"));
    execute(QStringLiteral("INSERT INTO 遴选单位信息 (增选年度, 遴选部门ID, 联系人) VALUES ('2011', :d, '赵六')"),
            {{QStringLiteral("d"), kDepartment}});
    const auto contact = [&] { return scalar(QStringLiteral("SELECT 联系人 FROM 遴选单位信息")).toString(); };
    const auto assignment = [&] { return candidateValue(zhang, "遴选委员会UUID").toString(); };
    // Types into the unit's contact box, or chooses a group in the candidate's drop-down.
    const auto changeContact = [](QWidget& page) {
        auto* edit = child<DBTextEdit>(page, "contactEdit");
        edit->setFocus();
        typeAtEnd(edit, QStringLiteral("X"));
        return static_cast<QWidget*>(edit);
    };
    // Chooses the group through the model, like choose in the group test, then puts the focus on
    // the grid so the key goes to the page through it.
    const auto changeGroup = [second](QWidget& page) {
        auto* grid = static_cast<GroupAssignmentPage&>(page).candidateGrid();
        constexpr int kGroupColumn = 5;
        EXPECT_TRUE(grid->dataModel()->setData(grid->dataModel()->index(0, kGroupColumn), QStringLiteral("第二组"),
                                               Qt::EditRole));
        grid->setFocus();
        return static_cast<QWidget*>(grid);
    };
    const struct {
        const char* what;
        std::function<std::unique_ptr<BasePage>()> open;
        std::function<QWidget*(QWidget&)> change;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<QString()> stored;
        QString expected;
        // The Ctrl+S cases leave questions at its default of 0.
        int questions = 0; // Esc asks 保存 / 不保存 / 取消, answered 不保存
    } cases[] = {
        {"遴选单位信息 Esc",
         [&] { return std::unique_ptr<BasePage>(openPage<SelectionUnitInfoPage>()); },
         changeContact,
         Qt::Key_Escape,
         {},
         contact,
         QStringLiteral("赵六"),
         1},
        {"遴选单位信息 Ctrl+S", [&] { return std::unique_ptr<BasePage>(openPage<SelectionUnitInfoPage>()); },
         changeContact, Qt::Key_S, Qt::ControlModifier, contact, QStringLiteral("赵六X")},
        {"遴选分组 Esc",
         [&] { return std::unique_ptr<BasePage>(openPage<GroupAssignmentPage>()); },
         changeGroup,
         Qt::Key_Escape,
         {},
         assignment,
         first,
         1},
        {"遴选分组 Ctrl+S", [&] { return std::unique_ptr<BasePage>(openPage<GroupAssignmentPage>()); }, changeGroup,
         Qt::Key_S, Qt::ControlModifier, assignment, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<BasePage> page = c.open();
        showActive(*page);
        QWidget* focus = c.change(*page);
        messages.clear();
        m_answers.clear();
        // One answer is queued in every case; only the Esc cases use it, which is why they expect
        // one message and the Ctrl+S cases none.
        answer({true});
        QTest::keyClick(focus, c.key, c.modifiers);
        // Esc must leave the loaded value stored (赵六, first), and Ctrl+S must store the edit (赵六X,
        // second).
        EXPECT_EQ(c.stored().toStdString(), c.expected.toStdString());
        // Every Action found on the page must be disabled afterwards, whichever key was pressed.
        for (Action* action : page->findChildren<Action*>())
            EXPECT_FALSE(enabled(action)) << action->text().toStdString() << ": something left unsaved";
        EXPECT_EQ(messages.size(), c.questions) << messages.join(u'|').toStdString();
    }

    // 遴选意见: the votes typed for the candidate clicked in the first group.
    execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = :g"), {{QStringLiteral("g"), first}});
    auto page = openPage<SelectionOpinionPage>();
    showActive(*page);
    // Clicking the first row of the group grid and then of the candidate grid selects 张三 for the
    // votes box.
    for (DBGrid* grid : {page->groupGrid(), page->candidateGrid()})
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    auto* votes = child<DBTextEdit>(*page, "votesEdit");
    votes->setFocus();
    // selectAll makes the typed 12 replace the stored 7 rather than append to it.
    votes->selectAll();
    QTest::keyClicks(votes, QStringLiteral("12"));
    QTest::keyClick(votes, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(candidateValue(zhang, "遴选得票数"), QVariant(12));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}
