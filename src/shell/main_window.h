#pragma once

#include "navigator.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QStatusBar;
class QTabBar;

namespace qvr::widgets {
class NavBar;
}

namespace qvr {

class BasePage;

// The main window: the navigation bar with the organisation's labels on the left, the
// tab with the current page on the right, under it a status bar naming the database in use.
class MainWindow
    : public QWidget
    , public Navigator {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The program's main window while one exists.
    static MainWindow* instance();

    // Navigator.
    void showPage(const QString& pageId, bool newTab) override;
    void openPage(const QString& pageId, int pageArgument, bool newTab) override;
    void applyRoleToNavigation() override;
    QList<BasePage*> openPages() const override;
    void closeAllPages() override;

    // Shows a registered page in a modal dialog; returns the dialog's result.
    int showDialog(const QString& pageId);
    // What a click on a navigation item does: the item's page as a dialog or in the tab.
    void openNavigationItem(int itemId);

    widgets::NavBar* navBar() const { return m_navBar; }
    QTabBar* tabBar() const { return m_tabBar; }
    QWidget* contentPanel() const { return m_contentPanel; }
    QStatusBar* statusBar() const { return m_statusBar; }
    // The status bar's permanent text: which database file the program works on.
    QLabel* databaseLabel() const { return m_databaseLabel; }
    // The page of the selected tab.
    BasePage* currentPage() const;

signals:
    // The first-run rule found no channel after the settings dialog: the program ends.
    void applicationEndRequested();
    // A double click on an organisation label: show the splash window again.
    void splashRequested();

protected:
    void showEvent(QShowEvent* event) override;
    // Every page still alive is asked first, as leaving it would ask; one refusal keeps the
    // program open on that page.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every page alive: the current one first, then the other tabs', then covered ones.
    QList<BasePage*> livePages() const;
    void showPageInTitle();
    void restorePlacement();
    void savePlacement();
    void bringForward(BasePage* page);
    void buildNavigation();
    void checkRoleOnFirstShow();
    void placePage(const QString& pageId, int pageArgument, bool newTab);
    void leaveTab();
    void enterTab();
    void attachPage(BasePage* page);
    void detachPage(BasePage* page);
    void showDatabasePath();

    widgets::NavBar* m_navBar;
    QLabel* m_organisationLabel;
    QLabel* m_addressLabel;
    QLabel* m_postcodeLabel;
    QTabBar* m_tabBar;
    QWidget* m_contentPanel;
    QStatusBar* m_statusBar;
    QLabel* m_databaseLabel;
    int m_previousTab = -1;
    bool m_shown = false;
};

} // namespace qvr
