#pragma once

#include "checks/dossier_finding.h"
#include "shell/base_page.h"

#include <QHash>
#include <vector>

class QLabel;
class QTabWidget;

namespace qvr::data {
class ClientDataSet;
class DataSet;
class DataSource;
class Provider;
class Query;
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

// The editor of one candidate's whole dossier (the page's argument is the candidate's ID):
// fourteen tables loaded into client datasets, fourteen tabs, one save.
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
    const std::vector<data::DataSet*>& dataSets() const { return m_dataSets; }
    const std::vector<BaseTab*>& tabs() const { return m_tabs; }
    widgets::Action* saveAction() const { return m_saveAction; }
    widgets::Action* checkAction() const { return m_checkAction; }
    CandidateFindingsPanel* findingsPanel() const { return m_findingsPanel; }

protected:
    // The findings window goes with the page when another page covers it.
    void hideEvent(QHideEvent* event) override;

private:
    struct Chain {
        QString stem;
        data::Query* query;
        data::Provider* provider;
        data::ClientDataSet* dataSet;
    };
    void addChain(const QString& stem, const QString& sql);
    data::Query* query(const QString& stem) const;
    void installDataSetHandlers();
    void activateTab(int index);
    // Posts every open edit, as 保存 does before it writes.
    void submitOpenEdits();
    // Writes the change logs inside the caller's transaction; each table is added to written
    // before it is written, so that the caller can forget the writes when it rolls back.
    void writePendingChanges(std::vector<data::ClientDataSet*>& written);
    // The tab that shows a finding's table, and the editor bound to its column when there is one.
    BaseTab* tabShowing(const checks::Finding& finding, QWidget** editor) const;
    void reserveSequenceNumber(data::DataSet& ds);
    void fillInNewRow(data::DataSet& ds);
    void setMostSpecificDiscipline(data::DataSet& ds);
    void checkAcademicianRow(data::DataSet& ds);
    void rewriteAcademicianList(const QString& separator);
    // Tells the first value that may not be saved (an empty name, number or division, a
    // birth date to come, a malformed e-mail address or postcode) and brings its editor
    // forward; false when there is none.
    bool refuseWrongValues();
    QWidget* editorOnTab(const QString& tabCaption, const char* name) const;

    widgets::DBTextEdit* m_nameEdit;
    widgets::DBLookupComboBox* m_proposedDivisionList;
    QLabel* m_receiptNumberLabel;
    widgets::WrappingTabBar* m_tabRows;
    QTabWidget* m_tabWidget;
    widgets::Action* m_saveAction;
    widgets::Action* m_cancelAction;
    widgets::Action* m_checkAction;
    CandidateFindingsPanel* m_findingsPanel;
    data::DataSource* m_candidateSource;

    std::vector<Chain> m_chains;
    std::vector<data::DataSet*> m_dataSets;
    std::vector<BaseTab*> m_tabs;
    QHash<const data::DataSet*, int> m_nextSequence;
};

} // namespace qvr
