/*
 * Creates random credentials and handles them as fixed-size SHA-256 hashes compared in constant
 * time. A shape check rejects malformed text early.
 */
#include "credentials.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <stdexcept>
#include <sys/random.h>

namespace qvr::server {

QString newCredential()
{
    QByteArray bytes(32, '\0');
    if (getrandom(bytes.data(), size_t(bytes.size()), 0) != bytes.size())
        throw std::runtime_error("no random bytes from the system");
    // 32 bytes give 43 base64url characters once the padding is dropped, exactly the length
    // looksLikeCredential() expects.
    return QStringLiteral("qvr-")
        + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray credentialHash(const QString& credential)
{
    return QCryptographicHash::hash(credential.toUtf8(), QCryptographicHash::Sha256);
}

bool looksLikeCredential(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^qvr-[A-Za-z0-9_-]{43}$"));
    return shape.match(text).hasMatch();
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Different sizes return at once; equal sizes are compared in full.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace qvr::server
