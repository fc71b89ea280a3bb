/*
 * Registers the pages with the page registry from one table. Each row gives the page id, its
 * parent's id, its shown name, the class to build, an icon index, the installations it is used in
 * and whether it shows in the navigation. Rows are registered in table order, and each parent
 * comes before its children. After the loop the settings page's entry is marked to open as a modal
 * dialog.
 */
#include "page_table.h"

#include "pages/candidate/candidate_add_page.h"
#include "pages/candidate/candidate_edit_page.h"
#include "pages/candidate/candidate_list_page.h"
#include "pages/exchange/receive_page.h"
#include "pages/exchange/send_page.h"
#include "pages/printing/print_list_page.h"
#include "pages/printing/print_one_page.h"
#include "pages/selection/committee_page.h"
#include "pages/selection/group_assignment_page.h"
#include "pages/selection/nominating_unit_list_page.h"
#include "pages/selection/selection_opinion_page.h"
#include "pages/selection/selection_unit_info_page.h"
#include "pages/statistics/statistics_page.h"
#include "shell/index_page.h"
#include "shell/page_registry.h"
#include "shell/settings_page.h"

namespace qvr {

void registerAllPages()
{
    using U = PageUsage;
    // The selection-management rows carry department, the Units and Selection usages; every other
    // row carries Any.
    const PageUsages any{U::Any};
    const PageUsages department{U::Units, U::Selection};
    // The first five rows all build IndexPage: the root and its four groups. -1 is the icon index
    // of rows without one, and 编辑候选人 is the only row with inNavigation false.
    const struct {
        const char* id;
        const char* parent;
        const char* name;
        PageClass pageClass;
        int iconIndex;
        PageUsages usage;
        bool inNavigation;
    } pages[] = {
        {"TOP", "", "首页", pageClass<IndexPage>(), -1, any, true},
        {"候选人提名", "TOP", "候选人提名", pageClass<IndexPage>(), -1, any, true},
        {"遴选管理", "TOP", "遴选管理", pageClass<IndexPage>(), -1, any, true},
        {"打印功能", "TOP", "打印功能", pageClass<IndexPage>(), -1, any, true},
        {"系统功能", "TOP", "系统功能", pageClass<IndexPage>(), -1, any, true},
        {"候选人列表", "候选人提名", "候选人列表", pageClass<CandidateListPage>(), 0, any, true},
        {"新增候选人", "候选人提名", "新增候选人", pageClass<CandidateAddPage>(), 1, any, true},
        {"编辑候选人", "候选人提名", "候选人信息", pageClass<CandidateEditPage>(), -1, any, false},
        {"提名单位列表", "遴选管理", "提名单位列表", pageClass<NominatingUnitListPage>(), 6, department, true},
        {"遴选单位信息", "遴选管理", "遴选单位信息", pageClass<SelectionUnitInfoPage>(), 7, department, true},
        {"遴选委员会", "遴选管理", "遴选委员会", pageClass<CommitteePage>(), 8, department, true},
        {"遴选分组", "遴选管理", "遴选分组", pageClass<GroupAssignmentPage>(), 9, department, true},
        {"遴选意见", "遴选管理", "遴选意见", pageClass<SelectionOpinionPage>(), 10, department, true},
        {"打印候选人名单", "打印功能", "打印候选人名单", pageClass<PrintListPage>(), 2, any, true},
        {"打印提名书", "打印功能", "打印提名书", pageClass<PrintOnePage>(), 11, any, true},
        {"统计分析", "打印功能", "统计分析", pageClass<StatisticsPage>(), 12, any, true},
        {"数据存盘", "系统功能", "数据存盘", pageClass<SendPage>(), 4, any, true},
        {"数据读取", "系统功能", "数据读取", pageClass<ReceivePage>(), 5, any, true},
        {"系统设置", "系统功能", "系统设置", pageClass<SettingsPage>(), 3, any, true},
    };
    // Ids, parents and names are UTF-8 literals, turned into QString here; the root's empty parent
    // becomes an empty QString.
    for (const auto& p : pages)
        registerPage(QString::fromUtf8(p.id), QString::fromUtf8(p.parent), QString::fromUtf8(p.name), p.pageClass,
                     p.iconIndex, p.usage, p.inNavigation);
    // Set after the loop, on the entry registered under this id in the table above.
    findPageInfo(QStringLiteral("系统设置"))->modalDialog = true;
}

} // namespace qvr
