/*
 * Reads the whole 候选人 table once into memory, keyed by the engine's normalised identity number, so
 * that later questions touch no database. The constructor puts each row into the per-number hash
 * or the unnumbered list. hasLive and withNumber look up one number, and uuidsHeldWithout gathers
 * UUIDs from both stores. Nothing refreshes the index after it is built.
 */
#include "local_candidate_index.h"

#include "core/identity_text.h"
#include "data/engine/connection.h"
#include "data/engine/statement.h"
#include "data/live_candidates.h"

namespace qvr::exchange {

LocalCandidateIndex::LocalCandidateIndex(data::Connection& db)
{
    // The number is normalised by the engine, as every other comparison of stored numbers.
    data::Statement rows(db,
                         QStringLiteral("SELECT ID, 候选人UUID, %1, coalesce(%2, 0) FROM main.候选人")
                             .arg(data::kIdNumberKey, data::kLiveCandidate));
    while (rows.step()) {
        // Column 3 is the liveness test coalesced to 0, so a Null result counts as deleted; column
        // 1 stays a QVariant so that a Null UUID remains distinguishable from text.
        const Candidate candidate{rows.value(0).toLongLong(), rows.value(1), rows.value(3).toInt() != 0};
        // Rows with a Null number go to the unnumbered list, which only uuidsHeldWithout reads.
        if (rows.isNull(2))
            m_unnumbered.push_back(candidate);
        else
            m_byNumber[rows.value(2).toString()].push_back(candidate);
    }
}

bool LocalCandidateIndex::hasLive(const QString& idNumber) const
{
    // Normalising here makes the text match the keys the engine produced; a number that normalises
    // to empty returns false before any lookup.
    const QString number = data::normalizedIdNumber(idNumber);
    if (number.isEmpty())
        return false;
    for (const Candidate& candidate : withNumber(number))
        if (candidate.live)
            return true;
    return false;
}

const std::vector<LocalCandidateIndex::Candidate>& LocalCandidateIndex::withNumber(
    const QString& normalizedNumber) const
{
    // A static empty vector lets an unknown number still get a reference back, with no allocation
    // per call.
    static const std::vector<Candidate> none;
    const auto found = m_byNumber.constFind(normalizedNumber);
    return found == m_byNumber.constEnd() ? none : *found;
}

QSet<QString> LocalCandidateIndex::uuidsHeldWithout(const QStringList& normalizedNumbers) const
{
    // A set gives constant-time key tests, and duplicate numbers do no harm. For example, leaving
    // out {"A"} with rows A (uuid u1), B (uuid u2) and an unnumbered row (uuid u3) yields {u2,
    // u3}.
    const QSet<QString> leftOut(normalizedNumbers.cbegin(), normalizedNumbers.cend());
    QSet<QString> held;
    auto hold = [&](const std::vector<Candidate>& candidates) {
        for (const Candidate& candidate : candidates)
            if (!candidate.uuid.isNull())
                held.insert(candidate.uuid.toString());
    };
    // Unnumbered rows are always held, since no number can leave them out.
    hold(m_unnumbered);
    for (auto it = m_byNumber.cbegin(); it != m_byNumber.cend(); ++it)
        if (!leftOut.contains(it.key()))
            hold(it.value());
    return held;
}

} // namespace qvr::exchange
