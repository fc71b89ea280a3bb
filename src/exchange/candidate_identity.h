#pragma once

#include <QString>

namespace qvr::data {
class Connection;
}

namespace qvr::exchange {

// Gives every candidate that shares its 候选人UUID with an earlier candidate (a lower ID) a
// new one, together with the related rows that are its own (those that carry both its ID
// and the shared UUID). One transaction; returns how many candidates were given a new
// identity. Databases written before imports renewed held identities may hold such pairs,
// and a replace would otherwise reach the other candidate's rows.
int repairSharedCandidateUuids(data::Connection& db);

// What the program tells once after a repair.
QString repairedIdentitiesMessage(int repaired);

} // namespace qvr::exchange
