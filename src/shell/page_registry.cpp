/*
 * Keeps the program's page registry as a function-local vector of owned records in registration
 * order, so a record's index doubles as its navigation ID. Lookups scan by ID, by index or by
 * record. createPage builds a page from its class and runs setUp. A separate list tracks main
 * windows through QPointer.
 */
#include "page_registry.h"

#include "base_page.h"
#include "core/trace.h"

namespace qvr {

std::vector<std::unique_ptr<PageInfo>>& pageRegistry()
{
    static std::vector<std::unique_ptr<PageInfo>> registry;
    // Capacity is reserved only on first use, while the vector is still empty.
    if (registry.capacity() == 0)
        registry.reserve(16);
    return registry;
}

PageInfo* registerPage(const QString& id, const QString& parent, const QString& name, PageClass pageClass,
                       int iconIndex, PageUsages usage, bool inNavigation)
{
    // modalDialog starts false, and callers set it on the returned record. A repeated ID is added
    // again, and findPageInfo returns the first match.
    pageRegistry().push_back(
        std::make_unique<PageInfo>(PageInfo{parent, id, name, iconIndex, pageClass, false, usage, inNavigation}));
    debugTrace(QStringLiteral("添加页面: %1, %2").arg(name).arg(pageRegistry().size()));
    return pageRegistry().back().get();
}

PageInfo* findPageInfo(const QString& id)
{
    for (const auto& info : pageRegistry())
        if (info->id == id)
            return info.get();
    return nullptr;
}

PageInfo* pageInfoAt(int index)
{
    auto& registry = pageRegistry();
    // A negative or past-the-end index gives null.
    return index >= 0 && index < int(registry.size()) ? registry[size_t(index)].get() : nullptr;
}

int pageInfoIndex(const PageInfo* info)
{
    auto& registry = pageRegistry();
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].get() == info)
            return int(i);
    return -1;
}

void clearPageRegistry()
{
    pageRegistry().clear();
}

BasePage* createPage(PageClass pageClass, int pageArgument)
{
    BasePage* page = pageClass->make();
    page->setPageArgument(pageArgument);
    try {
        page->setUp();
    } catch (...) {
        delete page;
        throw;
    }
    return page;
}

std::vector<QPointer<QWidget>>& mainWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void registerMainWindow(QWidget* window)
{
    // Stored as a QPointer, so a destroyed window leaves a null entry rather than a dangling one.
    mainWindows().emplace_back(window);
}

} // namespace qvr
