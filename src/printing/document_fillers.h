#pragma once

#include "printing/office/word_document.h"

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// Each fills an opened template with one candidate's data; `channel` is the candidate's
// 提名渠道ID (1: nominated by academicians). Errors (a missing bookmark, the database, the
// office) reach the caller.
void fillPersonalInfo(office::WordDocument& document, data::Connection& connection, qint64 candidateId, int channel);
void fillNominationOpinions(office::WordDocument& document, data::Connection& connection, qint64 candidateId,
                            int channel);
void fillSelectionOpinions(office::WordDocument& document, data::Connection& connection, qint64 candidateId);
void fillCover(office::WordDocument& document, data::Connection& connection, qint64 candidateId, int channel);

} // namespace qvr::printing
