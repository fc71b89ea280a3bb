/*
 * Tests the send and receive pages end to end across two installations. The fixture seeds
 * candidates S1–S3 for a nominating unit of category 3 and department 101, and hooks the file
 * dialog so it always answers unit.mdb. The send page exports the chosen candidates.
 * switchToReader then replaces the data module with another database set as department 5 of
 * category 2, and the receive page loads and imports the file. Further tests check that sorting,
 * searching and Ctrl-clicks in the grids keep the right candidates chosen, and that a file from
 * another software version is refused.
 */
#include "data/database_files.h"
#include "data/engine/memory_dataset.h"
#include "data/engine/query.h"
#include "data/identity_text.h"
#include "exchange/exchange_file.h"
#include "exchange/receive_page.h"
#include "exchange/send_page.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/typing.h"
#include "support/shell_fixture.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Two installations: a nominating unit that sends, a selection department that reads.
class ExchangePagesTest : public ShellFixture {
protected:
    // The settings make this a nominating unit of category 3 and department 101, matching the
    // 提名渠道ID 3 and 遴选部门ID 101 that addCandidate writes. The dialog hook ignores its arguments, so
    // both export and chooseFile use exchangeFile without a user.
    void SetUp() override
    {
        ShellFixture::SetUp();
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
        for (const char* number : {"S1", "S2", "S3"})
            addCandidate(QString::fromUtf8(number));
        exchangeFile = folder.path(QStringLiteral("unit.mdb"));
        setFileDialogHook([this](const QString&, bool) { return exchangeFile; });
    }
    void addCandidate(const QString& number)
    {
        // Each candidate uses the given text as both name and ID number, with a fresh UUID.
        const QString uuid = newIdentityText();
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 候选人UUID, 提名渠道ID, 遴选部门ID, 拟提名学部ID, 是否删除) "
                           "VALUES (:n, :n, :u, 3, 101, 1, '否')"),
            {{QStringLiteral("n"), number}, {QStringLiteral("u"), uuid}});
        // lastInsertId is read right after the candidate insert, so the supplementary row links by
        // both the new ID and the UUID. The import test later joins on both to check they still
        // agree.
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID, 候选人UUID, 提名单位意见) VALUES (:id, :u, '同意')"),
            {{QStringLiteral("id"), dataModule->connection()->lastInsertId()}, {QStringLiteral("u"), uuid}});
    }
    template <class Page>
    std::unique_ptr<Page> open()
    {
        // The static_cast relies on createPage building the class given by pageClass<Page>(). The
        // caller owns the page through the unique_ptr.
        return std::unique_ptr<Page>(static_cast<Page*>(createPage(pageClass<Page>(), 0)));
    }
    // The reading installation: another copy of the delivered database, a department of channel 2.
    void switchToReader()
    {
        // After this, every page opened uses the reader's database. A page opened before the
        // switch must be reset first, as each test does with send.reset().
        TempFolder* other = &readerFolder;
        const QString path = copyDeliveredDatabase(*other);
        dataModule = std::make_unique<DataModule>();
        ASSERT_TRUE(dataModule->open(path, databasePassword()).isEmpty());
        // Category 2 and department 5 differ from the sender's 3 and 101, so the count after
        // import shows which values the imported candidates received.
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("5"));
    }

    // Shows a page as the user sees it, to click and type into.
    template <class Page>
    void showPage(Page& page)
    {
        // A fixed size lays out header sections and rows where the clicks below aim. Waiting for
        // the window to become active lets the test's mouse and key events reach it.
        page.resize(900, 500);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    static void clickHeader(DBGrid* grid, int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // The point is the middle of the column's section. sectionViewportPosition accounts for
        // horizontal scrolling.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    static void clickRow(DBGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
    {
        // Clicks the centre of the row's first cell. With ControlModifier the click adds to the
        // choice instead of replacing it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(grid->model()->index(row, 0)).center());
    }
    static QStringList shown(DBGrid* grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }
    static QStringList texts(const QVariantList& values)
    {
        QStringList list;
        for (const QVariant& value : values)
            list << value.toString();
        return list;
    }

    TempFolder readerFolder;
    QString exchangeFile;
};

} // namespace

TEST_F(ExchangePagesTest, CandidatesTravelFromOneInstallationToAnother)
{
    auto send = open<SendPage>();
    // update() recomputes the enabled state. Before anything is chosen, export is disabled.
    send->exportAction()->update();
    EXPECT_FALSE(send->exportAction()->isEnabled()) << "nothing selected";
    send->selectAllAction()->execute();
    EXPECT_EQ(send->selectedCount(), 3);
    EXPECT_TRUE(send->exportAction()->execute());
    EXPECT_EQ(messages, QStringList{QStringLiteral("数据导出成功")});
    ASSERT_TRUE(QFileInfo::exists(exchangeFile));
    send.reset();

    switchToReader();
    auto receive = open<ReceivePage>();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    // The hooked dialog returns exchangeFile, so this loads the three exported candidates into
    // fileCandidates.
    receive->chooseFile();
    ASSERT_TRUE(fileCandidates->active());
    EXPECT_EQ(fileCandidates->recordCount(), 3);
    EXPECT_EQ(child<QLineEdit>(*receive, "fileEdit")->text(), exchangeFile);
    receive->selectAllAction()->execute();
    EXPECT_TRUE(receive->importAction()->execute());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据导入完成\n已导入 "))) << messages.last().toStdString();
    EXPECT_FALSE(fileCandidates->active()) << "another import needs a new file choice";

    // All three carry the reader's category 2 and department 5 rather than the sender's 3 and 101.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 提名渠道ID = 2 AND 遴选部门ID = 5")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人补充信息 s JOIN 候选人 c ON c.ID = s.候选人ID "
                                    "AND c.候选人UUID = s.候选人UUID WHERE s.提名单位意见 = '同意'"))
                  .toInt(),
              3);

    // The same file again: each candidate is found by its number; No keeps the local one.
    receive->chooseFile();
    receive->selectAllAction()->execute();
    // The answers are used in order for the three replace questions: only S2 is replaced, and S1
    // and S3 keep their local data.
    answer({false, true, false});
    receive->importAction()->execute();
    // The three questions are followed by one final message, so they are the fourth- to
    // second-last entries.
    EXPECT_EQ(messages.mid(messages.size() - 4, 3),
              (QStringList{exchange::replaceQuestion(QStringLiteral("S1"), QStringLiteral("S1")),
                           exchange::replaceQuestion(QStringLiteral("S2"), QStringLiteral("S2")),
                           exchange::replaceQuestion(QStringLiteral("S3"), QStringLiteral("S3"))}));
    // Still three candidates: matching by number replaced or kept rows instead of adding copies.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toInt(), 3);
}

TEST_F(ExchangePagesTest, AFileOfAnotherVersionIsRefused)
{
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    send->exportAction()->execute();
    send.reset();
    switchToReader();
    // A version different from the one the file was written with. chooseFile refuses before
    // loading, so the dataset stays inactive and select-all is disabled.
    setSetting(QStringLiteral("软件版本"), QStringLiteral("1999.1"));
    auto receive = open<ReceivePage>();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    receive->chooseFile();
    EXPECT_EQ(messages.last(), QStringLiteral("数据文件的版本与软件的版本不符!"));
    EXPECT_FALSE(fileCandidates->active());
    receive->selectAllAction()->update();
    EXPECT_FALSE(receive->selectAllAction()->isEnabled());
}

TEST_F(ExchangePagesTest, ThePickerFindsSortsAndKeepsTheChoiceOfTheCandidatesShown)
{
    auto send = open<SendPage>();
    showPage(*send);
    DBGrid* grid = send->candidateGrid();
    // In the send grid, column 2 holds 证件号码.
    constexpr int kNumberColumn = 2;
    auto* box = child<QGroupBox>(*send, "candidatesBox");
    // The title shows candidates shown / total.
    EXPECT_EQ(box->title(), QStringLiteral("候选人列表（3/3）（按住Ctrl键可进行多选操作）"));

    // Sorted the other way, two chosen, sorted back: the same two stay chosen.
    clickHeader(grid, kNumberColumn);
    // After the second click the order is S3, S2, S1, as the next line asserts.
    clickHeader(grid, kNumberColumn);
    ASSERT_EQ(shown(grid, kNumberColumn), (QStringList{QStringLiteral("S3"), QStringLiteral("S2"), QStringLiteral("S1")}));
    // Row 0 (S3) is chosen, then row 2 (S1) is added with Ctrl.
    clickRow(grid, 0);
    clickRow(grid, 2, Qt::ControlModifier);
    clickHeader(grid, kNumberColumn);
    EXPECT_EQ(shown(grid, kNumberColumn), (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
    EXPECT_EQ(texts(send->selectedValues(QStringLiteral("证件号码"))), (QStringList{QStringLiteral("S1"), QStringLiteral("S3")}));

    // A search keeps what it still shows chosen; 全选 chooses what it shows.
    auto* search = child<QLineEdit>(*send, "searchBox");
    ASSERT_NE(search, nullptr);
    // Lower-case "s3" still finds S3. S1 is filtered out and leaves the choice, while S3 stays
    // chosen.
    typeText(search, QStringLiteral("s3"));
    EXPECT_EQ(box->title(), QStringLiteral("候选人列表（1/3）（按住Ctrl键可进行多选操作）"));
    EXPECT_EQ(texts(send->selectedValues(QStringLiteral("证件号码"))), QStringList{QStringLiteral("S3")});
    search->clear();
    // "S" shows all three candidates again, so select-all chooses 3.
    typeText(search, QStringLiteral("S"));
    send->selectAllAction()->execute();
    EXPECT_EQ(send->selectedCount(), 3);
    // Adding "2" narrows the search to "S2". S1 and S3 are hidden and dropped from the choice,
    // leaving S2 alone.
    QTest::keyClick(search, Qt::Key_2);
    EXPECT_EQ(texts(send->selectedValues(QStringLiteral("证件号码"))), QStringList{QStringLiteral("S2")});
    EXPECT_TRUE(send->exportAction()->execute());
    send.reset();

    // What was exported is what was shown and chosen.
    switchToReader();
    auto receive = open<ReceivePage>();
    receive->chooseFile();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    ASSERT_EQ(fileCandidates->recordCount(), 1) << "only the candidate shown was exported";
}

TEST_F(ExchangePagesTest, TheImportListSortsByTheClickedTitle)
{
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    ASSERT_TRUE(send->exportAction()->execute());
    send.reset();
    switchToReader();
    auto receive = open<ReceivePage>();
    showPage(*receive);
    receive->chooseFile();
    DBGrid* grid = receive->candidateGrid();
    // In the receive grid the number is in column 3, not column 2 as in the send grid.
    constexpr int kNumberColumn = 3;
    clickHeader(grid, kNumberColumn);
    clickHeader(grid, kNumberColumn);
    EXPECT_EQ(shown(grid, kNumberColumn), (QStringList{QStringLiteral("S3"), QStringLiteral("S2"), QStringLiteral("S1")}));
    clickRow(grid, 0);
    // After the descending sort, row 0 is S3, so clicking it chooses S3.
    EXPECT_EQ(texts(receive->selectedValues(QStringLiteral("证件号码"))), QStringList{QStringLiteral("S3")});
}
