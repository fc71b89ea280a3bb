/*
 * Builds the program's main window and manages its pages. The navigation bar is filled from the
 * page registry and opens pages either in a modal dialog or in the tab bar, where each tab holds
 * its page as tab data. Only the current tab's page is attached to the content panel's single grid
 * cell; switching tabs detaches the old page and attaches the new one, and a replaced page with
 * unsaved changes stays in the panel, hidden. The window registers itself as the program's
 * navigator and shared instance, checks on first show that a nomination channel is set, and saves
 * and restores its geometry per user.
 */
#include "main_window.h"

#include "base_page.h"
#include "core/trace.h"
#include "index_page.h"
#include "page_registry.h"
#include "role_rule.h"

#include "data/data_module.h"
#include "widgets/dialogs.h"
#include "widgets/images.h"
#include "widgets/message_box.h"
#include "widgets/nav_bar.h"
#include "widgets/shared_look.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace qvr {

namespace {
// Set by the constructor, and cleared by the destructor only if it still points at that window.
MainWindow* sharedWindow = nullptr;
} // namespace

MainWindow* MainWindow::instance()
{
    return sharedWindow;
}

namespace {
// Per user, beside the program's other settings of the desktop (not in the database, which
// several people may share).
QSettings placementSettings()
{
    // Each call builds a new QSettings on the same INI file; a value set on it is written when the
    // object is destroyed.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qvr"), QStringLiteral("qvr"));
}

BasePage* pageOfTab(const QTabBar* tabs, int index)
{
    if (index < 0 || index >= tabs->count())
        return nullptr;
    // A tab's data holds its page as QObject*. The cast gives null for any other object, and an
    // index out of range, including -1 for no current tab, gives null too.
    return qobject_cast<BasePage*>(tabs->tabData(index).value<QObject*>());
}
} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setFont(mainWindowFont());
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_navBar = new widgets::NavBar(this);
    m_navBar->setFixedWidth(150);
    left->addWidget(m_navBar, 1);
    m_organisationLabel = new QLabel(QStringLiteral("Qelmar院士增选工作办公室"), this);
    m_addressLabel = new QLabel(QStringLiteral("地址：北京市海淀区学院路 8 号"), this);
    m_postcodeLabel = new QLabel(QStringLiteral("邮编：100083"), this);
    for (QLabel* label : {m_organisationLabel, m_addressLabel, m_postcodeLabel}) {
        label->setFont(widgets::pixelFont(QStringLiteral("宋体"), 12));
        label->setWordWrap(true);
        label->setMaximumWidth(150);
        label->setAttribute(Qt::WA_TranslucentBackground);
        // The window filters the labels' events, so a double click on any of them requests the
        // splash window (see eventFilter).
        label->installEventFilter(this);
        left->addWidget(label);
    }
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setExpanding(false);
    m_contentPanel = new QWidget(this);
    // Every attached page goes into cell 0,0 of this grid, so pages overlap and raise() decides
    // which one is seen.
    new QGridLayout(m_contentPanel);
    m_contentPanel->layout()->setContentsMargins(0, 0, 0, 0);
    // The status bar sits under the pages only: the navigation keeps the window's full height.
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_databaseLabel = new QLabel(m_statusBar);
    m_databaseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusBar->addWidget(m_databaseLabel, 1);
    showDatabasePath();
    right->addWidget(m_tabBar);
    right->addWidget(m_contentPanel, 1);
    right->addWidget(m_statusBar);
    layout->addLayout(right, 1);

    // When this runs, m_previousTab still names the old tab for leaveTab; enterTab then records
    // the new one.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int) {
        leaveTab();
        enterTab();
    });
    QObject::connect(m_navBar, &widgets::NavBar::itemClicked, this,
                     [this](int itemId) { widgets::runGuarded([&] { openNavigationItem(itemId); }); });
    sharedWindow = this;
    // Both registrations come before buildNavigation, so the first page created there already gets
    // this window from navigator().
    setNavigator(this);
    buildNavigation();
    restorePlacement();
}

MainWindow::~MainWindow()
{
    // Pages of the tabs; covered pages go with the panel.
    for (int i = 0; i < m_tabBar->count(); ++i)
        delete pageOfTab(m_tabBar, i);
    if (sharedWindow == this)
        sharedWindow = nullptr;
    if (navigator() == this)
        setNavigator(nullptr);
}

// The program may work on a file in the working directory, one named on the command line or
// one in the user's data folder: the window says which.
void MainWindow::showDatabasePath()
{
    // This is called at construction and on every show, so the label follows a connection opened
    // after the window was made.
    const data::Connection* connection = data::DataModule::exists() ? data::DataModule::shared().connection() : nullptr;
    m_databaseLabel->setText(connection ? QStringLiteral("数据库：%1").arg(QDir::toNativeSeparators(connection->path()))
                                        : QStringLiteral("数据库：未打开"));
}

void MainWindow::buildNavigation()
{
    // The window is kept as a QPointer, so the entry becomes null once the window is destroyed.
    registerMainWindow(this);
    setWindowTitle(widgets::applicationTitle());
    resize(933, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The first pass makes a group for each record whose parent is "TOP", keyed by its page ID.
    // The second pass adds each navigation record under its parent's group, and records whose
    // parent is not such a group are left out. Group and item IDs are registry indices, which
    // openNavigationItem maps back with pageInfoAt.
    QHash<QString, int> groups;
    auto& registry = pageRegistry();
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i]->parent == QLatin1String("TOP"))
            groups.insert(registry[i]->id, m_navBar->addGroup(registry[i]->name, int(i)));
    for (size_t i = 0; i < registry.size(); ++i) {
        const PageInfo& info = *registry[i];
        if (info.inNavigation && groups.contains(info.parent))
            m_navBar->addItem(groups.value(info.parent), info.name, widgets::largeImage(info.iconIndex), int(i));
    }
    // This opens the "TOP" page in a first tab; with no record of that ID, showPage returns and
    // the window starts with no tab.
    showPage(QStringLiteral("TOP"), true);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showDatabasePath();
    // m_shown keeps the role check to the first show; later shows only refresh the database path.
    if (!m_shown) {
        m_shown = true;
        widgets::runGuarded([this] { checkRoleOnFirstShow(); });
    }
}

void MainWindow::checkRoleOnFirstShow()
{
    // A channel ID of 1 or more counts as set. Otherwise the settings dialog runs modally first,
    // and the setting is read again after it closes.
    if (settingAsInteger(QStringLiteral("遴选部门类别ID")) >= 1) {
        applyRoleToNavigation();
        return;
    }
    showDialog(QStringLiteral("系统设置"));
    if (settingAsInteger(QStringLiteral("遴选部门类别ID")) < 1) {
        widgets::showMessage(QStringLiteral("尚未设置提名途径，系统无法使用，程序将退出。\n"
                                            "请在下次启动时，在“系统设置”中选择提名途径后点击“保存”。"),
                             widgets::MessageIcon::Information);
        emit applicationEndRequested();
    }
}

void MainWindow::openNavigationItem(int itemId)
{
    // The navigation bar's item ID is the registry index, so an ID outside the registry opens
    // nothing.
    const PageInfo* info = pageInfoAt(itemId);
    if (!info)
        return;
    debugTrace(QStringLiteral("选择页面: %1 - %2").arg(itemId).arg(info->id));
    if (info->modalDialog)
        showDialog(info->id);
    else
        showPage(info->id, false);
}

BasePage* MainWindow::currentPage() const
{
    return pageOfTab(m_tabBar, m_tabBar->currentIndex());
}

void MainWindow::showPage(const QString& pageId, bool newTab)
{
    const PageInfo* info = findPageInfo(pageId);
    if (!info)
        return;
    if (!newTab) {
        // Only a replacement asks the current page; a new tab leaves the current page alive, so it
        // is not asked.
        if (BasePage* current = currentPage(); current && !current->canClose())
            return;
    }
    placePage(pageId, 0, newTab);
}

void MainWindow::openPage(const QString& pageId, int pageArgument, bool newTab)
{
    if (!findPageInfo(pageId))
        return;
    placePage(pageId, pageArgument, newTab);
}

void MainWindow::placePage(const QString& pageId, int pageArgument, bool newTab)
{
    const PageInfo* info = findPageInfo(pageId);
    // If setUp throws, createPage deletes the page and rethrows before anything in the window has
    // changed.
    BasePage* page = createPage(info->pageClass, pageArgument);
    if (newTab) {
        // The current page is detached before the tab is added. Signals are blocked so that
        // currentChanged does not run leaveTab and enterTab on a half-built tab, and m_previousTab
        // is set here by hand instead.
        if (BasePage* current = currentPage())
            detachPage(current);
        attachPage(page);
        const QSignalBlocker blocker(m_tabBar);
        const int index = m_tabBar->addTab(info->name);
        m_tabBar->setTabData(index, QVariant::fromValue<QObject*>(page));
        m_tabBar->setCurrentIndex(index);
        m_previousTab = index;
    } else {
        const int index = m_tabBar->currentIndex();
        if (BasePage* previous = currentPage()) {
            previous->hide();
            // Its own handler may still be running: it goes once that has returned. Work
            // not saved keeps it alive, covered, until the window goes.
            if (!previous->hasUnsavedChanges()) {
                m_contentPanel->layout()->removeWidget(previous);
                previous->deleteLater();
            }
        }
        // The new page takes over the same tab: its text and data are replaced, and the index
        // stays the same.
        attachPage(page);
        m_tabBar->setTabText(index, info->name);
        m_tabBar->setTabData(index, QVariant::fromValue<QObject*>(page));
    }
    showPageInTitle();
    // The focus left with the page replaced (a double-click, Enter, 新增) or stayed in the
    // navigation: what is typed next goes into the new page.
    page->focusFirstField();
}

void MainWindow::attachPage(BasePage* page)
{
    page->setNavigator(this);
    // After reparenting, the page sits in the shared cell over any covered pages, and raise() puts
    // it on top.
    page->setParent(m_contentPanel);
    static_cast<QGridLayout*>(m_contentPanel->layout())->addWidget(page, 0, 0);
    page->show();
    page->raise();
}

void MainWindow::detachPage(BasePage* page)
{
    m_contentPanel->layout()->removeWidget(page);
    page->hide();
    // With no parent, the page is a hidden widget that is reachable only through its tab's data
    // until the tab is shown again.
    page->setParent(nullptr);
}

int MainWindow::showDialog(const QString& pageId)
{
    const PageInfo* info = findPageInfo(pageId);
    // An unknown ID gives Rejected without showing anything.
    if (!info)
        return QDialog::Rejected;
    // The dialog lives on the stack and owns the page, so the page is destroyed when showDialog
    // returns.
    QDialog dialog(this);
    dialog.setWindowTitle(info->name);
    dialog.setFont(font());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    BasePage* page = createPage(info->pageClass, 0);
    page->setNavigator(this);
    page->setParent(&dialog);
    layout->addWidget(page);
    // SetFixedSize sizes the dialog to the page's size hint; adjustSize applies it before the
    // dialog is centred.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    return widgets::execDialog(dialog);
}

void MainWindow::applyRoleToNavigation()
{
    // Items are matched to records through their IDs, which are registry indices; an item whose ID
    // matches no record keeps its state.
    for (int item = 0; item < m_navBar->itemCount(); ++item) {
        const PageInfo* info = pageInfoAt(m_navBar->itemId(item));
        if (info)
            m_navBar->setItemEnabled(item, navigationItemEnabled(info->usage));
    }
    // The home page says who the installation is and links to what it may do.
    for (BasePage* page : openPages())
        if (auto* home = qobject_cast<IndexPage*>(page))
            home->showSummary();
}

void MainWindow::leaveTab()
{
    // m_previousTab may name a tab that no longer exists; pageOfTab then gives null and nothing is
    // detached.
    if (BasePage* previous = pageOfTab(m_tabBar, m_previousTab))
        detachPage(previous);
}

void MainWindow::enterTab()
{
    m_previousTab = m_tabBar->currentIndex();
    if (BasePage* page = currentPage())
        attachPage(page);
    showPageInTitle();
}

// "页面 - 程序名": ending in the program's name, the title is not given the name a second time
// by the window system's own suffix.
void MainWindow::showPageInTitle()
{
    // With no current tab, tabText(-1) is empty, so the title starts with " - ".
    setWindowTitle(m_tabBar->tabText(m_tabBar->currentIndex()) + QStringLiteral(" - ") + widgets::applicationTitle());
}

// The first start fills the screen; later ones come back where the window was closed.
void MainWindow::restorePlacement()
{
    // An empty or unreadable saved value maximises the window instead.
    const QByteArray saved = placementSettings().value(QStringLiteral("主窗口/位置")).toByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // A place saved on a larger screen (or another monitor) must not leave the window's
    // bottom, with its buttons, out of reach.
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // For example, a 1920x1080 geometry at 0,0 restored on a screen whose available area is 0,0 to
    // 1366x728 is cut to 1366x728 at 0,0.
    if (screen && !screen->availableGeometry().contains(frameGeometry()))
        setGeometry(geometry().intersected(screen->availableGeometry()));
}

void MainWindow::savePlacement()
{
    placementSettings().setValue(QStringLiteral("主窗口/位置"), saveGeometry());
}

QList<BasePage*> MainWindow::openPages() const
{
    QList<BasePage*> pages;
    // Tab pages come first, in tab order, followed by the panel's direct children that no tab
    // holds; these are pages replaced while they had unsaved changes.
    for (int i = 0; i < m_tabBar->count(); ++i)
        if (BasePage* page = pageOfTab(m_tabBar, i))
            pages << page;
    for (BasePage* page : m_contentPanel->findChildren<BasePage*>(Qt::FindDirectChildrenOnly))
        if (!pages.contains(page))
            pages << page;
    return pages;
}

void MainWindow::closeAllPages()
{
    const QList<BasePage*> pages = openPages();
    {
        // Signals are blocked so that removing tabs does not run leaveTab and enterTab on pages
        // that are about to be deleted.
        const QSignalBlocker blocker(m_tabBar);
        while (m_tabBar->count() > 0)
            m_tabBar->removeTab(0);
    }
    // Deleting a panel child removes it from the panel; pages of other tabs have no parent and are
    // freed only here.
    qDeleteAll(pages);
}

QList<BasePage*> MainWindow::livePages() const
{
    QList<BasePage*> pages;
    if (BasePage* current = currentPage())
        pages << current;
    for (int i = 0; i < m_tabBar->count(); ++i)
        if (BasePage* page = pageOfTab(m_tabBar, i); page && !pages.contains(page))
            pages << page;
    for (BasePage* page : m_contentPanel->findChildren<BasePage*>(Qt::FindDirectChildrenOnly))
        if (!pages.contains(page))
            pages << page;
    return pages;
}

void MainWindow::bringForward(BasePage* page)
{
    // setCurrentIndex fires currentChanged, which attaches the tab's page. A covered page is in no
    // tab, so it is only shown and raised over the current one.
    for (int i = 0; i < m_tabBar->count(); ++i)
        if (pageOfTab(m_tabBar, i) == page)
            m_tabBar->setCurrentIndex(i);
    if (page->parentWidget() == m_contentPanel) {
        page->show();
        page->raise();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    BasePage* const current = currentPage();
    // Each page is brought into view before canClose is called, so any question it asks appears
    // over its own content. The first refusal ignores the event, which leaves the window open on
    // that page and the placement unsaved.
    for (BasePage* page : livePages()) {
        bringForward(page);
        if (!page->canClose()) {
            event->ignore();
            return;
        }
        // A covered page that had nothing to ask goes back under the current one.
        if (page != current && page->parentWidget() == m_contentPanel && current
            && current->parentWidget() == m_contentPanel) {
            page->hide();
            current->raise();
        }
    }
    savePlacement();
    QWidget::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == m_organisationLabel || watched == m_addressLabel || watched == m_postcodeLabel)) {
        emit splashRequested();
        // Returning true consumes the double click, so the label does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qvr
