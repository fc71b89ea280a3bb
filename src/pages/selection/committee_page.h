#pragma once

#include "selection/committee.h"
#include "shell/base_page.h"

#include <functional>

class QGroupBox;
class QRadioButton;

namespace qvr::data {
class DataSet;
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBGrid;
} // namespace qvr::widgets

namespace qvr {

// The selection committee: whether it works in groups, its groups and their members.
class CommitteePage : public BasePage {
    Q_OBJECT
public:
    explicit CommitteePage(QWidget* parent = nullptr);
    void setUp() override;
    // Asks 保存 / 不保存 / 取消 when a mode, group or member is changed and not saved.
    bool canClose() override;

    // The lists the user works in, and the commands under them.
    widgets::DBGrid* groupGrid() const { return m_groupGrid; }
    widgets::DBGrid* memberGrid() const { return m_memberGrid; }
    widgets::Action* saveModeAction() const { return m_saveModeAction; }
    widgets::Action* addGroupAction() const { return m_addGroupAction; }
    widgets::Action* deleteGroupAction() const { return m_deleteGroupAction; }
    widgets::Action* saveGroupAction() const { return m_saveGroupAction; }
    widgets::Action* cancelGroupAction() const { return m_cancelGroupAction; }
    widgets::Action* addMemberAction() const { return m_addMemberAction; }
    widgets::Action* deleteMemberAction() const { return m_deleteMemberAction; }
    widgets::Action* saveMemberAction() const { return m_saveMemberAction; }
    widgets::Action* cancelMemberAction() const { return m_cancelMemberAction; }

private:
    // Stores the chosen mode, the candidates following it, and shows the groups of the mode.
    void saveGroupingMode();
    bool groupingModeChanged() const;
    void applyGroupingFilter();

    void addGroup();
    void deleteGroup();
    void saveGroup();
    void cancelGroupEdit();
    bool canAddGroup() const;
    // Tells why the voters are refused and stops the post.
    void refuseWrongVoters(data::DataSet& dataSet);
    void showCurrentGroupInMembersTitle();

    void addMember();
    void deleteMember();
    void saveMember();
    void cancelMemberEdit();
    bool canAddMember() const;

    // A mode chosen, or a group or member row being edited (what an open cell holds included).
    bool hasUnsavedChanges() override;
    // Saves what is pending; true when nothing is left unsaved.
    bool saveUnsavedChanges();
    void discardUnsavedChanges();

    // Runs the writes (one transaction of the committee); on failure lets `reload` show
    // what the database holds again, and passes the error on.
    static void reloadOnFailure(const std::function<void()>& writes, const std::function<void()>& reload);
    static void reopen(data::Query& query);

    selection::Committee m_committee;
    QRadioButton* m_inGroupsButton;
    QRadioButton* m_withoutGroupsButton;
    QGroupBox* m_membersBox = nullptr;
    data::Query* m_groupsQuery;
    data::DataSource* m_groupsSource;
    data::Query* m_membersQuery;
    data::DataSource* m_membersSource;
    widgets::DBGrid* m_groupGrid;
    widgets::DBGrid* m_memberGrid;
    widgets::Action* m_saveModeAction;
    widgets::Action* m_addGroupAction;
    widgets::Action* m_deleteGroupAction;
    widgets::Action* m_saveGroupAction;
    widgets::Action* m_cancelGroupAction;
    widgets::Action* m_addMemberAction;
    widgets::Action* m_deleteMemberAction;
    widgets::Action* m_saveMemberAction;
    widgets::Action* m_cancelMemberAction;
};

} // namespace qvr
