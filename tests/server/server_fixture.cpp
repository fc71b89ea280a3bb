/*
 * Runs a real qvr-server for tests. makeCertificate has openssl write a key pair into the
 * fixture's folder. TestServer starts the server on that folder's store and learns its port from a
 * port file, and the admin calls run the same program against the same store to create
 * credentials. The server's standard error is gathered across restarts, so a test can read its
 * whole log at the end. UnitInstallation builds a nominating unit's database with numbered
 * candidates and exports it as an exchange file to send.
 */
#include "server_fixture.h"

#include "data/live_candidates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace qvr::testing {

Certificate makeCertificate(const TempFolder& folder)
{
    // Both paths lie in the fixture's own folder, so they are gone when the folder is.
    Certificate made{folder.path(QStringLiteral("server.crt")), folder.path(QStringLiteral("server.key"))};
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), made.key,
                   QStringLiteral("-out"), made.certificate});
    // A missing openssl program, a run past 30 seconds and a non-zero exit all end in the
    // exception, so no test goes on without a certificate.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make a certificate");
    return made;
}

TestServer::TestServer(const QStringList& extraArguments, bool tls)
    : m_certificate(makeCertificate(m_folder)), m_tls(tls)
{
    // The certificate is made in the initializer list first, so a TLS start can already pass its
    // paths.
    start(extraArguments);
}

TestServer::~TestServer()
{
    // Only a process still running is killed; one that has stopped or was terminated is left
    // alone.
    if (m_process && m_process->state() != QProcess::NotRunning)
        kill();
}

void TestServer::start(const QStringList& extraArguments)
{
    // An empty list keeps the arguments of the last start, so start() after terminate() restarts
    // with the same options; a non-empty list replaces them.
    if (!extraArguments.isEmpty() || m_arguments.isEmpty())
        m_arguments = extraArguments;
    const QString portFile = m_folder.path(QStringLiteral("port"));
    // A port file left by an earlier run would otherwise be read before the new server writes its
    // own.
    QFile::remove(portFile);
    // The previous QProcess is dropped here; what kill() or terminate() drained from it stays in
    // m_errors.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the system choose a free port, and the server reports the one it got through the
    // port file.
    m_process->start(QStringLiteral(QVR_SERVER_PROGRAM),
                     QStringList{QStringLiteral("serve"), QStringLiteral("--store"), store(),
                                 QStringLiteral("--department"), kDepartment, QStringLiteral("--listen"),
                                 QStringLiteral("127.0.0.1:0"), QStringLiteral("--port-file"), portFile}
                         + (m_tls ? QStringList{QStringLiteral("--cert"), m_certificate.certificate,
                                                QStringLiteral("--key"), m_certificate.key}
                                  : QStringList())
                         + m_arguments);
    QElapsedTimer clock;
    clock.start();
    // Polls: waitForReadyRead returns on output or after 20 ms. The loop throws if the server
    // exits or 30 seconds pass, and the message carries what it wrote to standard error.
    while (!QFile::exists(portFile)) {
        if (m_process->state() == QProcess::NotRunning || clock.elapsed() > 30000)
            throw std::runtime_error("qvr-server did not start: " + errors().toStdString());
        m_process->waitForReadyRead(20);
    }
    QFile file(portFile);
    file.open(QIODevice::ReadOnly);
    // The file holds the port as text; trimmed() drops a trailing newline before toInt().
    m_port = file.readAll().trimmed().toInt();
}

void TestServer::kill()
{
    m_process->kill();
    m_process->waitForFinished(10000);
    // Drains what is left on standard error into m_errors, so the log survives a later start().
    errors();
}

int TestServer::terminate(int waitMilliseconds)
{
    ::kill(pid_t(m_process->processId()), SIGTERM);
    m_process->waitForFinished(waitMilliseconds);
    errors();
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

QString TestServer::errors() const
{
    // Each call appends only what arrived since the last one, so the buffer holds the log of every
    // run; being mutable lets this const method add to it.
    if (m_process)
        m_errors += m_process->readAllStandardError();
    return QString::fromUtf8(m_errors);
}

int TestServer::admin(const QStringList& arguments, QString* output)
{
    QProcess process;
    process.start(QStringLiteral(QVR_SERVER_PROGRAM),
                  QStringList{QStringLiteral("admin"), QStringLiteral("--store"), store()} + arguments);
    // The admin command works on the same store as the server, which may be running at the same
    // time.
    process.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    // -1 marks a crash, as in terminate().
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString TestServer::addUnit(const QString& name)
{
    QString credential;
    // EXPECT rather than ASSERT: a failed admin call marks the test failed, yet whatever was
    // printed is still returned, trimmed.
    EXPECT_EQ(admin({QStringLiteral("add-unit"), name}, &credential), 0);
    return credential.trimmed();
}

QString TestServer::addOperator(const QString& name)
{
    QString credential;
    EXPECT_EQ(admin({QStringLiteral("add-operator"), name}, &credential), 0);
    return credential.trimmed();
}

QString TestServer::address() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

net::ServerAccess TestServer::access(const QString& credential) const
{
    // The certificate path travels with the URL and the credential.
    return net::ServerAccess{QUrl(address()), credential, m_certificate.certificate};
}

QStringList TestServer::storedFiles() const
{
    // Hidden entries are listed too, so a leftover temporary shows up; sorting by name keeps list
    // comparisons stable.
    return QDir(store() + QStringLiteral("/files")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

UnitInstallation::UnitInstallation(const QString& unitName, int candidates, int department) : unit(unitName)
{
    installation.beUnit(department);
    installation.setSetting(QStringLiteral("提名单位名称"), unitName);
    // Each candidate gets a numbered name and an 18-character ID number ending in n padded to four
    // digits: the first, n = 0, gets 110105194912310000.
    for (int n = 0; n < candidates; ++n)
        installation.addCandidate(QStringLiteral("候选人%1").arg(n + 1),
                                  QStringLiteral("11010519491231%1").arg(n, 4, 10, QLatin1Char('0')));
}

QString UnitInstallation::exportAll(const QString& name)
{
    // Only the ids that liveCandidateIds returns for the unit's database go into the file.
    return exportFile(installation, data::liveCandidateIds(*installation.db), name);
}

} // namespace qvr::testing
