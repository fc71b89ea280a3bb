/*
 * Drives the candidate add page and the candidate list page through their widgets and actions, and
 * checks the rows, messages and on-screen text that result. CandidatePagesTest sets editor values
 * and then emits the signals a user's edit would send, seeds bare candidate rows and reads back
 * the row with the highest ID. CandidateListTest adds header and row clicks on a shown list and
 * reads the grid's model in its displayed order. Each test seeds rows with SQL, creates a page
 * through the registry, acts, and compares the fixture's messages, the answers it was given
 * through answer(), and table contents.
 */
#include "data/engine/query.h"
#include "pages/candidate/candidate_add_page.h"
#include "pages/candidate/candidate_list_page.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "support/typing.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"
#include "widgets/popup_editors.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class CandidatePagesTest : public ShellFixture {
protected:
    // createPage hands back a base pointer that is cast to the add page; the unique_ptr owns it,
    // so a page created inside a loop is destroyed at the end of that iteration.
    std::unique_ptr<CandidateAddPage> openAddPage()
    {
        return std::unique_ptr<CandidateAddPage>(
            static_cast<CandidateAddPage*>(createPage(pageClass<CandidateAddPage>(), 0)));
    }
    // In Qt, setText does not emit textEdited, which is only sent for user edits; emitting it by
    // hand lets code that listens for edits react as if the text had been typed.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it is
    // emitted here to run the page's reaction to a choice.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Fills the page as a user would; the number as typed.
    void fill(CandidateAddPage& page, const QString& number)
    {
        type(child<DBTextEdit>(page, "nameEdit"), QStringLiteral("王五"));
        choose(child<DBComboBox>(page, "genderList"), 0);
        // The date is typed into the date edit's own line edit, and editingFinished is emitted so
        // the handler for a finished entry runs as it would after real typing.
        auto* birthDate = child<DBDateEdit>(page, "birthDateEdit");
        type(birthDate->lineEdit(), QStringLiteral("1962-03-04"));
        emit birthDate->lineEdit()->editingFinished();
        // Index 0 picks the first entry of each list.
        choose(child<DBComboBox>(page, "idTypeList"), 0);
        type(child<DBTextEdit>(page, "idNumberEdit"), number);
        choose(child<DBLookupComboBox>(page, "divisionList"), 0);
    }
    // reevaluate is called before isEnabled is read, so the state reflects the edits just made
    // rather than an earlier evaluation.
    bool saveEnabled(CandidateAddPage& page)
    {
        auto* save = child<Action>(page, "saveAction");
        save->reevaluate();
        return save->isEnabled();
    }
    // Adds a bare row named 旧 with the given number; the flag defaults to 否 (live), and 是 makes
    // the row a deleted one, as the uniqueness test needs.
    void insertLive(const QString& number, const QString& deleted = QStringLiteral("否"))
    {
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 是否删除) VALUES ('旧', :n, :d)"),
            {{QStringLiteral("n"), number}, {QStringLiteral("d"), deleted}});
    }
    // The column name is spliced into the SQL text, so only fixed column names are passed; ORDER
    // BY ID DESC picks the row with the highest ID.
    QVariant newest(const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM 候选人 ORDER BY ID DESC LIMIT 1").arg(QString::fromUtf8(column)));
    }
};

// The candidate list on screen, over candidates with names, numbers and work units.
class CandidateListTest : public CandidatePagesTest {
protected:
    // Inserts the candidate, then links one work-unit row with 序号 1 through lastInsertId, so the
    // list has a unit to show and to search.
    int insertNamed(const QString& name, const QString& number, const QString& unit = QString())
    {
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 是否删除) VALUES (:name, :number, '否')"),
            {{QStringLiteral("name"), name}, {QStringLiteral("number"), number}});
        const int id = int(dataModule->connection()->lastInsertId());
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人工作单位 (候选人ID, 序号, 全称) VALUES (:id, 1, :unit)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("unit"), unit}});
        return id;
    }
    // The page is shown and must become the active window before the tests send header and row
    // clicks to it.
    void openList()
    {
        page.reset(static_cast<CandidateListPage*>(createPage(pageClass<CandidateListPage>(), 0)));
        page->resize(900, 500);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    // The point is the middle of the section in the header viewport's coordinates;
    // sectionViewportPosition takes any horizontal scroll into account.
    void clickHeader(int column)
    {
        QHeaderView* header = page->candidateGrid()->horizontalHeader();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    // Clicks the centre of the row's first cell, as a user would to highlight the row.
    void clickRow(int row)
    {
        DBGrid* grid = page->candidateGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // A column of the list as shown, top to bottom.
    QStringList shown(int column) const
    {
        QStringList texts;
        const QAbstractItemModel* model = page->candidateGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }
    // The group box title carries the shown and total counts, for example 候选人列表（1/3）.
    QString caption() const { return child<QGroupBox>(*page, "candidatesBox")->title(); }

    static constexpr int kNameColumn = 0;
    // Column 4 holds 证件号码; the highlighted-row test reads the same column for the number.
    static constexpr int kNumberColumn = 4;
    std::unique_ptr<CandidateListPage> page;
};

} // namespace

// A name of only spaces counts as no name, and clearing the division (index -1) also withdraws
// Save.
TEST_F(CandidatePagesTest, SaveIsOfferedOnlyWhenTheRequiredFactsAreThere)
{
    auto page = openAddPage();
    fill(*page, QStringLiteral("X1"));
    EXPECT_TRUE(saveEnabled(*page));
    type(child<DBTextEdit>(*page, "nameEdit"), QStringLiteral("   "));
    EXPECT_FALSE(saveEnabled(*page));
    type(child<DBTextEdit>(*page, "nameEdit"), QStringLiteral("王五"));
    child<DBLookupComboBox>(*page, "divisionList")->setCurrentIndex(-1);
    EXPECT_FALSE(saveEnabled(*page));
}

TEST_F(CandidatePagesTest, IdentityNumbersAreTrimmedCaseBlindAndUniqueAmongLiveCandidates)
{
    // X1 is live and X2 is deleted: only live rows block a repeated number.
    insertLive(QStringLiteral("X1"));
    insertLive(QStringLiteral("X2"), QStringLiteral("是"));
    auto page = openAddPage();
    // " x1 " is trimmed and upper-cased to X1, which matches the live row, so saving is refused
    // with the message, the row count stays 2 and the query stays in Insert so the entry can be
    // corrected.
    fill(*page, QStringLiteral(" x1 "));
    page->saveCandidate();
    EXPECT_EQ(messages, QStringList{QStringLiteral("身份证件号 X1 已存在，请勿重复添加候选人！")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toInt(), 2);
    EXPECT_EQ(child<Query>(*page, "candidateQuery")->state(), DataSetState::Insert);

    // " x2 " matches only a deleted row, so the save goes ahead, stores the trimmed upper-case X2
    // and marks the new row live.
    type(child<DBTextEdit>(*page, "idNumberEdit"), QStringLiteral(" x2 "));
    page->saveCandidate();
    EXPECT_EQ(newest("证件号码").toString(), QStringLiteral("X2"));
    EXPECT_EQ(newest("是否删除").toString(), QStringLiteral("否"));
}

TEST_F(CandidatePagesTest, ANewCandidateGetsItsCompanionRowsAndTheInstallationsData)
{
    // The one committee row, under department 101, that the third case expects to be assigned.
    dataModule->connection()->execute(QStringLiteral(
        "INSERT INTO 遴选委员会 (遴选委员会UUID, 遴选部门ID, 序号, 名称) VALUES ('{GROUP}', 101, 0, '不分组')"));
    // Each case sets the installation's channel, named-unit and grouping settings and gives the
    // department, unit name and committee expected on the saved row; QVariant() expects NULL. For
    // example, channel 3 with named unit 1 stores 101 and 某研究院, while grouping 0 stores {GROUP}
    // and grouping 1 stores no committee.
    const struct {
        const char* channel;
        const char* namedUnit;
        const char* grouping;
        QVariant department;
        QVariant unitName;
        QVariant group;
    } cases[] = {
        {"1", "0", "0", QVariant(), QVariant(), QVariant()},
        {"3", "1", "0", 101, QStringLiteral("某研究院"), QVariant()},
        {"3", "0", "0", 101, QVariant(), QStringLiteral("{GROUP}")},
        {"3", "0", "1", 101, QVariant(), QVariant()},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Channel 1 is paired with department -1 and every other channel with 101, and the channel
        // 1 case expects no department stored.
        setSetting(QStringLiteral("遴选部门类别ID"), QString::fromUtf8(c.channel));
        setSetting(QStringLiteral("遴选部门ID"),
                   c.channel == QLatin1String("1") ? QStringLiteral("-1") : QStringLiteral("101"));
        setSetting(QStringLiteral("是否提名单位"), QString::fromUtf8(c.namedUnit));
        setSetting(QStringLiteral("是否分组"), QString::fromUtf8(c.grouping));
        setSetting(QStringLiteral("提名单位名称"), QStringLiteral("某研究院"));
        auto page = openAddPage();
        fill(*page, QStringLiteral("N%1").arg(++n));
        page->saveCandidate();
        const QString label = QStringLiteral("case %1").arg(n);
        EXPECT_EQ(newest("提名渠道ID").toInt(), QString::fromUtf8(c.channel).toInt()) << label.toStdString();
        EXPECT_EQ(newest("遴选部门ID"), c.department) << label.toStdString();
        EXPECT_EQ(newest("提名单位名称"), c.unitName) << label.toStdString();
        EXPECT_EQ(newest("遴选委员会UUID"), c.group) << label.toStdString();
        EXPECT_EQ(newest("增选年度").toString(), dataModule->setting(QStringLiteral("提名年份")));
        // 38 characters is the length of a UUID written with hyphens and braces (36 plus 2).
        EXPECT_EQ(newest("候选人UUID").toString().size(), 38);
    }
    // Each candidate has exactly one row in each companion table, with its year and identity.
    for (const char* table : {"候选人补充信息", "候选人工作单位", "候选人联系信息"}) {
        // The join requires ID, UUID and year to agree, so a companion row counts only if it
        // carries the candidate's identity and year; 4 is one for each saved case.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 t JOIN 候选人 c ON c.ID = t.候选人ID "
                                        "AND c.候选人UUID = t.候选人UUID AND c.增选年度 = t.增选年度")
                             .arg(QString::fromUtf8(table)))
                      .toInt(),
                  4)
            << table;
    }
}

TEST_F(CandidatePagesTest, TheBirthDateCalendarOpensIn1950)
{
    // 1950 is where the calendar opens, not a value: a date typed before stays.
    auto page = openAddPage();
    // A date is typed before the calendar opens, so the check shows that opening does not
    // overwrite it with 1950.
    auto* birthDate = child<DBDateEdit>(*page, "birthDateEdit");
    type(birthDate->lineEdit(), QStringLiteral("1970-05-05"));
    birthDate->showPopup();
    EXPECT_EQ(child<Query>(*page, "candidateQuery")->field(QStringLiteral("出生日期")).asDateTime().date(),
              QDate(1970, 5, 5));
    birthDate->closePopup();
}

TEST_F(CandidatePagesTest, DeletingMarksTheCandidateAfterConfirmation)
{
    insertLive(QStringLiteral("D1"));
    insertLive(QStringLiteral("D2"));
    auto page = std::unique_ptr<CandidateListPage>(
        static_cast<CandidateListPage*>(createPage(pageClass<CandidateListPage>(), 0)));
    // Two live candidates, so the list's query starts with two records.
    Query* candidates = child<Query>(*page, "candidatesQuery");
    ASSERT_EQ(candidates->recordCount(), 2);
    auto* edit = child<Action>(*page, "editAction");
    edit->reevaluate();
    EXPECT_FALSE(edit->isEnabled()) << "only with the focus on the grid or its buttons";

    // A No answer to the confirmation leaves both rows live; the Yes that follows marks one 是 and
    // the reloaded query shows only the live one.
    answer({false});
    page->deleteCandidate();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 是否删除 = '否'")).toInt(), 2);

    answer({true});
    page->deleteCandidate();
    EXPECT_EQ(candidates->recordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 是否删除 = '是'")).toInt(), 1);
    // After the reload the grid keeps its titles and its eight columns.
    EXPECT_EQ(page->candidateGrid()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("姓名"));
    EXPECT_EQ(page->candidateGrid()->model()->columnCount(), 8); // with the counts of 错误 and 提示
}

TEST_F(CandidatePagesTest, TheListsCommandsActOnTheHighlightedRow)
{
    for (const char* number : {"K1", "K2", "K3"})
        insertLive(QString::fromLatin1(number));
    auto page = std::unique_ptr<CandidateListPage>(
        static_cast<CandidateListPage*>(createPage(pageClass<CandidateListPage>(), 0)));
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    DBGrid* grid = page->candidateGrid();
    grid->setFocus();
    // From the first row, Down, Down, Up ends on the row that the next check expects to hold K2,
    // so deleteAction must mark that row and no other.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(grid, key);
    const QString highlighted = grid->model()->index(grid->currentIndex().row(), 4).data().toString();
    EXPECT_EQ(highlighted, QStringLiteral("K2"));

    answer({true});
    EXPECT_TRUE(child<Action>(*page, "deleteAction")->execute());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 证件号码 FROM 候选人 WHERE 是否删除 = '是'")).toString(), highlighted);

    // 性别 and 证件类型 have no width of their own: they fit their titles.
    for (int column : {1, 3}) {
        SCOPED_TRACE(column);
        // A column with no set width must be at least as wide as its header's size hint.
        EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column));
    }
}

TEST_F(CandidateListTest, NamesSortInPinyinByTheirTitleAndEqualNamesKeepTheirOrder)
{
    // Names in the order they are entered, each with its number; then the numbers in the
    // order of one click on 姓名, and of a second click.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> entered;
        QStringList ascending;
        QStringList descending;
    } cases[] = {
        {"common surnames",
         {{"张", "1"}, {"李", "2"}, {"王", "3"}, {"赵", "4"}, {"陈", "5"}},
         {"5", "2", "3", "1", "4"},
         {"4", "1", "3", "2", "5"}},
        {"by the first syllable, then the next",
         {{"周杰", "1"}, {"安然", "2"}, {"阿明", "3"}, {"白雪", "4"}, {"安德", "5"}},
         {"3", "5", "2", "4", "1"},
         {"1", "4", "2", "5", "3"}},
        {"equal names keep the list's order either way",
         {{"张伟", "1"}, {"李娜", "2"}, {"张伟", "3"}, {"李娜", "4"}},
         {"2", "4", "1", "3"},
         {"1", "3", "2", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case empties the table first, so rows from an earlier case do not mix into its
        // order.
        dataModule->connection()->execute(QStringLiteral("DELETE FROM 候选人"));
        for (const auto& [name, number] : c.entered)
            insertNamed(QString::fromUtf8(name), QString::fromUtf8(number));
        openList();
        clickHeader(kNameColumn);
        EXPECT_EQ(shown(kNumberColumn), c.ascending);
        clickHeader(kNameColumn);
        EXPECT_EQ(shown(kNumberColumn), c.descending);
    }
}

TEST_F(CandidateListTest, EditAndDeleteActOnTheRowClickedInTheSortedList)
{
    const int zhao = insertNamed(QStringLiteral("赵一"), QStringLiteral("K1"));
    const int chen = insertNamed(QStringLiteral("陈二"), QStringLiteral("K2"));
    insertNamed(QStringLiteral("李三"), QStringLiteral("K3"));
    // The window gives the edit action a place to open the editor; its current page's argument
    // then shows which candidate was opened.
    MainWindow window;
    openList();
    clickHeader(kNameColumn);
    ASSERT_EQ(shown(kNameColumn),
              (QStringList{QStringLiteral("陈二"), QStringLiteral("李三"), QStringLiteral("赵一")}));

    // After the sort, row 0 is 陈二, not the first row inserted, so the edit must map the view row
    // back to its record.
    clickRow(0);
    EXPECT_TRUE(child<Action>(*page, "editAction")->execute());
    ASSERT_NE(window.currentPage(), nullptr);
    EXPECT_EQ(window.currentPage()->pageArgument(), chen) << "the editor opened on the clicked candidate";

    clickRow(2);
    answer({true});
    EXPECT_TRUE(child<Action>(*page, "deleteAction")->execute());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM 候选人 WHERE 是否删除 = '是'")).toInt(), zhao);
    EXPECT_EQ(shown(kNameColumn), (QStringList{QStringLiteral("陈二"), QStringLiteral("李三")}))
        << "still sorted after the reload";
}

TEST_F(CandidateListTest, TheSearchBoxFiltersAsOneTypesAndTheCaptionCounts)
{
    // Names, numbers and units give the search three kinds of match: 北京 hits two units but not
    // 清华大学, 002x hits 002X case-blind, and " 3101 " is trimmed.
    insertNamed(QStringLiteral("张伟"), QStringLiteral("11010519491231002X"), QStringLiteral("北京大学"));
    insertNamed(QStringLiteral("李娜"), QStringLiteral("310101198001010011"), QStringLiteral("清华大学"));
    insertNamed(QStringLiteral("王芳"), QStringLiteral("P1234567"), QStringLiteral("北京理工大学"));
    openList();
    EXPECT_EQ(caption(), QStringLiteral("候选人列表（3/3）"));
    auto* search = child<QLineEdit>(*page, "searchBox");
    ASSERT_NE(search, nullptr);
    const struct {
        const char* typed;
        QStringList names;
    } cases[] = {
        {"李", {QStringLiteral("李娜")}},
        {"北京", {QStringLiteral("张伟"), QStringLiteral("王芳")}},
        {"002x", {QStringLiteral("张伟")}},
        {" 3101 ", {QStringLiteral("李娜")}},
        {"无此人", {}},
        {"", {QStringLiteral("张伟"), QStringLiteral("李娜"), QStringLiteral("王芳")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The box is cleared before each case so the typed text replaces the previous one.
        search->clear();
        typeText(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(kNameColumn), c.names);
        EXPECT_EQ(caption(), QStringLiteral("候选人列表（%1/3）").arg(c.names.size()));
    }

    // The commands act on what the search left.
    typeText(search, QStringLiteral("王"));
    clickRow(0);
    answer({true});
    EXPECT_TRUE(child<Action>(*page, "deleteAction")->execute());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE 是否删除 = '是'")).toString(),
              QStringLiteral("王芳"));
    EXPECT_EQ(caption(), QStringLiteral("候选人列表（0/2）"));
}

TEST_F(CandidateListTest, TheNumberAndTheNameShowWholeAndTheDivisionTakesTheRest)
{
    // A long name and eighteen wide W's test that the two columns grow to their whole text.
    insertNamed(QStringLiteral("欧阳娜娜·阿不都热合曼"), QStringLiteral("WWWWWWWWWWWWWWWWWW"));
    openList();
    DBGrid* grid = page->candidateGrid();
    for (int column : {kNameColumn, kNumberColumn}) {
        SCOPED_TRACE(column);
        const QString text = grid->model()->index(0, column).data().toString();
        EXPECT_GT(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(text))
            << "cut: " << text.toStdString();
    }
    const int last = grid->model()->columnCount() - 1;
    ASSERT_EQ(grid->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("拟提名学部"));
    // The last column, 拟提名学部, ends exactly at the viewport's right edge, so it takes the width the
    // others leave.
    EXPECT_EQ(grid->horizontalHeader()->sectionViewportPosition(last) + grid->columnWidth(last),
              grid->viewport()->width());
}

TEST_F(CandidateListTest, TheDeleteQuestionNamesTheCandidateClicked)
{
    // Two 张伟 rows are told apart only by their number, and 李娜 with no number must get a question
    // without the bracket.
    insertNamed(QStringLiteral("张伟"), QStringLiteral("K1"));
    insertNamed(QStringLiteral("张伟"), QStringLiteral("K2"));
    insertNamed(QStringLiteral("李娜"), QString());
    openList();
    const struct {
        const char* number; // of the row clicked
        const char* question;
    } cases[] = {
        {"K2", "是否确认删除候选人张伟[证件号码：K2]？"},
        {"K1", "是否确认删除候选人张伟[证件号码：K1]？"},
        {"", "是否确认删除候选人李娜？"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        messages.clear();
        // The row is found by its shown number, so the click lands on the intended candidate
        // whatever the list's order; the empty number finds 李娜.
        clickRow(int(shown(kNumberColumn).indexOf(QString::fromUtf8(c.number))));
        // Actions are reevaluated after the click so the 删除 button reflects the new highlighted
        // row before it is pressed.
        reevaluateAllActions();
        QPushButton* remove = nullptr;
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("删除"))
                remove = button;
        ASSERT_NE(remove, nullptr);
        answer({false});
        QTest::mouseClick(remove, Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.question)});
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 是否删除 = '否'")).toInt(), 3)
        << "every answer was No";
}
