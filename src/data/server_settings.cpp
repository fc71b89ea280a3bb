/*
 * Reads and writes the server's three settings rows under fixed keys, trimming values both ways,
 * and checks and masks the credential text.
 */
#include "server_settings.h"

#include "settings_store.h"

#include <QRegularExpression>

namespace qvr::data {

namespace {

const QString kAddressKey = QStringLiteral("服务器地址");
const QString kCredentialKey = QStringLiteral("服务器凭据");
const QString kCertificateKey = QStringLiteral("服务器证书文件");

} // namespace

const QStringList& serverSettingKeys()
{
    static const QStringList keys{kAddressKey, kCredentialKey, kCertificateKey};
    return keys;
}

ServerSettings readServerSettings(Connection& connection)
{
    return {readSetting(connection, kAddressKey).trimmed(), readSetting(connection, kCredentialKey).trimmed(),
            readSetting(connection, kCertificateKey).trimmed()};
}

void storeServerSettings(Connection& connection, const ServerSettings& settings)
{
    writeSetting(connection, kAddressKey, settings.address.trimmed());
    writeSetting(connection, kCredentialKey, settings.credential.trimmed());
    writeSetting(connection, kCertificateKey, settings.trustedCertificate.trimmed());
}

bool looksLikeCredential(const QString& text)
{
    // Anchored at both ends: "qvr-" then exactly 43 letters, digits, underscores or hyphens, so 42
    // or 44 characters, or a surrounding space, fail.
    static const QRegularExpression shape(QStringLiteral("^qvr-[A-Za-z0-9_-]{43}$"));
    return shape.match(text).hasMatch();
}

QString maskedCredential(const QString& credential)
{
    if (credential.isEmpty())
        return QStringLiteral("未保存凭据");
    // Only the last four characters show; a credential shorter than four shows whole, since
    // right() then returns all of it.
    return QStringLiteral("qvr-…已保存（末四位 %1）").arg(credential.right(4));
}

} // namespace qvr::data
