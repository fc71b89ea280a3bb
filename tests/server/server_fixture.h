#pragma once

#include "exchange/exchange_fixture.h"
#include "net/blocking_client.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace qvr::testing {

// The department the test servers serve, and its ID in the delivered database.
inline const QString kDepartment = QStringLiteral("北京市");
inline constexpr int kDepartmentId = 1;

// A self-signed certificate for 127.0.0.1 made with openssl in the folder.
struct Certificate {
    QString certificate;
    QString key;
};
Certificate makeCertificate(const TempFolder& folder);

// A real qvr-server on 127.0.0.1 and a free port, over TLS with a certificate made for the
// test, its store in a folder of its own.
class TestServer {
public:
    // Without TLS it listens for plain HTTP, which it does on loopback only.
    explicit TestServer(const QStringList& extraArguments = {}, bool tls = true);
    ~TestServer();

    // Starts (again) on the same store; the port may change.
    void start(const QStringList& extraArguments = {});
    // SIGKILL, or SIGTERM and wait for the exit; returns the exit code (-1 when it crashed).
    void kill();
    int terminate(int waitMilliseconds = 60000);
    QProcess& process() { return *m_process; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

    // A new credential from `qvr-server admin`.
    QString addUnit(const QString& name);
    QString addOperator(const QString& name);
    // Runs `qvr-server admin ARGS`; the exit code.
    int admin(const QStringList& arguments, QString* output = nullptr);

    net::ServerAccess access(const QString& credential) const;
    QString address() const;
    const QString& certificate() const { return m_certificate.certificate; }
    QString store() const { return m_folder.path(QStringLiteral("store")); }
    // The names in files/, temporaries included.
    QStringList storedFiles() const;
    QString errors() const; // what the server wrote to standard error so far

private:
    TempFolder m_folder;
    Certificate m_certificate;
    std::unique_ptr<QProcess> m_process;
    QStringList m_arguments;
    int m_port = 0;
    bool m_tls = true;
    mutable QByteArray m_errors;
};

// A nominating unit of the test department with one or more candidates.
struct UnitInstallation {
    explicit UnitInstallation(const QString& unitName, int candidates = 1, int department = kDepartmentId);
    // An exchange file of all its candidates, written as the program's export writes it.
    QString exportAll(const QString& name = QStringLiteral("上报.mdb"));
    Installation installation;
    QString unit;
};

} // namespace qvr::testing
