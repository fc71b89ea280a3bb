#pragma once

#include "shell/base_page.h"

#include <memory>

class QCheckBox;
class QTimer;

namespace qvr::checks {
class DossierCheckPass;
}

namespace qvr::data {
class DataSource;
class MemoryDataSet;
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
    ~CandidateListPage() override;
    void setUp() override;

    // Opens the page for a new candidate.
    void addCandidate();
    // Opens the current candidate in the editor.
    void editCandidate();
    // Marks the current candidate deleted, after the user confirms.
    void deleteCandidate();

    widgets::DBGrid* candidateGrid() const { return m_candidateGrid; }

private:
    // Editing and deleting need a candidate, and the focus on the list or its buttons.
    bool rowCommandsOffered() const;
    // Counts the 错误 and 提示 of every live candidate for the columns of the list: at once as
    // far as the page can wait, the rest between paints (a long list shows first).
    void countProblems();
    void countMoreProblems();
    void showProblemCounts();
    void showOnlyErrors(bool only);

    data::Query* m_candidatesQuery;
    data::DataSource* m_candidatesSource;
    widgets::DBGrid* m_candidateGrid;
    widgets::Action* m_addAction;
    widgets::Action* m_editAction;
    widgets::Action* m_deleteAction;
    widgets::ActionButton* m_editButton;
    widgets::ActionButton* m_deleteButton;
    data::MemoryDataSet* m_problems;
    std::unique_ptr<checks::DossierCheckPass> m_problemCount;
    QTimer* m_countTimer;
    QCheckBox* m_onlyErrors;
};

} // namespace qvr
