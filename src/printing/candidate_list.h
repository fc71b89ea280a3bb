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

// The discipline, then the specialty in brackets when there is one; the specialty alone
// without a discipline.
QString specialtyText(const QString& discipline, const QString& specialty);

} // namespace qvr::printing
