/*
 * The main window: a navigation bar built from the page registry on the left, and a tab bar over a
 * content panel on the right. Each tab stores its page pointer in its tab data, and only the
 * current tab's page is a child of the panel; switching tabs detaches the previous page (parent
 * null) and attaches the new one. ShowPage() opens a page either in a new tab or in place of the
 * current one after its CloseQuery(), and ShowDialog() runs a page in a modal dialog. The global
 * FormMain points at the window while it exists.
 */
#include "form_main.h"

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

// Set in the constructor and cleared in the destructor only if it still points at that window.
TFormMain* FormMain = nullptr;

namespace {
TBasePage* pageOfTab(const QTabBar* tabs, int index)
{
    // An index of -1, with no tab current, yields null.
    if (index < 0 || index >= tabs->count())
        return nullptr;
    // The page is stored in the tab data as QObject*; the cast gives null for anything else.
    return qobject_cast<TBasePage*>(tabs->tabData(index).value<QObject*>());
}
} // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent)
{
    setFont(mainWindowFont());
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    dxNavBarMain = new widgets::NavBar(this);
    dxNavBarMain->setFixedWidth(150);
    left->addWidget(dxNavBarMain, 1);
    LabelInfo1 = new QLabel(QStringLiteral("Qelmar院士增选工作办公室"), this);
    LabelInfo2 = new QLabel(QStringLiteral("地址：北京市海淀区学院路 8 号"), this);
    LabelInfo3 = new QLabel(QStringLiteral("邮编：100083"), this);
    for (QLabel* label : {LabelInfo1, LabelInfo2, LabelInfo3}) {
        label->setFont(widgets::pixelFont(QStringLiteral("宋体"), 12));
        label->setWordWrap(true);
        label->setMaximumWidth(150);
        // Each of the three labels is filtered, so a double-click on any of them emits
        // splashRequested().
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->installEventFilter(this);
        left->addWidget(label);
    }
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    TabControlMain = new QTabBar(this);
    TabControlMain->setExpanding(false);
    PanelContent = new QWidget(this);
    // A grid layout lets every page share cell (0, 0), so covered pages stack under the current
    // one.
    new QGridLayout(PanelContent);
    PanelContent->layout()->setContentsMargins(0, 0, 0, 0);
    right->addWidget(TabControlMain);
    right->addWidget(PanelContent, 1);
    layout->addLayout(right, 1);

    // Both run on each change: the page of m_previousTab is detached before the new current page
    // is attached.
    connect(TabControlMain, &QTabBar::currentChanged, this, [this](int) {
        TabControlMainChanging();
        TabControlMainChange();
    });
    dxNavBarMain->onLinkClick = [this](int tag) { widgets::runGuarded([&] { dxNavBarMainLinkClick(tag); }); };
    FormMain = this;
    // Runs last, after FormMain is set, because it opens the first page.
    FormCreate();
}

TFormMain::~TFormMain()
{
    // Pages of the tabs; covered pages go with the panel.
    for (int i = 0; i < TabControlMain->count(); ++i)
        delete pageOfTab(TabControlMain, i);
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::FormCreate()
{
    RegisterMainWindow(this);
    setWindowTitle(widgets::applicationTitle());
    resize(933, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    QHash<QString, int> groups;
    auto& registry = PageRegistry();
    // Two passes: groups come first, so an item finds its group even when the group is listed
    // after it. Each nav entry's tag is its registry index.
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i]->Parent == QLatin1String("TOP"))
            groups.insert(registry[i]->ID, dxNavBarMain->addGroup(registry[i]->Name, int(i)));
    for (size_t i = 0; i < registry.size(); ++i) {
        const TPageInfo& info = *registry[i];
        // Pages with a negative Tag get no navigation item.
        if (info.Tag >= 0 && groups.contains(info.Parent))
            dxNavBarMain->addItem(groups.value(info.Parent), info.Name, widgets::largeImage(info.IconIndex), int(i));
    }
    // The first page opens in a tab of its own.
    ShowPage(QStringLiteral("TOP"), true);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow() runs only on the first show.
    if (!m_shown) {
        m_shown = true;
        widgets::runGuarded([this] { FormShow(); });
    }
}

void TFormMain::FormShow()
{
    // A value below 1 counts as not set up: the settings dialog opens, and if it is still below 1
    // the application is asked to end.
    if (SettingAsInteger(QStringLiteral("遴选部门类别ID")) >= 1) {
        UpdateInterfaceForUserChange();
        return;
    }
    ShowDialog(QStringLiteral("系统设置"));
    if (SettingAsInteger(QStringLiteral("遴选部门类别ID")) < 1)
        emit applicationEndRequested();
}

void TFormMain::dxNavBarMainLinkClick(int itemTag)
{
    const TPageInfo* info = PageInfoAt(itemTag);
    if (!info)
        return;
    DebugTrace(QStringLiteral("选择页面: %1 - %2").arg(itemTag).arg(info->ID));
    if (info->ModalDialog)
        ShowDialog(info->ID);
    else
        ShowPage(info->ID, false);
}

TBasePage* TFormMain::currentPage() const
{
    return pageOfTab(TabControlMain, TabControlMain->currentIndex());
}

void TFormMain::ShowPage(const QString& ID, bool NewTab)
{
    const TPageInfo* info = FindPageInfo(ID);
    if (!info)
        return;
    if (!NewTab) {
        // A false CloseQuery() keeps the current page and opens nothing.
        if (TBasePage* current = currentPage(); current && !current->CloseQuery())
            return;
    }
    placePage(ID, info->Tag, NewTab);
}

void TFormMain::NewPage(const QString& ID, int ATag, bool NewTab)
{
    // Unlike ShowPage(), this skips CloseQuery() and uses the caller's tag.
    if (!FindPageInfo(ID))
        return;
    placePage(ID, ATag, NewTab);
}

void TFormMain::placePage(const QString& ID, int tag, bool newTab)
{
    const TPageInfo* info = FindPageInfo(ID);
    TBasePage* page = createPage(info->PageClass, tag);
    if (newTab) {
        // The page of the current tab is detached but stays referenced by its tab's data.
        if (TBasePage* current = currentPage())
            detachPage(current);
        attachPage(page);
        // Blocked so currentChanged does not also run the detach/attach pair; m_previousTab is set
        // by hand.
        const QSignalBlocker blocker(TabControlMain);
        const int index = TabControlMain->addTab(info->Name);
        TabControlMain->setTabData(index, QVariant::fromValue<QObject*>(page));
        TabControlMain->setCurrentIndex(index);
        m_previousTab = index;
    } else {
        const int index = TabControlMain->currentIndex();
        // The replaced page stays a child of the panel but leaves the tab data, so it goes with
        // the panel.
        if (TBasePage* previous = currentPage())
            previous->hide(); // stays alive, covered: its own handler may still be running
        attachPage(page);
        TabControlMain->setTabText(index, info->Name);
        TabControlMain->setTabData(index, QVariant::fromValue<QObject*>(page));
    }
    setWindowTitle(widgets::applicationTitle() + QStringLiteral(" - ") + TabControlMain->tabText(TabControlMain->currentIndex()));
}

void TFormMain::attachPage(TBasePage* page)
{
    page->setParent(PanelContent);
    static_cast<QGridLayout*>(PanelContent->layout())->addWidget(page, 0, 0);
    page->show();
    // Raised above any covered pages in the same grid cell.
    page->raise();
}

void TFormMain::detachPage(TBasePage* page)
{
    PanelContent->layout()->removeWidget(page);
    page->hide();
    // A null parent keeps the page alive apart from the panel; its tab's data refers to it.
    page->setParent(nullptr);
}

int TFormMain::ShowDialog(const QString& ID)
{
    const TPageInfo* info = FindPageInfo(ID);
    if (!info)
        return QDialog::Rejected;
    QDialog dialog(this);
    dialog.setWindowTitle(info->Name);
    dialog.setFont(font());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is parented to the stack dialog and is destroyed with it when the method returns.
    TBasePage* page = createPage(info->PageClass, 0);
    page->setParent(&dialog);
    layout->addWidget(page);
    // SetFixedSize makes the dialog take the page's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    return widgets::execDialog(dialog);
}

void TFormMain::UpdateInterfaceForUserChange()
{
    // Each nav item is enabled by its page's Usage through NavigationItemEnabled().
    for (int item = 0; item < dxNavBarMain->itemCount(); ++item) {
        const TPageInfo* info = PageInfoAt(dxNavBarMain->itemTag(item));
        if (info)
            dxNavBarMain->setItemEnabled(item, NavigationItemEnabled(info->Usage));
    }
}

void TFormMain::TabControlMainChanging()
{
    // A stale m_previousTab out of range gives null, so nothing is detached.
    if (TBasePage* previous = pageOfTab(TabControlMain, m_previousTab))
        detachPage(previous);
}

void TFormMain::TabControlMainChange()
{
    m_previousTab = TabControlMain->currentIndex();
    if (TBasePage* page = currentPage())
        attachPage(page);
    setWindowTitle(widgets::applicationTitle() + QStringLiteral(" - ") + TabControlMain->tabText(TabControlMain->currentIndex()));
}

void TFormMain::LabelInfo1DblClick()
{
    emit splashRequested();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == LabelInfo1 || watched == LabelInfo2 || watched == LabelInfo3)) {
        LabelInfo1DblClick();
        // True consumes the double-click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qvr
