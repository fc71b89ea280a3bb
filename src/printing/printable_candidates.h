#pragma once

#include <QList>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// Refuses candidates marked deleted (是否删除 other than '否'), which no page offers for
// printing and export refuses too. Throws qvr::Error naming the first, in export's
// words; the documents and the list call it before they start the office. An ID without a
// candidate is left to the caller.
void refuseDeletedCandidates(data::Connection& connection, const QList<qint64>& candidateIds);

} // namespace qvr::printing
