#pragma once

#include "checks/achievements_document.h"
#include "dossier_finding.h"

#include <QDate>
#include <QList>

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
    data::Connection& m_connection;
    QDate m_today = QDate::currentDate();
    StoredDocumentMeasures m_measures;
};

// The findings as the program shows them everywhere: with the achievements documents' counts
// that this user's editor stored.
Findings checkCandidates(data::Connection& connection, const QList<qint64>& candidateIds);

} // namespace qvr::checks
