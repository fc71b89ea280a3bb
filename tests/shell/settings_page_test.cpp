/*
 * Exercises the settings page, both on its own and inside the 系统设置 dialog of the main window. The
 * tests cover loading the stored choices, the department list that depends on the channel,
 * applying the nomination choice to all candidates after a question, leaving everything untouched
 * when a save fails, the backup and restore buttons, and the kept-backup count. The fixture seeds
 * two candidates with channel 5, department 7 and unit 旧单位, one of them flagged deleted, so any
 * change the page makes to candidates shows on both rows. Hooks for messages, file dialogs and
 * dialogs stand in for the user throughout.
 */
#include "data/backup.h"
#include "data/database_files.h"
#include "data/database_lock.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "shell/settings_page.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

using namespace qvr;
using namespace qvr::testing;

namespace {

class SettingsPageTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        // departmentOf(3, 1) is 101, the first department of channel 3.
        setSetting(QStringLiteral("遴选部门ID"), QString::number(departmentOf(3, 1)));
        // 甲 is marked deleted ('是') and 乙 is not. The later tests expect both rows to change, so
        // applying reaches deleted candidates too.
        dataModule->connection()->execute(QStringLiteral("INSERT INTO 候选人 (姓名, 提名渠道ID, 遴选部门ID, "
                                                         "提名单位名称, 是否删除) VALUES ('甲', 5, 7, '旧单位', '是'),"
                                                         " ('乙', 5, 7, '旧单位', '否')"));
    }
    std::unique_ptr<SettingsPage> openPage()
    {
        // The static_cast relies on pageClass<SettingsPage>() creating a SettingsPage. The
        // unique_ptr owns the page, so it is destroyed when the test ends.
        return std::unique_ptr<SettingsPage>(static_cast<SettingsPage*>(createPage(pageClass<SettingsPage>(), 0)));
    }
    // The n-th department (1-based, in code order) of a channel in the delivered dictionary:
    // 北京市 2110000, 天津市 2120000; 教育部 3001, 科学技术部 3002; 中国核工业集团公司 4001, ...
    static int departmentOf(int channel, int n)
    {
        // For example, departmentOf(3, 2) is 102 and departmentOf(4, 1) is 201. An unknown
        // channel, or an n past the list, yields 0 through the default of value().
        static const QMap<int, QList<int>> firstOfChannel{{2, {1, 2}}, {3, {101, 102}}, {4, {201, 202}}};
        return firstOfChannel.value(channel).value(n - 1);
    }
    void chooseChannel(SettingsPage& page, int channel)
    {
        auto* channels = child<QComboBox>(page, "channelList");
        // If the channel is not listed, findData gives -1 and the combo box ends up with no
        // current item.
        channels->setCurrentIndex(channels->findData(channel));
    }
    void TearDown() override
    {
        // The window is destroyed first, while everything the fixture set up still exists.
        window.reset();
        ShellFixture::TearDown();
    }
    QStringList candidateNames(data::Connection& db)
    {
        QStringList names;
        // Ordering by ID gives insertion order, so the seeded rows read as 甲 then 乙.
        data::Statement statement(db, QStringLiteral("SELECT 姓名 FROM 候选人 ORDER BY ID"));
        while (statement.step())
            names << statement.value(0).toString();
        return names;
    }
    // The main window with the candidate list in a second tab, and the settings dialog
    // opened from it with the restore button clicked.
    void restoreThroughTheDialog()
    {
        // The window is created once and then reused, so the loop cases share its tabs and can
        // compare them before and after.
        if (!window) {
            window = std::make_unique<MainWindow>();
            window->show();
            window->showPage(QStringLiteral("候选人列表"), true);
        }
        widgets::setDialogHook([](QDialog& dialog) {
            // Clicking restore is the only interaction. The hook then returns whatever result the
            // dialog holds.
            child<QAbstractButton>(dialog, "restoreButton")->click();
            return dialog.result();
        });
        window->showDialog(QStringLiteral("系统设置"));
    }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < window->tabBar()->count(); ++i)
            texts << window->tabBar()->tabText(i);
        return texts;
    }
    QStringList candidates(const char* column)
    {
        QStringList values;
        auto* db = dataModule->connection();
        // The values come back in the fixed order 甲, 乙. The name is bound as a parameter, while
        // the column is put into the SQL text.
        for (const char* name : {"甲", "乙"})
            values << db->scalar(QStringLiteral("SELECT %1 FROM 候选人 WHERE 姓名 = :n").arg(QString::fromUtf8(column)),
                                 {{QStringLiteral("n"), QString::fromUtf8(name)}})
                          .toString();
        return values;
    }

    // Stays empty until restoreThroughTheDialog or a test creates the window.
    std::unique_ptr<MainWindow> window;
};

// A page that refuses to be left, like an editor whose user keeps unsaved changes.
class RefusingPage : public BasePage {
public:
    using BasePage::BasePage;
    bool canClose() override { return false; }
};

} // namespace

TEST_F(SettingsPageTest, OpensWithTheStoredChoices)
{
    auto page = openPage();
    // The year shows the stored setting. Channel 3 lists 20 departments and starts on its first,
    // 101.
    EXPECT_EQ(child<QLineEdit>(*page, "yearEdit")->text(), dataModule->setting(QStringLiteral("提名年份")));
    EXPECT_EQ(child<QComboBox>(*page, "channelList")->currentData().toInt(), 3);
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->currentData().toInt(), departmentOf(3, 1));
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->count(), 20);
    EXPECT_FALSE(child<QLineEdit>(*page, "unitNameEdit")->isEnabled());

    // Another channel lists only its departments, the first one chosen.
    chooseChannel(*page, 2);
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->count(), 32);
    EXPECT_EQ(child<QComboBox>(*page, "departmentList")->currentData().toInt(), departmentOf(2, 1));
}

TEST_F(SettingsPageTest, ChannelOneHasNoDepartmentAndNoUnit)
{
    auto page = openPage();
    // A unit is checked and typed first, so the test shows that choosing channel 1 drops both: the
    // stored flag becomes 0 and the unit name empty.
    child<QCheckBox>(*page, "namedUnitCheck")->setChecked(true);
    child<QLineEdit>(*page, "unitNameEdit")->setText(QStringLiteral("某单位"));
    chooseChannel(*page, 1);
    EXPECT_FALSE(child<QComboBox>(*page, "departmentList")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(*page, "namedUnitCheck")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*page, "unitNameEdit")->isEnabled());

    // Under channel 1 the candidates get channel 1 and department -1 without any question, but
    // they keep their own unit name.
    page->applyToData();
    EXPECT_TRUE(messages.isEmpty()) << "nothing is asked under channel 1";
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("1"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门ID")), QStringLiteral("-1"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("是否提名单位")), QStringLiteral("0"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("提名单位名称")), QString());
    EXPECT_EQ(candidates("提名渠道ID"), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(candidates("遴选部门ID"), (QStringList{QStringLiteral("-1"), QStringLiteral("-1")}));
    EXPECT_EQ(candidates("提名单位名称"), (QStringList{QStringLiteral("旧单位"), QStringLiteral("旧单位")}));
}

TEST_F(SettingsPageTest, ANominatingUnitIsAskedBeforeItsDataReachTheCandidates)
{
    auto page = openPage();
    child<QCheckBox>(*page, "namedUnitCheck")->setChecked(true);
    // The apostrophe checks that the unit name reaches the candidate rows without breaking the
    // SQL.
    child<QLineEdit>(*page, "unitNameEdit")->setText(QStringLiteral("O'Neil 研究所"));
    child<QLineEdit>(*page, "unitHeadEdit")->setText(QStringLiteral("张三"));
    chooseChannel(*page, 4);

    // Cancel must leave both the stored channel and the candidates' unit untouched.
    answer({widgets::MessageResult::Cancel});
    page->applyToData();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("您确定提名途径及具体提名单位信息应用到所有候选人？"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("3"));
    EXPECT_EQ(candidates("提名单位名称"), (QStringList{QStringLiteral("旧单位"), QStringLiteral("旧单位")}));

    // The second apply is answered yes, so channel 4, its first department 201 and the unit reach
    // every candidate.
    answer({true});
    page->applyToData();
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("4"));
    EXPECT_EQ(dataModule->setting(QStringLiteral("是否提名单位")), QStringLiteral("1"));
    EXPECT_EQ(candidates("提名单位名称"),
              (QStringList{QStringLiteral("O'Neil 研究所"), QStringLiteral("O'Neil 研究所")}));
    EXPECT_EQ(candidates("提名渠道ID"), (QStringList{QStringLiteral("4"), QStringLiteral("4")}));
    EXPECT_EQ(candidates("遴选部门ID").first(), QString::number(departmentOf(4, 1)));
}

TEST_F(SettingsPageTest, SavingMovesTheCommitteeRowsToTheNewDepartment)
{
    // The committee row starts in department 1, not in the stored 101. After the save it is in the
    // newly chosen 102, while the candidates keep 7.
    dataModule->connection()->execute(QStringLiteral("INSERT INTO 遴选委员会 (名称, 遴选部门ID) VALUES ('一组', 1)"));
    auto page = openPage();
    child<QComboBox>(*page, "departmentList")->setCurrentIndex(1);
    page->save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选部门ID FROM 遴选委员会")).toInt(), departmentOf(3, 2));
    EXPECT_EQ(candidates("遴选部门ID"), (QStringList{QStringLiteral("7"), QStringLiteral("7")}))
        << "save alone leaves candidates";
}

TEST_F(SettingsPageTest, AFailedSaveLeavesSettingsAndDataAsTheyWere)
{
    auto page = openPage();
    child<QCheckBox>(*page, "namedUnitCheck")->setChecked(true);
    child<QLineEdit>(*page, "unitNameEdit")->setText(QString(60, QChar(0x540D))); // longer than a candidate's unit name
    chooseChannel(*page, 4);
    answer({true});
    // Both the cached setting and the stored row in 下发系统设置 are checked after the error, so neither
    // may have been written before the failure. The candidates also keep channel 5.
    EXPECT_THROW(page->applyToData(), data::EngineError);
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = '遴选部门类别ID'")).toString(),
              QStringLiteral("3"));
    EXPECT_EQ(candidates("提名渠道ID"), (QStringList{QStringLiteral("5"), QStringLiteral("5")}));
}

TEST_F(SettingsPageTest, ASettingThatIsNotANumberKeepsThePageFromOpening)
{
    setSetting(QStringLiteral("是否提名单位"), QStringLiteral("x"));
    // A non-numeric 是否提名单位 makes opening the page throw DataError.
    EXPECT_THROW(openPage(), data::DataError);
}

TEST_F(SettingsPageTest, TheBackupButtonWritesAKeyedOwnerOnlyCopyToTheChosenFile)
{
    auto page = openPage();
    page->show();
    const QString chosen = folder.path(QStringLiteral("手动备份.mdb"));
    const QString backups = data::backupFolder(databasePath);
    ASSERT_TRUE(QDir().mkpath(backups));
    QStringList asked;
    // Each file dialog adds three entries: the title with its mode, the folder offered and the
    // suggested name. The hook then answers with the chosen file.
    widgets::setFileDialogHook([&](const QString& title, bool saving) {
        asked << title + (saving ? QStringLiteral(" (save)") : QStringLiteral(" (open)"));
        asked << widgets::fileDialogFolder() << widgets::fileDialogSuggestedName();
        return chosen;
    });
    child<QAbstractButton>(*page, "backupButton")->click();
    // Beside the dated backups, not beside the database; named for the day.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], QStringLiteral("备份数据库 (save)"));
    EXPECT_EQ(asked[1], backups);
    EXPECT_TRUE(asked[2].endsWith(
        QStringLiteral("数据备份-%1.mdb").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))))
        << asked[2].toStdString();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("数据库已备份到 %1").arg(chosen));
    // The mode bits must be exactly 0600, read and write for the owner only.
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(chosen).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The backup opens with the database password and holds both candidates, including the deleted
    // 甲.
    EXPECT_EQ(candidateNames(*data::Connection::open(chosen, data::databasePassword())),
              (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // A restore looks there too (the question it asks is answered No).
    asked.clear();
    child<QAbstractButton>(*page, "restoreButton")->click();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], QStringLiteral("从备份恢复数据库 (open)"));
    EXPECT_EQ(asked[1], backups);

    // Onto the database itself: refused with the reason.
    widgets::setFileDialogHook([&](const QString&, bool) { return databasePath; });
    const QByteArray before = fileFingerprint(databasePath);
    child<QAbstractButton>(*page, "backupButton")->click();
    EXPECT_EQ(messages.last(), QStringLiteral("备份数据库失败：不能把数据库备份到它自己的文件上"));
    // The refused backup must not change a byte of the database.
    EXPECT_EQ(fileFingerprint(databasePath), before);
}

TEST_F(SettingsPageTest, TheRestoreButtonReplacesTheDatabaseAndReopensTheProgramOnIt)
{
    // The saved copy holds 甲 and 乙. After it is taken the live data becomes 甲 and 丙, so the
    // restored file, the dated backup and the live data can each be told apart.
    const QString saved = folder.path(QStringLiteral("saved.mdb"));
    data::writeBackup(*dataModule->connection(), data::databasePassword(), saved);
    dataModule->connection()->execute(QStringLiteral("DELETE FROM 候选人 WHERE 姓名 = '乙'"));
    dataModule->connection()->execute(QStringLiteral("INSERT INTO 候选人 (姓名, 是否删除) VALUES ('丙', '否')"));
    widgets::setFileDialogHook([&](const QString&, bool) { return saved; });

    // A single yes answers the replace question. The second message reports the finished restore.
    answer({true});
    restoreThroughTheDialog();
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("要用它替换当前的数据库吗？")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("数据库已从 %1 恢复。").arg(saved))) << messages[1].toStdString();
    EXPECT_EQ(candidateNames(*dataModule->connection()), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("3"))
        << "the settings are read again";
    // The restore leaves only the home page open, even though the candidate list was open before.
    EXPECT_EQ(tabTexts(), QStringList{QStringLiteral("首页")}) << "every page closed, the home page shows";
    const QStringList backups = data::datedBackups(databasePath);
    ASSERT_EQ(backups.size(), 1);
    // Exactly one dated backup is written, holding the data from just before the restore (甲, 丙).
    EXPECT_EQ(candidateNames(*data::Connection::open(backups.first(), data::databasePassword())),
              (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}))
        << "the database as it was is kept first";

    // The reopened program works on the restored file: a page opens and reads it.
    window->showPage(QStringLiteral("候选人列表"), true);
    EXPECT_EQ(tabTexts(), (QStringList{QStringLiteral("首页"), QStringLiteral("候选人列表")}));
}

TEST_F(SettingsPageTest, ARestoreThatIsRefusedOrDeclinedChangesNothing)
{
    const QString damaged = folder.path(QStringLiteral("damaged.mdb"));
    data::writeBackup(*dataModule->connection(), data::databasePassword(), damaged);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Overwrites 4096 bytes starting 8192 bytes before the end of the copy, which is enough
        // for its integrity check to fail.
        file.seek(file.size() - 8192);
        file.write(QByteArray(4096, 'z'));
    }
    const QString sound = folder.path(QStringLiteral("sound.mdb"));
    data::writeBackup(*dataModule->connection(), data::databasePassword(), sound);
    // Registers a page that refuses to close. It is opened only in the case that needs it.
    registerPage(QStringLiteral("拒绝"), QStringLiteral("候选人提名"), QStringLiteral("拒绝离开"),
                 pageClass<RefusingPage>(), -1, {PageUsage::Any}, false);
    dataModule->connection()->execute(QStringLiteral("DELETE FROM 候选人 WHERE 姓名 = '乙'"));
    // The fingerprint is taken after 乙 is deleted, so every case is compared against a database
    // that holds only 甲.
    const QByteArray before = fileFingerprint(databasePath);

    const struct {
        const char* name;
        QString file;
        bool agree;
        bool refusingPage;
        QString lastMessage;
    } cases[] = {
        {"damaged", damaged, true, false,
         QStringLiteral("不能用文件 %1 恢复：文件已损坏（完整性检查未通过）。数据库没有改变。").arg(damaged)},
        {"the database itself", databasePath, true, false, QStringLiteral("所选的文件就是正在使用的数据库")},
        {"declined", sound, false, false, QString()},
        {"a page keeps its changes", sound, true, true, QString()},
        {"no file chosen", QString(), true, false, QString()},
        {"another program has the database open", sound, true, false, QStringLiteral("正被其他程序使用：flock（进程 ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        widgets::setFileDialogHook([&](const QString&, bool) { return c.file; });
        answer({c.agree});
        if (!window) {
            window = std::make_unique<MainWindow>();
            window->show();
            window->showPage(QStringLiteral("候选人列表"), true);
        }
        if (c.refusingPage)
            window->openPage(QStringLiteral("拒绝"), 0, true);
        const QStringList tabsBefore = tabTexts();
        // A program of another kind holds the database's lock as every program on it does.
        QProcess holder;
        if (c.lastMessage.contains(QStringLiteral("flock"))) {
            // flock takes a shared lock on the database's lock file and holds it while sleep runs.
            // With --close the lock's descriptor is closed for sleep, so the holder that is
            // reported is flock.
            holder.start(QStringLiteral("flock"),
                         {QStringLiteral("--shared"), QStringLiteral("--close"), data::databaseLockPath(databasePath),
                          QStringLiteral("sleep"), QStringLiteral("30")});
            ASSERT_TRUE(holder.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            // Polls every 20 ms for up to 10 seconds until the lock shows up among the database's
            // holders.
            while (data::databaseLockHolders(databasePath).isEmpty() && waited.elapsed() < 10000)
                QThread::msleep(20);
        }
        restoreThroughTheDialog();
        // The holder is stopped right after the restore attempt so that its lock does not carry
        // into the next case.
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
        // Answers left unused, for example when nothing was chosen, must not reach the next case.
        m_answers.clear();
        if (!c.lastMessage.isEmpty()) {
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_TRUE(messages.last().contains(c.lastMessage)) << messages.last().toStdString();
        }
        EXPECT_EQ(fileFingerprint(databasePath), before);
        EXPECT_EQ(candidateNames(*dataModule->connection()), QStringList{QStringLiteral("甲")});
        EXPECT_EQ(tabTexts(), tabsBefore);
        EXPECT_TRUE(data::datedBackups(databasePath).isEmpty());
        // The pattern with QDir::Hidden matches dot-prefixed .tmp files, which is how a staged
        // copy left in the folder would show up.
        EXPECT_EQ(QDir(folder.path(QString())).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden),
                  QStringList())
            << "no staged copy is left";
    }
}

TEST_F(SettingsPageTest, TheKeptBackupCountIsShownAndSavedWithTheSettings)
{
    auto page = openPage();
    auto* kept = child<QSpinBox>(*page, "keptBackupsEdit");
    // The spin box starts at the default, and saving the default stores no row at all.
    EXPECT_EQ(kept->value(), data::kDefaultKeptBackups);
    page->save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 下发系统设置 WHERE 字段 = :k"),
                     {{QStringLiteral("k"), data::kKeptBackupsKey}})
                  .toInt(),
              0)
        << "the default needs no row";
    kept->setValue(5);
    page->save();
    EXPECT_EQ(data::keptBackupCount(*dataModule->connection()), 5);
    EXPECT_EQ(dataModule->setting(data::kKeptBackupsKey), QStringLiteral("5"));
    // A newly opened page reads the stored 5 back. That page lives only until the end of this
    // statement.
    EXPECT_EQ(child<QSpinBox>(*openPage(), "keptBackupsEdit")->value(), 5);
}

TEST_F(SettingsPageTest, TheApplyQuestionAppliesSavesOnlyOrGoesBackToTheDialog)
{
    using widgets::MessageResult;
    const struct {
        const char* what;
        // Cancel returns to the dialog without storing anything. No stores the settings but leaves
        // the candidates. Yes also applies Mou to the candidates. Two answers mean the save button
        // was clicked twice.
        std::vector<MessageResult> answers; // one per click on 保存
        bool closed;
        const char* channel; // stored afterwards
        const char* candidateUnit; // the candidates' unit afterwards
    } cases[] = {
        {"返回修改", {MessageResult::Cancel}, false, "3", "旧单位"},
        {"只保存设置", {MessageResult::No}, true, "4", "旧单位"},
        {"应用到所有候选人", {MessageResult::Yes}, true, "4", "Mou"},
        {"返回修改, then 应用到所有候选人", {MessageResult::Cancel, MessageResult::Yes}, true, "4", "Mou"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A previous case may have saved, so the settings and the candidates' unit are reset
        // before each case.
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        setSetting(QStringLiteral("是否提名单位"), QStringLiteral("0"));
        setSetting(QStringLiteral("提名单位名称"), QString());
        dataModule->connection()->execute(QStringLiteral("UPDATE 候选人 SET 提名单位名称 = '旧单位'"));
        messages.clear();
        widgets::setDialogHook([&](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            auto* channels = child<QComboBox>(dialog, "channelList");
            channels->setFocus();
            // Down is pressed until channel 4 is current. The count bounds the loop if channel 4
            // is missing.
            for (int i = 0; i < channels->count() && channels->currentData().toInt() != 4; ++i)
                QTest::keyClick(channels, Qt::Key_Down);
            auto* namedUnit = child<QCheckBox>(dialog, "namedUnitCheck");
            // The click lands near the left edge of the check box, vertically centred, rather than
            // at the widget's middle.
            QTest::mouseClick(namedUnit, Qt::LeftButton, {}, QPoint(8, namedUnit->height() / 2));
            EXPECT_TRUE(namedUnit->isChecked());
            auto* unitName = child<QLineEdit>(dialog, "unitNameEdit");
            // Clicking focuses the edit, and the typed text goes into an empty field because the
            // setting was cleared.
            QTest::mouseClick(unitName, Qt::LeftButton);
            QTest::keyClicks(unitName, QStringLiteral("Mou"));
            for (MessageResult a : c.answers) {
                answer({a});
                QTest::mouseClick(child<QAbstractButton>(dialog, "saveButton"), Qt::LeftButton);
            }
            // An open dialog at this point means Cancel sent the user back to it. It is reported
            // as Rejected, and hiding it ends the interaction.
            const bool open = dialog.isVisible();
            dialog.hide();
            return open ? int(QDialog::Rejected) : dialog.result();
        });
        window = std::make_unique<MainWindow>();
        const int result = window->showDialog(QStringLiteral("系统设置"));
        EXPECT_EQ(result == QDialog::Accepted, c.closed);
        // One question is expected for each click on 保存.
        EXPECT_EQ(messages,
                  QStringList(qsizetype(c.answers.size()),
                              QStringLiteral("您确定提名途径及具体提名单位信息应用到所有候选人？")));
        EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QString::fromUtf8(c.channel));
        EXPECT_EQ(candidates("提名单位名称"),
                  (QStringList{QString::fromUtf8(c.candidateUnit), QString::fromUtf8(c.candidateUnit)}));
        if (c.closed) {
            // The unit name is stored only when the dialog closed with a save.
            EXPECT_EQ(dataModule->setting(QStringLiteral("提名单位名称")), QStringLiteral("Mou"));
        }
        window.reset();
    }
}
