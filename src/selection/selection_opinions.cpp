/*
 * Checks a typed vote count against the group's voter count, then saves the votes together with an
 * opinion under edit in one transaction. checkVotes gives the value that saveVotesAndOpinion
 * writes.
 */
#include "selection_opinions.h"

#include "core/value_checks.h"
#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"

namespace qvr::selection {

namespace {

int maxVotes(const QVariant& voters)
{
    // A null voter count reads as 0.
    return voters.isNull() ? 0 : voters.toInt();
}

} // namespace

VotesCheck checkVotes(const QString& typed, const QVariant& voters)
{
    // Without a sound number of voters there is no range to check the votes against.
    if (const QString wrongVoters = data::votersProblem(QStringLiteral("本组的投票人数"), voters);
        !wrongVoters.isEmpty())
        return {std::nullopt, wrongVoters + QStringLiteral("请先在“遴选委员会”中改正，再录入遴选得票数。"), false};
    const int most = maxVotes(voters);
    bool isNumber = false;
    const int votes = typed.trimmed().toInt(&isNumber);
    // With 15 voters, " 16" fails the upper bound and an empty entry fails to parse. Both cases
    // ask for the votes to be typed again.
    if (!isNumber || votes < 0 || votes > most)
        return {std::nullopt, QStringLiteral("遴选得票数应在 0-%1 之间，请重新输入。").arg(most), true};
    return {votes, QString(), false};
}

void saveVotesAndOpinion(data::Connection& db, data::Query& candidates, data::Query& opinion, int votes)
{
    data::Transaction transaction(db);
    bool votesWritten = false;
    try {
        candidates.edit();
        candidates.field(QStringLiteral("遴选得票数")).setValue(votes);
        candidates.submit();
        votesWritten = true;
        if (opinion.isEditing())
            opinion.submit();
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        // Only after the candidates row was submitted does its query hold a value that the
        // rollback undid, so only then is it read again.
        if (votesWritten)
            candidates.refresh();
        throw;
    }
}

} // namespace qvr::selection
