#include "page_table.h"

#include "candidate/candidate_pages.h"
#include "exchange/exchange_pages.h"
#include "printing/printing_pages.h"
#include "selection/selection_pages.h"
#include "shell/page_index.h"
#include "shell/page_registry.h"
#include "shell/page_setup.h"

namespace qvr {

void RegisterAllPages()
{
    using U = TPageUsage;
    const TPageUsages any{U::puAny};
    const TPageUsages department{U::puUnit, U::puChoose};

    RegisterPage(QStringLiteral("TOP"), QString(), QStringLiteral("首页"), pageClass<TPageIndex>(), -1, any, 0);
    for (const char* group : {"候选人提名", "遴选管理", "打印功能", "系统功能"})
        RegisterPage(QString::fromUtf8(group), QStringLiteral("TOP"), QString::fromUtf8(group), pageClass<TPageIndex>(),
                     -1, any, 0);

    RegisterPage(QStringLiteral("候选人列表"), QStringLiteral("候选人提名"), QStringLiteral("候选人列表"),
                 pageClass<TPageCandList>(), 0, any, 0);
    RegisterPage(QStringLiteral("新增候选人"), QStringLiteral("候选人提名"), QStringLiteral("新增候选人"),
                 pageClass<TPageCandAdd>(), 1, any, 0);
    RegisterPage(QStringLiteral("编辑候选人"), QStringLiteral("候选人提名"), QStringLiteral("候选人信息"),
                 pageClass<TPageCandEdit>(), -1, any, -1);

    RegisterPage(QStringLiteral("提名单位列表"), QStringLiteral("遴选管理"), QStringLiteral("提名单位列表"),
                 pageClass<TPageNamedUnitList>(), 6, department, 0);
    RegisterPage(QStringLiteral("遴选单位信息"), QStringLiteral("遴选管理"), QStringLiteral("遴选单位信息"),
                 pageClass<TPageCommInfo>(), 7, department, 0);
    RegisterPage(QStringLiteral("遴选委员会"), QStringLiteral("遴选管理"), QStringLiteral("遴选委员会"),
                 pageClass<TPageCommittee>(), 8, department, 0);
    RegisterPage(QStringLiteral("遴选分组"), QStringLiteral("遴选管理"), QStringLiteral("遴选分组"),
                 pageClass<TPageCommChoose>(), 9, department, 0);
    RegisterPage(QStringLiteral("遴选意见"), QStringLiteral("遴选管理"), QStringLiteral("遴选意见"),
                 pageClass<TPageChooseSugg>(), 10, department, 0);

    RegisterPage(QStringLiteral("打印候选人名单"), QStringLiteral("打印功能"), QStringLiteral("打印候选人名单"),
                 pageClass<TPagePrintList>(), 2, any, 0);
    RegisterPage(QStringLiteral("打印提名书"), QStringLiteral("打印功能"), QStringLiteral("打印提名书"),
                 pageClass<TPagePrintOne>(), 11, any, 0);

    RegisterPage(QStringLiteral("数据存盘"), QStringLiteral("系统功能"), QStringLiteral("数据存盘"),
                 pageClass<TPageSend>(), 4, any, 0);
    RegisterPage(QStringLiteral("数据读取"), QStringLiteral("系统功能"), QStringLiteral("数据读取"),
                 pageClass<TPageReceive>(), 5, any, 0);
    RegisterPage(QStringLiteral("系统设置"), QStringLiteral("系统功能"), QStringLiteral("系统设置"),
                 pageClass<TPageSetup>(), 3, any, 0)
        ->ModalDialog = true;
}

} // namespace qvr
