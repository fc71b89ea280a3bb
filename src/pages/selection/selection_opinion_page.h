#pragma once

#include "shell/base_page.h"

class QGroupBox;

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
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
    // Asks 保存 / 不保存 / 取消 when votes or an opinion are typed and not saved.
    bool canClose() override;

    // The lists the user picks in, and the save of votes and opinion.
    widgets::DBGrid* groupGrid() const { return m_groupGrid; }
    widgets::DBGrid* candidateGrid() const { return m_candidateGrid; }
    widgets::Action* saveAction() const { return m_saveAction; }

private:
    // Loads the current candidate's opinion and shows the box to edit it.
    void showOpinionOfCurrentCandidate();
    // Writes the votes and the opinion of the current candidate, once the votes are checked
    // against the current group's voters.
    void saveVotesAndOpinion();
    // Votes or an opinion typed for the current candidate and not yet written.
    bool hasUnsavedVotesOrOpinion() const;
    // Asked before another candidate or group is chosen and before the page goes: true
    // when the typed votes and opinion were saved or thrown away.
    bool settleVotesAndOpinion();
    void discardVotesAndOpinion();

    data::Query* m_groupsQuery;
    data::DataSource* m_groupsSource;
    data::Query* m_candidatesQuery;
    data::DataSource* m_candidatesSource;
    data::Query* m_opinionQuery;
    data::DataSource* m_opinionSource;
    widgets::DBGrid* m_groupGrid;
    widgets::DBGrid* m_candidateGrid;
    QGroupBox* m_opinionBox = nullptr;
    widgets::DBMemo* m_opinionEdit;
    widgets::DBTextEdit* m_votesEdit;
    widgets::Action* m_saveAction;

    bool m_saving = false;
    bool m_votesWritten = false; // the last save wrote the votes and the opinion
};

} // namespace qvr
