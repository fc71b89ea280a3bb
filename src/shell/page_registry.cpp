#include "page_registry.h"

#include "base_page.h"
#include "system_helpers.h"

namespace qvr {

std::vector<std::unique_ptr<TPageInfo>>& PageRegistry()
{
    static std::vector<std::unique_ptr<TPageInfo>> registry;
    if (registry.capacity() == 0)
        registry.reserve(16);
    return registry;
}

TPageInfo* RegisterPage(const QString& ID, const QString& Parent, const QString& Name, TPageClass PageClass,
                        int IconIndex, TPageUsages Usage, int Tag)
{
    auto info = std::make_unique<TPageInfo>();
    info->ID = ID;
    info->Parent = Parent;
    info->Name = Name;
    info->PageClass = PageClass;
    info->IconIndex = IconIndex;
    info->Usage = Usage;
    info->Tag = Tag;
    PageRegistry().push_back(std::move(info));
    DebugTrace(QStringLiteral("添加页面: %1, %2").arg(Name).arg(PageRegistry().size()));
    return PageRegistry().back().get();
}

TPageInfo* FindPageInfo(const QString& ID)
{
    for (const auto& info : PageRegistry())
        if (info->ID == ID)
            return info.get();
    return nullptr;
}

TPageInfo* PageInfoAt(int index)
{
    auto& registry = PageRegistry();
    return index >= 0 && index < int(registry.size()) ? registry[size_t(index)].get() : nullptr;
}

int PageInfoIndex(const TPageInfo* info)
{
    auto& registry = PageRegistry();
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].get() == info)
            return int(i);
    return -1;
}

void ClearPageRegistry()
{
    PageRegistry().clear();
}

TBasePage* createPage(TPageClass pageClass, int tag)
{
    TBasePage* page = pageClass->make();
    page->Tag = tag;
    try {
        page->Create();
    } catch (...) {
        delete page;
        throw;
    }
    return page;
}

std::vector<QPointer<QWidget>>& MainWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void RegisterMainWindow(QWidget* window)
{
    MainWindows().emplace_back(window);
}

} // namespace qvr
