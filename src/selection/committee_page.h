/*
 * Declares the page for the selection committee. One query, data source and grid serve the
 * committee's groups, and a second set serves the members. Each operation on them has its own
 * action. Every action except the two Cancel ones has an Execute handler and an Update handler
 * that is handed the action itself. Three dataset hooks and a cell click on the groups grid
 * complete the public handlers, and private static helpers share the transaction and reopen work.
 */
#pragma once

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
class ActionButton;
class DBGrid;
} // namespace qvr::widgets

namespace qvr {

// The selection committee: whether it works in groups, its groups and their members.
class CommitteePage : public BasePage {
    Q_OBJECT
public:
    explicit CommitteePage(QWidget* parent = nullptr);
    void setUp() override;

    // Each Execute method performs one action; the Update method with the same stem is passed that
    // action.
    void ActionIsGroupingSaveExecute();
    void ActionIsGroupingSaveUpdate(widgets::Action& action);
    void ActionGroupAppendExecute();
    void ActionGroupAppendUpdate(widgets::Action& action);
    void ActionGroupDeleteExecute();
    void ActionGroupDeleteUpdate(widgets::Action& action);
    void ActionGroupSaveExecute();
    void ActionGroupSaveUpdate(widgets::Action& action);
    void ActionGroupCancelExecute();
    void ActionMemberAppendExecute();
    void ActionMemberAppendUpdate(widgets::Action& action);
    void ActionMemberDeleteExecute();
    void ActionMemberDeleteUpdate(widgets::Action& action);
    void ActionMemberSaveExecute();
    void ActionMemberSaveUpdate(widgets::Action& action);
    void ActionMemberCancelExecute();
    // Each hook receives the dataset it is attached to: the committee query after an insert and
    // before a post, the member query after an insert.
    void QueryCommitteeAfterInsert(data::DataSet& dataSet);
    void QueryCommitteeBeforePost(data::DataSet& dataSet);
    void QueryMemberAfterInsert(data::DataSet& dataSet);
    // Receives the row and column of the clicked cell in the groups grid.
    void DBGridGroupCellClick(int row, int column);

    QRadioButton* RBDoGroup;
    QRadioButton* RBNotGroup;
    QGroupBox* GroupBoxMember;
    data::Query* QueryCommittee;
    data::DataSource* DSCommittee;
    data::Query* QueryMember;
    data::DataSource* DSMember;
    widgets::DBGrid* DBGridGroup;
    widgets::DBGrid* DBGridMember;
    widgets::Action* ActionIsGroupingSave;
    widgets::Action* ActionGroupAppend;
    widgets::Action* ActionGroupDelete;
    widgets::Action* ActionGroupSave;
    widgets::Action* ActionGroupCancel;
    widgets::Action* ActionMemberAppend;
    widgets::Action* ActionMemberDelete;
    widgets::Action* ActionMemberSave;
    widgets::Action* ActionMemberCancel;
    widgets::ActionButton* BtnIsGroupingSave;

private:
    void applyGroupingFilter();
    bool groupAppendAllowed() const;
    bool memberAppendAllowed() const;
    // Runs the writes as one transaction; on failure undoes them, lets `reload` show what
    // the database holds again, and passes the error on.
    static void inOneTransaction(const std::function<void()>& writes, const std::function<void()>& reload);
    // Static, so it works only on the query it is given and never on the page's own members.
    static void reopen(data::Query& query);
};

} // namespace qvr
