#include "main_window.h"

#include "base_page.h"
#include "page_registry.h"
#include "role_rule.h"
#include "system_helpers.h"

#include "widgets/dialogs.h"
#include "widgets/images.h"
#include "widgets/message_box.h"
#include "widgets/nav_bar.h"
#include "widgets/shared_look.h"

#include <QDialog>
#include <QGuiApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace qvr {

namespace {
MainWindow* sharedWindow = nullptr;
} // namespace

MainWindow* MainWindow::instance()
{
    return sharedWindow;
}

namespace {
BasePage* pageOfTab(const QTabBar* tabs, int index)
{
    if (index < 0 || index >= tabs->count())
        return nullptr;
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
        label->installEventFilter(this);
        left->addWidget(label);
    }
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setExpanding(false);
    m_contentPanel = new QWidget(this);
    new QGridLayout(m_contentPanel);
    m_contentPanel->layout()->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_tabBar);
    right->addWidget(m_contentPanel, 1);
    layout->addLayout(right, 1);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int) {
        leaveTab();
        enterTab();
    });
    m_navBar->onLinkClick = [this](int tag) { widgets::runGuarded([&] { openNavigationItem(tag); }); };
    sharedWindow = this;
    buildNavigation();
}

MainWindow::~MainWindow()
{
    // Pages of the tabs; covered pages go with the panel.
    for (int i = 0; i < m_tabBar->count(); ++i)
        delete pageOfTab(m_tabBar, i);
    if (sharedWindow == this)
        sharedWindow = nullptr;
}

void MainWindow::buildNavigation()
{
    registerMainWindow(this);
    setWindowTitle(widgets::applicationTitle());
    resize(933, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    QHash<QString, int> groups;
    auto& registry = pageRegistry();
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i]->parent == QLatin1String("TOP"))
            groups.insert(registry[i]->id, m_navBar->addGroup(registry[i]->name, int(i)));
    for (size_t i = 0; i < registry.size(); ++i) {
        const PageInfo& info = *registry[i];
        if (info.tag >= 0 && groups.contains(info.parent))
            m_navBar->addItem(groups.value(info.parent), info.name, widgets::largeImage(info.iconIndex), int(i));
    }
    showPage(QStringLiteral("TOP"), true);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        widgets::runGuarded([this] { checkRoleOnFirstShow(); });
    }
}

void MainWindow::checkRoleOnFirstShow()
{
    if (settingAsInteger(QStringLiteral("遴选部门类别ID")) >= 1) {
        applyRoleToNavigation();
        return;
    }
    showDialog(QStringLiteral("系统设置"));
    if (settingAsInteger(QStringLiteral("遴选部门类别ID")) < 1)
        emit applicationEndRequested();
}

void MainWindow::openNavigationItem(int itemTag)
{
    const PageInfo* info = pageInfoAt(itemTag);
    if (!info)
        return;
    debugTrace(QStringLiteral("选择页面: %1 - %2").arg(itemTag).arg(info->id));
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
        if (BasePage* current = currentPage(); current && !current->canClose())
            return;
    }
    placePage(pageId, info->tag, newTab);
}

void MainWindow::openPage(const QString& pageId, int tag, bool newTab)
{
    if (!findPageInfo(pageId))
        return;
    placePage(pageId, tag, newTab);
}

void MainWindow::placePage(const QString& pageId, int tag, bool newTab)
{
    const PageInfo* info = findPageInfo(pageId);
    BasePage* page = createPage(info->pageClass, tag);
    if (newTab) {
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
        if (BasePage* previous = currentPage())
            previous->hide(); // stays alive, covered: its own handler may still be running
        attachPage(page);
        m_tabBar->setTabText(index, info->name);
        m_tabBar->setTabData(index, QVariant::fromValue<QObject*>(page));
    }
    setWindowTitle(widgets::applicationTitle() + QStringLiteral(" - ") + m_tabBar->tabText(m_tabBar->currentIndex()));
}

void MainWindow::attachPage(BasePage* page)
{
    page->setParent(m_contentPanel);
    static_cast<QGridLayout*>(m_contentPanel->layout())->addWidget(page, 0, 0);
    page->show();
    page->raise();
}

void MainWindow::detachPage(BasePage* page)
{
    m_contentPanel->layout()->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
}

int MainWindow::showDialog(const QString& pageId)
{
    const PageInfo* info = findPageInfo(pageId);
    if (!info)
        return QDialog::Rejected;
    QDialog dialog(this);
    dialog.setWindowTitle(info->name);
    dialog.setFont(font());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    BasePage* page = createPage(info->pageClass, 0);
    page->setParent(&dialog);
    layout->addWidget(page);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    return widgets::execDialog(dialog);
}

void MainWindow::applyRoleToNavigation()
{
    for (int item = 0; item < m_navBar->itemCount(); ++item) {
        const PageInfo* info = pageInfoAt(m_navBar->itemTag(item));
        if (info)
            m_navBar->setItemEnabled(item, navigationItemEnabled(info->usage));
    }
}

void MainWindow::leaveTab()
{
    if (BasePage* previous = pageOfTab(m_tabBar, m_previousTab))
        detachPage(previous);
}

void MainWindow::enterTab()
{
    m_previousTab = m_tabBar->currentIndex();
    if (BasePage* page = currentPage())
        attachPage(page);
    setWindowTitle(widgets::applicationTitle() + QStringLiteral(" - ") + m_tabBar->tabText(m_tabBar->currentIndex()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == m_organisationLabel || watched == m_addressLabel || watched == m_postcodeLabel)) {
        emit splashRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qvr
