#pragma once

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
} // namespace qvr::widgets

namespace qvr {

class BaseTab;

// The editor of one candidate's whole dossier (the page's tag is the candidate's ID):
// fourteen tables loaded into client datasets, fourteen tabs, one save.
class CandidateEditPage : public BasePage {
    Q_OBJECT
public:
    explicit CandidateEditPage(QWidget* parent = nullptr);
    void setUp() override;
    bool canClose() override;

    // Writes every pending change of the dossier in one transaction: a failure writes
    // nothing and leaves every change pending.
    void ActionSaveExecute();
    void ActionCancelExecute();
    void ActionSaveUpdate(widgets::Action& action);
    void PCCandChange(int index);

    data::ClientDataSet* CDS(const QString& stem) const;
    data::Query* QueryOf(const QString& stem) const;
    const std::vector<data::DataSet*>& DataSets() const { return m_dataSets; }
    const std::vector<BaseTab*>& Tabs() const { return m_tabs; }
    // Whether the dossier holds changes that "保存" would write.
    bool HasUnsavedChanges();

    widgets::DBTextEdit* TEName;
    widgets::DBLookupComboBox* LCBPretendDep;
    QLabel* LabelReceiptNumber;
    QTabWidget* PCCand;
    widgets::Action* ActionSave;
    widgets::Action* ActionCancel;
    data::DataSource* DSCandidate;

private:
    struct Chain {
        QString stem;
        data::Query* query;
        data::Provider* provider;
        data::ClientDataSet* cds;
    };
    void addChain(const QString& stem, const QString& sql);
    void wireEvents();
    void CandidateRelatedBeforeInsert(data::DataSet& ds);
    void CandidateRelatedAfterInsert(data::DataSet& ds);
    void CDSCandidateBeforePost(data::DataSet& ds);
    void CDSAcadListBeforePost(data::DataSet& ds);
    void rewriteAcademicianList(const QString& separator);

    std::vector<Chain> m_chains;
    std::vector<data::DataSet*> m_dataSets;
    std::vector<BaseTab*> m_tabs;
    QHash<const data::DataSet*, int> m_nextSequence;
};

} // namespace qvr
