#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace qvr::data {
class Connection;
class Query;
} // namespace qvr::data

namespace qvr::selection {

// Votes typed for a candidate, checked against the voters of the candidate's group: at
// most the voters, none while no voters are recorded.
struct VotesCheck {
    std::optional<int> votes; // what is written, when the votes may be saved
    QString problem; // what the user is told otherwise
    bool retype = false; // the typed votes themselves are refused: they are typed again
};
VotesCheck checkVotes(const QString& typed, const QVariant& voters);

// Writes the votes into the current row of `candidates` and, when being edited, the
// opinion of `opinion`, together or not at all. On failure the candidates are read again
// (the votes posted are gone) and the error goes on; the typed opinion stays in edit.
void saveVotesAndOpinion(data::Connection& db, data::Query& candidates, data::Query& opinion, int votes);

} // namespace qvr::selection
