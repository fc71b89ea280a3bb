#pragma once

// The candidate's achievements document (候选人补充信息.主要成就文档): its limits, where its
// counts are kept and the identity they are kept under. The editor tab writes the counts,
// the dossier checks read them.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace qvr::checks {

inline constexpr int kAchievementsPageLimit = 4;
inline constexpr int kAchievementsCharacterLimit = 3000;
inline const QString kAchievementsDocumentColumn = QStringLiteral("主要成就文档");

// Whether a document of these counts may not be stored.
inline bool exceedsAchievementsLimits(int pages, int characters)
{
    return characters > kAchievementsCharacterLimit || pages > kAchievementsPageLimit;
}

// Pages and characters (without blanks) of an achievements document, as the word processor
// counted them when the document was last stored.
struct DocumentMeasure {
    int pages = 0;
    int characters = 0;
};

// The counts kept beside the database, since the table has no column for them: an INI file
// with "documents/<identity>" = digest, pages, characters. Read once; a count holds only for
// the very bytes it was taken of.
class StoredDocumentMeasures {
public:
    StoredDocumentMeasures() = default;
    explicit StoredDocumentMeasures(const QString& iniPath);

    // The count of these bytes under the candidate's identity, when there is one.
    std::optional<DocumentMeasure> recall(const QString& identity, const QByteArray& document) const;
    // Keeps the count of these bytes, in the file (readable by the owner only) and here.
    void remember(const QString& identity, const QByteArray& document, DocumentMeasure measure);

    // Where the counts are kept: 主要成就字数.ini in the user's data folder.
    static QString defaultPath();

private:
    struct Entry {
        QString digest;
        DocumentMeasure measure;
    };
    QString m_path;
    QHash<QString, Entry> m_entries;
};

// The identity the counts and the working copy are kept under: the candidate's UUID (only
// its letters, digits and dashes), or "候选人<ID>" for a candidate without one.
QString documentIdentity(const QString& uuid, qint64 candidateId);

} // namespace qvr::checks
