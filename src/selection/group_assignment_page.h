#pragma once

#include "shell/base_page.h"

namespace qvr::data {
class ClientDataSet;
class DataSource;
class Provider;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class ActionButton;
class DBGrid;
} // namespace qvr::widgets

namespace qvr {

// Assignment of the live candidates to the committee's groups. Changes stay in memory
// until saved.
class GroupAssignmentPage : public BasePage {
    Q_OBJECT
public:
    explicit GroupAssignmentPage(QWidget* parent = nullptr);
    void setUp() override;

    void ActionSaveExecute();
    void ActionCancelExecute();
    void ActionSaveUpdate(widgets::Action& action);

    data::Query* QueryCandlist;
    data::Provider* DataSetProvider1;
    data::ClientDataSet* CDSCandList;
    data::DataSource* DSCandlist;
    data::Query* QueryCommittee;
    widgets::DBGrid* DBGrid1;
    widgets::Action* ActionSave;
    widgets::Action* ActionCancel;
    widgets::ActionButton* cxButton1;
    widgets::ActionButton* cxButton2;
};

} // namespace qvr
