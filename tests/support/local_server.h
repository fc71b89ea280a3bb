#pragma once

#include "test_databases.h"

#include <QProcess>
#include <QString>

namespace qvr::testing {

// A real qvr-server for one selection department, serving on 127.0.0.1 at a free port over
// TLS with a certificate made for it by openssl at start; its store lies in a folder of its
// own. Nothing but the loopback address is ever used.
class LocalServer {
public:
    explicit LocalServer(const QString& department);
    ~LocalServer();

    // Serves until stop(); false (and a test failure) when it did not come up.
    bool start();
    // Stops it as its administrator would (SIGTERM) and waits for it.
    void stop();

    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    // The PEM file a client trusts to reach it.
    QString certificate() const { return m_folder.path(QStringLiteral("server.pem")); }
    // A new credential, as `qvr-server admin` prints it.
    QString addUnit(const QString& name) { return admin({QStringLiteral("add-unit"), name}); }
    QString addOperator(const QString& name) { return admin({QStringLiteral("add-operator"), name}); }

private:
    QString admin(const QStringList& arguments);
    bool makeCertificate();

    QString m_department;
    TempFolder m_folder;
    QProcess m_process;
    int m_port = 0;
};

} // namespace qvr::testing
