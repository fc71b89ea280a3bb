#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qvr::data {
class Connection;
}

namespace qvr::exchange {

// The local candidates (live and deleted) by their normalised identity number, read in one
// pass over 候选人: an import asks about every candidate of its file, and a scan of the
// table for each would grow with the square of the candidates.
class LocalCandidateIndex {
public:
    struct Candidate {
        qint64 id = 0;
        QVariant uuid; // null when the row has none
        bool live = false;
    };

    // Reads the candidates as they are now; read again after others may have written.
    explicit LocalCandidateIndex(data::Connection& db);

    // Whether a live local candidate has this number (compared normalised); a blank number
    // identifies nobody.
    bool hasLive(const QString& idNumber) const;
    // The rows with this normalised number, live and deleted.
    const std::vector<Candidate>& withNumber(const QString& normalizedNumber) const;
    // The UUIDs the local candidates hold, those with these normalised numbers left out.
    QSet<QString> uuidsHeldWithout(const QStringList& normalizedNumbers) const;

private:
    std::vector<Candidate> m_unnumbered; // rows without a number: never replaced
    QHash<QString, std::vector<Candidate>> m_byNumber;
};

} // namespace qvr::exchange
