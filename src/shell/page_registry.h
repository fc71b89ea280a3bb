#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace qvr {

class TBasePage;

// For which roles a navigation item is enabled.
enum class TPageUsage { puAny, puAcad, puUnit, puChoose };

class TPageUsages {
public:
    TPageUsages(std::initializer_list<TPageUsage> usages = {})
    {
        for (TPageUsage u : usages)
            m_bits |= quint8(1u << int(u));
    }
    bool contains(TPageUsage u) const { return m_bits & (1u << int(u)); }

private:
    quint8 m_bits = 0;
};

// A page class: its name and how to make one (the page's own set-up runs in Create()).
struct TPageClassInfo {
    QString className;
    std::function<TBasePage*()> make;
};
using TPageClass = const TPageClassInfo*;

template <class Page>
TPageClass pageClass()
{
    static const TPageClassInfo info{QString::fromLatin1(Page::staticMetaObject.className()), [] { return new Page(); }};
    return &info;
}

// Makes a page of the class: constructed, given its tag, then set up by Create().
TBasePage* createPage(TPageClass pageClass, int tag);

class TPageInfo {
public:
    QString Parent;
    QString ID;
    QString Name;
    int IconIndex = -1;
    TPageClass PageClass = nullptr;
    bool ModalDialog = false;
    TPageUsages Usage;
    int Tag = 0;
};

// Registers a page; the returned record may still be changed by the caller.
TPageInfo* RegisterPage(const QString& ID, const QString& Parent, const QString& Name, TPageClass PageClass,
                        int IconIndex, TPageUsages Usage, int Tag);

// The registry in registration order.
std::vector<std::unique_ptr<TPageInfo>>& PageRegistry();
TPageInfo* FindPageInfo(const QString& ID);
TPageInfo* PageInfoAt(int index);
int PageInfoIndex(const TPageInfo* info);
// Empties the registry (program end, and between tests).
void ClearPageRegistry();

// The application's main windows; the splash window ends the program when none is left.
std::vector<QPointer<QWidget>>& MainWindows();
void RegisterMainWindow(QWidget* window);

} // namespace qvr
