#pragma once

#include "data/engine/connection.h"

#include <QString>
#include <QStringList>

namespace qvr::data {

// Where the installation sends its exchange files or fetches them from, kept in the settings
// table. These rows stay in the database: exchange files leave them out.
struct ServerSettings {
    QString address; // https://host:port
    QString credential; // the unit's or the operator's, as the server's administrator gave it
    QString trustedCertificate; // a PEM file trusted besides the system's (a self-signed server)

    // Both the address and the credential are there: the online commands may run.
    bool configured() const { return !address.isEmpty() && !credential.isEmpty(); }
};

// Why the online commands are off while the settings are incomplete.
inline const QString kServerNotConfigured = QStringLiteral("请先在系统设置中填写服务器地址和凭据");

// The settings keys of the server; never copied out of the database.
const QStringList& serverSettingKeys();

ServerSettings readServerSettings(Connection& connection);
// Writes all three values (an empty one removes what was stored).
void storeServerSettings(Connection& connection, const ServerSettings& settings);

// Whether the text has the shape of a credential: "qvr-" and 43 base64url characters.
bool looksLikeCredential(const QString& text);
// The credential as the settings show it once saved: never whole, only its last four characters.
QString maskedCredential(const QString& credential);

} // namespace qvr::data
