#pragma once

#include "checks/dossier_finding.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace qvr::data {
class ClientDataSet;
class DataModule;
class DataSet;
class Provider;
class Query;
} // namespace qvr::data

namespace qvr {

// Why 保存 refuses to write a dossier.
struct SaveRefusal {
    // The value to bring forward (its dataset's stem and column); empty when no one value is to blame.
    QString stem;
    QString column;
    QString message;
};

// One candidate's dossier: its fourteen tables loaded into client datasets named by stem,
// the rules its rows keep while they are edited, one save of every change and the check of
// the dossier as that save would write it.
class Dossier : public QObject {
    Q_OBJECT
public:
    // The dossier's queries run on the module's connection; its lookups use the module's lists.
    explicit Dossier(data::DataModule& data, QObject* parent = nullptr);

    // Loads the candidate's rows of every table; throws EngineError.
    void load(int candidateId);
    int candidateId() const { return m_candidateId; }

    // The client dataset of a table of the dossier, by its stem ("Party", "Candidate", ...).
    data::ClientDataSet* dataSet(const QString& stem) const;
    // Every table's dataset, in the order their changes are written.
    const std::vector<data::DataSet*>& dataSets() const { return m_dataSets; }

    // Whether a table holds a change not yet saved: a posted one, or a row being edited with
    // a changed value.
    bool hasChanges() const;
    // The first value that may not be saved: an empty name, number or division, a birth date
    // to come.
    std::optional<SaveRefusal> wrongValue() const;
    // Values saved as typed that are worth a second look, one message each: an e-mail
    // address or postcode of an unusual shape (a foreign postcode is no error), list rows
    // whose months are not year-months or end before they start. The checker reports them too.
    QStringList doubtfulValues() const;

    // Writes every change in one transaction, open edits posted first; a failure writes
    // nothing, leaves every change pending and throws. Refused (and nothing written) when a
    // value may not be saved or another live candidate has the same 证件号码. Once written,
    // nothing is pending: a failure to read the rows back throws an Error that says so.
    std::optional<SaveRefusal> save();
    // The findings of the dossier as save() would write it: the changes are written inside a
    // transaction that is rolled back, and all stay pending.
    checks::Findings check();
    // Drops every change not yet saved.
    void cancelChanges();

    // Told why a row was refused before the refusal (data::Abort) ends the post.
    std::function<void(const QString& message)> tellRefusal;

private:
    struct Chain {
        QString stem;
        data::Query* query;
        data::Provider* provider;
        data::ClientDataSet* dataSet;
    };
    void addChain(const QString& stem, const QString& sql);
    data::Query* query(const QString& stem) const;
    void setFieldRules();
    void installRowRules();
    void updateRecords();
    // Posts every open edit, as save() does before it writes.
    void submitOpenEdits();
    // Stores the 证件号码 as compared and refuses it when another live candidate has it.
    std::optional<SaveRefusal> settleIdNumber();
    enum class Outcome { Commit, RollBack };
    // Writes every change log inside one transaction, runs `inside` within it, then commits or
    // rolls back. Changes stay pending unless the transaction was committed.
    void writeInTransaction(Outcome outcome, const std::function<void()>& inside);
    void reserveSequenceNumber(data::DataSet& ds);
    void fillInNewRow(data::DataSet& ds);
    void setMostSpecificDiscipline(data::DataSet& ds);
    void checkAcademicianRow(data::DataSet& ds);
    void rewriteAcademicianList(const QString& separator);

    data::DataModule& m_data;
    int m_candidateId = 0;
    std::vector<Chain> m_chains;
    std::vector<data::DataSet*> m_dataSets;
    QHash<const data::DataSet*, int> m_nextSequence;
};

} // namespace qvr
