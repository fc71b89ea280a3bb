#pragma once

#include <QByteArray>
#include <QString>

namespace qvr::server {

// A new credential: "qvr-" and 43 base64url characters, 32 random bytes from the system.
QString newCredential();

// What the store keeps of a credential: its SHA-256. A credential holds 256 random bits,
// so a salted slow hash would add nothing.
QByteArray credentialHash(const QString& credential);

// Whether the text has a credential's shape (checked before any lookup).
bool looksLikeCredential(const QString& text);

// Equal bytes, compared in a time that does not depend on where they differ.
bool sameBytes(const QByteArray& a, const QByteArray& b);

} // namespace qvr::server
