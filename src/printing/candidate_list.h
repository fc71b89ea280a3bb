#pragma once

#include <QList>
#include <QString>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// The candidate list of the installation's channel ("遴选部门类别ID"): the chosen candidates
// sorted by name from row 5 of the list template, every row formatted like row 5, framed
// thick outside and thin inside. Saved as "提名名单院士.xls" (channel 1) or
// "提名名单单位.xls" in the folder (the personal folder when empty), replacing an older one.
// Returns the path. IDs without a candidate are passed over; a candidate marked deleted is
// refused before anything is written. Errors (office, template, setting, file) reach the
// caller.
QString printCandidateList(data::Connection& connection, const QList<qint64>& candidateIds,
                           const QString& folder = QString(), bool show = true);

// A selection department's list of the chosen candidates: the unit's six columns between the
// selection group and the votes with their share of the group's 投票人数, group by group in the
// committee's order, the most votes first, from row 5 of the template "遴选名单"; saved as
// "遴选名单.xls" in the folder (the personal folder when empty), replacing an older one.
// Returns the path; errors as for the candidate list.
QString printSelectionList(data::Connection& connection, const QList<qint64>& candidateIds,
                           const QString& folder = QString(), bool show = true);

// The discipline, then the specialty in brackets when there is one; the specialty alone
// without a discipline.
QString specialtyText(const QString& discipline, const QString& specialty);

} // namespace qvr::printing
