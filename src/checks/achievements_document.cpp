/*
 * Keeps page and character counts of achievements documents in an INI file, each under an identity
 * along with the SHA-256 digest of the bytes that were counted. The constructor loads the entries
 * once. recall answers from memory only, and remember updates both the file and memory.
 * documentIdentity derives the key from a UUID.
 */
#include "achievements_document.h"

#include "data/database_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace qvr::checks {

namespace {

const QString kGroup = QStringLiteral("documents");

QString digest(const QByteArray& document)
{
    return QString::fromLatin1(QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex());
}

} // namespace

StoredDocumentMeasures::StoredDocumentMeasures(const QString& iniPath) : m_path(iniPath)
{
    // A missing file leaves the store empty, so every recall returns nothing.
    if (!QFileInfo::exists(iniPath))
        return;
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    for (const QString& identity : settings.childKeys()) {
        const QStringList values = settings.value(identity).toStringList();
        // Entries without exactly three values are skipped, and a non-numeric count reads as 0.
        if (values.size() == 3)
            m_entries.insert(identity, {values[0], {values[1].toInt(), values[2].toInt()}});
    }
}

std::optional<DocumentMeasure> StoredDocumentMeasures::recall(const QString& identity, const QByteArray& document) const
{
    // The digest is taken only for a candidate that has a count: hashing every document would
    // cost more than the rest of the checks.
    const auto it = m_entries.constFind(identity);
    if (it == m_entries.constEnd())
        return std::nullopt;
    // Changed bytes give a different digest, so a stale count is not returned.
    if (digest(document) != it->digest)
        return std::nullopt;
    return it->measure;
}

void StoredDocumentMeasures::remember(const QString& identity, const QByteArray& document, DocumentMeasure measure)
{
    const QString documentDigest = digest(document);
    QSettings settings(m_path, QSettings::IniFormat);
    // Replaces any earlier entry for the identity, both in the file and in memory.
    settings.setValue(kGroup + QLatin1Char('/') + identity,
                      QStringList{documentDigest, QString::number(measure.pages), QString::number(measure.characters)});
    settings.sync();
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_entries.insert(identity, {documentDigest, measure});
}

QString StoredDocumentMeasures::defaultPath()
{
    return data::userDataFolder() + QStringLiteral("/主要成就字数.ini");
}

QString documentIdentity(const QString& uuid, qint64 candidateId)
{
    static const QRegularExpression notIdentity(QStringLiteral("[^0-9A-Za-z-]"));
    QString identity = uuid;
    // "{ab12-cd}" becomes "ab12-cd"; an empty or all-brace UUID gives "候选人42" for ID 42.
    identity.remove(notIdentity);
    return identity.isEmpty() ? QStringLiteral("候选人%1").arg(candidateId) : identity;
}

} // namespace qvr::checks
