/*
 * Loads stored page and character counts of achievement documents from an INI file once, keyed by
 * candidate identity. recall hands a count back only when the SHA-256 of the given bytes equals
 * the digest stored with it. documentIdentity builds that key from a UUID or the candidate ID.
 */
#include "stored_document_measures.h"

#include "data/database_files.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace qvr::checks {

StoredDocumentMeasures::StoredDocumentMeasures(const QString& iniPath)
{
    // With no file the table stays empty, so every recall returns nothing.
    if (!QFileInfo::exists(iniPath))
        return;
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("documents"));
    for (const QString& identity : settings.childKeys()) {
        const QStringList values = settings.value(identity).toStringList();
        // Entries without exactly three values are skipped; a count that is not a number becomes 0
        // through toInt.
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
    // toHex gives lower-case digits, and the comparison with the stored digest is exact.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex());
    if (digest != it->digest)
        return std::nullopt;
    return it->measure;
}

QString StoredDocumentMeasures::defaultPath()
{
    return data::userDataFolder() + QStringLiteral("/主要成就字数.ini");
}

QString documentIdentity(const QString& uuid, qint64 candidateId)
{
    static const QRegularExpression notIdentity(QStringLiteral("[^0-9A-Za-z-]"));
    QString identity = uuid;
    identity.remove(notIdentity);
    // "{1a2b-3c}" becomes "1a2b-3c" with its braces dropped. A UUID with nothing left gives
    // "候选人42" for ID 42.
    return identity.isEmpty() ? QStringLiteral("候选人%1").arg(candidateId) : identity;
}

} // namespace qvr::checks
