/*
 * Lists the live candidates in an editable grid where only their group can be changed, through a
 * drop-down of group names. Rows flow from m_candidatesQuery through m_candidatesProvider into
 * m_candidatesDataSet, which keeps edits in memory until saveAssignments applies them all.
 * m_groupsQuery supplies the names shown for 遴选委员会UUID; setUp gives it a statement that follows
 * the grouping mode and opens it before the candidates. Save and Cancel are enabled only while
 * changes are held.
 */
#include "group_assignment_page.h"
#include "selection/grouping_mode.h"

#include "candidate/candidate_queries.h"
#include "data/data_module.h"
#include "data/engine/client_dataset.h"
#include "data/engine/data_source.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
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
    m_candidatesQuery = new Query(DataModule::shared().connection(), this);
    // setUp looks this column up as 工作单位, so the expression from workUnitColumn has to come out
    // under that name.
    m_candidatesQuery->setSql(QStringLiteral("SELECT ID, 姓名, 证件号码, %1, 性别 ,拟提名学部ID, 遴选委员会UUID\n"
                                             "FROM 候选人\n"
                                             "WHERE 是否删除=:live")
                                  .arg(workUnitColumn()));
    // Only candidates whose 是否删除 is 否 are listed.
    m_candidatesQuery->setParam(QStringLiteral("live"), QStringLiteral("否"));
    m_candidatesProvider = new Provider(m_candidatesQuery, this);
    // A candidate changed elsewhere since the page was opened is not overwritten.
    m_candidatesProvider->updateMode = UpdateMode::WhereAll;

    m_groupsQuery = new Query(DataModule::shared().connection(), this); // its statement follows the grouping mode

    m_candidatesDataSet = new ClientDataSet(this);
    m_candidatesDataSet->setProvider(m_candidatesProvider);
    m_candidatesDataSet->addLookupField(QStringLiteral("拟提名学部"),
                                        {QStringLiteral("拟提名学部ID"), &DataModule::shared().allDivisionsQuery(),
                                         QStringLiteral("ID"), QStringLiteral("名称")},
                                        50);
    // The group drop-down maps each candidate's 遴选委员会UUID to the 名称 of the matching row in
    // m_groupsQuery; that query has no statement until setUp runs.
    m_candidatesDataSet->addLookupField(
        QStringLiteral("遴选委员会分组"),
        {QStringLiteral("遴选委员会UUID"), m_groupsQuery, QStringLiteral("遴选委员会UUID"), QStringLiteral("名称")},
        30);
    m_candidatesSource = new data::DataSource(m_candidatesDataSet, this);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("候选人列表"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_candidateGrid = new DBGrid(group);
    m_candidateGrid->setDataSource(m_candidatesSource);
    m_candidateGrid->setGridEditable(true);
    m_candidateGrid->setSortable(true);
    groupLayout->addWidget(m_candidateGrid);

    m_saveAction = new Action(QStringLiteral("保存"), 0, this);
    m_cancelAction = new Action(QStringLiteral("取消"), 1, this);
    m_saveAction->whenTriggered([this] { saveAssignments(); });
    m_cancelAction->whenTriggered([this] { cancelAssignments(); });
    for (Action* action : {m_saveAction, m_cancelAction}) {
        // Both commands share one condition, so they are enabled and disabled together as the
        // dataset changes.
        action->enabledWhen([this] { return holdsChanges(); });
        action->watchData(m_candidatesDataSet);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* saveButton = new ActionButton(m_saveAction, group);
    auto* cancelButton = new ActionButton(m_cancelAction, group);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    groupLayout->addLayout(buttons);
    layout->addWidget(group, 1);
    bindKey(PageKey::Save, m_saveAction);
    bindKey(PageKey::Cancel, m_cancelAction);
}

void GroupAssignmentPage::setUp()
{
    BasePage::setUp();
    // The drop-down offers the groups in the committee's own order.
    selectGroupsOfMode(DataModule::shared(), *m_groupsQuery, QStringLiteral("Select * from 遴选委员会"),
                       QStringLiteral("\nOrder by 序号"));
    // Opened once its statement has been set, and before the candidates, so group names can be
    // resolved.
    m_groupsQuery->open();

    // One entry for each candidate column and each lookup field: visible entries give the grid's
    // columns in this order, and every entry gives its field's read-only flag, visibility and
    // width.
    const struct {
        const char* name;
        bool readOnly;
        bool visible;
        int width;
    } fields[] = {{"ID", true, false, 0},
                  {"姓名", true, true, 10},
                  {"证件号码", true, true, 18},
                  {"工作单位", true, true, 20},
                  {"性别", true, true, 2},
                  {"拟提名学部ID", true, false, 0},
                  {"遴选委员会UUID", false, false, 0},
                  {"拟提名学部", true, true, 20},
                  {"遴选委员会分组", false, true, 20}};
    // The columns before the rows, and the groups before both: the grid fits its columns to
    // the rows once, with the groups' names to show. The client dataset opens its query.
    std::vector<GridColumn> columns;
    // Hidden fields get no grid column, and widths below 4 characters are raised to 4; for
    // example, 性别 with width 2 gets a column 4 characters wide.
    for (const auto& f : fields)
        if (f.visible)
            columns.push_back(
                {QString::fromUtf8(f.name), QString::fromUtf8(f.name), 0, f.readOnly, std::max(f.width, 4)});
    m_candidateGrid->setColumns(columns);
    // Opening the client dataset also reads its query through the provider.
    m_candidatesDataSet->open();
    for (const auto& f : fields) {
        // Fields exist only once the dataset is open, so their flags are set after open().
        Field& field = m_candidatesDataSet->field(QString::fromUtf8(f.name));
        field.readOnly = f.readOnly;
        field.visible = f.visible;
        field.displayWidth = f.width;
    }
}

void GroupAssignmentPage::saveAssignments()
{
    // A row still being edited is posted into the in-memory changes first, so it is written with
    // the others.
    if (m_candidatesDataSet->isEditing())
        m_candidatesDataSet->submit();
    // Returns how many rows could not be written; those rows keep their pending changes.
    const int failed = m_candidatesDataSet->submitAll(-1);
    // For example, with 3 failures the message reports 3 candidates and shows the first apply
    // error below the text.
    if (failed > 0)
        showMessage(QStringLiteral("有 %1 名候选人的分组未能保存，他们可能已在别处被修改或删除；"
                                   "其余候选人的分组已保存。请重新打开本页后再为他们分组。\n\n%2")
                        .arg(failed)
                        .arg(m_candidatesDataSet->applyErrors().value(0)),
                    MessageIcon::Error);
}

void GroupAssignmentPage::cancelAssignments()
{
    if (m_candidatesDataSet->isEditing())
        m_candidatesDataSet->revert();
    // The open row edit is dropped first, then every change held since the last save.
    m_candidatesDataSet->revertAll();
}

bool GroupAssignmentPage::holdsChanges() const
{
    // Nothing counts as held before setUp has opened the dataset.
    return m_candidatesDataSet->active()
        && (m_candidatesDataSet->hasPendingChanges() || m_candidatesDataSet->isEditing());
}

bool GroupAssignmentPage::hasUnsavedChanges()
{
    // Committing the cell editor makes a group picked but not yet left count as a change.
    m_candidateGrid->commitCellEditor();
    return m_candidatesDataSet->active()
        && (m_candidatesDataSet->hasPendingChanges() || m_candidatesDataSet->isEditing());
}

bool GroupAssignmentPage::canClose()
{
    // Assignments that could not be written stay pending: the page stays with them.
    return !hasUnsavedChanges()
        || settleUnsavedWork(
            QStringLiteral("候选人分组尚未保存，要继续吗？"),
            [this] {
                // After saving, rows that failed to write still count as unsaved, so the save step
                // reports false and the page stays open.
                saveAssignments();
                return !hasUnsavedChanges();
            },
            [this] { cancelAssignments(); });
}

} // namespace qvr
