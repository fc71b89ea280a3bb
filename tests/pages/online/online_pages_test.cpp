// The desktop program's online pages against a real qvr-server on 127.0.0.1.
#include "core/files.h"
#include "core/identity_text.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/server_settings.h"
#include "pages/exchange/receive_page.h"
#include "pages/exchange/send_page.h"
#include "pages/exchange/server_inbox_panel.h"
#include "pages/exchange/submission_table_model.h"
#include "pages/exchange/unit_submissions_panel.h"
#include "server/server_fixture.h"
#include "shell/page_registry.h"
#include "shell/settings_page.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "support/typing.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// The unit name given to server.addUnit, which the settings page and the inbox must show back.
const QString kUnit = QStringLiteral("东海理工大学");

// Runs the event loop until the condition holds: the pages wait for the server without blocking.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Finds the button by object name and fails the check if it is missing or disabled, rather than
// clicking a button that would ignore the click.
void click(QWidget& page, const char* button)
{
    auto* found = child<QAbstractButton>(page, button);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isEnabled()) << button << " is off";
    QTest::mouseClick(found, Qt::LeftButton);
}

// The display text of one cell read from the model, with columns such as
// SubmissionTableModel::Status.
QString cell(const QTableView* table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

// A nominating unit of the server's department with three candidates, and the department that reads its files,
// each an installation of its own; the server serves that department.
class OnlinePagesTest : public ShellFixture {
protected:
    // The fixture's database becomes the nominating unit, with its own settings and three
    // candidates; the department gets its own copy later, in becomeDepartment.
    void SetUp() override
    {
        ShellFixture::SetUp();
        // HOME points into the fixture's temporary folder, so whatever the program keeps under the
        // home folder stays inside the test; TearDown puts the old value back.
        previousHome = qgetenv("HOME");
        qputenv("HOME", folder.path(QStringLiteral("home")).toLocal8Bit());
        unitDatabase = databasePath;
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
        setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
        setSetting(QStringLiteral("遴选部门ID"), QString::number(kDepartmentId));
        setSetting(QStringLiteral("提名单位名称"), kUnit);
        for (const char* number : {"S1", "S2", "S3"})
            addCandidate(QString::fromUtf8(number));
        // Every file dialog answers exchangeFile, so exports and sends write there without a
        // prompt.
        exchangeFile = folder.path(QStringLiteral("unit.mdb"));
        setFileDialogHook([this](const QString&, bool) { return exchangeFile; });
        // The bare dossiers hold findings: the export asks, and the answer is yes.
        const MessageHook scripted = messageHook();
        setMessageHook([scripted](const QString& text, MessageIcon icon, MessageButtons buttons) {
            if (text.endsWith(QStringLiteral("仍要导出吗？")))
                return MessageResult::Yes;
            return scripted(text, icon, buttons);
        });
        // The server issues one credential for the unit and one for an operator; the department
        // installation signs in with the operator's.
        unitCredential = server.addUnit(kUnit);
        operatorCredential = server.addOperator(QStringLiteral("王操作员"));
    }
    void TearDown() override
    {
        // HOME is restored before the base teardown, which runs last.
        qputenv("HOME", previousHome);
        ShellFixture::TearDown();
    }
    // Channel 2 and kDepartmentId match the unit's settings, so these candidates belong to the
    // server's department.
    void addCandidate(const QString& number)
    {
        dataModule->connection()->execute(
            QStringLiteral(
                "INSERT INTO 候选人 (姓名, 证件号码, 候选人UUID, 提名渠道ID, 遴选部门ID, 拟提名学部ID, 是否删除) "
                "VALUES (:n, :n, :u, 2, :d, 1, '否')"),
            {{QStringLiteral("n"), number},
             {QStringLiteral("u"), data::newIdentityText()},
             {QStringLiteral("d"), kDepartmentId}});
    }
    // Writes the address, credential and trusted certificate into the settings of the database
    // that is open now.
    void useServer(const QString& credential, const QString& certificate)
    {
        data::storeServerSettings(*dataModule->connection(), {server.address(), credential, certificate});
    }
    void becomeUnit()
    {
        // Assigning a new module destroys the department's one, and the unit's database is opened
        // again with everything it stored earlier.
        dataModule = std::make_unique<data::DataModule>();
        ASSERT_TRUE(dataModule->open(unitDatabase, data::databasePassword()).isEmpty());
    }
    // The first call copies the delivered database, sets the department's settings and stores the
    // operator credential; later calls only reopen that copy, so its imports and settings carry
    // over between switches.
    void becomeDepartment()
    {
        if (departmentDatabase.isEmpty()) {
            departmentDatabase = copyDeliveredDatabase(departmentFolder);
            dataModule = std::make_unique<data::DataModule>();
            ASSERT_TRUE(dataModule->open(departmentDatabase, data::databasePassword()).isEmpty());
            setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
            setSetting(QStringLiteral("遴选部门ID"), QString::number(kDepartmentId));
            useServer(operatorCredential, server.certificate());
            return;
        }
        dataModule = std::make_unique<data::DataModule>();
        ASSERT_TRUE(dataModule->open(departmentDatabase, data::databasePassword()).isEmpty());
    }
    // The page is shown and activated because clicks and qWaitForWindowActive need a visible,
    // active window; EXPECT is used because the function returns a value.
    template <class Page> std::unique_ptr<Page> open()
    {
        auto page = std::unique_ptr<Page>(static_cast<Page*>(createPage(pageClass<Page>(), 0)));
        page->resize(1000, 700);
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        return page;
    }
    static QTableView* unitList(SendPage& send) { return child<QTableView>(send, "submissionsTable"); }

    TestServer server;
    QString unitCredential;
    QString operatorCredential;
    QString unitDatabase;
    TempFolder departmentFolder;
    QString departmentDatabase;
    QString exchangeFile;
    QByteArray previousHome;
};

} // namespace

TEST_F(OnlinePagesTest, TheSettingsKeepTheServerAndNeverShowTheCredentialAgain)
{
    // The queued No answers the question saving asks, so the candidates are left untouched.
    answer({MessageResult::No}); // 只保存设置: the candidates are left as they are
    auto page = open<SettingsPage>();
    auto* address = child<QLineEdit>(*page, "serverAddressEdit");
    auto* credential = child<QLineEdit>(*page, "credentialEdit");
    auto* certificate = child<QLineEdit>(*page, "certificateEdit");
    auto* result = child<QLabel>(*page, "connectionResultLabel");
    typeText(address, server.address());
    typeText(credential, unitCredential);

    // Who the server takes us for, or why it does not answer: one try per row.
    struct Case {
        const char* what;
        QString credential;
        QString certificate;
        QString opening; // of the line beside the button
        QString naming; // what it names
    };
    // %1 takes the unit's name and %2 the department's, filled in by arg in the third case.
    const QString connected = QStringLiteral("连接成功：服务器把本机当作提名单位“%1”，数据报送到“%2”。");
    // An empty certificate makes the server's self-signed certificate fail; "qvr-" plus 43 x's (47
    // characters) is well formed but unknown, so the credential fails; the right pair must name
    // the unit and the department.
    const Case cases[] = {
        {"a self-signed certificate not named", unitCredential, QString(), QStringLiteral("连接失败："),
         QStringLiteral("证书")},
        {"a credential the server never made", QStringLiteral("qvr-") + QString(43, QLatin1Char('x')),
         server.certificate(), QStringLiteral("连接失败："), QStringLiteral("凭据")},
        {"the unit's own", unitCredential, server.certificate(), connected.arg(kUnit, kDepartment), kUnit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both boxes are cleared first, so each case starts from what it types and not from the
        // previous case.
        credential->clear();
        typeText(credential, c.credential);
        certificate->clear();
        typeText(certificate, c.certificate);
        click(*page, "testConnectionButton");
        // The label starts with 正在 while a test is running, so the wait lasts until an answer or
        // an error replaces it.
        ASSERT_TRUE(waitUntil([&] { return !result->text().startsWith(QStringLiteral("正在")); }));
        EXPECT_TRUE(result->text().startsWith(c.opening)) << result->text().toStdString();
        EXPECT_TRUE(result->text().contains(c.naming)) << result->text().toStdString();
    }

    click(*page, "saveButton");
    const data::ServerSettings stored = data::readServerSettings(*dataModule->connection());
    EXPECT_EQ(stored.address, server.address());
    EXPECT_EQ(stored.credential, unitCredential);
    EXPECT_EQ(stored.trustedCertificate, server.certificate());

    // Shown again, the credential is only its last four characters; an empty box keeps it.
    page = open<SettingsPage>();
    credential = child<QLineEdit>(*page, "credentialEdit");
    // The stored credential is not typed back into the box; the status label shows only its last
    // four characters.
    EXPECT_EQ(credential->text(), QString());
    EXPECT_EQ(child<QLabel>(*page, "credentialStatusLabel")->text(),
              QStringLiteral("qvr-…已保存（末四位 %1）").arg(unitCredential.right(4)));
    // mid(4, 12) takes the 12 characters just after the "qvr-" prefix; no edit or label may
    // contain them.
    for (const QLineEdit* edit : page->findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->text().contains(unitCredential.mid(4, 12))) << edit->objectName().toStdString();
    for (const QLabel* label : page->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(unitCredential.mid(4, 12))) << label->objectName().toStdString();
    EXPECT_FALSE(page->hasUnsavedChanges());
    // The box is empty, yet saving keeps the stored credential rather than clearing it.
    answer({MessageResult::No});
    click(*page, "saveButton");
    EXPECT_EQ(data::readServerSettings(*dataModule->connection()).credential, unitCredential);

    // A credential cut short while pasting is refused before anything is stored.
    page = open<SettingsPage>();
    credential = child<QLineEdit>(*page, "credentialEdit");
    // The first 30 characters stand for a paste that was cut short: the save is refused with a
    // message and the stored credential stays as it was.
    typeText(credential, unitCredential.left(30));
    click(*page, "saveButton");
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("凭据格式不对"))) << messages.last().toStdString();
    EXPECT_EQ(data::readServerSettings(*dataModule->connection()).credential, unitCredential);
}

TEST_F(OnlinePagesTest, AUnitSendsAndTheDepartmentImportsOneFileAndReturnsAnother)
{
    useServer(unitCredential, server.certificate());
    auto send = open<SendPage>();
    QTableView* list = unitList(*send);
    auto* receipt = child<QLabel>(*send, "receiptLabel");
    // Actions recompute their enabled state only here, so each selection change is followed by
    // this call before a click.
    reevaluateAllActions();
    EXPECT_FALSE(child<QAbstractButton>(*send, "submitButton")->isEnabled()) << "nothing chosen yet";
    EXPECT_EQ(child<QLabel>(*send, "onlineReasonLabel")->text(), QStringLiteral("请先选择候选人"));
    send->selectAllAction()->execute();
    reevaluateAllActions();
    click(*send, "submitButton");
    ASSERT_TRUE(waitUntil([&] { return !receipt->text().isEmpty(); }));
    ASSERT_TRUE(receipt->text().startsWith(QStringLiteral("回执号 QVR-"))) << receipt->text().toStdString();
    EXPECT_TRUE(receipt->text().contains(QStringLiteral("3 名候选人")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据文件已上报。\n回执号：QVR-")))
        << messages.last().toStdString();
    // The unit's own list fills in after the send; its single row is the file just written, with
    // status 已接收.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
    EXPECT_EQ(cell(list, 0, SubmissionTableModel::Status), QStringLiteral("已接收"));
    EXPECT_EQ(cell(list, 0, SubmissionTableModel::FileName), QStringLiteral("unit.mdb"));
    EXPECT_TRUE(QFileInfo::exists(exchangeFile)) << "the written file stays";

    // A second file, of one candidate: the department will send it back.
    exchangeFile = folder.path(QStringLiteral("unit-2.mdb"));
    send->deselectAllCandidates();
    // Clicking the centre of the first cell selects exactly one candidate after everything was
    // deselected.
    QTest::mouseClick(send->candidateGrid()->viewport(), Qt::LeftButton, {},
                      send->candidateGrid()->visualRect(send->candidateGrid()->model()->index(0, 0)).center());
    reevaluateAllActions();
    receipt->clear();
    click(*send, "submitButton");
    // The wait needs both the receipt and the second row, so the list has caught up before the
    // page closes.
    ASSERT_TRUE(waitUntil([&] { return !receipt->text().isEmpty() && list->model()->rowCount() == 2; }));
    // The send page is closed before dataModule is swapped for the department's.
    send.reset();

    becomeDepartment();
    auto receive = open<ReceivePage>();
    auto* inbox = child<QTableView>(*receive, "inboxTable");
    click(*receive, "receiveFromServerButton");
    ASSERT_TRUE(waitUntil([&] { return inbox->model()->rowCount() == 2; }));
    // Newest first: unit-2.mdb, then unit.mdb.
    EXPECT_EQ(cell(inbox, 0, SubmissionTableModel::FileName), QStringLiteral("unit-2.mdb"));
    EXPECT_EQ(cell(inbox, 1, SubmissionTableModel::Unit), kUnit);
    // Row 1 is the older unit.mdb, the only file imported here.
    QTest::mouseClick(inbox->viewport(), Qt::LeftButton, {}, inbox->visualRect(inbox->model()->index(1, 0)).center());
    reevaluateAllActions();
    click(*receive, "importChosenButton");
    auto* state = child<QLabel>(*receive, "inboxStateLabel");
    ASSERT_TRUE(waitUntil([&] { return state->text().endsWith(QStringLiteral("已导入，并在服务器上标记为已读取。")); }))
        << state->text().toStdString();
    // The three candidates of unit.mdb; the single candidate of unit-2.mdb has not been imported.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toInt(), 3);
    EXPECT_TRUE(messages.filter(QStringLiteral("数据导入完成\n"))
                    .value(0)
                    .contains(QStringLiteral("unit.mdb（%1）").arg(kUnit)))
        << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QDir(data::backupFolder(departmentDatabase)).isEmpty()) << "the import kept a backup first";
    // Only unit-2.mdb is left in the inbox once the imported file is marked as read.
    ASSERT_EQ(inbox->model()->rowCount(), 1);
    // No file of the server is left in the temporary folder.
    EXPECT_EQ(QDir(files::runFolder()).entryList({QStringLiteral("*.mdb")}, QDir::Files), QStringList());

    // Row 0 is now unit-2.mdb; it goes back to the unit with a message.
    QTest::mouseClick(inbox->viewport(), Qt::LeftButton, {}, inbox->visualRect(inbox->model()->index(0, 0)).center());
    typeText(child<QLineEdit>(*receive, "returnMessageEdit"), QStringLiteral("请补充学历信息"));
    reevaluateAllActions();
    click(*receive, "returnButton");
    ASSERT_TRUE(waitUntil([&] { return inbox->model()->rowCount() == 0; }));
    receive.reset();

    becomeUnit();
    send = open<SendPage>();
    list = unitList(*send);
    // Both submissions show in the unit's list; newest first, so row 0 is the returned unit-2.mdb
    // and row 1 the unit.mdb the department read.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_EQ(cell(list, 0, SubmissionTableModel::Status), QStringLiteral("退回修改"));
    EXPECT_EQ(cell(list, 0, SubmissionTableModel::Message), QStringLiteral("请补充学历信息"));
    EXPECT_EQ(cell(list, 1, SubmissionTableModel::Status), QStringLiteral("已读取"));
}

TEST_F(OnlinePagesTest, ASendThatIsCancelledOrFailsKeepsTheFileAndSaysWhy)
{
    useServer(unitCredential, server.certificate());
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    reevaluateAllActions();
    click(*send, "submitButton");
    // The server checks a file for most of a second before it answers: these come first.
    answer({false});
    EXPECT_FALSE(send->canClose()) << "leaving would end the send unasked";
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据文件正在上报"))) << messages.last().toStdString();
    // Cancelling hides the progress bar and names the file, which stays on disk.
    click(*send, "cancelTransferButton");
    auto* receipt = child<QLabel>(*send, "receiptLabel");
    ASSERT_TRUE(waitUntil([&] { return !receipt->text().isEmpty(); }));
    EXPECT_EQ(receipt->text(),
              QStringLiteral("已取消上报。数据文件保存在 %1。").arg(QDir::toNativeSeparators(exchangeFile)));
    EXPECT_FALSE(child<QWidget>(*send, "transferProgress")->isVisible());
    EXPECT_TRUE(QFileInfo::exists(exchangeFile));
    // The page is closed, its file removed and the messages cleared, so the second part sees only
    // its own.
    send.reset();
    QFile::remove(exchangeFile);
    messages.clear();

    // With the server stopped, the refresh of the list fails and says so in listStateLabel.
    server.terminate();
    send = open<SendPage>();
    auto* listState = child<QLabel>(*send, "listStateLabel");
    ASSERT_TRUE(waitUntil([&] { return listState->text().contains(QStringLiteral("刷新失败")); }));
    send->selectAllAction()->execute();
    reevaluateAllActions();
    click(*send, "submitButton");
    // The failure message names the connection error and where the data file was still saved.
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    const QString told = messages.last();
    EXPECT_TRUE(told.startsWith(QStringLiteral("上报失败：无法连接服务器"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("数据文件已保存在 %1").arg(QDir::toNativeSeparators(exchangeFile))));
    EXPECT_TRUE(QFileInfo::exists(exchangeFile));
}

TEST_F(OnlinePagesTest, WithoutAServerTheOnlineCommandsAreOffAndSayWhy)
{
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    reevaluateAllActions();
    // Writing the file needs no server, so export stays on while the online buttons are off.
    EXPECT_TRUE(send->exportAction()->isEnabled()) << "the file is written as before";
    EXPECT_FALSE(child<QAbstractButton>(*send, "submitButton")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(*send, "refreshButton")->isEnabled());
    EXPECT_EQ(child<QLabel>(*send, "onlineReasonLabel")->text(), data::kServerNotConfigured);
    send.reset();

    // An address without a credential is not a server either.
    data::storeServerSettings(*dataModule->connection(), {server.address(), QString(), QString()});
    auto receive = open<ReceivePage>();
    reevaluateAllActions();
    for (const char* button : {"receiveFromServerButton", "importChosenButton", "returnButton"})
        EXPECT_FALSE(child<QAbstractButton>(*receive, button)->isEnabled()) << button;
    EXPECT_EQ(child<QLabel>(*receive, "onlineReasonLabel")->text(), data::kServerNotConfigured);
    // Turning the buttons off raises no message box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}
