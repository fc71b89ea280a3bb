/*
 * Exercises MainWindow inside ShellFixture's database and settings: the navigation bar built from
 * the page table and the role settings, the status bar, first-run setup, page and tab replacement,
 * closing, window placement and the splash hand-over. RefusingPage is a registered test page whose
 * static answers control canClose() and hasUnsavedChanges() for every instance, so tests set them
 * before acting and SetUp resets them. MainWindowTest keeps the window in a unique_ptr, so a test
 * can close, destroy and reopen it. QStandardPaths test mode, together with clearing the settings
 * at both ends, keeps saved placement from leaking between tests.
 */
#include "shell/base_page.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "shell/settings_page.h"
#include "shell/splash_window.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "widgets/action.h"
#include "widgets/dialogs.h"
#include "widgets/nav_bar.h"

#include "shell/index_page.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace qvr;
using namespace qvr::testing;

namespace {

// A page that refuses to be left, like an editor with unsaved changes whose user says No.
class RefusingPage : public BasePage {
    Q_OBJECT
public:
    using BasePage::BasePage;
    // Counts every question, so a test can tell how many times the window asked before leaving or
    // closing.
    bool canClose() override
    {
        ++asked;
        return !refuses;
    }
    bool hasUnsavedChanges() override { return unsaved; }
    // How the page answers; every test starts from the same answers, whatever ran before.
    static void resetAnswers()
    {
        asked = 0;
        refuses = true;
        unsaved = false;
    }
    // Static, so the test can change an answer while the page lives inside the window, where it
    // cannot be reached directly.
    static inline int asked = 0;
    static inline bool refuses = true;
    static inline bool unsaved = false;
};

class MainWindowTest : public ShellFixture {
protected:
    // Reads the captions across all groups in order; enabledOnly leaves out the disabled items.
    QStringList itemCaptions(bool enabledOnly = false) const
    {
        QStringList captions;
        for (int i = 0; i < window->navBar()->itemCount(); ++i)
            if (!enabledOnly || window->navBar()->itemEnabled(i))
                captions << window->navBar()->itemCaption(i);
        return captions;
    }
    void openWindow()
    {
        // A new window replaces any previous one, destroying it first.
        window = std::make_unique<MainWindow>();
        window->show();
    }
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The window's place is kept in the user's settings: a test keeps its own.
        QStandardPaths::setTestModeEnabled(true);
        forgetPlacement();
        RefusingPage::resetAnswers();
    }
    void TearDown() override
    {
        // The window is destroyed while test mode is still on, and the clear after that also drops
        // whatever it saved on the way.
        window.reset();
        forgetPlacement();
        QStandardPaths::setTestModeEnabled(false);
        ShellFixture::TearDown();
    }
    static void forgetPlacement()
    {
        // Clears the ini the window's placement is kept in, under the application name given here.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qvr"), QStringLiteral("qvr")).clear();
    }
    std::unique_ptr<MainWindow> window;
};

// The five selection-management items, which the role rule turns on or off together.
const QStringList kSelectionItems{QStringLiteral("提名单位列表"), QStringLiteral("遴选单位信息"),
                                  QStringLiteral("遴选委员会"), QStringLiteral("遴选分组"), QStringLiteral("遴选意见")};

} // namespace

TEST_F(MainWindowTest, NavigationBarFollowsThePageTable)
{
    // Channel 3 with no nominating unit named: every item is enabled, so the full table shows.
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    openWindow();
    widgets::NavBar* bar = window->navBar();
    ASSERT_EQ(bar->groupCount(), 4);
    EXPECT_EQ(bar->groupCaption(0), QStringLiteral("候选人提名"));
    EXPECT_EQ(bar->groupCaption(1), QStringLiteral("遴选管理"));
    EXPECT_EQ(bar->groupCaption(2), QStringLiteral("打印功能"));
    EXPECT_EQ(bar->groupCaption(3), QStringLiteral("系统功能"));
    // Thirteen items in group order: two nomination items, the five selection items and six
    // printing and system items.
    EXPECT_EQ(itemCaptions(),
              (QStringList{QStringLiteral("候选人列表"), QStringLiteral("新增候选人")} + kSelectionItems
               + QStringList{QStringLiteral("打印候选人名单"), QStringLiteral("打印提名书"), QStringLiteral("统计分析"),
                             QStringLiteral("数据存盘"), QStringLiteral("数据读取"), QStringLiteral("系统设置")}));
    // A new window holds a single tab, the home page.
    EXPECT_EQ(window->tabBar()->count(), 1);
    EXPECT_EQ(window->tabBar()->tabText(0), QStringLiteral("首页"));
}

TEST_F(MainWindowTest, StatusBarUnderThePagesNamesTheDatabaseInUse)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    openWindow();
    auto* statusBar = window->findChild<QStatusBar*>();
    ASSERT_NE(statusBar, nullptr);
    EXPECT_TRUE(statusBar->isVisible());
    // Both rectangles are mapped into window coordinates so their edges can be compared.
    const QRect bar(statusBar->mapTo(window.get(), QPoint(0, 0)), statusBar->size());
    const QRect pages(window->contentPanel()->mapTo(window.get(), QPoint(0, 0)), window->contentPanel()->size());
    EXPECT_GE(bar.top(), pages.bottom());
    EXPECT_EQ(bar.left(), pages.left());
    EXPECT_GE(bar.height(), statusBar->sizeHint().height());
    QStringList texts;
    for (const QLabel* label : statusBar->findChildren<QLabel*>())
        texts << label->text();
    // The path is compared in native separators, as the label shows it.
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QDir::toNativeSeparators(databasePath)))
        << texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowTest, RoleRuleDisablesSelectionItemsForNominatingInstallations)
{
    const struct {
        const char* channel;
        const char* namedUnit;
        bool selectionEnabled;
    } cases[] = {{"1", "0", false}, {"3", "1", false}, {"3", "0", true}};
    for (const auto& c : cases) {
        setSetting(QStringLiteral("遴选部门类别ID"), QString::fromUtf8(c.channel));
        setSetting(QStringLiteral("是否提名单位"), QString::fromUtf8(c.namedUnit));
        openWindow();
        const QStringList enabled = itemCaptions(true);
        for (const QString& item : kSelectionItems)
            EXPECT_EQ(enabled.contains(item), c.selectionEnabled) << c.channel << "/" << c.namedUnit;
        // 13 items in all, or 8 when the five selection items are off.
        EXPECT_EQ(enabled.size(), c.selectionEnabled ? 13 : 8) << c.channel << "/" << c.namedUnit;
        // Each case needs a fresh window, since the rule is applied when the window is built.
        window.reset();
    }
}

TEST_F(MainWindowTest, FirstRunEndsTheProgramWhenNoChannelIsChosen)
{
    int dialogs = 0;
    // The fixture's settings have no channel, so showing the window opens the settings dialog,
    // which the hook rejects.
    widgets::setDialogHook([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    window = std::make_unique<MainWindow>();
    QSignalSpy end(window.get(), &MainWindow::applicationEndRequested);
    QStringList toldBeforeTheEnd;
    // The messages are copied at the moment the end is requested, so this proves the user was told
    // before, not after.
    QObject::connect(window.get(), &MainWindow::applicationEndRequested, [&] { toldBeforeTheEnd = messages; });
    window->show();
    // Exactly one dialog and one end request, with no retry loop.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(end.count(), 1);
    // The program does not end without a word: the user is told why, and what to do.
    ASSERT_EQ(toldBeforeTheEnd.size(), 1);
    EXPECT_TRUE(toldBeforeTheEnd.first().contains(QStringLiteral("提名途径")));
    EXPECT_TRUE(toldBeforeTheEnd.first().contains(QStringLiteral("退出")));
}

TEST_F(MainWindowTest, FirstRunKeepsRunningOnceAChannelIsSaved)
{
    widgets::setDialogHook([&](QDialog& dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* page = dialog.findChild<SettingsPage*>();
        auto* channels = child<QComboBox>(*page, "channelList");
        // Chooses the channel whose item data is 3.
        channels->setCurrentIndex(channels->findData(3));
        auto* namedUnit = child<QCheckBox>(*page, "namedUnitCheck");
        // Clicks 8 pixels in from the left edge, so the click lands on the box itself.
        QTest::mouseClick(namedUnit, Qt::LeftButton, {}, QPoint(8, namedUnit->height() / 2)); // on its box
        auto* unitName = child<QLineEdit>(*page, "unitNameEdit");
        unitName->setFocus();
        QTest::keyClicks(unitName, QStringLiteral("Unit A"));
        // Queues a yes for the question the save asks next.
        answer({true});
        QTest::mouseClick(child<QAbstractButton>(*page, "saveButton"), Qt::LeftButton);
        // The dialog's own result is returned, so the window sees the save as the user made it.
        return dialog.result();
    });
    window = std::make_unique<MainWindow>();
    QSignalSpy end(window.get(), &MainWindow::applicationEndRequested);
    window->show();
    EXPECT_EQ(end.count(), 0);
    EXPECT_EQ(dataModule->setting(QStringLiteral("遴选部门类别ID")), QStringLiteral("3"));
    // A nominating unit of channel 3: the selection items are off.
    EXPECT_EQ(itemCaptions(true).size(), 8);
    // The home page says so at once, not after the next start.
    auto* home = qobject_cast<IndexPage*>(window->currentPage());
    ASSERT_NE(home, nullptr);
    // The expected line is built from the channel's name as the dictionary holds it.
    const QString channel = scalar(QStringLiteral("SELECT 名称 FROM 字典提名渠道 WHERE ID = 3")).toString();
    const QStringList lines = home->summaryLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("提名途径：") + channel)) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("提名单位：Unit A"))) << lines.join(u'|').toStdString();
}

TEST_F(MainWindowTest, APageThatRefusesToBeLeftKeepsItsTab)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    registerPage(QStringLiteral("拒绝"), QStringLiteral("候选人提名"), QStringLiteral("拒绝离开"),
                 pageClass<RefusingPage>(), -1, {PageUsage::Any}, false);
    openWindow();
    // Opens in the current tab and passes 42, which the page must keep as its argument.
    window->openPage(QStringLiteral("拒绝"), 42, false);
    BasePage* refusing = window->currentPage();
    ASSERT_NE(qobject_cast<RefusingPage*>(refusing), nullptr);
    EXPECT_EQ(refusing->pageArgument(), 42);

    // Showing another page in the same tab asks the refusing page, which says no, so page and tab
    // title stay.
    window->showPage(QStringLiteral("候选人列表"), false);
    EXPECT_EQ(window->currentPage(), refusing);
    EXPECT_EQ(window->tabBar()->tabText(0), QStringLiteral("拒绝离开"));

    // The settings item opens a dialog and leaves the tab alone.
    int dialogs = 0;
    widgets::setDialogHook([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    // The settings item is looked up by caption in the page table, as a click on it would be.
    window->openNavigationItem(pageInfoIndex(findPageInfo(QStringLiteral("系统设置"))));
    EXPECT_EQ(dialogs, 1);
    // A rejected settings dialog leaves the tab and its page as they were.
    EXPECT_EQ(window->currentPage(), refusing);
}

TEST_F(MainWindowTest, ClosingTheWindowAsksEveryPageStillAliveAndARefusalKeepsItOpen)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    registerPage(QStringLiteral("拒绝"), QStringLiteral("候选人提名"), QStringLiteral("拒绝离开"),
                 pageClass<RefusingPage>(), -1, {PageUsage::Any}, false);
    const struct {
        const char* where;
        bool newTab;
    } cases[] = {{"in another tab", true}, {"covered in the same tab", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        openWindow();
        window->openPage(QStringLiteral("拒绝"), 0, c.newTab);
        // Lets the page be left for once, so it stays alive behind the list page; then it refuses
        // again with a fresh count.
        RefusingPage::refuses = false;
        window->showPage(QStringLiteral("候选人列表"), c.newTab); // the refusing page is left behind, alive
        RefusingPage::refuses = true;
        RefusingPage::asked = 0;

        // Closing asks that page once, and its refusal keeps the window open.
        EXPECT_FALSE(window->close());
        EXPECT_EQ(RefusingPage::asked, 1);
        EXPECT_TRUE(window->isVisible());
        // The page that asked is the one in view.
        const auto* refusing = window->findChild<RefusingPage*>();
        ASSERT_NE(refusing, nullptr);
        // The page that refused is brought into view, even from another tab or from under the
        // list.
        EXPECT_TRUE(refusing->isVisible());

        // With the page agreeing, the same close goes through.
        RefusingPage::refuses = false;
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        window.reset();
    }
}

TEST_F(MainWindowTest, FirstOpensMaximisedThenWhereItWasClosed)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    openWindow();
    // No placement is saved yet, so the first window opens maximised.
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    window->showNormal();
    window->setGeometry(40, 50, 700, 500);
    const QRect closedAt = window->geometry();
    // Closing is what saves the placement read by the next window.
    ASSERT_TRUE(window->close());
    window.reset();

    openWindow();
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    // The saved size and position come back, not maximised.
    EXPECT_EQ(window->geometry().size(), closedAt.size());
    EXPECT_EQ(window->geometry().topLeft(), closedAt.topLeft());

    // Closed on a larger screen: it opens cut to this one, its bottom in reach.
    window->setGeometry(0, 0, 3000, 2000);
    ASSERT_TRUE(window->close());
    window.reset();
    openWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The reopened geometry must lie wholly inside the primary screen's available area.
    EXPECT_TRUE(available.contains(window->geometry()))
        << window->geometry().width() << "x" << window->geometry().height();
}

TEST_F(MainWindowTest, TheNavigationFitsASmallScreenWithoutScrolling)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    openWindow();
    window->showNormal();
    // A 1366×768 screen less the title bar and a panel.
    window->resize(1366, 700);
    widgets::NavBar* nav = window->navBar();
    // The layout follows the resize in the event loop: wait until it has settled, not for a time.
    (void)QTest::qWaitFor([nav] { return nav->isCompact() && nav->verticalScrollBar()->maximum() == 0; });
    EXPECT_TRUE(nav->isCompact());
    EXPECT_EQ(nav->verticalScrollBar()->maximum(), 0) << "the navigation bar scrolls";
    QToolButton* settings = nullptr;
    // Finds the settings button by its caption; it is the last item, the one most likely to fall
    // off a short bar.
    for (QToolButton* button : nav->findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("系统设置"))
            settings = button;
    ASSERT_NE(settings, nullptr);
    const QRect shown = QRect(settings->mapTo(nav->viewport(), QPoint(0, 0)), settings->size());
    // The button must sit wholly inside the viewport, with no scrolling needed to reach it.
    EXPECT_TRUE(nav->viewport()->rect().contains(shown))
        << shown.y() << "+" << shown.height() << " in " << nav->viewport()->height();

    // Room enough: the large icons come back.
    window->resize(1366, 1400);
    // At 1400 pixels high the bar must leave compact mode once the layout settles.
    EXPECT_TRUE(QTest::qWaitFor([nav] { return !nav->isCompact(); }));
}

TEST_F(MainWindowTest, TheTitleNamesThePageAndTheProgramOnce)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    openWindow();
    window->showPage(QStringLiteral("候选人列表"), false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("候选人列表 - ") + widgets::applicationTitle());
    // The program's title appears once, however pages change.
    EXPECT_EQ(window->windowTitle().count(widgets::applicationTitle()), 1);
}

TEST_F(MainWindowTest, TheHomePageSaysWhereTheUserStandsAndLinksTheMainActions)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
    setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
    setSetting(QStringLiteral("提名单位名称"), QStringLiteral("北方工业大学"));
    setSetting(QStringLiteral("提名年份"), QStringLiteral("2011"));
    // Inserts three candidates, one of them flagged deleted, so the home page must count two.
    for (const char* deleted : {"否", "否", "是"})
        dataModule->connection()->execute(QStringLiteral("INSERT INTO 候选人 (姓名, 是否删除) VALUES ('某', :d)"),
                                          {{QStringLiteral("d"), QString::fromUtf8(deleted)}});
    openWindow();
    auto* home = qobject_cast<IndexPage*>(window->currentPage());
    ASSERT_NE(home, nullptr);
    const QStringList lines = home->summaryLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("提名年度：2011"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("提名单位：北方工业大学"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("候选人：2 人"))) << lines.join(QLatin1Char('|')).toStdString();
    // The link opens its page in the home page's tab.
    home->followLink(QStringLiteral("新增候选人"));
    EXPECT_EQ(window->tabBar()->tabText(0), QStringLiteral("新增候选人"));
}

TEST_F(MainWindowTest, AReplacedPageIsFreedUnlessItHoldsUnsavedWork)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    registerPage(QStringLiteral("拒绝"), QStringLiteral("候选人提名"), QStringLiteral("拒绝离开"),
                 pageClass<RefusingPage>(), -1, {PageUsage::Any}, false);
    openWindow();
    QPointer<BasePage> home = window->currentPage();
    window->showPage(QStringLiteral("候选人列表"), false);
    EXPECT_EQ(window->tabBar()->tabText(0), QStringLiteral("候选人列表"));
    EXPECT_EQ(window->currentPage()->metaObject()->className(), QByteArray("qvr::CandidateListPage"));
    // Pages are freed through deleteLater, so the deferred deletes must run before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(home.isNull()) << "a page with nothing unsaved stayed alive";

    // Work not saved keeps its page alive under the next one, until the window goes.
    window->openPage(QStringLiteral("拒绝"), 0, false);
    QPointer<BasePage> unsaved = window->currentPage();
    RefusingPage::unsaved = true;
    // The page reports unsaved work, so replacing it keeps it alive, hidden, instead of freeing
    // it.
    window->openPage(QStringLiteral("候选人列表"), 0, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Answers go back to the default before the window is destroyed.
    RefusingPage::unsaved = false;
    ASSERT_FALSE(unsaved.isNull());
    EXPECT_FALSE(unsaved->isVisible());
    window.reset();
    // A page kept for its unsaved work still goes with the window.
    EXPECT_TRUE(unsaved.isNull());
}

TEST_F(MainWindowTest, SplashHandsOverAndEndsTheProgramWhenTheMainWindowCloses)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    SplashWindow splash;
    splash.show();
    auto* main = new MainWindow; // owned by the main-window list from here on
    QPointer<MainWindow> watched = main;
    QSignalSpy end(&splash, &SplashWindow::programEnd);

    // A click on the splash hands over to the main window and hides the splash.
    QTest::mouseClick(&splash, Qt::LeftButton);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(splash.watchingMainWindows());

    // With a main window still open, this must neither free it nor end the program.
    splash.closeWhenNoMainWindowIsLeft(); // the main window is still open
    EXPECT_FALSE(watched.isNull());
    EXPECT_EQ(end.count(), 0);

    main->close();
    splash.closeWhenNoMainWindowIsLeft();
    // Once the last main window is closed, it is freed and programEnd is emitted exactly once.
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(end.count(), 1);
}

#include "main_window_test.moc"
