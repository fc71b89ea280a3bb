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
    // Asks 保存 / 不保存 / 取消 when assignments are changed and not saved.
    bool canClose() override;

    // The list the user assigns in, and its commands.
    widgets::DBGrid* candidateGrid() const { return m_candidateGrid; }
    widgets::Action* saveAction() const { return m_saveAction; }
    widgets::Action* cancelAction() const { return m_cancelAction; }

private:
    // Writes the changed assignments; candidates changed elsewhere meanwhile stay pending.
    void saveAssignments();
    // Drops every change since the last save.
    void cancelAssignments();
    bool holdsChanges() const;
    // Assignments changed, in the list or in a cell still open.
    bool hasUnsavedChanges() override;

    data::Query* m_candidatesQuery;
    data::Provider* m_candidatesProvider;
    data::ClientDataSet* m_candidatesDataSet;
    data::DataSource* m_candidatesSource;
    data::Query* m_groupsQuery;
    widgets::DBGrid* m_candidateGrid;
    widgets::Action* m_saveAction;
    widgets::Action* m_cancelAction;
};

} // namespace qvr
