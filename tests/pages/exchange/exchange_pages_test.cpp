/*
 * Tests the pages that carry candidates from one installation to another. SendPage writes the
 * chosen candidates to an exchange file, ReceivePage reads that file into a second database, and
 * PrintListPage turns its commands off in the same way when there is nothing to act on. The
 * fixture sets up a nominating unit with three bare candidates, S1 to S3, and sends every file
 * dialog to one path. It answers the export's findings question itself and passes every other
 * message on to the scripted answers. switchToReader comes after a test's sending half and
 * replaces the data module with a fresh copy of the delivered database, set up as department 5 of
 * channel 2. Pages are driven through their actions directly, or through buttons, headers and rows
 * clicked as a user would.
 */
#include "core/identity_text.h"
#include "core/paths.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/memory_dataset.h"
#include "data/engine/query.h"
#include "data/live_candidates.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_writer.h"
#include "pages/exchange/receive_page.h"
#include "pages/exchange/send_page.h"
#include "pages/printing/print_list_page.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "support/typing.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"

#include "office/workbook.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Two installations: a nominating unit that sends, a selection department that reads.
class ExchangePagesTest : public ShellFixture {
protected:
    // Points HOME at a private folder, sets up a nominating unit with three candidates, and routes
    // dialogs and the findings question.
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The personal folder lies under a private home.
        previousHome = qgetenv("HOME");
        qputenv("HOME", folder.path(QStringLiteral("home")).toLocal8Bit());
        // Channel 3 and department 101 match the values addCandidate writes, so all three
        // candidates belong to this unit.
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
        for (const char* number : {"S1", "S2", "S3"})
            addCandidate(QString::fromUtf8(number));
        exchangeFile = folder.path(QStringLiteral("unit.mdb"));
        // Every file dialog returns the same path, for saving and opening alike, so the export and
        // the import meet at one file.
        setFileDialogHook([this](const QString&, bool) { return exchangeFile; });
        // The dossiers here are bare, so the export asks about its findings every time: that
        // question is answered here, the rest by the script.
        const MessageHook scripted = messageHook();
        setMessageHook([this, scripted](const QString& text, MessageIcon icon, MessageButtons buttons) {
            // Only texts ending with the findings question are intercepted. Each is recorded and
            // answered Yes or No from exportDespiteFindings.
            if (!text.endsWith(QStringLiteral("仍要导出吗？")))
                return scripted(text, icon, buttons);
            findingsQuestions << text;
            return exportDespiteFindings ? MessageResult::Yes : MessageResult::No;
        });
    }
    void TearDown() override
    {
        qputenv("HOME", previousHome);
        ShellFixture::TearDown();
    }
    // Inserts a live candidate on channel 3 and department 101 whose number serves as both name
    // and ID number (:n is bound twice), with a fresh UUID. The companion row is linked by both
    // the new ID and the same UUID.
    void addCandidate(const QString& number)
    {
        const QString uuid = newIdentityText();
        dataModule->connection()->execute(
            QStringLiteral(
                "INSERT INTO 候选人 (姓名, 证件号码, 候选人UUID, 提名渠道ID, 遴选部门ID, 拟提名学部ID, 是否删除) "
                "VALUES (:n, :n, :u, 3, 101, 1, '否')"),
            {{QStringLiteral("n"), number}, {QStringLiteral("u"), uuid}});
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID, 候选人UUID, 提名单位意见) VALUES (:id, :u, '同意')"),
            {{QStringLiteral("id"), dataModule->connection()->lastInsertId()}, {QStringLiteral("u"), uuid}});
    }
    template <class Page> std::unique_ptr<Page> open()
    {
        // Creates the page through the registry by its class and hands ownership to the caller.
        return std::unique_ptr<Page>(static_cast<Page*>(createPage(pageClass<Page>(), 0)));
    }
    // The reading installation: another copy of the delivered database, a department of channel 2.
    void switchToReader(TempFolder* other = nullptr)
    {
        // By default the fixture's reader folder is used. A test needing a fresh reader on each
        // loop pass passes its own folder.
        if (!other)
            other = &readerFolder;
        const QString path = copyDeliveredDatabase(*other);
        // The sender's data module is replaced, and pages opened after this call work on the
        // reader's database.
        dataModule = std::make_unique<DataModule>();
        // open returns an error text, which is empty on success.
        ASSERT_TRUE(dataModule->open(path, databasePassword()).isEmpty());
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("5"));
    }

    // Shows a page as the user sees it, to click and type into.
    template <class Page> void showPage(Page& page)
    {
        // A fixed size gives header sections and rows real geometry to click on. Waiting for
        // activation lets mouse and key events reach the page.
        page.resize(900, 500);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    static void clickHeader(DBGrid* grid, int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // Aims at the middle of the section in viewport coordinates. For example, a section
        // starting at 200 with a width of 100 is clicked at x = 250.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    static void clickRow(DBGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
    {
        // Clicks the centre of the row's first cell. Ctrl as a modifier adds the row to the
        // selection instead of replacing it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // Reads the displayed texts of a column in the model's current row order, so a sort can be
    // checked.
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

    // The reader's database copy, used when switchToReader is given no folder.
    TempFolder readerFolder;
    QString exchangeFile;
    // The findings questions asked by exports, in order.
    QStringList findingsQuestions;
    // The answer given to the findings question: Yes while true.
    bool exportDespiteFindings = true;
    // HOME as it was before SetUp, restored in TearDown.
    QByteArray previousHome;
};

} // namespace

TEST_F(ExchangePagesTest, CandidatesTravelFromOneInstallationToAnother)
{
    auto send = open<SendPage>();
    // The action is re-evaluated so that its enabled state reflects the empty selection.
    send->exportAction()->reevaluate();
    EXPECT_FALSE(send->exportAction()->isEnabled()) << "nothing selected";
    send->selectAllAction()->execute();
    EXPECT_EQ(send->selectedCount(), 3);
    EXPECT_TRUE(send->exportAction()->execute());
    EXPECT_EQ(messages, QStringList{QStringLiteral("已导出 3 名候选人到 %1").arg(exchangeFile)});
    ASSERT_TRUE(QFileInfo::exists(exchangeFile));
    // The send page is released before switchToReader replaces the data module.
    send.reset();

    switchToReader();
    auto receive = open<ReceivePage>();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    // chooseFile takes its path from the dialog hook and loads the file's candidates into
    // fileCandidates.
    receive->chooseFile();
    ASSERT_TRUE(fileCandidates->active());
    EXPECT_EQ(fileCandidates->recordCount(), 3);
    EXPECT_EQ(child<QLineEdit>(*receive, "fileEdit")->text(), exchangeFile);
    receive->selectAllAction()->execute();
    EXPECT_TRUE(receive->importAction()->execute());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据导入完成\n已导入 "))) << messages.last().toStdString();
    // After an import the file's dataset is closed, so the same file has to be chosen again.
    EXPECT_FALSE(fileCandidates->active()) << "another import needs a new file choice";

    // The imported rows take the reader's channel 2 and department 5, not the file's 3 and 101.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 提名渠道ID = 2 AND 遴选部门ID = 5")).toInt(), 3);
    // The join requires both ID and UUID to match, so the companion rows are relinked to the new
    // local IDs.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人补充信息 s JOIN 候选人 c ON c.ID = s.候选人ID "
                                    "AND c.候选人UUID = s.候选人UUID WHERE s.提名单位意见 = '同意'"))
                  .toInt(),
              3);

    // The same file again: each candidate is found by its number; No keeps the local one.
    receive->chooseFile();
    receive->selectAllAction()->execute();
    // The three answers go to the replace questions for S1, S2 and S3 in turn. Replacing does not
    // add rows, so the count stays at 3 either way.
    answer({false, true, false});
    receive->importAction()->execute();
    // The three questions are the fourth-last to the second-last messages. The last message is the
    // import summary.
    EXPECT_EQ(messages.mid(messages.size() - 4, 3),
              (QStringList{exchange::replaceQuestion(QStringLiteral("S1"), QStringLiteral("S1")),
                           exchange::replaceQuestion(QStringLiteral("S2"), QStringLiteral("S2")),
                           exchange::replaceQuestion(QStringLiteral("S3"), QStringLiteral("S3"))}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toInt(), 3);
}

TEST_F(ExchangePagesTest, AFileOfAnotherVersionIsRefused)
{
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    send->exportAction()->execute();
    send.reset();
    switchToReader();
    // The setting is changed to a version the file does not carry, so reading the file is refused.
    setSetting(QStringLiteral("软件版本"), QStringLiteral("1999.1"));
    auto receive = open<ReceivePage>();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    receive->chooseFile();
    EXPECT_EQ(messages.last(), QStringLiteral("数据文件的版本与软件的版本不符!"));
    EXPECT_FALSE(fileCandidates->active());
    receive->selectAllAction()->reevaluate();
    // With no file loaded there is nothing to select, so 全选 is off.
    EXPECT_FALSE(receive->selectAllAction()->isEnabled());
}

TEST_F(ExchangePagesTest, ThePickerFindsSortsAndKeepsTheChoiceOfTheCandidatesShown)
{
    auto send = open<SendPage>();
    showPage(*send);
    DBGrid* grid = send->candidateGrid();
    // On the send page the number is column 2. On the import list it is column 3.
    constexpr int kNumberColumn = 2;
    auto* box = child<QGroupBox>(*send, "candidatesBox");
    // The title shows the candidates shown over the total: here 3 of 3.
    EXPECT_EQ(box->title(), QStringLiteral("候选人列表（3/3）（按住Ctrl键可进行多选操作）"));

    // Sorted the other way, two chosen, sorted back: the same two stay chosen.
    clickHeader(grid, kNumberColumn);
    // After two clicks the column is sorted descending, with S3 first.
    clickHeader(grid, kNumberColumn);
    ASSERT_EQ(shown(grid, kNumberColumn),
              (QStringList{QStringLiteral("S3"), QStringLiteral("S2"), QStringLiteral("S1")}));
    clickRow(grid, 0);
    // Rows 0 and 2 hold S3 and S1. Ctrl adds the second row to the choice.
    clickRow(grid, 2, Qt::ControlModifier);
    clickHeader(grid, kNumberColumn);
    EXPECT_EQ(shown(grid, kNumberColumn),
              (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
    // The choice survives sorting back and is reported in the current order: S1, then S3.
    EXPECT_EQ(texts(send->selectedValues(QStringLiteral("证件号码"))),
              (QStringList{QStringLiteral("S1"), QStringLiteral("S3")}));

    // A search keeps what it still shows chosen; 全选 chooses what it shows.
    auto* search = child<QLineEdit>(*send, "searchBox");
    ASSERT_NE(search, nullptr);
    // The search ignores case: "s3" shows S3 only, and S1, which is now hidden, drops out of the
    // choice.
    typeText(search, QStringLiteral("s3"));
    EXPECT_EQ(box->title(), QStringLiteral("候选人列表（1/3）（按住Ctrl键可进行多选操作）"));
    EXPECT_EQ(texts(send->selectedValues(QStringLiteral("证件号码"))), QStringList{QStringLiteral("S3")});
    search->clear();
    // "S" shows all three again, and 全选 chooses all of them.
    typeText(search, QStringLiteral("S"));
    send->selectAllAction()->execute();
    EXPECT_EQ(send->selectedCount(), 3);
    // The search becomes "S2", which shows one row, and the choice narrows to it.
    QTest::keyClick(search, Qt::Key_2);
    EXPECT_EQ(texts(send->selectedValues(QStringLiteral("证件号码"))), QStringList{QStringLiteral("S2")});
    EXPECT_TRUE(send->exportAction()->execute());
    send.reset();

    // What was exported is what was shown and chosen.
    switchToReader();
    auto receive = open<ReceivePage>();
    receive->chooseFile();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    // The file holds one candidate, confirming the export followed the narrowed choice.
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
    constexpr int kNumberColumn = 3;
    clickHeader(grid, kNumberColumn);
    // Two clicks sort the import list descending, so row 0 becomes S3.
    clickHeader(grid, kNumberColumn);
    EXPECT_EQ(shown(grid, kNumberColumn),
              (QStringList{QStringLiteral("S3"), QStringLiteral("S2"), QStringLiteral("S1")}));
    clickRow(grid, 0);
    EXPECT_EQ(texts(receive->selectedValues(QStringLiteral("证件号码"))), QStringList{QStringLiteral("S3")});
}

namespace {

// The button of a page that shows an action, found by its caption as the user finds it.
QPushButton* buttonCaptioned(QWidget& page, const QString& caption)
{
    // Returns the first button anywhere under the page whose caption matches exactly. If none
    // does, it records a failure and returns null.
    for (QPushButton* button : page.findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// What the idle loop does between two clicks: the actions follow the page.
void clickButton(QWidget& page, const QString& caption)
{
    // Actions are re-evaluated before the button is found, so its enabled state is current when it
    // is clicked. A disabled button ignores the click.
    reevaluateAllActions();
    QPushButton* button = buttonCaptioned(page, caption);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST_F(ExchangePagesTest, CommandsWithNothingToActOnAreOffAndSayWhy)
{
    // The file is written straight from all live candidates, so the receive cases have a file
    // without going through a send page.
    ASSERT_NO_THROW(exchange::ExchangeWriter(*dataModule->connection(), databasePassword())
                        .write(exchangeFile, data::liveCandidateIds(*dataModule->connection())));
    const QString exported = folder.path(QStringLiteral("exported.mdb"));
    // How far the receive page is taken before its button is clicked.
    enum class Before { Nothing, FileRead, FileImported };
    const struct {
        const char* what;
        std::function<std::unique_ptr<BasePage>()> openPage;
        Before before; // on 数据读取
        const char* button;
        QString told;
    } cases[] = {
        {"数据存盘", [this] { return std::unique_ptr<BasePage>(open<SendPage>()); }, Before::Nothing, "导出",
         QStringLiteral("请先选择候选人")},
        {"数据读取 with a file read", [this] { return std::unique_ptr<BasePage>(open<ReceivePage>()); },
         Before::FileRead, "导入", QStringLiteral("请先选择候选人")},
        {"数据读取 before a file", [this] { return std::unique_ptr<BasePage>(open<ReceivePage>()); }, Before::Nothing,
         "导入", QStringLiteral("请先选择要导入的数据文件")},
        {"数据读取 after an import", [this] { return std::unique_ptr<BasePage>(open<ReceivePage>()); },
         Before::FileImported, "导入",
         QFileInfo(exchangeFile).fileName() + QStringLiteral(" 已导入；再次导入请重新选择文件")},
        {"打印候选人名单", [this] { return std::unique_ptr<BasePage>(open<PrintListPage>()); }, Before::Nothing, "打印",
         QStringLiteral("请先选择候选人")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An export would go elsewhere than the file the import reads.
        setFileDialogHook([&](const QString&, bool saving) { return saving ? exported : exchangeFile; });
        std::unique_ptr<BasePage> page = c.openPage();
        showPage(*page);
        if (c.before != Before::Nothing)
            static_cast<ReceivePage&>(*page).chooseFile();
        if (c.before == Before::FileImported) {
            clickButton(*page, QStringLiteral("全选"));
            // The file came from this same database, so all three candidates are duplicates, and
            // each replace question is answered Yes.
            answer({true, true, true});
            clickButton(*page, QStringLiteral("导入"));
            ASSERT_FALSE(messages.isEmpty());
            ASSERT_TRUE(messages.last().startsWith(QStringLiteral("数据导入完成"))) << messages.last().toStdString();
            // Leftover answers are dropped, so none of them reach the checks that follow.
            m_answers.clear();
        }
        const int candidates = scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt();
        // The dated backups are taken before the click. An unchanged list after it shows that no
        // import began.
        const QStringList backups = datedBackups(databasePath);
        messages.clear();
        clickButton(*page, QString::fromUtf8(c.button));
        // After the click, the command stays off and the reason label says why, with no message
        // box.
        EXPECT_FALSE(buttonCaptioned(*page, QString::fromUtf8(c.button))->isEnabled());
        EXPECT_EQ(child<QLabel>(*page, "reasonLabel")->text().toStdString(), c.told.toStdString());
        EXPECT_EQ(messages, QStringList());
        EXPECT_FALSE(QFileInfo::exists(exported));
        EXPECT_EQ(datedBackups(databasePath), backups) << "no import began";
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt(), candidates);
        // The print page must have produced no output.
        if (auto* list = dynamic_cast<PrintListPage*>(page.get())) {
            EXPECT_EQ(list->lastOutput(), QString());
        }
    }
}

TEST_F(ExchangePagesTest, TheExportDialogOpensInThePersonalFolderAndAsksBeforeReplacingAFile)
{
    QString openedIn;
    QString suggested;
    QString filter;
    // The hook records the folder, the suggested name and the filter that the page offered, then
    // answers with exchangeFile.
    setFileDialogHook([&](const QString&, bool) {
        openedIn = fileDialogFolder();
        suggested = fileDialogSuggestedName();
        filter = fileDialogFilter();
        return exchangeFile;
    });
    {
        // An existing file makes the export ask before replacing it.
        QFile old(exchangeFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    auto send = open<SendPage>();
    showPage(*send);
    clickButton(*send, QStringLiteral("全选"));

    answer({false});
    clickButton(*send, QStringLiteral("导出"));
    EXPECT_EQ(QDir(openedIn).absolutePath(), QDir(paths::personalFolder()).absolutePath());
    EXPECT_NE(QDir(openedIn).absolutePath(), QFileInfo(databasePath).absolutePath());
    // The suggested name ends with today's date in yyyyMMdd form.
    EXPECT_EQ(suggested, QStringLiteral("教育部-候选人数据-%1.mdb").arg(QDate::currentDate().toString(u"yyyyMMdd")))
        << "named for the department and the day";
    EXPECT_EQ(messages, QStringList{QStringLiteral("文件 %1 已存在，是否替换？").arg(exchangeFile)});
    QFile old(exchangeFile);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older file")) << "kept when the user says No";
    old.close();

    messages.clear();
    answer({true});
    clickButton(*send, QStringLiteral("导出"));
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("文件 %1 已存在，是否替换？").arg(exchangeFile),
                           QStringLiteral("已导出 3 名候选人到 %1").arg(exchangeFile)}));
    // sizeof counts the string literal's terminating zero, so the old file was 10 bytes. A
    // different size means it was replaced.
    EXPECT_NE(QFileInfo(exchangeFile).size(), qint64(sizeof("older file") - 1));

    // The import looks where exports go, for files described in Chinese.
    openedIn.clear();
    auto receive = open<ReceivePage>();
    showPage(*receive);
    receive->chooseFile();
    EXPECT_EQ(QDir(openedIn).absolutePath(), QDir(paths::personalFolder()).absolutePath());
    EXPECT_TRUE(filter.startsWith(QStringLiteral("数据文件 (*.mdb)|*.mdb|全部文件"))) << filter.toStdString();
}

TEST_F(ExchangePagesTest, TheImportSummarySaysWhatCameInWhatWasReplacedOrKeptAndWhatWasSkippedAndWhy)
{
    // S4 and S5 are added on the sending side, so the file holds five candidates.
    addCandidate(QStringLiteral("S4"));
    addCandidate(QStringLiteral("S5"));
    ASSERT_NO_THROW(exchange::ExchangeWriter(*dataModule->connection(), databasePassword())
                        .write(exchangeFile, data::liveCandidateIds(*dataModule->connection())));
    {
        auto onFile = Connection::open(exchangeFile, databasePassword());
        // The file is edited directly: S4 is marked deleted and S5 loses its UUID, so both are
        // skipped on import.
        onFile->execute(QStringLiteral("UPDATE 候选人 SET 是否删除 = '是' WHERE 证件号码 = 'S4'"));
        onFile->execute(QStringLiteral("UPDATE 候选人 SET 候选人UUID = NULL WHERE 证件号码 = 'S5'"));
    }
    switchToReader();
    // The reader already holds S1 and S2, so they are duplicates by number, while S3 is new.
    addCandidate(QStringLiteral("S1"));
    addCandidate(QStringLiteral("S2"));

    auto receive = open<ReceivePage>();
    showPage(*receive);
    clickButton(*receive, QStringLiteral("选择文件"));
    clickButton(*receive, QStringLiteral("全选"));
    answer({true, false}); // S1 replaced, S2 kept
    clickButton(*receive, QStringLiteral("导入"));
    // Two replace questions and the summary. Of the 5 candidates in the file, 2 are skipped and 1
    // is kept, so 2 come in: 1 new and 1 replacing.
    ASSERT_EQ(messages.size(), 3);
    // The findings of the imported dossiers follow the summary.
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据导入完成\n"
                                                          "已导入 unit.mdb 中的 2 名候选人：\n"
                                                          "新增 1 名\n"
                                                          "替换现有 1 名\n"
                                                          "保留现有 1 名（数据文件中证件号码相同的候选人未导入）\n"
                                                          "跳过 2 名：1 名没有候选人UUID，1 名在数据文件中已标记删除\n"
                                                          "另有 ")))
        << messages.last().toStdString();
    // S5's rows still carry the UUID its candidate row lost: they belong to nobody in the file.
    EXPECT_TRUE(
        messages.last().contains(QStringLiteral("行记录未导入：它们的候选人UUID为空或不是数据文件中任何候选人的")))
        << messages.last().toStdString();
    // The reader ends with one row each for S1, S2 and S3. S4 and S5 never arrive.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT group_concat(证件号码) FROM (SELECT 证件号码 FROM 候选人 ORDER BY 证件号码)")),
        QStringLiteral("S1,S2,S3"));
}

TEST_F(ExchangePagesTest, OneAnswerForAllSettlesEveryDuplicateOfTheImport)
{
    ASSERT_NO_THROW(exchange::ExchangeWriter(*dataModule->connection(), databasePassword())
                        .write(exchangeFile, data::liveCandidateIds(*dataModule->connection())));
    const struct {
        const char* what;
        MessageResult answer;
        bool replaced;
        const char* counted; // the summary's line
    } cases[] = {
        {"全部替换", MessageResult::YesToAll, true, "替换现有 3 名"},
        {"全部保留", MessageResult::NoToAll, false, "保留现有 3 名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a fresh folder, so every pass reads into a new copy of the database.
        TempFolder reader;
        switchToReader(&reader);
        for (const char* number : {"S1", "S2", "S3"})
            addCandidate(QString::fromUtf8(number));
        // The local IDs are captured. Replacing is expected to change this list, and keeping to
        // leave it as it was.
        const QString localIds = scalar(QStringLiteral("SELECT group_concat(ID) FROM 候选人")).toString();
        QStringList questions;
        QString summary;
        setMessageHook([&](const QString& text, MessageIcon, MessageButtons buttons) {
            // A box with only Ok is the summary. Every other message must be a question offering
            // answers for all.
            if (buttons == MessageButtons::Ok) {
                summary = text;
                return MessageResult::Ok;
            }
            questions << text;
            EXPECT_EQ(buttons, MessageButtons::YesNoToAll);
            // Only the first question gets the real answer. Any later question would be recorded
            // and would fail the check that exactly one was asked.
            return questions.size() == 1 ? c.answer : MessageResult::Cancel;
        });
        auto receive = open<ReceivePage>();
        showPage(*receive);
        clickButton(*receive, QStringLiteral("选择文件"));
        clickButton(*receive, QStringLiteral("全选"));
        clickButton(*receive, QStringLiteral("导入"));
        // One question was asked: the answer for all settled S2 and S3 without asking again.
        EXPECT_EQ(questions, QStringList{exchange::replaceQuestion(QStringLiteral("S1"), QStringLiteral("S1"))});
        EXPECT_TRUE(summary.contains(QString::fromUtf8(c.counted))) << summary.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt(), 3);
        const bool localRowsKept = scalar(QStringLiteral("SELECT group_concat(ID) FROM 候选人")).toString() == localIds;
        EXPECT_EQ(localRowsKept, !c.replaced);
        receive.reset();
    }
}

TEST_F(ExchangePagesTest, TheExportShowsTheFindingsAndErrorsAskWhetherToWriteAnyway)
{
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    exportDespiteFindings = false;
    // The export counts as done even when the user declines to write.
    EXPECT_TRUE(send->exportAction()->execute());
    ASSERT_EQ(findingsQuestions.size(), 1);
    EXPECT_TRUE(findingsQuestions[0].startsWith(QStringLiteral("检查发现 "))) << findingsQuestions[0].toStdString();
    // The dossiers are bare, so S1 has an error among the findings.
    EXPECT_TRUE(findingsQuestions[0].contains(QStringLiteral("【错误】S1 "))) << findingsQuestions[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(exchangeFile)) << "written although the user said No";

    exportDespiteFindings = true;
    EXPECT_TRUE(send->exportAction()->execute());
    // A second export asks again rather than reusing the earlier answer.
    EXPECT_EQ(findingsQuestions.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(exchangeFile));
}

TEST_F(ExchangePagesTest, AfterAnImportTheFindingsAreToldAndSavedAsAWorkbook)
{
    // The variable is set before the workbook is saved through the office module.
    qputenv("QVR_OFFICE_HEADLESS", "1"); // the workbook is written by a LibreOffice nobody sees
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    ASSERT_TRUE(send->exportAction()->execute());
    send.reset();

    switchToReader();
    auto receive = open<ReceivePage>();
    receive->chooseFile();
    receive->selectAllAction()->execute();
    receive->saveFindingsAction()->reevaluate();
    // Before an import nothing has been checked, so there are no findings to save.
    EXPECT_FALSE(receive->saveFindingsAction()->isEnabled()) << "nothing checked yet";
    ASSERT_TRUE(receive->importAction()->execute());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("检查发现 "))) << messages.last().toStdString();
    // The import's message tells the findings and names the command that saves them.
    EXPECT_TRUE(messages.last().contains(QStringLiteral("保存检查结果"))) << messages.last().toStdString();

    const QString workbook = folder.path(QStringLiteral("检查结果.xls"));
    // The save dialog is sent to the workbook path.
    setFileDialogHook([&](const QString&, bool) { return workbook; });
    ASSERT_TRUE(receive->saveFindingsAction()->execute());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("已保存 "))) << messages.last().toStdString();
    office::Workbook saved = office::Workbook::open(workbook);
    // The saved workbook, read back through office::Workbook, holds the severity heading and an
    // error finding for S1.
    EXPECT_EQ(saved.cell(1, 2, 1), QVariant(QStringLiteral("严重程度")));
    EXPECT_EQ(saved.cell(1, 3, 1), QVariant(QStringLiteral("错误")));
    EXPECT_EQ(saved.cell(1, 3, 3), QVariant(QStringLiteral("S1")));
}
