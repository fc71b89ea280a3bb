#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

namespace qvr::net {

// Where the submission server is and who speaks to it.
struct ServerAccess {
    QUrl address; // https://host:port ; http:// is accepted only for loopback
    QString credential; // the unit's or the operator's
    QString trustedCertificate; // optional PEM file trusted besides the system's CAs (self-signed servers)
};

// A refusal or a failure to reach the server, ready to show.
struct ServerError {
    int httpStatus = 0; // 0 = no answer (network/TLS)
    QString message; // in Chinese
};

// Why the address cannot be used (not http(s), plain HTTP to another machine), empty when it can.
QString addressProblem(const QUrl& address);

// Whether the host names this machine's loopback interface.
bool isLoopbackHost(const QString& host);

} // namespace qvr::net

Q_DECLARE_METATYPE(qvr::net::ServerError)
