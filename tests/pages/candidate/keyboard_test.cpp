/*
 * Checks keyboard use across the candidate pages: Tab order on each editor sheet and on the
 * new-candidate page, the wrapping caption rows in the main window, Ctrl+S, and Enter, double
 * click and Delete on the candidate list and on record lists. tabSequence records where Tab takes
 * the focus and names each stop through stopName. captionsNotDrawn inspects a grab of the caption
 * rows pixel by pixel. Pages are built either from the page registry or inside a MainWindow, whose
 * stored settings are cleared in test mode first. Results are read from the focus, messages, the
 * grid, its dataset and the database.
 */
#include "data/engine/client_dataset.h"
#include "pages/candidate/candidate_add_page.h"
#include "pages/candidate/candidate_list_page.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "support/candidate_fixture.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"
#include "widgets/nav_bar.h"
#include "widgets/wrapping_tab_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// The name a test knows a focused widget by: its own, a button's caption, or its nearest
// named holder's (the inner line edit of a date editor answers for the editor).
QString stopName(const QWidget* widget)
{
    // An unnamed button is known by its caption, which is how 增加 or 保存并继续 appear in expected
    // sequences.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && button->objectName().isEmpty())
        return button->text();
    // Otherwise the nearest ancestor with a name not starting with "qt_" answers, so Qt's internal
    // children report their editor's name.
    for (; widget; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            return widget->objectName();
    return {};
}

// Presses Tab from `first` and records where the focus goes, until it leaves `within` or
// stays in a widget already passed (a memo takes the Tab as text).
QStringList tabSequence(QWidget* first, const QWidget* within)
{
    // The first stop gets the focus as if reached by Tab, which some editors treat differently
    // from a mouse click.
    first->setFocus(Qt::TabFocusReason);
    QStringList names;
    QList<QWidget*> seen;
    // The walk ends when the focus is null, leaves `within`, or comes back to a widget already
    // passed, such as a memo that keeps the Tab as text.
    for (QWidget* focus = QApplication::focusWidget(); focus && within->isAncestorOf(focus) && !seen.contains(focus);
         focus = QApplication::focusWidget()) {
        seen << focus;
        const QString name = stopName(focus);
        // Consecutive stops with the same name are listed once, so a composite whose parts take
        // the focus in turn counts as one stop.
        if (names.isEmpty() || names.back() != name)
            names << name;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return names;
}

// The tabs whose caption is not drawn: no dark text pixels inside the tab's rectangle
// (covered by another tab, or cut off).
QStringList captionsNotDrawn(WrappingTabBar& bar)
{
    const QImage image = bar.grab().toImage();
    QStringList hidden;
    for (int i = 0; i < bar.count(); ++i) {
        // The rectangle is shrunk by 4 pixels on each side to skip tab borders and clipped to the
        // grabbed image.
        const QRect inside = bar.tabRect(i).adjusted(4, 4, -4, -4).intersected(image.rect());
        int dark = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 96;
        // Fewer than 20 such pixels means the caption is not visible.
        if (dark < 20)
            hidden << bar.tabText(i);
    }
    return hidden;
}

void showActive(QWidget& window, QSize size)
{
    window.resize(size);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

class KeyboardTest : public CandidateFixture {
protected:
    QVariant storedName() { return scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE ID = %1").arg(candidateId)); }
};

TEST_F(KeyboardTest, TabGoesThroughEveryEditorTabInLayoutOrder)
{
    // The stops shared by every list sheet: the grid, the sequence editor, then the four unnamed
    // buttons by caption.
    const char* const listRow = "listGrid sequenceEdit 增加 删除 上移 下移";
    const struct {
        const char* tab;
        QString sequence;
    } cases[] = {
        {"基本资料",
         "genderBox birthDateEdit ethnicGroupList idTypeBox idNumberEdit professionalTitleList nativeCountryList "
         "birthCountryList firstDisciplineList secondDisciplineList thirdDisciplineList specialityEdit "
         "qelmarHistoryBox tesvonHistoryBox"},
        {"联系方式",
         "mobileEdit phoneEdit faxEdit emailEdit addressEdit postcodeEdit spouseNameEdit homeAddressEdit "
         "homePostcodeEdit contactNameEdit contactPhoneEdit"},
        {"工作单位",
         "fullNameEdit shortNameEdit countryList addressEdit postcodeEdit phoneEdit faxEdit employerTypeList "
         "industryTypeList authorityTypeList authorityList administrativePostEdit technicalPostEdit"},
        {"所属党派", QString::fromUtf8(listRow) + " partyNameList joinDateEdit partyPostEdit"},
        {"主要学历",
         "firstEducationLevelList firstDegreeList topEducationLevelList topDegreeList postdoctoralBox "
             + QString::fromUtf8(listRow)
             + " beginMonthEdit endMonthEdit schoolEdit specialityEdit educationLevelList degreeList"},
        {"主要经历",
         QString::fromUtf8(listRow)
             + " beginMonthEdit endMonthEdit employerEdit administrativePostEdit technicalPostEdit "
               "professionalTitleList"},
        {"主要兼职", QString::fromUtf8(listRow) + " beginMonthEdit endMonthEdit organisationEdit postEdit"},
        {"社会职务",
         QString::fromUtf8(listRow) + " beginMonthEdit endMonthEdit bodyBox levelBox provinceList postEdit"},
        {"主要成就", "editButton clearButton"},
        {"科技奖项",
         QString::fromUtf8(listRow)
             + " yearBox nameEdit categoryBox gradeBox certificateEdit rankBox partnersEdit contributionMemo"},
        {"发明专利",
         QString::fromUtf8(listRow)
             + " yearBox nameEdit typeBox numberEdit rankBox inventorEdit partnersEdit contributionMemo"},
        {"论文专著",
         QString::fromUtf8(listRow) + " yearBox titleEdit journalEdit rankBox partnersEdit contributionMemo"},
        {"重要成果", QString::fromUtf8(listRow) + " summaryMemo"},
    };
    showActive(*editor, {1024, 700});
    auto* sheets = child<QTabWidget>(editor.get(), "tabWidget");
    ASSERT_NE(sheets, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        int index = 0;
        while (index < sheets->count() && sheets->tabText(index) != QString::fromUtf8(c.tab))
            ++index;
        ASSERT_LT(index, sheets->count());
        sheets->setCurrentIndex(index);
        QWidget* sheet = sheets->widget(index);
        const QStringList expected = c.sequence.split(QLatin1Char(' '));
        // The walk starts from the first expected stop, found by name on the current sheet.
        QWidget* first = sheet->findChild<QWidget*>(expected.front());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(tabSequence(first, sheet).join(QLatin1Char(' ')).toStdString(), c.sequence.toStdString());
    }

    // The new-candidate page has its own order, ending with its two buttons known by caption.
    auto page = std::unique_ptr<BasePage>(createPage(pageClass<CandidateAddPage>(), 0));
    showActive(*page, {900, 400});
    EXPECT_EQ(tabSequence(child<QWidget>(*page, "nameEdit"), page.get()).join(QLatin1Char(' ')).toStdString(),
              "nameEdit genderList birthDateEdit idTypeList idNumberEdit divisionList 保存并继续 取消新增");
}

TEST_F(KeyboardTest, AllFourteenCaptionsShowWithoutScrollingAndChooseTheirSheet)
{
    // Test mode moves QSettings to a test location; clearing it stops a saved window geometry from
    // changing the 1024×768 size.
    QStandardPaths::setTestModeEnabled(true); // the window's place is kept in the user's settings
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qvr"), QStringLiteral("qvr")).clear();
    // The fixture's editor is destroyed, so the one under test is the page the window opens.
    editor.reset();
    MainWindow window;
    window.show();
    window.showNormal();
    window.resize(1024, 768);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.openPage(QStringLiteral("编辑候选人"), candidateId, false);
    QCoreApplication::processEvents();
    BasePage* page = window.currentPage();
    ASSERT_NE(page, nullptr);
    auto* sheets = child<QTabWidget>(page, "tabWidget");
    auto* rows = child<WrappingTabBar>(page, "tabRows");
    ASSERT_TRUE(sheets && rows);
    ASSERT_EQ(rows->count(), 14);
    // The window must keep its size even though the caption rows take more room than one tab bar.
    EXPECT_EQ(window.size(), QSize(1024, 768)) << "the rows made the window grow";
    EXPECT_TRUE(rows->isVisible());
    EXPECT_GE(rows->rowCount(), 2);
    // The QTabWidget's own bar is hidden, and the wrapping rows take its place.
    EXPECT_FALSE(sheets->tabBar()->isVisible()) << "the scrolling row with its arrows is gone";
    // The area of the rows not clipped by the page, in the rows' own coordinates, which every tab
    // rectangle must lie inside.
    const QRect shown = rows->rect().intersected(page->rect().translated(-rows->mapTo(page, QPoint())));
    for (int i = 0; i < rows->count(); ++i) {
        SCOPED_TRACE(rows->tabText(i).toStdString());
        EXPECT_EQ(rows->tabText(i), sheets->tabText(i));
        const QRect tab = rows->tabRect(i);
        EXPECT_TRUE(shown.contains(tab)) << "cut off or out of view";
        // Each tab is at least as wide as its caption text, so no caption is cut.
        EXPECT_GE(tab.width(), rows->fontMetrics().horizontalAdvance(rows->tabText(i)));
        QTest::mouseClick(rows, Qt::LeftButton, {}, tab.center());
        EXPECT_EQ(sheets->currentIndex(), i);
        EXPECT_EQ(rows->currentIndex(), i);
        // After each click every caption must still be drawn, since choosing a tab can change how
        // the rows are laid out.
        EXPECT_EQ(captionsNotDrawn(*rows).join(u' ').toStdString(), "");
    }
    // Ctrl+Tab from an editor goes on to the next sheet, and the rows show it.
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->tabRect(0).center());
    auto* idNumber = child<QWidget>(sheets->widget(0), "idNumberEdit");
    idNumber->setFocus();
    // Ctrl+Tab from inside an editor must change both the sheet and the caption rows, keeping them
    // in step.
    QTest::keyClick(idNumber, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheets->currentIndex(), 1);
    EXPECT_EQ(rows->currentIndex(), 1);
    window.close();
}

TEST_F(KeyboardTest, CtrlSSavesTheEditorsChanges)
{
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString stored;
        QString shown;
    } cases[] = {
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, QStringLiteral("测试人Z"), QStringLiteral("测试人Z")},
        {"Ctrl+S again", Qt::Key_S, Qt::ControlModifier, QStringLiteral("测试人ZY"), QStringLiteral("测试人ZY")},
    };
    showActive(*editor, {1024, 700});
    auto* name = child<DBTextEdit>(editor.get(), "nameEdit");
    ASSERT_NE(name, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_End);
        // Only the last character of the expected name is typed: "测试人" plus 'Z' gives "测试人Z", and
        // the second case adds 'Y' to make "测试人ZY".
        QTest::keyClicks(name, QString(QChar(c.stored.back())));
        QTest::keyClick(name, c.key, c.modifiers);
        // The save is checked in the database, in the editor's text and in the disabled save
        // action.
        EXPECT_EQ(storedName().toString().toStdString(), c.stored.toStdString());
        EXPECT_EQ(name->text().toStdString(), c.shown.toStdString());
        EXPECT_FALSE(saveEnabled()) << "nothing left unsaved";
    }

    // A refused save leaves the focus on the value it names, not where Ctrl+S was pressed.
    messages.clear();
    // The name is emptied and Ctrl+S pressed from the ID number, so the refusal must move the
    // focus to the name.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Delete);
    auto* idNumber = child<QLineEdit>(editor.get(), "idNumberEdit");
    idNumber->setFocus();
    QTest::keyClick(idNumber, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages, QStringList{QStringLiteral("姓名不能为空，请填写后再保存。")});
    EXPECT_EQ(QApplication::focusWidget(), name);
    // The stored name is still the one saved last.
    EXPECT_EQ(storedName().toString(), QStringLiteral("测试人ZY"));
}

class CandidateListKeysTest : public ShellFixture {
protected:
    int insertNamed(const QString& name)
    {
        // Name and ID number get the same value and the row is not marked deleted; the new row's
        // ID is returned.
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 提名渠道ID, 是否删除) VALUES (:n, :n, 1, '否')"),
            {{QStringLiteral("n"), name}});
        return int(dataModule->connection()->lastInsertId());
    }
};

TEST_F(CandidateListKeysTest, EnterAndDoubleClickOpenTheCurrentCandidateAndDeleteAsksFirst)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("1"));
    const int first = insertNamed(QStringLiteral("A1"));
    const int second = insertNamed(QStringLiteral("B2"));
    enum class Where { Grid, Search };
    const struct {
        const char* what;
        Where where;
        Qt::Key key; // Qt::Key_unknown: a double click on the row
        int row;
        std::initializer_list<bool> answers;
        int opened;
        QString deleted;
        QString searchText;
    } cases[] = {
        {"Enter", Where::Grid, Qt::Key_Return, 1, {}, second, QString(), QString()},
        {"keypad Enter", Where::Grid, Qt::Key_Enter, 0, {}, first, QString(), QString()},
        {"double click", Where::Grid, Qt::Key_unknown, 1, {}, second, QString(), QString()},
        {"Delete answered No", Where::Grid, Qt::Key_Delete, 0, {false}, 0, QString(), QString()},
        {"Delete in the search box edits the text",
         Where::Search,
         Qt::Key_Delete,
         0,
         {true},
         0,
         QString(),
         QStringLiteral("1")},
        {"Delete answered Yes", Where::Grid, Qt::Key_Delete, 0, {true}, 0, QStringLiteral("A1"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh MainWindow per case receives the page opened from the list, read back through
        // currentPage().
        MainWindow window;
        auto page = std::unique_ptr<CandidateListPage>(
            static_cast<CandidateListPage*>(createPage(pageClass<CandidateListPage>(), 0)));
        showActive(*page, {900, 500});
        DBGrid* grid = page->candidateGrid();
        const QPoint cell = grid->visualRect(grid->model()->index(c.row, 0)).center();
        // The click makes the row current before the key or double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        messages.clear();
        answer(c.answers);
        auto* search = child<QLineEdit>(*page, "searchBox");
        if (c.where == Where::Search) {
            search->setFocus();
            // In the search box Home then Delete removes the 'A' of "A1", leaving "1"; the queued
            // Yes must go unused.
            QTest::keyClicks(search, QStringLiteral("A1"));
            QTest::keyClick(search, Qt::Key_Home);
            QTest::keyClick(search, c.key);
        } else if (c.key == Qt::Key_unknown) {
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        } else {
            QTest::keyClick(grid, c.key);
        }
        EXPECT_EQ(window.currentPage() ? window.currentPage()->pageArgument() : 0, c.opened);
        // Only Delete on the grid asks a question.
        EXPECT_EQ(messages.size(), c.key == Qt::Key_Delete && c.where == Where::Grid ? 1 : 0)
            << messages.join(QLatin1Char('|')).toStdString();
        // group_concat lists deleted names; with none it gives NULL, which compares as an empty
        // string.
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(姓名) FROM 候选人 WHERE 是否删除 = '是'")).toString(),
                  c.deleted);
        EXPECT_EQ(search->text(), c.searchText);
        m_answers.clear();
    }
}

} // namespace

namespace {

// The button of a page showing this caption.
QAbstractButton* buttonCaptioned(const QWidget* page, const QString& caption)
{
    // Returns the first button whose caption matches exactly; with none it records a failure and
    // returns null.
    for (auto* button : page->findChildren<QAbstractButton*>())
        if (button->text() == caption)
            return button;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

} // namespace

TEST_F(CandidateListKeysTest, APageOpenedFromAnotherTakesTheKeysAtOnce)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("1"));
    const int listed = insertNamed(QStringLiteral("A1"));
    // Settings are moved to test mode and cleared so a stored geometry does not change the
    // 1024×768 window.
    QStandardPaths::setTestModeEnabled(true); // the window's place is kept in the user's settings
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qvr"), QStringLiteral("qvr")).clear();
    enum class Open { Enter, DoubleClick, AddedWithCtrlS, AddedWithEnter, AddedFromTheNavigation };
    const struct {
        const char* what;
        Open open;
    } cases[] = {
        {"Enter on the list", Open::Enter},
        {"double click on the list", Open::DoubleClick},
        {"新增, filled by keys, Ctrl+S", Open::AddedWithCtrlS},
        {"新增, filled by keys, Enter", Open::AddedWithEnter},
        {"新增候选人 of the navigation, filled by keys, Enter", Open::AddedFromTheNavigation},
    };
    // The counter gives each added candidate a distinct name and passport number, such as New1 and
    // E1234561.
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow window;
        window.showNormal();
        window.resize(1024, 768);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.showPage(QStringLiteral("候选人列表"), false);
        auto* list = qobject_cast<CandidateListPage*>(window.currentPage());
        ASSERT_NE(list, nullptr);
        DBGrid* grid = list->candidateGrid();
        // Row 0 is the only listed candidate in the first two cases, which run before any is
        // added.
        const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        int expectedId = listed;
        if (c.open == Open::Enter) {
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (c.open == Open::DoubleClick) {
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        } else {
            if (c.open == Open::AddedFromTheNavigation)
                QTest::mouseClick(buttonCaptioned(window.navBar(), QStringLiteral("新增候选人")), Qt::LeftButton);
            else
                QTest::mouseClick(buttonCaptioned(list, QStringLiteral("新增")), Qt::LeftButton);
            BasePage* adding = window.currentPage();
            ASSERT_TRUE(qobject_cast<CandidateAddPage*>(adding));
            // The new page must hand the focus to the name at once, or the typed keys go nowhere.
            ASSERT_EQ(QApplication::focusWidget(), child<QWidget>(*adding, "nameEdit")) << "typing goes nowhere";
            // 姓名, 性别, 出生日期, 证件类型 (护照), 证件号码, 拟提名学部: all from the keyboard.
            const auto type = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
            const auto press = [](Qt::Key key, int times = 1) {
                for (int i = 0; i < times; ++i)
                    QTest::keyClick(QApplication::focusWidget(), key);
            };
            type(QStringLiteral("New%1").arg(++added));
            press(Qt::Key_Tab);
            press(Qt::Key_Down);
            press(Qt::Key_Tab);
            type(QStringLiteral("1960/05/06"));
            press(Qt::Key_Tab);
            // Three Down presses choose 护照 as the ID type, so a passport number passes without a
            // resident ID check.
            press(Qt::Key_Down, 3);
            press(Qt::Key_Tab);
            type(QStringLiteral("E123456%1").arg(added));
            press(Qt::Key_Tab);
            // Down picks the first division, the last required field, before the save key.
            press(Qt::Key_Down);
            if (c.open == Open::AddedWithCtrlS)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            else
                press(Qt::Key_Return);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
            // The saved row is found by its unique name; an ID of 0 means nothing was saved.
            expectedId = scalar(QStringLiteral("SELECT ID FROM 候选人 WHERE 姓名 = :n"),
                                {{QStringLiteral("n"), QStringLiteral("New%1").arg(added)}})
                             .toInt();
            ASSERT_GT(expectedId, 0) << "not saved";
        }
        BasePage* page = window.currentPage();
        // After the save the window shows the edit page for the new candidate, with the focus
        // already on the name.
        ASSERT_TRUE(qobject_cast<CandidateEditPage*>(page));
        EXPECT_EQ(page->pageArgument(), expectedId);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(*page, "nameEdit"));
        // F7 is sent straight away and must open the findings panel, showing the new page takes
        // keys at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        EXPECT_TRUE(child<QWidget>(*page, "findingsPanel")->isVisible()) << "F7 did nothing";
        messages.clear();
    }
}

TEST_F(KeyboardTest, DeleteOnARecordListAsksAsTheOtherListsDo)
{
    // Three experience rows are inserted with 序号 1 to 3 and units A, B and C.
    for (int number = 1; number <= 3; ++number)
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人主要经历 (候选人ID, 增选年度, 序号, 单位) VALUES (:id, '2011', :n, :u)"),
            {{QStringLiteral("id"), candidateId},
             {QStringLiteral("n"), number},
             {QStringLiteral("u"), QString(QChar(u'A' + number - 1))}});
    const struct {
        const char* what;
        bool inTheList; // else in the 单位名称 editor, where Delete deletes text
        std::initializer_list<bool> answers;
        int questions;
        const char* rows; // 序号:单位, in order
    } cases[] = {
        {"answered No", true, {false}, 1, "1:A 2:B 3:C"},
        {"in an editor", false, {true}, 0, "1:A 2:B 3:C"},
        {"answered Yes", true, {true}, 1, "1:B 2:C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openEditor(candidateId);
        showActive(*editor, {1024, 700});
        auto* rows = child<WrappingTabBar>(editor.get(), "tabRows");
        int sheet = 0;
        while (sheet < rows->count() && rows->tabText(sheet) != QStringLiteral("主要经历"))
            ++sheet;
        // The sheet is chosen through the wrapping caption rows, as a user clicks it.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->tabRect(sheet).center());
        auto* grid = child<DBGrid>(child<QTabWidget>(editor.get(), "tabWidget")->currentWidget(), "listGrid");
        // The first row is made current, so Delete refers to row 1.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        messages.clear();
        answer(c.answers);
        QWidget* target = grid;
        if (!c.inTheList) {
            // In the unit editor Delete only edits text, so no question is asked and the rows are
            // unchanged.
            target = child<QWidget>(grid->window(), "employerEdit");
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Home);
        }
        QTest::keyClick(target, Qt::Key_Delete);
        EXPECT_EQ(messages.size(), c.questions) << messages.join(u'|').toStdString();
        if (c.questions == 1 && !messages.isEmpty()) {
            // The question names the sheet and the row, and the focus goes back to the grid
            // afterwards.
            EXPECT_EQ(messages.first().toStdString(), "是否确认删除“主要经历”第 1 行？");
            EXPECT_EQ(QApplication::focusWidget(), grid);
        }
        data::ClientDataSet& experience = dataSet(QStringLiteral("Experience"));
        QStringList shown;
        // Columns 0 and 3 are read as 序号 and 单位. After deleting row 1 the rest are renumbered,
        // giving "1:B 2:C".
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << grid->model()->index(row, 0).data().toString() + u':'
                    + grid->model()->index(row, 3).data().toString();
        EXPECT_EQ(shown.join(u' ').toStdString(), c.rows);
        // The dataset behind the sheet must hold as many records as the grid shows.
        EXPECT_EQ(experience.recordCount(), int(shown.size()));
        m_answers.clear();
    }
}
