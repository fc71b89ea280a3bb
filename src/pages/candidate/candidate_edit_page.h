#pragma once

#include "checks/dossier_finding.h"
#include "shell/base_page.h"

#include <vector>

class QLabel;
class QTabWidget;

namespace qvr::data {
class ClientDataSet;
class DataSet;
class DataSource;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBLookupComboBox;
class DBTextEdit;
class WrappingTabBar;
} // namespace qvr::widgets

namespace qvr {

class BaseTab;
class CandidateFindingsPanel;
class Dossier;
struct SaveRefusal;

// The editor of one candidate's whole dossier (the page's argument is the candidate's ID): the
// dossier's fourteen datasets shown on fourteen tabs, one save.
class CandidateEditPage : public BasePage {
    Q_OBJECT
public:
    explicit CandidateEditPage(QWidget* parent = nullptr);
    void setUp() override;
    bool canClose() override;

    // Writes every pending change of the dossier in one transaction: a failure writes
    // nothing and leaves every change pending.
    void saveCandidate();
    // Drops every change not yet saved.
    void cancelChanges();
    // Whether the dossier holds changes that "保存" would write.
    bool hasUnsavedChanges() override;

    // The findings of the dossier as 保存 would write it: open edits are posted, every pending
    // change is written in a transaction that is then rolled back, and all stay pending.
    checks::Findings checkCandidate();
    // Runs the check and lists the findings in their window (the 检查 button, F7).
    void showFindings();
    // Brings forward the tab of a finding and its value's editor, or its row on a list tab.
    void goToFinding(const checks::Finding& finding);

    // The client dataset of a table of the dossier, by its stem ("Party", "Candidate", ...).
    data::ClientDataSet* dataSet(const QString& stem) const;
    const std::vector<data::DataSet*>& dataSets() const;
    Dossier& dossier() const { return *m_dossier; }
    const std::vector<BaseTab*>& tabs() const { return m_tabs; }
    // The position of a tab's sheet among the editor's tab sheets; -1 for none of its tabs.
    int sheetIndexOf(const BaseTab* tab) const;
    widgets::Action* saveAction() const { return m_saveAction; }
    widgets::Action* checkAction() const { return m_checkAction; }
    CandidateFindingsPanel* findingsPanel() const { return m_findingsPanel; }

protected:
    // The findings window goes with the page when another page covers it.
    void hideEvent(QHideEvent* event) override;

private:
    void activateTab(int index);
    void placeSheet(int index);
    QRect findingsArea() const;
    // The tab that shows a finding's table, and the editor bound to its column when there is one.
    BaseTab* tabShowing(const checks::Finding& finding, QWidget** editor) const;
    // Tells why 保存 refused and brings forward the editor of the value to blame.
    void tellRefusal(const SaveRefusal& refusal);
    // The editor of a value that 保存 may refuse.
    QWidget* refusedValueEditor(const SaveRefusal& refusal) const;
    QWidget* editorOnTab(const QString& tabCaption, const char* name) const;

    widgets::DBTextEdit* m_nameEdit;
    widgets::DBLookupComboBox* m_proposedDivisionList;
    QLabel* m_receiptNumberLabel;
    widgets::WrappingTabBar* m_tabRows;
    QTabWidget* m_tabWidget;
    QWidget* m_checkButton;
    widgets::Action* m_saveAction;
    widgets::Action* m_cancelAction;
    widgets::Action* m_checkAction;
    CandidateFindingsPanel* m_findingsPanel;
    data::DataSource* m_candidateSource;

    Dossier* m_dossier;
    std::vector<BaseTab*> m_tabs;
    std::vector<QWidget*> m_sheetsToPlace; // per tab, its sheet until first shown
};

} // namespace qvr
