#include "server_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

namespace qvr::testing {
namespace {

// A slow upload with curl, so that the server can be stopped while it is under way.
class SlowUpload {
public:
    SlowUpload(TestServer& server, const QString& credential, const QString& file, const TempFolder& folder)
        : m_body(folder.path(QStringLiteral("answer.json")))
    {
        const QString headers = folder.path(QStringLiteral("headers"));
        QFile out(headers);
        out.open(QIODevice::WriteOnly);
        out.write("Authorization: Bearer " + credential.toUtf8()
                  + "\nContent-Type: application/octet-stream\nX-Qvr-File-Name: slow.mdb\n");
        out.close();
        m_curl.start(QStringLiteral("curl"),
                     {QStringLiteral("-sS"), QStringLiteral("--cacert"), server.certificate(),
                      QStringLiteral("--limit-rate"), QStringLiteral("64k"), QStringLiteral("-H"),
                      QStringLiteral("@") + headers, QStringLiteral("--data-binary"), QStringLiteral("@") + file,
                      QStringLiteral("-o"), m_body, QStringLiteral("-w"), QStringLiteral("%{http_code}"),
                      server.address() + QStringLiteral("/api/v1/submissions")});
        // Under way once the server has begun its temporary file.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            const QStringList parts = QDir(server.store() + QStringLiteral("/files"))
                                          .entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
            if (!parts.isEmpty() && QFileInfo(server.store() + QStringLiteral("/files/") + parts.first()).size() > 0)
                return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the upload did not start";
    }
    // The HTTP status curl saw, 0 when the connection broke.
    int finish()
    {
        m_curl.waitForFinished(60000);
        return m_curl.readAllStandardOutput().toInt();
    }
    QString answer() const
    {
        QFile in(m_body);
        in.open(QIODevice::ReadOnly);
        return QString::fromUtf8(in.readAll());
    }

private:
    QProcess m_curl;
    QString m_body;
};

struct Sent {
    TestServer server;
    QString unitCredential;
    QString operatorCredential;
    UnitInstallation unit{QStringLiteral("甲研究所"), 3};
    QString stored;
    QString slow;
    TempFolder folder;

    Sent()
    {
        unitCredential = server.addUnit(QStringLiteral("甲研究所"));
        operatorCredential = server.addOperator(QStringLiteral("操作员"));
        stored = unit.exportAll(QStringLiteral("先.mdb"));
        EXPECT_TRUE(net::BlockingClient(server.access(unitCredential)).send(stored).ok());
        slow = unit.exportAll(QStringLiteral("慢.mdb"));
    }
    QList<net::Submission> listed()
    {
        const auto all = net::BlockingClient(server.access(operatorCredential)).list();
        EXPECT_TRUE(all.ok()) << all.error.message.toStdString();
        return all.value.value_or(QList<net::Submission>());
    }
};

TEST(InterruptedUpload, KilledServerListsNoHalfFileAndServesWhatWasStoredAfterRestart)
{
    Sent sent;
    SlowUpload upload(sent.server, sent.unitCredential, sent.slow, sent.folder);
    sent.server.kill();
    EXPECT_EQ(upload.finish(), 0);

    sent.server.start();
    EXPECT_EQ(sent.server.storedFiles(), QStringList{QStringLiteral("1.qvr")});
    const QList<net::Submission> listed = sent.listed();
    ASSERT_EQ(listed.size(), 1);
    const QString again = sent.folder.path(QStringLiteral("again.mdb"));
    ASSERT_TRUE(net::BlockingClient(sent.server.access(sent.operatorCredential)).fetch(listed.first().id, again).ok());
    EXPECT_EQ(fileFingerprint(again), fileFingerprint(sent.stored));
}

TEST(InterruptedUpload, TerminatedServerRefusesNewWorkButFinishesTheUploadUnderWay)
{
    Sent sent;
    SlowUpload upload(sent.server, sent.unitCredential, sent.slow, sent.folder);
    ::kill(pid_t(sent.server.pid()), SIGTERM);
    QThread::msleep(300);
    const auto late = net::BlockingClient(sent.server.access(sent.unitCredential)).whoami();
    EXPECT_FALSE(late.ok());
    EXPECT_EQ(upload.finish(), 201) << upload.answer().toStdString();
    EXPECT_TRUE(upload.answer().contains(QStringLiteral("QVR-")));
    EXPECT_EQ(sent.server.terminate(), 0);

    sent.server.start();
    EXPECT_EQ(sent.listed().size(), 2);
    EXPECT_EQ(sent.server.storedFiles().size(), 2);
}

} // namespace
} // namespace qvr::testing
