#pragma once

#include "shell/base_page.h"

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class ActionButton;
class DBGrid;
} // namespace qvr::widgets

namespace qvr {

// The list of live candidates: open one, start a new one, delete one.
class CandidateListPage : public BasePage {
    Q_OBJECT
public:
    explicit CandidateListPage(QWidget* parent = nullptr);
    void setUp() override;

    void ActionAddExecute();
    void ActionEditExecute();
    void ActionDeleteExecute();
    void ActionEditUpdate(widgets::Action& action);

    data::Query* QueryCandList;
    data::DataSource* DSCandList;
    widgets::DBGrid* DBGrid1;
    widgets::Action* ActionAdd;
    widgets::Action* ActionEdit;
    widgets::Action* ActionDelete;
    widgets::ActionButton* BtnEdit;
    widgets::ActionButton* BtnDelete;
};

// Fields shared by the candidate pages' lists: the proposed division shown by name.
void addDivisionLookup(data::Query& query);

} // namespace qvr
