/*
 * Builds an editable list of the live candidates for assigning each one to a committee group. The
 * data runs from the candidate query through a provider into a client dataset, which keeps every
 * change in memory, then through a data source to the grid. Save posts any open edit and applies
 * the cached changes through the provider. Cancel drops them. Two lookup columns show a division
 * name and a group name. The group lookup reads a committee query whose statement setUp chooses by
 * grouping mode, so only the groups of that mode can be picked.
 */
#include "group_assignment_page.h"
#include "grouping_mode.h"

#include "data/engine/client_dataset.h"
#include "data/engine/data_source.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;


GroupAssignmentPage::GroupAssignmentPage(QWidget* parent) : BasePage(parent)
{
    QueryCandlist = new Query(DataModule::shared().connection(), this);
    QueryCandlist->setSql(QStringLiteral("SELECT ID, 姓名, 性别 ,拟提名学部ID, 遴选委员会UUID\n"
                                         "FROM 候选人\n"
                                         "WHERE 是否删除=:live"));
    // Only candidates whose 是否删除 equals 否 are loaded.
    QueryCandlist->setParam(QStringLiteral("live"), QStringLiteral("否"));
    DataSetProvider1 = new Provider(QueryCandlist, this);
    // A candidate changed elsewhere since the page was opened is not overwritten.
    DataSetProvider1->updateMode = UpdateMode::WhereAll;

    QueryCommittee = new Query(DataModule::shared().connection(), this); // its statement follows the grouping mode

    CDSCandList = new ClientDataSet(this);
    // The client dataset fetches its rows through the provider and sends its changes back the same
    // way.
    CDSCandList->setProvider(DataSetProvider1);
    // Shows the division name by matching 拟提名学部ID to ID in the shared divisions query; display
    // width 50.
    CDSCandList->addLookupField(QStringLiteral("拟提名学部"),
                                {QStringLiteral("拟提名学部ID"), &DataModule::shared().allDivisionsQuery(), QStringLiteral("ID"),
                                 QStringLiteral("名称")},
                                50);
    // Shows the group name by matching 遴选委员会UUID in the committee query, so only rows that query
    // has loaded can be found.
    CDSCandList->addLookupField(QStringLiteral("遴选委员会分组"),
                                {QStringLiteral("遴选委员会UUID"), QueryCommittee, QStringLiteral("遴选委员会UUID"),
                                 QStringLiteral("名称")},
                                30);
    DSCandlist = new data::DataSource(CDSCandList, this);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("候选人列表"), this);
    auto* groupLayout = new QVBoxLayout(group);
    DBGrid1 = new DBGrid(group);
    DBGrid1->setDataSource(DSCandlist);
    // The grid allows editing, but setUp marks every column except the two group fields read-only.
    DBGrid1->setGridEditable(true);
    groupLayout->addWidget(DBGrid1);

    ActionSave = new Action(QStringLiteral("保存"), 0, this);
    ActionCancel = new Action(QStringLiteral("取消"), 1, this);
    ActionSave->onExecute = [this] { ActionSaveExecute(); };
    ActionCancel->onExecute = [this] { ActionCancelExecute(); };
    ActionSave->onUpdate = [this](Action& a) { ActionSaveUpdate(a); };
    // Cancel reuses Save's enable rule, so both are enabled or disabled together.
    ActionCancel->onUpdate = [this](Action& a) { ActionSaveUpdate(a); };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new ActionButton(ActionSave, group);
    cxButton2 = new ActionButton(ActionCancel, group);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    groupLayout->addLayout(buttons);
    layout->addWidget(group, 1);
}

void GroupAssignmentPage::setUp()
{
    BasePage::setUp();
    QueryCandlist->open();
    // The client dataset is opened after its source query, which it reads through the provider.
    CDSCandList->open();
    selectGroupsOfMode(*QueryCommittee, QStringLiteral("Select * from 遴选委员会"), QString());
    QueryCommittee->open();

    // One entry per field: read-only flag, visibility and display width in characters. The hidden
    // ID and key fields stay in the dataset for updates and lookups.
    const struct {
        const char* name;
        bool readOnly;
        bool visible;
        int width;
    } fields[] = {{"ID", true, false, 0},           {"姓名", true, true, 10},
                  {"性别", true, true, 2},          {"拟提名学部ID", true, false, 0},
                  {"遴选委员会UUID", false, false, 0}, {"拟提名学部", true, true, 20},
                  {"遴选委员会分组", false, true, 20}};
    std::vector<GridColumn> columns;
    for (const auto& f : fields) {
        Field& field = CDSCandList->fieldByName(QString::fromUtf8(f.name));
        field.readOnly = f.readOnly;
        field.visible = f.visible;
        field.displayWidth = f.width;
        // Only visible fields become grid columns, at no less than 4 characters wide. For example,
        // 性别 with width 2 gets a 4-character column.
        if (f.visible)
            columns.push_back({field.fieldName(), field.fieldName(), characterWidth(*this, std::max(f.width, 4)), f.readOnly});
    }
    DBGrid1->setColumns(columns);
}

void GroupAssignmentPage::ActionSaveExecute()
{
    if (CDSCandList->isEditing())
        CDSCandList->post();
    // Returns how many cached changes could not be applied. With WhereAll, a row changed elsewhere
    // matches nothing and is counted here.
    const int failed = CDSCandList->applyUpdates(-1);
    // The message gives the failed count, for example 3, followed by only the first error text.
    if (failed > 0)
        showMessage(QStringLiteral("有 %1 名候选人的分组未能保存，他们可能已在别处被修改或删除；"
                                   "其余候选人的分组已保存。请重新打开本页后再为他们分组。\n\n%2")
                        .arg(failed)
                        .arg(CDSCandList->applyErrors().value(0)),
                    MessageIcon::Error);
}

void GroupAssignmentPage::ActionCancelExecute()
{
    if (CDSCandList->isEditing())
        CDSCandList->cancel();
    CDSCandList->cancelUpdates();
}

void GroupAssignmentPage::ActionSaveUpdate(Action& action)
{
    // Enabled only while the dataset is open and has either cached changes or an edit in progress.
    action.setEnabled(CDSCandList->active() && (CDSCandList->hasPendingChanges() || CDSCandList->isEditing()));
}

} // namespace qvr
