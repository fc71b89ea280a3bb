#pragma once

#include <QList>
#include <QString>

namespace qvr {

class BasePage;

// What pages ask of the window that shows them: other pages, and the navigation bar's
// state. The main window is the one navigator of the program.
class Navigator {
public:
    // Shows a registered page in a new tab or in place of the current tab's page; the
    // current page is asked first and may refuse.
    virtual void showPage(const QString& pageId, bool newTab) = 0;
    // As showPage with the page's argument (the candidate's ID for the editor), without
    // asking the current page.
    virtual void openPage(const QString& pageId, int pageArgument, bool newTab) = 0;
    // Applies the role rule to every navigation item.
    virtual void applyRoleToNavigation() = 0;
    // Every page alive: those of the tabs, then those covered by another in a tab.
    virtual QList<BasePage*> openPages() const = 0;
    // Closes every page (pages hold queries on the connection, so they go before it is closed).
    virtual void closeAllPages() = 0;

protected:
    ~Navigator() = default;
};

// The program's navigator while one exists (pages made outside a window use it too).
Navigator* navigator();
void setNavigator(Navigator* navigator);

} // namespace qvr
