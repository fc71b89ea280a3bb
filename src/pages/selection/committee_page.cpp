#include "committee_page.h"

#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/engine_error.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/data_module.h"
#include "core/identity_text.h"
#include "core/value_checks.h"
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

const QString& kWholeCommittee = exchange::kWholeCommitteeName;

QString setting(const char* key)
{
    return DataModule::shared().setting(QString::fromUtf8(key));
}

Field& field(const DataSet& dataSet, const char* name)
{
    return dataSet.field(QString::fromUtf8(name));
}

// Deletes the current row and closes the gap it leaves in the numbering of the list: every
// row from the new current one to the end is posted, those numbered above it one lower.
void deleteAndRenumber(Query& query)
{
    const qlonglong deleted = field(query, "序号").asInteger();
    query.removeCurrentRow();
    if (query.isEmpty())
        return;
    const Bookmark current = query.bookmark();
    while (!query.atEnd()) {
        query.edit();
        Field& number = field(query, "序号");
        if (number.asInteger() > deleted)
            number.setValue(number.asInteger() - 1);
        query.submit();
        query.next();
    }
    query.gotoBookmark(current);
}

// The next number of a list: one above the largest, 1 for an empty list.
qlonglong nextNumber(const QString& sql, const Params& params)
{
    const QVariant largest = DataModule::shared().connection()->scalar(sql, params);
    return largest.isNull() ? 1 : largest.toLongLong() + 1;
}

} // namespace

CommitteePage::CommitteePage(QWidget* parent) : BasePage(parent)
{
    m_groupsQuery = new Query(DataModule::shared().connection(), this);
    m_groupsQuery->setObjectName(QStringLiteral("groupsQuery"));
    m_groupsQuery->openAtSetUp = true;
    m_groupsQuery->setSql(QStringLiteral("SELECT ID AS CommID, *\nFROM 遴选委员会\nORDER BY 序号"));
    QObject::connect(m_groupsQuery, &data::DataSet::insertStarted, this, [this, &ds = *m_groupsQuery] { fillNewGroup(ds); });
    m_groupsQuery->beforeSubmit = [this](DataSet& ds) {
        refuseWrongVoters(ds);
        correctReservedNumberAndName(ds);
    };
    // The members' caption names the group whose members are shown, however it became current.
    QObject::connect(m_groupsQuery, &data::DataSet::currentRowChanged, this, [this] {
        if (m_membersBox)
            showCurrentGroupInMembersTitle();
    });
    m_groupsSource = new data::DataSource(m_groupsQuery, this);

    m_membersQuery = new Query(DataModule::shared().connection(), this);
    m_membersQuery->setObjectName(QStringLiteral("membersQuery"));
    m_membersQuery->openAtSetUp = true;
    m_membersQuery->setSql(QStringLiteral("SELECT * \nFROM 遴选委员会成员 \nWHERE 遴选委员会ID=:CommID\nORDER BY 序号"));
    m_membersQuery->setMasterSource(m_groupsSource);
    m_membersQuery->addLookupField(QStringLiteral("ProfTitle"),
                                   {QStringLiteral("技术职称ID"), &DataModule::shared().profTitlesQuery(), QStringLiteral("ID"),
                                    QStringLiteral("名称")},
                                   50);
    QObject::connect(m_membersQuery, &data::DataSet::insertStarted, this, [this, &ds = *m_membersQuery] { fillNewMember(ds); });
    m_membersSource = new data::DataSource(m_membersQuery, this);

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
    m_deleteGroupAction->enabledWhen([this] { return canAddGroup() && !m_groupsQuery->isEmpty(); });
    m_saveGroupAction->enabledWhen([this] { return m_groupsQuery->isEditing(); });
    m_cancelGroupAction->enabledWhen([this] { return m_groupsQuery->isEditing(); });
    m_addMemberAction->enabledWhen([this] {
        // No members can be typed for a group that is not saved yet.
        m_memberGrid->setEnabled(m_groupsQuery->active() && !m_groupsQuery->isEmpty() && !m_groupsQuery->isEditing());
        return canAddMember();
    });
    m_deleteMemberAction->enabledWhen([this] { return canAddMember() && !m_membersQuery->isEmpty(); });
    m_saveMemberAction->enabledWhen([this] { return m_membersQuery->isEditing(); });
    m_cancelMemberAction->enabledWhen([this] { return m_membersQuery->isEditing(); });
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
    auto gridBox = [this](QGroupBox* box, DBGrid* grid, std::initializer_list<Action*> actions) {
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
    QObject::connect(m_groupGrid, &widgets::DBGrid::currentRowEntered, this, [this](int, int) { showCurrentGroupInMembersTitle(); });
    lists->addWidget(
        gridBox(groupBox, m_groupGrid, {m_addGroupAction, m_deleteGroupAction, m_saveGroupAction, m_cancelGroupAction}), 2);
    m_membersBox = new QGroupBox(QStringLiteral("遴选委员会分组成员"), this);
    m_membersBox->setObjectName(QStringLiteral("membersBox"));
    m_memberGrid = new DBGrid(m_membersBox);
    m_memberGrid->setDataSource(m_membersSource);
    m_memberGrid->setGridEditable(true);
    lists->addWidget(gridBox(m_membersBox, m_memberGrid,
                             {m_addMemberAction, m_deleteMemberAction, m_saveMemberAction, m_cancelMemberAction}),
                     5);
    layout->addLayout(lists, 1);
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
    field(*m_groupsQuery, "CommID").readOnly = true;
    (setting("是否分组") == QLatin1String("1") ? m_inGroupsButton : m_withoutGroupsButton)->setChecked(true);
    applyGroupingFilter();

    // 序号 is kept by the page, never typed.
    std::vector<GridColumn> groupColumns = columnsInCharacters({{"序号", 5}, {"名称", 20}, {"投票人数", 8}});
    groupColumns[0].readOnly = true;
    m_groupGrid->setColumns(groupColumns);
    std::vector<GridColumn> memberColumns = columnsInCharacters({{"序号", 5}, {"姓名", 10}, {"工作单位", 24}, {"专业", 16}, {"ProfTitle", 16}, {"遴选委员会职务", 12}});
    memberColumns[0].readOnly = true;
    memberColumns[4].title = QStringLiteral("技术职称");
    m_memberGrid->setColumns(memberColumns);
}

void CommitteePage::applyGroupingFilter()
{
    const bool grouping = setting("是否分组") != QLatin1String("0");
    m_groupsQuery->setFilter(grouping ? QStringLiteral("名称<>'不分组'") : QStringLiteral("名称='不分组'"));
    m_groupsQuery->setFiltered(true);
    // Without groups the one row shown stands for the whole committee: its name is fixed.
    field(*m_groupsQuery, "名称").readOnly = !grouping;
}

void CommitteePage::inOneTransaction(const std::function<void()>& writes, const std::function<void()>& reload)
{
    Transaction transaction(*DataModule::shared().connection());
    try {
        writes();
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        reload();
        throw;
    }
}

void CommitteePage::reopen(Query& query)
{
    query.close();
    query.open();
}

// ---- grouping mode -------------------------------------------------------------------

void CommitteePage::saveGroupingMode()
{
    // The setting and the candidates' assignments change together or not at all.
    inOneTransaction(
        [this] {
            Connection& db = *DataModule::shared().connection();
            const QString clearVotes = QStringLiteral("UPDATE 候选人 SET 遴选得票数 = NULL");
            if (m_withoutGroupsButton->isChecked()) {
                DataModule::shared().setSetting(QStringLiteral("是否分组"), QStringLiteral("0"));
                // No department chosen yet: there is no committee to put the candidates in.
                if (setting("遴选部门类别ID") == QLatin1String("-1") || setting("遴选部门ID") == QLatin1String("-1"))
                    return;
                db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = :uuid"),
                           {{QStringLiteral("uuid"), exchange::wholeCommitteeIdentity(db)}});
                db.execute(clearVotes);
            } else {
                DataModule::shared().setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
                db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = NULL"));
                db.execute(clearVotes);
            }
        },
        [] { DataModule::shared().settingsQuery().refresh(); });
    applyGroupingFilter();
    reopen(*m_groupsQuery);
}

bool CommitteePage::groupingModeChanged() const
{
    const QString stored = setting("是否分组");
    return (m_inGroupsButton->isChecked() && stored != QLatin1String("1"))
           || (m_withoutGroupsButton->isChecked() && stored == QLatin1String("1"));
}

// ---- groups --------------------------------------------------------------------------

void CommitteePage::fillNewGroup(DataSet& ds)
{
    field(ds, "增选年度").setValue(setting("提名年份"));
    field(ds, "遴选部门ID").setValue(setting("遴选部门ID"));
    field(ds, "遴选委员会UUID").setValue(newIdentityText());
    // Numbered after every row of the year and department, hidden ones included.
    field(ds, "序号").setValue(nextNumber(
        QStringLiteral("SELECT MAX(序号) FROM 遴选委员会 WHERE 增选年度=:year AND 遴选部门ID=:dept"),
        {{QStringLiteral("year"), field(ds, "增选年度").value()}, {QStringLiteral("dept"), field(ds, "遴选部门ID").value()}}));
}

void CommitteePage::correctReservedNumberAndName(DataSet& ds)
{
    if (setting("是否分组") != QLatin1String("1"))
        return;
    // Number 0 and the name "不分组" belong to the row standing for the whole committee.
    Field& number = field(ds, "序号");
    Field& name = field(ds, "名称");
    const bool zero = !number.isNull() && number.asInteger() == 0;
    const bool reserved = name.asString() == kWholeCommittee;
    if (!zero && !reserved)
        return;
    showMessage(QStringLiteral("分组模式下序号不能为'0'且组名不能为'不分组'"), MessageIcon::Information);
    if (zero)
        number.setValue(999);
    if (reserved)
        name.setValue(QStringLiteral("请输入名称"));
}

void CommitteePage::refuseWrongVoters(DataSet& ds)
{
    const QString problem = votersProblem(QStringLiteral("投票人数"), field(ds, "投票人数").value());
    if (problem.isEmpty())
        return;
    showMessage(problem, MessageIcon::Error);
    throw Abort();
}

bool CommitteePage::canAddGroup() const
{
    return m_groupsQuery->active() && !m_groupsQuery->isEditing()
           && field(*m_groupsQuery, "名称").asString() != kWholeCommittee;
}

void CommitteePage::addGroup()
{
    m_groupsQuery->append();
}

void CommitteePage::deleteGroup()
{
    Connection& db = *DataModule::shared().connection();
    const QVariant group = field(*m_groupsQuery, "CommID").value();
    const data::Params identity{{QStringLiteral("uuid"), field(*m_groupsQuery, "遴选委员会UUID").value()}};
    // The candidates of the group lose their place and their votes with it: say so first.
    const qlonglong assigned = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 遴选委员会UUID=:uuid AND 是否删除='否'"),
                                         identity)
                                   .toLongLong();
    QString question = QStringLiteral("您确定要删除该条遴选委员会分组信息吗？");
    if (assigned > 0)
        question += QStringLiteral("\n该分组中有 %1 名候选人，删除后将同时清除他们的分组和遴选得票数。").arg(assigned);
    if (!askYesNo(question))
        return;
    inOneTransaction(
        [&] {
            db.execute(QStringLiteral("DELETE FROM 遴选委员会成员 WHERE 遴选委员会ID=:group"), {{QStringLiteral("group"), group}});
            db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID=NULL, 遴选得票数=NULL WHERE 遴选委员会UUID=:uuid"),
                       identity);
            deleteAndRenumber(*m_groupsQuery);
        },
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
    showCurrentGroupInMembersTitle();
}

void CommitteePage::cancelGroupEdit()
{
    m_groupsQuery->revert();
}

void CommitteePage::showCurrentGroupInMembersTitle()
{
    if (!m_groupsQuery->active() || m_groupsQuery->isEmpty() || field(*m_groupsQuery, "CommID").isNull()) {
        m_membersBox->setTitle(QStringLiteral("遴选委员会分组成员"));
        return;
    }
    m_membersBox->setTitle(QStringLiteral("遴选委员会 %1-%2 分组成员")
                               .arg(field(*m_groupsQuery, "序号").asString(), field(*m_groupsQuery, "名称").asString()));
}

// ---- members -------------------------------------------------------------------------

void CommitteePage::fillNewMember(DataSet& ds)
{
    const QVariant group = field(*m_groupsQuery, "CommID").value();
    field(ds, "增选年度").setValue(setting("提名年份"));
    field(ds, "遴选委员会ID").setValue(group);
    field(ds, "遴选委员会UUID").setValue(field(*m_groupsQuery, "遴选委员会UUID").value());
    field(ds, "序号").setValue(nextNumber(QStringLiteral("SELECT MAX(序号) FROM 遴选委员会成员 WHERE 遴选委员会ID=:group"),
                                          {{QStringLiteral("group"), group}}));
}

bool CommitteePage::canAddMember() const
{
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
    inOneTransaction([this] { deleteAndRenumber(*m_membersQuery); }, [this] { reopen(*m_membersQuery); });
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
    m_groupGrid->commitCellEditor();
    m_memberGrid->commitCellEditor();
    m_saveModeAction->reevaluate();
    return m_saveModeAction->isEnabled() || m_groupsQuery->isEditing() || m_membersQuery->isEditing();
}

bool CommitteePage::saveUnsavedChanges()
{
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
    m_membersQuery->revert();
    m_groupsQuery->revert();
    (setting("是否分组") == QLatin1String("1") ? m_inGroupsButton : m_withoutGroupsButton)->setChecked(true);
}

bool CommitteePage::canClose()
{
    return !hasUnsavedChanges()
           || settleUnsavedWork(QStringLiteral("遴选委员会信息尚未保存，要继续吗？"), [this] { return saveUnsavedChanges(); },
                                [this] { discardUnsavedChanges(); });
}

} // namespace qvr
