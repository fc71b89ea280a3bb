#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace qvr {

class BasePage;

// For which roles a navigation item is enabled.
enum class PageUsage { Any, Academicians, Units, Selection };

class PageUsages {
public:
    PageUsages(std::initializer_list<PageUsage> usages = {})
    {
        for (PageUsage u : usages)
            m_bits |= quint8(1u << int(u));
    }
    bool contains(PageUsage u) const { return m_bits & (1u << int(u)); }

private:
    quint8 m_bits = 0;
};

// A page class: its name and how to make one (the page's own set-up runs in setUp()).
struct PageClassInfo {
    QString className;
    std::function<BasePage*()> make;
};
using PageClass = const PageClassInfo*;

template <class Page> PageClass pageClass()
{
    static const PageClassInfo info{QString::fromLatin1(Page::staticMetaObject.className()), [] { return new Page(); }};
    return &info;
}

// Makes a page of the class: constructed, given its argument, then set up by setUp().
BasePage* createPage(PageClass pageClass, int pageArgument);

// A registered page: its navigation group (parent) and caption, its icon, how to make it,
// whether it opens as a dialog, for which roles it is enabled, and whether the navigation bar
// offers it (pages opened only by other pages are not offered).
struct PageInfo {
    QString parent;
    QString id;
    QString name;
    int iconIndex = -1;
    PageClass pageClass = nullptr;
    bool modalDialog = false;
    PageUsages usage;
    bool inNavigation = true;
};

// Registers a page; the returned record may still be changed by the caller.
PageInfo* registerPage(const QString& id, const QString& parent, const QString& name, PageClass pageClass,
                       int iconIndex, PageUsages usage, bool inNavigation = true);

// The registry in registration order.
std::vector<std::unique_ptr<PageInfo>>& pageRegistry();
PageInfo* findPageInfo(const QString& id);
PageInfo* pageInfoAt(int index);
int pageInfoIndex(const PageInfo* info);
// Empties the registry (program end, and between tests).
void clearPageRegistry();

// The application's main windows; the splash window ends the program when none is left.
std::vector<QPointer<QWidget>>& mainWindows();
void registerMainWindow(QWidget* window);

} // namespace qvr
