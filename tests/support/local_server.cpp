/*
 * Runs the server program as a child process for tests. start makes a self-signed certificate with
 * openssl once per folder, launches the server on port 0 of the loopback address, and polls a port
 * file until the server has written the port it chose. stop asks the process to terminate and
 * kills it if it has not exited within 15 seconds; the destructor calls stop. admin runs the same
 * program's admin subcommand against the same store folder and returns its trimmed standard
 * output.
 */
#include "local_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace qvr::testing {

LocalServer::LocalServer(const QString& department) : m_department(department)
{
    m_process.setProgram(QStringLiteral(QVR_SERVER_PROGRAM));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

LocalServer::~LocalServer()
{
    stop();
}

bool LocalServer::makeCertificate()
{
    // An existing certificate is reused, so a second start in the same folder keeps the one a
    // client already trusts.
    if (QFile::exists(certificate()))
        return true;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   m_folder.path(QStringLiteral("server.key.pem")), QStringLiteral("-out"), certificate()});
    // Counts as made only if openssl exits normally with code 0 within 60 seconds; a timeout is a
    // failure.
    const bool made
        = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    EXPECT_TRUE(made) << openssl.readAllStandardError().toStdString();
    return made;
}

bool LocalServer::start()
{
    if (!makeCertificate())
        return false;
    const QString portFile = m_folder.path(QStringLiteral("port"));
    // A port file left by an earlier start is removed, so the loop below cannot read a stale port.
    QFile::remove(portFile);
    m_process.setArguments({QStringLiteral("serve"), QStringLiteral("--store"), m_folder.path(QStringLiteral("store")),
                            QStringLiteral("--department"), m_department, QStringLiteral("--listen"),
                            QStringLiteral("127.0.0.1:0"), QStringLiteral("--cert"), certificate(),
                            QStringLiteral("--key"), m_folder.path(QStringLiteral("server.key.pem")),
                            QStringLiteral("--port-file"), portFile});
    m_process.start();
    // The port file is written whole once the server listens.
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(20)) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            // An empty or partly written file gives 0 from toInt(), so the loop keeps waiting
            // until a positive port appears.
            m_port = file.readAll().trimmed().toInt();
            if (m_port > 0)
                return true;
        }
        // A server that has already exited ends the wait early instead of using up the full 20
        // seconds.
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    ADD_FAILURE() << "qvr-server did not start";
    return false;
}

void LocalServer::stop()
{
    // Does nothing when the process is not running, so a second call from the destructor after an
    // explicit stop is harmless.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString LocalServer::admin(const QStringList& arguments)
{
    QProcess admin;
    admin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    admin.start(QStringLiteral(QVR_SERVER_PROGRAM),
                QStringList{QStringLiteral("admin"), QStringLiteral("--store"), m_folder.path(QStringLiteral("store"))}
                    + arguments);
    // A timeout or a nonzero exit code marks the test failed, but the output is still returned.
    const bool done = admin.waitForFinished(30000) && admin.exitCode() == 0;
    EXPECT_TRUE(done) << "qvr-server admin " << arguments.join(QLatin1Char(' ')).toStdString();
    return QString::fromUtf8(admin.readAllStandardOutput()).trimmed();
}

} // namespace qvr::testing
