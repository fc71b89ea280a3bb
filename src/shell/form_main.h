#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QTabBar;

namespace qvr::widgets {
class NavBar;
}

namespace qvr {

class TBasePage;

// The main window: the navigation bar with the organisation's labels on the left, the
// tab with the current page on the right.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Shows a registered page in a new tab or in place of the current tab's page; the
    // current page is asked first and may refuse.
    void ShowPage(const QString& ID, bool NewTab);
    // As ShowPage with the caller's tag, without asking the current page.
    void NewPage(const QString& ID, int ATag, bool NewTab);
    // Shows a registered page in a modal dialog; returns the dialog's result.
    int ShowDialog(const QString& ID);
    // Applies the role rule to every navigation item.
    void UpdateInterfaceForUserChange();

    widgets::NavBar* navBar() const { return dxNavBarMain; }
    QTabBar* tabControl() const { return TabControlMain; }
    QWidget* contentPanel() const { return PanelContent; }
    // The page of the selected tab.
    TBasePage* currentPage() const;

    void dxNavBarMainLinkClick(int itemTag);
    void LabelInfo1DblClick();

signals:
    // The first-run rule found no channel after the settings dialog: the program ends.
    void applicationEndRequested();
    // A double click on an organisation label: show the splash window again.
    void splashRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void placePage(const QString& ID, int tag, bool newTab);
    void TabControlMainChanging();
    void TabControlMainChange();
    void attachPage(TBasePage* page);
    void detachPage(TBasePage* page);

    widgets::NavBar* dxNavBarMain;
    QLabel* LabelInfo1;
    QLabel* LabelInfo2;
    QLabel* LabelInfo3;
    QTabBar* TabControlMain;
    QWidget* PanelContent;
    int m_previousTab = -1;
    bool m_shown = false;
};

// The program's main window while it exists.
extern TFormMain* FormMain;

} // namespace qvr
