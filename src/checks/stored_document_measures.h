#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvr::checks {

// Pages and characters (without blanks) of an achievements document, as the word processor
// counted them when the document was last stored.
struct DocumentMeasure {
    int pages = 0;
    int characters = 0;
};

// The counts that the achievements tab keeps beside the database, since the table has no
// column for them: an INI file with "documents/<identity>" = digest, pages, characters.
// Read once; a count holds only for the very bytes it was taken of.
class StoredDocumentMeasures {
public:
    StoredDocumentMeasures() = default;
    explicit StoredDocumentMeasures(const QString& iniPath);

    // The count of these bytes under the candidate's identity, when there is one.
    std::optional<DocumentMeasure> recall(const QString& identity, const QByteArray& document) const;

    // Where the counts are kept: 主要成就字数.ini in the user's data folder.
    static QString defaultPath();

private:
    struct Entry {
        QString digest;
        DocumentMeasure measure;
    };
    QHash<QString, Entry> m_entries;
};

// The identity the counts are kept under: the candidate's UUID (only its letters, digits and
// dashes), or "候选人<ID>" for a candidate without one.
QString documentIdentity(const QString& uuid, qint64 candidateId);

} // namespace qvr::checks
