#pragma once

#include "shell/base_page.h"

class QGroupBox;

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class ActionButton;
class DBGrid;
class DBMemo;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Votes and the department's opinion, candidate by candidate, group by group.
class SelectionOpinionPage : public BasePage {
    Q_OBJECT
public:
    explicit SelectionOpinionPage(QWidget* parent = nullptr);
    void setUp() override;

    void DBGridCommitteeCellClick();
    void DBGrid1CellClick();
    // Writes the votes and the opinion of the current candidate.
    void ActionSaveExecute();

    data::Query* QueryCommittee;
    data::DataSource* DSCommittee;
    data::Query* QueryCandlist;
    data::DataSource* DSCandlist;
    data::Query* QueryDetailInfo;
    data::DataSource* DSDetailInfo;
    widgets::DBGrid* DBGridCommittee;
    widgets::DBGrid* DBGrid1;
    QGroupBox* GroupOpinion;
    widgets::DBMemo* cxDBMemo1;
    widgets::DBTextEdit* cxDBTextEdit2;
    widgets::Action* ActionSave;
    widgets::ActionButton* cxButton2;

private:
    void refreshMaxVotes();

    int FMaxVotes = 0; // the most votes a candidate of the current group may receive
    bool FSaving = false;
};

} // namespace qvr
