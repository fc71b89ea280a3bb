/*
 * Builds the page for the department's selection committee: a switch between working in groups and
 * as one whole committee, a grid of groups, and a grid of the current group's members. QueryMember
 * is a detail of QueryCommittee through DSCommittee, and its :CommID parameter comes from the
 * current group row, so the groups must open first. Each button is an Action whose onUpdate hook
 * enables it from the queries' states. Deletions and the mode switch run inside inOneTransaction,
 * which reloads the affected data on failure before rethrowing. The group list is filtered to show
 * either the groups or only the "不分组" row, following the stored mode.
 */
#include "committee_page.h"

#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/data_module.h"
#include "data/identity_text.h"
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

// Name of the row standing for the whole committee; the group filter and beforePost both compare
// against it.
const QString kWholeCommittee = QStringLiteral("不分组");

QString setting(const char* key)
{
    return DataModule::shared().setting(QString::fromUtf8(key));
}

Field& field(const DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QString::fromUtf8(name));
}

// The UUID of the department's "不分组" row, made on first use: in non-grouping mode
// every candidate belongs to it.
QString wholeCommitteeIdentity(Connection& db)
{
    // The lookups and the insert share these parameters, so a later call finds the very row this
    // one inserts.
    const Params key{{QStringLiteral("dept"), settingAsInteger(QStringLiteral("遴选部门ID"))},
                     {QStringLiteral("name"), kWholeCommittee}};
    const QString where = QStringLiteral(" FROM 遴选委员会 WHERE 遴选部门ID=:dept AND 名称=:name");
    // The count only decides whether to create a row; if several match, the one with the lowest ID
    // is used.
    if (db.scalar(QStringLiteral("SELECT COUNT(*)") + where, key).toLongLong() > 0)
        return db.scalar(QStringLiteral("SELECT 遴选委员会UUID") + where + QStringLiteral(" ORDER BY ID LIMIT 1"), key)
            .toString();
    const QString identity = newIdentityText();
    // Number 0 marks this row, and in grouping mode beforePost refuses 0 for a group; the insert
    // runs inside the mode switch's transaction, its only caller.
    db.execute(QStringLiteral("INSERT INTO 遴选委员会 (增选年度, 遴选部门ID, 序号, 名称, 遴选委员会UUID) "
                              "VALUES (:year, :dept, :number, :name, :uuid)"),
               {{QStringLiteral("year"), setting("提名年份")},
                {QStringLiteral("dept"), key.value(QStringLiteral("dept"))},
                {QStringLiteral("number"), 0},
                {QStringLiteral("name"), kWholeCommittee},
                {QStringLiteral("uuid"), identity}});
    return identity;
}

// Deletes the current row and closes the gap it leaves in the numbering of the list: every
// row from the new current one to the end is posted, those numbered above it one lower.
void deleteAndRenumber(Query& query)
{
    // Read before deleteRecord, which leaves a different row current.
    const qlonglong deleted = field(query, "序号").asInteger();
    query.deleteRecord();
    if (query.isEmpty())
        return;
    // Rows before the new current one are not visited; the bookmark puts the cursor back on it
    // once the walk reaches eof.
    const Bookmark current = query.bookmark();
    while (!query.eof()) {
        query.edit();
        Field& number = field(query, "序号");
        // With numbers 1 to 4 and 2 deleted, rows 3 and 4 become 2 and 3.
        if (number.asInteger() > deleted)
            number.setValue(number.asInteger() - 1);
        query.post();
        query.next();
    }
    query.gotoBookmark(current);
}

// The next number of a list: one above the largest, 1 for an empty list.
qlonglong nextNumber(const QString& sql, const Params& params)
{
    const QVariant largest = DataModule::shared().connection()->scalar(sql, params);
    // MAX over no rows is Null, hence 1; a largest of 5 gives 6.
    return largest.isNull() ? 1 : largest.toLongLong() + 1;
}

} // namespace

CommitteePage::CommitteePage(QWidget* parent) : BasePage(parent)
{
    QueryCommittee = new Query(DataModule::shared().connection(), this);
    QueryCommittee->setObjectName(QStringLiteral("QueryCommittee"));
    // Tag 1 marks the queries that setUp opens; created before QueryMember, this one comes first
    // among the page's children.
    QueryCommittee->tag = 1;
    // ID is also selected as CommID, the name of the member query's parameter, so the member list
    // follows the current group.
    QueryCommittee->setSql(QStringLiteral("SELECT ID AS CommID, *\nFROM 遴选委员会\nORDER BY 序号"));
    QueryCommittee->afterInsert = [this](DataSet& ds) { QueryCommitteeAfterInsert(ds); };
    QueryCommittee->beforePost = [this](DataSet& ds) { QueryCommitteeBeforePost(ds); };
    DSCommittee = new data::DataSource(QueryCommittee, this);

    QueryMember = new Query(DataModule::shared().connection(), this);
    QueryMember->setObjectName(QStringLiteral("QueryMember"));
    QueryMember->tag = 1;
    QueryMember->setSql(QStringLiteral("SELECT * \nFROM 遴选委员会成员 \nWHERE 遴选委员会ID=:CommID\nORDER BY 序号"));
    QueryMember->setMasterSource(DSCommittee);
    // ProfTitle shows 名称 from the row of profTitlesQuery whose ID equals the member's 技术职称ID.
    QueryMember->addLookupField(QStringLiteral("ProfTitle"),
                                {QStringLiteral("技术职称ID"), &DataModule::shared().profTitlesQuery(), QStringLiteral("ID"),
                                 QStringLiteral("名称")},
                                50);
    QueryMember->afterInsert = [this](DataSet& ds) { QueryMemberAfterInsert(ds); };
    DSMember = new data::DataSource(QueryMember, this);

    // Each action is a child of the page, so the captured this remains valid for as long as the
    // action exists.
    auto makeAction = [this](const char* caption, int image, void (CommitteePage::*execute)()) {
        auto* action = new Action(QString::fromUtf8(caption), image, this);
        action->onExecute = [this, execute] { (this->*execute)(); };
        return action;
    };
    ActionIsGroupingSave = makeAction("保存", 0, &CommitteePage::ActionIsGroupingSaveExecute);
    ActionGroupAppend = makeAction("新增", 2, &CommitteePage::ActionGroupAppendExecute);
    ActionGroupDelete = makeAction("删除", 3, &CommitteePage::ActionGroupDeleteExecute);
    ActionGroupSave = makeAction("保存", 0, &CommitteePage::ActionGroupSaveExecute);
    ActionGroupCancel = makeAction("取消", 1, &CommitteePage::ActionGroupCancelExecute);
    ActionMemberAppend = makeAction("新增", 2, &CommitteePage::ActionMemberAppendExecute);
    ActionMemberDelete = makeAction("删除", 3, &CommitteePage::ActionMemberDeleteExecute);
    ActionMemberSave = makeAction("保存", 0, &CommitteePage::ActionMemberSaveExecute);
    ActionMemberCancel = makeAction("取消", 1, &CommitteePage::ActionMemberCancelExecute);
    ActionIsGroupingSave->onUpdate = [this](Action& a) { ActionIsGroupingSaveUpdate(a); };
    ActionGroupAppend->onUpdate = [this](Action& a) { ActionGroupAppendUpdate(a); };
    ActionGroupDelete->onUpdate = [this](Action& a) { ActionGroupDeleteUpdate(a); };
    ActionGroupSave->onUpdate = [this](Action& a) { ActionGroupSaveUpdate(a); };
    // Cancel shares Save's update, so both are enabled exactly while the group row is being
    // edited.
    ActionGroupCancel->onUpdate = [this](Action& a) { ActionGroupSaveUpdate(a); };
    ActionMemberAppend->onUpdate = [this](Action& a) { ActionMemberAppendUpdate(a); };
    ActionMemberDelete->onUpdate = [this](Action& a) { ActionMemberDeleteUpdate(a); };
    ActionMemberSave->onUpdate = [this](Action& a) { ActionMemberSaveUpdate(a); };
    // Likewise, the members' Cancel follows QueryMember's editing state.
    ActionMemberCancel->onUpdate = [this](Action& a) { ActionMemberSaveUpdate(a); };

    auto* layout = new QVBoxLayout(this);

    auto* modeBox = new QGroupBox(QStringLiteral("遴选委员会是否分组"), this);
    auto* modeLayout = new QHBoxLayout(modeBox);
    RBDoGroup = new QRadioButton(QStringLiteral("分组"), modeBox);
    RBNotGroup = new QRadioButton(QStringLiteral("不分组"), modeBox);
    BtnIsGroupingSave = new ActionButton(ActionIsGroupingSave, modeBox);
    modeLayout->addWidget(RBDoGroup);
    modeLayout->addSpacing(24);
    modeLayout->addWidget(RBNotGroup);
    modeLayout->addSpacing(24);
    modeLayout->addWidget(BtnIsGroupingSave);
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
    DBGridGroup = new DBGrid(groupBox);
    DBGridGroup->setDataSource(DSCommittee);
    DBGridGroup->setGridEditable(true);
    DBGridGroup->onCellClick = [this](int row, int column) { DBGridGroupCellClick(row, column); };
    // Stretch factors 2 and 5 make the member grid two and a half times as wide as the group grid.
    lists->addWidget(gridBox(groupBox, DBGridGroup, {ActionGroupAppend, ActionGroupDelete, ActionGroupSave, ActionGroupCancel}), 2);
    GroupBoxMember = new QGroupBox(QStringLiteral("遴选委员会分组成员"), this);
    DBGridMember = new DBGrid(GroupBoxMember);
    DBGridMember->setDataSource(DSMember);
    DBGridMember->setGridEditable(true);
    lists->addWidget(gridBox(GroupBoxMember, DBGridMember,
                             {ActionMemberAppend, ActionMemberDelete, ActionMemberSave, ActionMemberCancel}),
                     5);
    layout->addLayout(lists, 1);
}

void CommitteePage::setUp()
{
    BasePage::setUp();
    // The groups open first: the members' parameter comes from the current group.
    for (Query* query : findChildren<Query*>(Qt::FindDirectChildrenOnly))
        if (query->tag == 1)
            query->open();
    // CommID repeats ID under another name, and the grid must not let it be typed.
    field(*QueryCommittee, "CommID").readOnly = true;
    (setting("是否分组") == QLatin1String("1") ? RBDoGroup : RBNotGroup)->setChecked(true);
    applyGroupingFilter();

    // 序号 is kept by the page, never typed.
    std::vector<GridColumn> groupColumns = columnsInCharacters(*this, {{"序号", 5}, {"名称", 20}, {"投票人数", 8}});
    groupColumns[0].readOnly = true;
    DBGridGroup->setColumns(groupColumns);
    std::vector<GridColumn> memberColumns = columnsInCharacters(
        *this, {{"序号", 5}, {"姓名", 10}, {"工作单位", 24}, {"专业", 16}, {"ProfTitle", 16}, {"遴选委员会职务", 12}});
    memberColumns[0].readOnly = true;
    // Index 4 is the ProfTitle lookup column, which gets a readable heading.
    memberColumns[4].title = QStringLiteral("技术职称");
    DBGridMember->setColumns(memberColumns);
}

void CommitteePage::applyGroupingFilter()
{
    // With "1" the list shows every group and hides the 不分组 row; with "0" it shows only that row;
    // any other stored value shows the groups.
    QueryCommittee->setFilter(setting("是否分组") != QLatin1String("0") ? QStringLiteral("名称<>'不分组'")
                                                                        : QStringLiteral("名称='不分组'"));
    QueryCommittee->setFiltered(true);
}

// writes runs inside the transaction. On any exception the transaction is rolled back, reload
// brings the in-memory data back in line with the database, and the exception goes on to the
// caller.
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

// Closing and opening again re-runs the SQL, which picks up rows written directly through the
// connection.
void CommitteePage::reopen(Query& query)
{
    query.close();
    query.open();
}

// ---- grouping mode -------------------------------------------------------------------

void CommitteePage::ActionIsGroupingSaveExecute()
{
    // The setting and the candidates' assignments change together or not at all.
    inOneTransaction(
        [this] {
            Connection& db = *DataModule::shared().connection();
            const QString clearVotes = QStringLiteral("UPDATE 候选人 SET 遴选得票数 = NULL");
            // The radio buttons, not the stored setting, decide the new mode.
            if (RBNotGroup->isChecked()) {
                DataModule::shared().setSetting(QStringLiteral("是否分组"), QStringLiteral("0"));
                // No department chosen yet: there is no committee to put the candidates in.
                if (setting("遴选部门类别ID") == QLatin1String("-1") || setting("遴选部门ID") == QLatin1String("-1"))
                    return;
                // Every candidate gets the whole committee's UUID, and that row is created first
                // if the department has none.
                db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = :uuid"),
                           {{QStringLiteral("uuid"), wholeCommitteeIdentity(db)}});
                db.execute(clearVotes);
            } else {
                DataModule::shared().setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
                // Every candidate leaves its committee and loses its votes.
                db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = NULL"));
                db.execute(clearVotes);
            }
        },
        [] { DataModule::shared().settingsQuery().refresh(); });
    // The filter follows the newly stored mode, and reopening shows a whole-committee row that may
    // just have been inserted.
    applyGroupingFilter();
    reopen(*QueryCommittee);
}

void CommitteePage::ActionIsGroupingSaveUpdate(Action& action)
{
    const QString stored = setting("是否分组");
    // Enabled only when the checked button differs from the stored mode, e.g. 分组 checked with "0"
    // stored, or 不分组 checked with "1" stored.
    action.setEnabled((RBDoGroup->isChecked() && stored != QLatin1String("1"))
                      || (RBNotGroup->isChecked() && stored == QLatin1String("1")));
}

// ---- groups --------------------------------------------------------------------------

void CommitteePage::QueryCommitteeAfterInsert(DataSet& ds)
{
    // A freshly appended row gets its year, department, identity and number before the user types
    // anything.
    field(ds, "增选年度").setValue(setting("提名年份"));
    field(ds, "遴选部门ID").setValue(setting("遴选部门ID"));
    // Each group gets a fresh UUID, by which candidates and members refer to it.
    field(ds, "遴选委员会UUID").setValue(newIdentityText());
    // Numbered after every row of the year and department, hidden ones included.
    field(ds, "序号").setValue(nextNumber(
        QStringLiteral("SELECT MAX(序号) FROM 遴选委员会 WHERE 增选年度=:year AND 遴选部门ID=:dept"),
        {{QStringLiteral("year"), field(ds, "增选年度").value()}, {QStringLiteral("dept"), field(ds, "遴选部门ID").value()}}));
}

void CommitteePage::QueryCommitteeBeforePost(DataSet& ds)
{
    if (setting("是否分组") != QLatin1String("1"))
        return;
    // Number 0 and the name "不分组" belong to the row standing for the whole committee.
    Field& number = field(ds, "序号");
    Field& name = field(ds, "名称");
    // A Null number is left alone; only an actual 0 counts as the reserved number.
    const bool zero = !number.isNull() && number.asInteger() == 0;
    const bool reserved = name.asString() == kWholeCommittee;
    if (!zero && !reserved)
        return;
    // The user is told first; no exception follows, so the post goes ahead with 999 or "请输入名称" in
    // place.
    showMessage(QStringLiteral("分组模式下序号不能为'0'且组名不能为'不分组'"), MessageIcon::Information);
    if (zero)
        number.setValue(999);
    if (reserved)
        name.setValue(QStringLiteral("请输入名称"));
}

bool CommitteePage::groupAppendAllowed() const
{
    // The 不分组 row cannot serve as the base for adding or deleting; with "0" stored it is the only
    // row shown, so both actions stay disabled.
    return QueryCommittee->active() && !QueryCommittee->isEditing()
           && field(*QueryCommittee, "名称").asString() != kWholeCommittee;
}

void CommitteePage::ActionGroupAppendExecute()
{
    QueryCommittee->append();
}

void CommitteePage::ActionGroupAppendUpdate(Action& action)
{
    action.setEnabled(groupAppendAllowed());
}

void CommitteePage::ActionGroupDeleteExecute()
{
    if (!askYesNo(QStringLiteral("您确定要删除该条遴选委员会分组信息吗？")))
        return;
    // The ID is kept before the renumbering moves the cursor away from the deleted row.
    const QVariant group = field(*QueryCommittee, "CommID").value();
    inOneTransaction(
        [&] {
            // Members are removed by direct SQL and the group row through the query, both inside
            // the one transaction.
            DataModule::shared().connection()->execute(QStringLiteral("DELETE FROM 遴选委员会成员 WHERE 遴选委员会ID=:group"),
                                              {{QStringLiteral("group"), group}});
            deleteAndRenumber(*QueryCommittee);
        },
        [this] {
            // On failure both lists are reopened, because the query's cached rows no longer match
            // the rolled-back database.
            reopen(*QueryCommittee);
            reopen(*QueryMember);
        });
}

void CommitteePage::ActionGroupDeleteUpdate(Action& action)
{
    // Deleting also needs a current row, which an empty list lacks.
    action.setEnabled(groupAppendAllowed() && !QueryCommittee->isEmpty());
}

void CommitteePage::ActionGroupSaveExecute()
{
    // Reopening after the post reloads the list in 序号 order under the current filter, so a
    // corrected number or name shows as stored.
    QueryCommittee->post();
    reopen(*QueryCommittee);
}

void CommitteePage::ActionGroupSaveUpdate(Action& action)
{
    action.setEnabled(QueryCommittee->isEditing());
}

void CommitteePage::ActionGroupCancelExecute()
{
    QueryCommittee->cancel();
}

void CommitteePage::DBGridGroupCellClick(int, int)
{
    if (field(*QueryCommittee, "CommID").isNull())
        return;
    // For group 3 named 甲 the title reads "遴选委员会 3-甲 分组成员".
    GroupBoxMember->setTitle(QStringLiteral("遴选委员会 %1-%2 分组成员")
                                 .arg(field(*QueryCommittee, "序号").asString(), field(*QueryCommittee, "名称").asString()));
}

// ---- members -------------------------------------------------------------------------

void CommitteePage::QueryMemberAfterInsert(DataSet& ds)
{
    // The group is the current row of QueryCommittee, the master of the member list.
    const QVariant group = field(*QueryCommittee, "CommID").value();
    field(ds, "增选年度").setValue(setting("提名年份"));
    field(ds, "遴选委员会ID").setValue(group);
    // The member carries the group's UUID as well as its ID; numbers are counted per group ID, so
    // each group's members start at 1.
    field(ds, "遴选委员会UUID").setValue(field(*QueryCommittee, "遴选委员会UUID").value());
    field(ds, "序号").setValue(nextNumber(QStringLiteral("SELECT MAX(序号) FROM 遴选委员会成员 WHERE 遴选委员会ID=:group"),
                                          {{QStringLiteral("group"), group}}));
}

bool CommitteePage::memberAppendAllowed() const
{
    // Members can be added only under an unedited group row while the member list itself is not
    // being edited.
    return QueryCommittee->active() && !QueryCommittee->isEmpty() && !QueryCommittee->isEditing()
           && QueryMember->active() && !QueryMember->isEditing();
}

void CommitteePage::ActionMemberAppendExecute()
{
    QueryMember->append();
}

void CommitteePage::ActionMemberAppendUpdate(Action& action)
{
    action.setEnabled(memberAppendAllowed());
    // No members can be typed for a group that is not saved yet.
    DBGridMember->setEnabled(QueryCommittee->active() && !QueryCommittee->isEmpty() && !QueryCommittee->isEditing());
}

void CommitteePage::ActionMemberDeleteExecute()
{
    if (!askYesNo(QStringLiteral("您确定要从小组中删除吗？")))
        return;
    // On failure only the member list is reopened, since the group rows were not written.
    inOneTransaction([this] { deleteAndRenumber(*QueryMember); }, [this] { reopen(*QueryMember); });
}

void CommitteePage::ActionMemberDeleteUpdate(Action& action)
{
    action.setEnabled(memberAppendAllowed() && !QueryMember->isEmpty());
}

void CommitteePage::ActionMemberSaveExecute()
{
    // Unlike the group save, posting a member does not reopen the list.
    QueryMember->post();
}

void CommitteePage::ActionMemberSaveUpdate(Action& action)
{
    action.setEnabled(QueryMember->isEditing());
}

void CommitteePage::ActionMemberCancelExecute()
{
    QueryMember->cancel();
}

} // namespace qvr
