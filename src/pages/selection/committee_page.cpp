/*
 * Edits the selection committee in three parts: the grouping mode chosen with two radio buttons,
 * the groups in m_groupsQuery, and the members of the current group in m_membersQuery, which
 * follows the groups through m_groupsSource. Each command is an Action whose enabled state comes
 * from a lambda over the queries' state. Writes that touch several rows go through m_committee,
 * and deletions go through reloadOnFailure so the grids re-read the database when a write fails.
 * setUp must run after construction: it opens the queries, checks the stored mode's button and
 * applies the group filter before the grids get their columns. canClose gathers a pending mode,
 * group or member edit and lets the user save or drop it.
 */
#include "committee_page.h"

#include "data/data_module.h"
#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/engine_error.h"
#include "data/engine/query.h"
#include "selection/whole_committee.h"
#include "shell/role_rule.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

namespace {

// Name of the row that stands for the whole committee; while that row is current, canAddGroup is
// false, so the row can be neither added to nor deleted.
const QString& kWholeCommittee = exchange::kWholeCommitteeName;

QString setting(const char* key)
{
    return DataModule::shared().setting(QString::fromUtf8(key));
}

Field& field(const DataSet& dataSet, const char* name)
{
    return dataSet.field(QString::fromUtf8(name));
}

} // namespace

CommitteePage::CommitteePage(QWidget* parent) : BasePage(parent), m_committee(DataModule::shared())
{
    m_groupsQuery = new Query(DataModule::shared().connection(), this);
    m_groupsQuery->setObjectName(QStringLiteral("groupsQuery"));
    m_groupsQuery->openAtSetUp = true;
    // ID is selected a second time as CommID, the same name as the members query's :CommID
    // parameter.
    m_groupsQuery->setSql(QStringLiteral("SELECT ID AS CommID, *\nFROM 遴选委员会\nORDER BY 序号"));
    QObject::connect(m_groupsQuery, &data::DataSet::insertStarted, this,
                     [this, &ds = *m_groupsQuery] { m_committee.fillNewGroup(ds); });
    // Runs before each post of a group row. Wrong voter numbers stop the post through the
    // exception that refuseWrongVoters throws. Only a row that passes can have its 序号 or name
    // corrected, and a non-empty correction text is shown to the user.
    m_groupsQuery->beforeSubmit = [this](DataSet& ds) {
        refuseWrongVoters(ds);
        if (const QString corrected = m_committee.correctReservedNumberAndName(ds); !corrected.isEmpty())
            showMessage(corrected, MessageIcon::Information);
    };
    // The members' caption names the group whose members are shown, however it became current.
    QObject::connect(m_groupsQuery, &data::DataSet::currentRowChanged, this, [this] {
        // m_membersBox starts as nullptr and is created further down the constructor, so this
        // guard keeps the handler from using it before it exists.
        if (m_membersBox)
            showCurrentGroupInMembersTitle();
    });
    m_groupsSource = new data::DataSource(m_groupsQuery, this);

    m_membersQuery = new Query(DataModule::shared().connection(), this);
    m_membersQuery->setObjectName(QStringLiteral("membersQuery"));
    m_membersQuery->openAtSetUp = true;
    m_membersQuery->setSql(
        QStringLiteral("SELECT * \nFROM 遴选委员会成员 \nWHERE 遴选委员会ID=:CommID\nORDER BY 序号"));
    // The member list follows the current group, so each move between groups changes which members
    // are listed.
    m_membersQuery->setMasterSource(m_groupsSource);
    // ProfTitle looks up 技术职称ID in the shared professional-title query and shows its 名称; setUp
    // gives the column the heading 技术职称.
    m_membersQuery->addLookupField(QStringLiteral("ProfTitle"),
                                   {QStringLiteral("技术职称ID"), &DataModule::shared().profTitlesQuery(),
                                    QStringLiteral("ID"), QStringLiteral("名称")},
                                   50);
    QObject::connect(m_membersQuery, &data::DataSet::insertStarted, this,
                     [this, &ds = *m_membersQuery] { m_committee.fillNewMember(ds, *m_groupsQuery); });
    m_membersSource = new data::DataSource(m_membersQuery, this);

    // Builds a page-owned Action that calls the given member function when triggered; the int is
    // passed on as the action's image.
    auto makeAction = [this](const char* caption, int image, void (CommitteePage::*execute)()) {
        auto* action = new Action(QString::fromUtf8(caption), image, this);
        action->whenTriggered([this, execute] { (this->*execute)(); });
        return action;
    };
    m_saveModeAction = makeAction("保存", 0, &CommitteePage::saveGroupingMode);
    m_addGroupAction = makeAction("新增", 2, &CommitteePage::addGroup);
    m_deleteGroupAction = makeAction("删除", 3, &CommitteePage::deleteGroup);
    m_saveGroupAction = makeAction("保存", 0, &CommitteePage::saveGroup);
    m_cancelGroupAction = makeAction("取消", 1, &CommitteePage::cancelGroupEdit);
    m_addMemberAction = makeAction("新增", 2, &CommitteePage::addMember);
    m_deleteMemberAction = makeAction("删除", 3, &CommitteePage::deleteMember);
    m_saveMemberAction = makeAction("保存", 0, &CommitteePage::saveMember);
    m_cancelMemberAction = makeAction("取消", 1, &CommitteePage::cancelMemberEdit);
    m_saveModeAction->enabledWhen([this] { return groupingModeChanged(); });
    m_addGroupAction->enabledWhen([this] { return canAddGroup(); });
    // Delete needs the same conditions as add, plus a row to delete, so the whole-committee row
    // can never be deleted.
    m_deleteGroupAction->enabledWhen([this] { return canAddGroup() && !m_groupsQuery->isEmpty(); });
    m_saveGroupAction->enabledWhen([this] { return m_groupsQuery->isEditing(); });
    m_cancelGroupAction->enabledWhen([this] { return m_groupsQuery->isEditing(); });
    // Besides giving its answer, this check enables the member grid only when a group is current,
    // saved and not being edited. The grid's state is therefore set each time this action's state
    // is evaluated.
    m_addMemberAction->enabledWhen([this] {
        // No members can be typed for a group that is not saved yet.
        m_memberGrid->setEnabled(m_groupsQuery->active() && !m_groupsQuery->isEmpty() && !m_groupsQuery->isEditing());
        return canAddMember();
    });
    m_deleteMemberAction->enabledWhen([this] { return canAddMember() && !m_membersQuery->isEmpty(); });
    m_saveMemberAction->enabledWhen([this] { return m_membersQuery->isEditing(); });
    m_cancelMemberAction->enabledWhen([this] { return m_membersQuery->isEditing(); });
    // Group commands watch only the groups. Member commands also watch the groups, because their
    // conditions read the groups' state as well.
    for (Action* action : {m_addGroupAction, m_deleteGroupAction, m_saveGroupAction, m_cancelGroupAction})
        action->watchData(m_groupsQuery);
    for (Action* action : {m_addMemberAction, m_deleteMemberAction, m_saveMemberAction, m_cancelMemberAction}) {
        action->watchData(m_groupsQuery);
        action->watchData(m_membersQuery);
    }

    auto* layout = new QVBoxLayout(this);

    auto* modeBox = new QGroupBox(QStringLiteral("遴选委员会是否分组"), this);
    auto* modeLayout = new QHBoxLayout(modeBox);
    m_inGroupsButton = new QRadioButton(QStringLiteral("分组"), modeBox);
    m_inGroupsButton->setObjectName(QStringLiteral("inGroupsButton"));
    m_withoutGroupsButton = new QRadioButton(QStringLiteral("不分组"), modeBox);
    m_withoutGroupsButton->setObjectName(QStringLiteral("withoutGroupsButton"));
    // Toggling either button refreshes the save-mode command, whose check compares the buttons
    // with the stored setting.
    m_saveModeAction->watch(m_inGroupsButton, &QRadioButton::toggled);
    m_saveModeAction->watch(m_withoutGroupsButton, &QRadioButton::toggled);
    auto* saveModeButton = new ActionButton(m_saveModeAction, modeBox);
    modeLayout->addWidget(m_inGroupsButton);
    modeLayout->addSpacing(24);
    modeLayout->addWidget(m_withoutGroupsButton);
    modeLayout->addSpacing(24);
    modeLayout->addWidget(saveModeButton);
    modeLayout->addStretch();
    layout->addWidget(modeBox);

    // A grid with its command buttons under it, right-aligned.
    auto gridBox = [](QGroupBox* box, DBGrid* grid, std::initializer_list<Action*> actions) {
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(grid, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        for (Action* action : actions)
            buttons->addWidget(new ActionButton(action, box));
        boxLayout->addLayout(buttons);
        return box;
    };
    auto* lists = new QHBoxLayout;
    auto* groupBox = new QGroupBox(QStringLiteral("遴选委员会分组情况"), this);
    m_groupGrid = new DBGrid(groupBox);
    m_groupGrid->setDataSource(m_groupsSource);
    m_groupGrid->setGridEditable(true);
    m_groupGrid->setWidthForAllColumns(true); // 投票人数 in view beside the members
    QObject::connect(m_groupGrid, &widgets::DBGrid::currentRowEntered, this,
                     [this](int, int) { showCurrentGroupInMembersTitle(); });
    lists->addWidget(
        gridBox(groupBox, m_groupGrid, {m_addGroupAction, m_deleteGroupAction, m_saveGroupAction, m_cancelGroupAction}),
        2);
    m_membersBox = new QGroupBox(QStringLiteral("遴选委员会分组成员"), this);
    m_membersBox->setObjectName(QStringLiteral("membersBox"));
    m_memberGrid = new DBGrid(m_membersBox);
    m_memberGrid->setDataSource(m_membersSource);
    m_memberGrid->setGridEditable(true);
    lists->addWidget(gridBox(m_membersBox, m_memberGrid,
                             {m_addMemberAction, m_deleteMemberAction, m_saveMemberAction, m_cancelMemberAction}),
                     5);
    layout->addLayout(lists, 1);
    // The Save key is bound three times, each time with a different widget; Cancel and Delete are
    // bound once for the groups and once for the members in the same way.
    bindKey(PageKey::Save, m_saveModeAction, modeBox);
    bindKey(PageKey::Save, m_saveGroupAction, groupBox);
    bindKey(PageKey::Save, m_saveMemberAction, m_membersBox);
    bindKey(PageKey::Cancel, m_cancelGroupAction, groupBox);
    bindKey(PageKey::Cancel, m_cancelMemberAction, m_membersBox);
    bindKey(PageKey::Delete, m_deleteGroupAction, m_groupGrid);
    bindKey(PageKey::Delete, m_deleteMemberAction, m_memberGrid);
}

void CommitteePage::setUp()
{
    BasePage::setUp();
    // The groups open first: the members' parameter comes from the current group.
    for (Query* query : findChildren<Query*>(Qt::FindDirectChildrenOnly))
        if (query->openAtSetUp)
            query->open();
    // CommID repeats ID, so it is never typed into.
    field(*m_groupsQuery, "CommID").readOnly = true;
    (m_committee.worksInGroups() ? m_inGroupsButton : m_withoutGroupsButton)->setChecked(true);
    applyGroupingFilter();

    // 序号 is kept by the page, never typed.
    std::vector<GridColumn> groupColumns = columnsInCharacters({{"序号", 5}, {"名称", 14}, {"投票人数", 8}});
    // Column 0 is 序号 in both lists.
    groupColumns[0].readOnly = true;
    m_groupGrid->setColumns(groupColumns);
    std::vector<GridColumn> memberColumns = columnsInCharacters(
        {{"序号", 5}, {"姓名", 10}, {"工作单位", 24}, {"专业", 16}, {"ProfTitle", 16}, {"遴选委员会职务", 12}});
    memberColumns[0].readOnly = true;
    // Column 4 is the ProfTitle lookup, shown under the heading 技术职称.
    memberColumns[4].title = QStringLiteral("技术职称");
    m_memberGrid->setColumns(memberColumns);
}

void CommitteePage::applyGroupingFilter()
{
    // Any stored value other than "0" means grouping. With "0", only the row named 不分组 is listed
    // and its name is locked. With "1", every row except that one is listed.
    const bool grouping = setting("是否分组") != QLatin1String("0");
    m_groupsQuery->setFilter(grouping ? QStringLiteral("名称<>'不分组'") : QStringLiteral("名称='不分组'"));
    m_groupsQuery->setFiltered(true);
    // Without groups the one row shown stands for the whole committee: its name is fixed.
    field(*m_groupsQuery, "名称").readOnly = !grouping;
}

// Catches any exception from the writes, runs reload so the grids match the database again, then
// rethrows the same exception to the caller.
void CommitteePage::reloadOnFailure(const std::function<void()>& writes, const std::function<void()>& reload)
{
    try {
        writes();
    } catch (...) {
        reload();
        throw;
    }
}

void CommitteePage::reopen(Query& query)
{
    // Closing and opening again re-reads the rows with the query's current statement, filter and
    // parameters.
    query.close();
    query.open();
}

// ---- grouping mode -------------------------------------------------------------------

void CommitteePage::saveGroupingMode()
{
    // A checked 不分组 button means no groups. The filter is applied before the reopen so the re-read
    // rows already follow the new mode.
    m_committee.switchGroupingMode(!m_withoutGroupsButton->isChecked());
    applyGroupingFilter();
    reopen(*m_groupsQuery);
}

bool CommitteePage::groupingModeChanged() const
{
    // For example, with "1" stored: 分组 checked gives false and 不分组 checked gives true. Anything
    // else stored with 分组 checked also gives true.
    const QString stored = setting("是否分组");
    return (m_inGroupsButton->isChecked() && stored != QLatin1String("1"))
        || (m_withoutGroupsButton->isChecked() && stored == QLatin1String("1"));
}

// ---- groups --------------------------------------------------------------------------

void CommitteePage::refuseWrongVoters(DataSet& ds)
{
    // An empty problem text means the voter numbers pass.
    const QString problem = selection::Committee::votersProblem(ds);
    if (problem.isEmpty())
        return;
    showMessage(problem, MessageIcon::Error);
    // Thrown from beforeSubmit, Abort stops the post after the user has been told why.
    throw Abort();
}

bool CommitteePage::canAddGroup() const
{
    // For example, a current row whose 名称 equals kWholeCommittee makes both add and delete
    // unavailable.
    return m_groupsQuery->active() && !m_groupsQuery->isEditing()
        && field(*m_groupsQuery, "名称").asString() != kWholeCommittee;
}

void CommitteePage::addGroup()
{
    m_groupsQuery->append();
}

void CommitteePage::deleteGroup()
{
    // The candidates of the group lose their place and their votes with it: say so first.
    const qlonglong assigned = m_committee.candidatesIn(field(*m_groupsQuery, "遴选委员会UUID").value());
    // The question is built from the number of candidates assigned to the group, so the user sees
    // how many are affected before confirming.
    if (!askYesNo(selection::Committee::deleteGroupQuestion(assigned)))
        return;
    // If the delete fails, both queries are reopened, because the member list depends on which
    // group is current.
    reloadOnFailure([this] { m_committee.deleteGroup(*m_groupsQuery); },
                    [this] {
                        reopen(*m_groupsQuery);
                        reopen(*m_membersQuery);
                    });
}

void CommitteePage::saveGroup()
{
    // The saved group stays the current one, so the members shown and added are its own.
    const QVariant saved = field(*m_groupsQuery, "遴选委员会UUID").value();
    m_groupsQuery->submit();
    reopen(*m_groupsQuery);
    m_groupsQuery->findRow(QStringLiteral("遴选委员会UUID"), saved);
    // Called explicitly so the caption names the group that findRow made current.
    showCurrentGroupInMembersTitle();
}

void CommitteePage::cancelGroupEdit()
{
    m_groupsQuery->revert();
}

void CommitteePage::showCurrentGroupInMembersTitle()
{
    // The generic caption is used when no group is current, or when the current row has no CommID
    // yet, as with a group that is not saved.
    if (!m_groupsQuery->active() || m_groupsQuery->isEmpty() || field(*m_groupsQuery, "CommID").isNull()) {
        m_membersBox->setTitle(QStringLiteral("遴选委员会分组成员"));
        return;
    }
    // For example, a group with 序号 2 gives the caption 遴选委员会 2-<its 名称> 分组成员.
    m_membersBox->setTitle(
        QStringLiteral("遴选委员会 %1-%2 分组成员")
            .arg(field(*m_groupsQuery, "序号").asString(), field(*m_groupsQuery, "名称").asString()));
}

// ---- members -------------------------------------------------------------------------

bool CommitteePage::canAddMember() const
{
    // Members can be added only while both queries are open and idle and a group is current, so a
    // member never goes under an unsaved group.
    return m_groupsQuery->active() && !m_groupsQuery->isEmpty() && !m_groupsQuery->isEditing()
        && m_membersQuery->active() && !m_membersQuery->isEditing();
}

void CommitteePage::addMember()
{
    m_membersQuery->append();
}

void CommitteePage::deleteMember()
{
    if (!askYesNo(QStringLiteral("您确定要从小组中删除吗？")))
        return;
    // Only the members are reopened on failure; the current group is not affected by a member
    // delete.
    reloadOnFailure([this] { m_committee.deleteMember(*m_membersQuery); }, [this] { reopen(*m_membersQuery); });
}

void CommitteePage::saveMember()
{
    m_membersQuery->submit();
}

void CommitteePage::cancelMemberEdit()
{
    m_membersQuery->revert();
}

// ---- leaving -------------------------------------------------------------------------

bool CommitteePage::hasUnsavedChanges()
{
    // Committing the open cell editors first makes text still being typed count as an edit.
    m_groupGrid->commitCellEditor();
    m_memberGrid->commitCellEditor();
    // The save-mode action's enabled state is the test for a changed mode, so it is re-evaluated
    // before it is read.
    m_saveModeAction->reevaluate();
    return m_saveModeAction->isEnabled() || m_groupsQuery->isEditing() || m_membersQuery->isEditing();
}

bool CommitteePage::saveUnsavedChanges()
{
    // The mode is saved first, then a group edit, then a member edit. The final check reports
    // whether anything is still pending afterwards.
    m_saveModeAction->reevaluate();
    if (m_saveModeAction->isEnabled())
        saveGroupingMode();
    if (m_groupsQuery->isEditing())
        saveGroup();
    if (m_membersQuery->isEditing())
        saveMember();
    return !hasUnsavedChanges();
}

void CommitteePage::discardUnsavedChanges()
{
    // Drops both row edits, then checks the button of the mode m_committee reports, which undoes
    // an unsaved mode choice.
    m_membersQuery->revert();
    m_groupsQuery->revert();
    (m_committee.worksInGroups() ? m_inGroupsButton : m_withoutGroupsButton)->setChecked(true);
}

bool CommitteePage::canClose()
{
    // With nothing pending the page closes at once. Otherwise settleUnsavedWork is given the save
    // and discard steps to run on the user's answer.
    return !hasUnsavedChanges()
        || settleUnsavedWork(
            QStringLiteral("遴选委员会信息尚未保存，要继续吗？"), [this] { return saveUnsavedChanges(); },
            [this] { discardUnsavedChanges(); });
}

} // namespace qvr
