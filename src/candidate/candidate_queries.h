#pragma once

// What the lists of candidates on every page share: the division by name, the work unit
// column and the fields the search boxes look in.
#include <QString>
#include <QStringList>

namespace qvr::data {
class Query;
}

namespace qvr {

// The proposed division shown by name (a lookup field "拟提名学部").
void addDivisionLookup(data::Query& query);

// The candidate's work unit as a column "工作单位" of a list of candidates (a statement
// over 候选人), for finding and telling apart people of one name.
QString workUnitColumn();
// What the search boxes over candidate lists look in: name, identity number, units.
QStringList candidateSearchFields();

} // namespace qvr
