/*
 * Registers the application's page tree from one static table. Each row gives a page's id, its
 * parent's id, its displayed name, its page class, an icon index, the usages it serves and a tag.
 * The rows are registered in table order, so every parent id ("" for the root, then "TOP" and the
 * section pages) appears before the pages that name it. After the table, the settings page is
 * marked as a modal dialog.
 */
#include "page_table.h"

#include "candidate/candidate_add_page.h"
#include "candidate/candidate_edit_page.h"
#include "candidate/candidate_list_page.h"
#include "exchange/receive_page.h"
#include "exchange/send_page.h"
#include "printing/print_list_page.h"
#include "printing/print_one_page.h"
#include "selection/committee_page.h"
#include "selection/group_assignment_page.h"
#include "selection/named_unit_list_page.h"
#include "selection/selection_opinion_page.h"
#include "selection/selection_unit_info_page.h"
#include "shell/page_index.h"
#include "shell/page_registry.h"
#include "shell/page_setup.h"

namespace qvr {

void RegisterAllPages()
{
    using U = TPageUsage;
    // Used by pages offered in every usage.
    const TPageUsages any{U::puAny};
    // Used by the selection-management pages, which serve only the puUnit and puChoose usages.
    const TPageUsages department{U::puUnit, U::puChoose};
    // Holds a row with plain C strings. Each is converted with QString::fromUtf8 when registered,
    // because the ids and names are Chinese.
    const struct {
        const char* id;
        const char* parent;
        const char* name;
        TPageClass pageClass;
        int iconIndex;
        TPageUsages usage;
        int tag;
    } pages[] = {
        {"TOP", "", "首页", pageClass<TPageIndex>(), -1, any, 0},
        {"候选人提名", "TOP", "候选人提名", pageClass<TPageIndex>(), -1, any, 0},
        {"遴选管理", "TOP", "遴选管理", pageClass<TPageIndex>(), -1, any, 0},
        {"打印功能", "TOP", "打印功能", pageClass<TPageIndex>(), -1, any, 0},
        {"系统功能", "TOP", "系统功能", pageClass<TPageIndex>(), -1, any, 0},
        {"候选人列表", "候选人提名", "候选人列表", pageClass<TPageCandList>(), 0, any, 0},
        {"新增候选人", "候选人提名", "新增候选人", pageClass<TPageCandAdd>(), 1, any, 0},
        {"编辑候选人", "候选人提名", "候选人信息", pageClass<TPageCandEdit>(), -1, any, -1},
        {"提名单位列表", "遴选管理", "提名单位列表", pageClass<TPageNamedUnitList>(), 6, department, 0},
        {"遴选单位信息", "遴选管理", "遴选单位信息", pageClass<TPageCommInfo>(), 7, department, 0},
        {"遴选委员会", "遴选管理", "遴选委员会", pageClass<TPageCommittee>(), 8, department, 0},
        {"遴选分组", "遴选管理", "遴选分组", pageClass<TPageCommChoose>(), 9, department, 0},
        {"遴选意见", "遴选管理", "遴选意见", pageClass<TPageChooseSugg>(), 10, department, 0},
        {"打印候选人名单", "打印功能", "打印候选人名单", pageClass<TPagePrintList>(), 2, any, 0},
        {"打印提名书", "打印功能", "打印提名书", pageClass<TPagePrintOne>(), 11, any, 0},
        {"数据存盘", "系统功能", "数据存盘", pageClass<TPageSend>(), 4, any, 0},
        {"数据读取", "系统功能", "数据读取", pageClass<TPageReceive>(), 5, any, 0},
        {"系统设置", "系统功能", "系统设置", pageClass<TPageSetup>(), 3, any, 0},
    };
    // Rows are registered in table order, which places the root and the five section pages ahead
    // of the pages below them.
    for (const auto& p : pages)
        RegisterPage(QString::fromUtf8(p.id), QString::fromUtf8(p.parent), QString::fromUtf8(p.name), p.pageClass,
                     p.iconIndex, p.usage, p.tag);
    // The result is dereferenced without a check, relying on the "系统设置" row registered just above.
    FindPageInfo(QStringLiteral("系统设置"))->ModalDialog = true;
}

} // namespace qvr
