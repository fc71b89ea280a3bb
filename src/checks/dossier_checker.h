#pragma once

#include "checks/achievements_document.h"
#include "dossier_finding.h"

#include <QDate>
#include <QList>

#include <memory>

namespace qvr::data {
class Connection;
}

namespace qvr::checks {

// Looks through candidates' dossiers for what will make the printed documents or an exchange
// file wrong (错误) and for what is worth a second look (提示). It reads only; one pass of
// a few statements per candidate.
class DossierChecker {
public:
    explicit DossierChecker(data::Connection& connection);

    // The day that birth dates are compared with (today unless set).
    void setToday(const QDate& today) { m_today = today; }
    // The stored counts of achievements documents; without them the length is not checked.
    void setDocumentMeasures(StoredDocumentMeasures measures) { m_measures = std::move(measures); }

    // The findings of these candidates, candidate by candidate in the order given, each
    // candidate's in the order of its documents. Unknown IDs have none. Throws EngineError.
    Findings check(const QList<qint64>& candidateIds);

    // Of these IDs, the ones no candidate has.
    static QList<qint64> unknownCandidateIds(data::Connection& connection, const QList<qint64>& candidateIds);

    // Printed values longer than this are cut by the documents.
    static constexpr int kPrintedTextLimit = 254;

private:
    friend class DossierCheckPass;
    data::Connection& m_connection;
    QDate m_today = QDate::currentDate();
    StoredDocumentMeasures m_measures;
};

// A check of many candidates done in parts, as a page does it between paints: its statements
// are prepared and the live identity numbers read once, when the pass is made. The findings
// are those check() gives, in the same order. Throws EngineError.
class DossierCheckPass {
public:
    DossierCheckPass(const DossierChecker& checker, QList<qint64> candidateIds);
    ~DossierCheckPass();
    DossierCheckPass(const DossierCheckPass&) = delete;
    DossierCheckPass& operator=(const DossierCheckPass&) = delete;

    // Checks the next candidates until the time has passed (one at least); all for < 0.
    void checkFor(int milliseconds);
    bool done() const { return m_checked >= m_candidateIds.size(); }
    int checkedCount() const { return int(m_checked); }
    int candidateCount() const { return int(m_candidateIds.size()); }
    const Findings& findings() const { return m_findings; }

private:
    struct Prepared;
    void checkCandidate(qint64 id);

    std::unique_ptr<Prepared> m_prepared;
    QDate m_today;
    StoredDocumentMeasures m_measures;
    QList<qint64> m_candidateIds;
    qsizetype m_checked = 0;
    Findings m_findings;
};

// The findings as the program shows them everywhere: with the achievements documents' counts
// that this user's editor stored.
Findings checkCandidates(data::Connection& connection, const QList<qint64>& candidateIds);

} // namespace qvr::checks
