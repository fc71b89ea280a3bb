/*
 * Tests that drive the two printing pages, one candidate at a time and as a list, through the
 * shell fixture with HOME pointed at a folder inside the fixture. SetUp seeds three live
 * candidates, each with its 候选人补充信息 row. Tests open a page through the page registry, choose
 * candidates by query, clicks or typing, and run its buttons or actions. They then check the
 * buttons' state and titles, the output path under home/Documents/QVR2009, that the file exists,
 * the error caption and message, and for the selection list the cells of the written workbook.
 */
#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "office/workbook.h"
#include "pages/printing/print_list_page.h"
#include "pages/printing/print_one_page.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "support/typing.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;

namespace {

// The printing pages over the data module; documents go to a personal folder under a
// private home.
class PrintPages : public ShellFixture {
protected:
    // The base fixture is set up first because it supplies the folder, the data module and the
    // setting store used below. HOME is saved, then redirected before any page opens, so every
    // output path the pages build lands inside the fixture folder.
    void SetUp() override
    {
        ShellFixture::SetUp();
        previousHome = qgetenv("HOME");
        qputenv("HOME", folder.path(QStringLiteral("home")).toLocal8Bit());
        QDir().mkpath(folder.path(QStringLiteral("home")));
        // With this category and no 是否提名单位 setting, the list page offers its selection list
        // button; the last test sets 是否提名单位 to hide it.
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
        // Three candidates: one on channel 1 and two on channel 2. The tests rely on this order,
        // because before sorting the channel column reads 1, 2, 2, and only a channel-2 candidate
        // shows the selection opinions button.
        for (const auto& [name, channel] :
             {std::pair{"院士提名者", 1}, std::pair{"单位提名者", 2}, std::pair{"另一位", 2}})
            addCandidate(QString::fromUtf8(name), channel);
    }
    void TearDown() override
    {
        // HOME is put back before the base teardown runs, which undoes SetUp in reverse order.
        qputenv("HOME", previousHome);
        ShellFixture::TearDown();
    }
    // The second insert keys its 候选人补充信息 row by lastInsertId, so it has to follow the 候选人 insert
    // directly, before anything else writes to the connection.
    void addCandidate(const QString& name, int channel)
    {
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 提名渠道ID, 是否删除) VALUES (:n, :c, '否')"),
            {{QStringLiteral("n"), name}, {QStringLiteral("c"), channel}});
        dataModule->connection()->execute(QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID) VALUES (:id)"),
                                          {{QStringLiteral("id"), dataModule->connection()->lastInsertId()}});
    }
    // Pages are made by their registered class with 0 as the second argument. The unique_ptr owns
    // the page, so it is destroyed when the test ends.
    template <class Page> std::unique_ptr<Page> open()
    {
        return std::unique_ptr<Page>(static_cast<Page*>(createPage(pageClass<Page>(), 0)));
    }
    // Where a page is expected to write, for example
    // folder/home/Documents/QVR2009/单位提名者的提名书封皮.doc.
    QString personalFile(const QString& name) const
    {
        return folder.path(QStringLiteral("home/Documents/QVR2009/") + name);
    }

    // HOME as it was before SetUp, put back by TearDown.
    QByteArray previousHome;
};

TEST_F(PrintPages, DocumentButtonsFollowTheClickedCandidate)
{
    auto page = open<PrintOnePage>();
    page->show();
    auto* buttons = child<QGroupBox>(*page, "documentButtons");
    auto* candidates = child<data::Query>(*page, "candidatesQuery");
    EXPECT_TRUE(buttons->isVisible()) << "the buttons are there from the start";
    EXPECT_FALSE(child<QPushButton>(*page, "personalInfoButton")->isEnabled()) << "and work once a candidate is chosen";

    // findRow only moves the query's current row and is not a click, so showDocumentButtons is
    // called to refresh the box title and the buttons.
    ASSERT_TRUE(candidates->findRow(QStringLiteral("姓名"), QStringLiteral("院士提名者")));
    page->showDocumentButtons();
    EXPECT_TRUE(buttons->isVisible());
    EXPECT_TRUE(child<QPushButton>(*page, "personalInfoButton")->isEnabled());
    EXPECT_EQ(buttons->title(), QStringLiteral("打印候选人 院士提名者 的资料"));
    EXPECT_FALSE(child<QPushButton>(*page, "selectionOpinionsButton")->isVisible());

    // 单位提名者 is on channel 2, which makes the selection opinions button appear.
    ASSERT_TRUE(candidates->findRow(QStringLiteral("姓名"), QStringLiteral("单位提名者")));
    page->showDocumentButtons();
    EXPECT_TRUE(child<QPushButton>(*page, "selectionOpinionsButton")->isVisible());

    // A good template writes its file without any message, and the page's label names the path it
    // wrote to.
    child<QPushButton>(*page, "coverButton")->click();
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(page->lastOutput(), personalFile(QStringLiteral("单位提名者的提名书封皮.doc")));
    EXPECT_TRUE(QFileInfo::exists(page->lastOutput()));
    EXPECT_TRUE(child<QLabel>(*page, "outputLabel")->text().contains(page->lastOutput()))
        << "the page says where the file is";

    // A spoilt template: the document's own caption, and no file.
    dataModule->connection()->execute(QStringLiteral("UPDATE 打印模板 SET 内容 = NULL WHERE 名称 = '提名书个人信息'"));
    // The fixture's hook records only the text, so it is replaced by one that also captures the
    // caption in force while the message is shown. It still appends to messages, so the count
    // check below works, and it answers Ok.
    QString caption;
    widgets::setMessageHook([&](const QString& text, widgets::MessageIcon, widgets::MessageButtons) {
        caption = widgets::messageCaption();
        messages << text;
        return widgets::MessageResult::Ok;
    });
    child<QPushButton>(*page, "personalInfoButton")->click();
    // The template for this button was emptied above, so the page reports the error under its
    // printing caption, names the template in the message and writes no .doc.
    EXPECT_EQ(caption, QStringLiteral("打印提名书过程中发生错误"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("提名书个人信息")));
    EXPECT_FALSE(QFileInfo::exists(personalFile(QStringLiteral("单位提名者的提名书.doc"))));
}

TEST_F(PrintPages, TheDocumentPageShowsTheChannelByNameAndFollowsTheRowClickedAfterSortingAndSearching)
{
    auto page = open<PrintOnePage>();
    // A real size, a shown window and an active window are needed so that the mouse clicks below
    // hit real header and cell positions.
    page->resize(1000, 500);
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    widgets::DBGrid* grid = page->candidateGrid();
    const QAbstractItemModel* model = grid->model();
    // The last header that starts with 提名渠道 wins; channelColumn stays -1 if there is none.
    int channelColumn = -1;
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal).toString().startsWith(QStringLiteral("提名渠道")))
            channelColumn = column;
    ASSERT_GE(channelColumn, 0);
    // The header must be exactly 提名渠道, not merely start with it, so the grid shows the channel by
    // its name and not a longer-titled column.
    EXPECT_EQ(model->headerData(channelColumn, Qt::Horizontal).toString(), QStringLiteral("提名渠道"));
    QStringList channels;
    for (int row = 0; row < model->rowCount(); ++row)
        channels << model->index(row, channelColumn).data().toString();
    // The rows are still in insertion order here: channel 1 first, then the two channel-2
    // candidates.
    EXPECT_EQ(channels,
              (QStringList{QStringLiteral("院士提名"), QStringLiteral("省、自治区、直辖市提名"),
                           QStringLiteral("省、自治区、直辖市提名")}));

    // Before a candidate is chosen the buttons say what is missing.
    EXPECT_FALSE(child<QPushButton>(*page, "coverButton")->isEnabled());
    EXPECT_EQ(child<QGroupBox>(*page, "documentButtons")->title().toStdString(), "请先选择候选人");

    // 院士提名者 yuan, 单位提名者 dan, 另一位 ling: by name, 单位提名者 comes first.
    QHeaderView* header = grid->horizontalHeader();
    // The click lands 5 pixels into section 0, half way down the header, which sorts the grid by
    // that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    // After the sort, visual row 0 holds 单位提名者, and clicking it makes that candidate current.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(0, 0)).center());
    auto* buttons = child<QGroupBox>(*page, "documentButtons");
    EXPECT_TRUE(child<QPushButton>(*page, "coverButton")->isEnabled());
    EXPECT_EQ(buttons->title(), QStringLiteral("打印候选人 单位提名者 的资料"));

    // A search that hides the chosen candidate: the buttons name the one now current.
    typeText(child<QLineEdit>(*page, "searchBox"), QStringLiteral("另一"));
    // Typing 另一 leaves 1 of the 3 rows shown. The chosen candidate is filtered out, so the buttons
    // follow the row that is now current.
    EXPECT_EQ(child<QGroupBox>(*page, "candidatesBox")->title(), QStringLiteral("候选人列表（1/3）"));
    EXPECT_EQ(buttons->title(), QStringLiteral("打印候选人 另一位 的资料"));
}

TEST_F(PrintPages, ListPrintsTheSelectedCandidates)
{
    auto page = open<PrintListPage>();
    // The enabled state is read only after reevaluate, because the action works it out from the
    // current selection.
    page->printAction()->reevaluate();
    EXPECT_FALSE(page->printAction()->isEnabled()) << "nothing selected";
    // Selecting everything disables select-all itself and enables print. The list goes to
    // 提名名单单位.xls without any message.
    page->selectAllAction()->execute();
    page->selectAllAction()->reevaluate();
    EXPECT_FALSE(page->selectAllAction()->isEnabled()) << "all selected";
    page->printAction()->reevaluate();
    ASSERT_TRUE(page->printAction()->isEnabled());
    page->printAction()->execute();
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(page->lastOutput(), personalFile(QStringLiteral("提名名单单位.xls")));
    EXPECT_TRUE(QFileInfo::exists(page->lastOutput()));
    EXPECT_TRUE(child<QLabel>(*page, "outputLabel")->text().contains(page->lastOutput()))
        << "the page says where the file is";
}

} // namespace

namespace {

// A selection department's list, printed with clicks: every chosen candidate with the group, the
// votes and their share of the group's voters, group by group, the most votes first; candidates
// without a group come last, and a group without voters has no share.
TEST_F(PrintPages, SelectionListShowsGroupsVotesAndSharesGroupByGroup)
{
    // G2 is inserted before G1 but has the higher 序号, so the group order in the workbook must come
    // from 序号 and not from insertion. G2 has no voter count, so its candidate gets no share.
    data::Connection& db = *dataModule->connection();
    db.execute(QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 序号, 名称, 投票人数) VALUES "
                              "('G2', 2, '第二组', NULL), ('G1', 1, '第一组', 15)"));
    const struct Voted {
        const char* name;
        const char* group;
        int votes; // -1: none recorded
    } voted[] = {{"甲", "G1", 5}, {"乙", "G1", 12}, {"丙", "G2", 3}, {"丁", "G1", -1}};
    for (const Voted& v : voted) {
        addCandidate(QString::fromUtf8(v.name), 2);
        // A votes value of -1 binds a null QVariant, so 丁 is stored with NULL votes.
        db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = :g, 遴选得票数 = :v WHERE ID = :id"),
                   {{QStringLiteral("g"), QString::fromUtf8(v.group)},
                    {QStringLiteral("v"), v.votes < 0 ? QVariant() : QVariant(v.votes)},
                    {QStringLiteral("id"), db.lastInsertId()}});
    }

    auto page = open<PrintListPage>();
    page->show();
    auto* printSelection = child<QPushButton>(*page, "printSelectionButton");
    ASSERT_TRUE(printSelection->isVisible()) << "a selection department is offered its list";
    // Select-all is found by its button text and clicked with the mouse, like the print button, so
    // the list is printed as a user would print it.
    QPushButton* selectAll = nullptr;
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("全选"))
            selectAll = button;
    ASSERT_NE(selectAll, nullptr);
    QTest::mouseClick(selectAll, Qt::LeftButton);
    QTest::mouseClick(printSelection, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList());
    // This is an ASSERT so that the workbook is never opened from a wrong path.
    ASSERT_EQ(page->lastOutput(), personalFile(QStringLiteral("遴选名单.xls")));

    office::Workbook book = office::Workbook::open(page->lastOutput());
    const QStringList headings{"遴选分组",   "姓名",     "性别",       "专业专长", "技术职称",
                               "拟提名学部", "提名单位", "遴选得票数", "得票率"};
    // Headings are on sheet 1, row 4, columns 1 to 9.
    for (int column = 1; column <= headings.size(); ++column)
        EXPECT_EQ(book.cell(1, 4, column).toString(), headings[column - 1]);
    // Within 第一组, candidates come by votes, most first, with no votes last. Shares are votes over
    // 15: 12/15 = 0.8 and 5/15 ≈ 0.333. 丙's group has NULL voters, so it has no share. The three
    // SetUp candidates have no group and come last, ordered by name.
    const struct Row {
        const char* group;
        const char* name;
        QVariant votes;
        QVariant share;
    } expected[] = {{"第一组", "乙", 12, 0.8},
                    {"第一组", "甲", 5, 5.0 / 15},
                    {"第一组", "丁", QVariant(), QVariant()},
                    {"第二组", "丙", 3, QVariant()},
                    {"", "单位提名者", QVariant(), QVariant()},
                    {"", "另一位", QVariant(), QVariant()},
                    {"", "院士提名者", QVariant(), QVariant()}};
    // Data rows start at row 5, just under the headings, so the seven expected rows fill rows 5 to
    // 11.
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const Row& r = expected[i];
        const int row = 5 + i;
        SCOPED_TRACE(row);
        EXPECT_EQ(book.cell(1, row, 1).toString(), QString::fromUtf8(r.group));
        EXPECT_EQ(book.cell(1, row, 2).toString(), QString::fromUtf8(r.name));
        // Numbers are compared as doubles, and a missing value must be an empty cell, not a zero.
        if (r.votes.isValid())
            EXPECT_EQ(book.cell(1, row, 8).toDouble(), r.votes.toDouble());
        else
            EXPECT_EQ(book.cell(1, row, 8).toString(), QString());
        if (r.share.isValid())
            EXPECT_NEAR(book.cell(1, row, 9).toDouble(), r.share.toDouble(), 1e-9);
        else
            EXPECT_EQ(book.cell(1, row, 9).toString(), QString());
    }
    EXPECT_EQ(book.cell(1, 12, 2).toString(), QString()) << "nothing after the last candidate";
    // Numbers are shown in their cell's format and never wrap: a share of 1/3 keeps its row one
    // line high like a share of 0.8.
    EXPECT_EQ(book.rowHeight(1, 6), book.rowHeight(1, 5));
}

TEST_F(PrintPages, ANominatingInstallationIsNotOfferedTheSelectionList)
{
    // A nominating installation hides the selection list even though SetUp set the department
    // category.
    setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
    auto page = open<PrintListPage>();
    page->show();
    EXPECT_FALSE(child<QPushButton>(*page, "printSelectionButton")->isVisible());
}

} // namespace
