/*
 * Drives a real server end to end through the clients. The first test follows one submission from
 * a unit through list, fetch, import, mark-read and return by an operator, and then checks the
 * server log. The second checks the plain-HTTP rule from both sides: the server refuses a
 * non-loopback address, and the client refuses a non-loopback http URL. The third checks that the
 * asynchronous client answers each call once, refuses an overlapping call and reports an abort.
 */
#include "server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qvr::testing {
namespace {

TEST(SubmissionFlow, FileSentIsListedFetchedMarkedReadAndReturned)
{
    // The default server uses TLS with the fixture's certificate and no extra arguments.
    TestServer server;
    const QString unitCredential = server.addUnit(QStringLiteral("第一研究所"));
    const QString operatorCredential = server.addOperator(QStringLiteral("王操作员"));
    UnitInstallation unit(QStringLiteral("第一研究所"), 2);
    // The file name has a space in it, and the receipt must give it back unchanged.
    const QString file = unit.exportAll(QStringLiteral("第一研究所 上报.mdb"));

    net::BlockingClient unitClient(server.access(unitCredential));
    const auto me = unitClient.whoami();
    ASSERT_TRUE(me.ok()) << me.error.message.toStdString();
    EXPECT_EQ(me.value->role, QStringLiteral("unit"));
    EXPECT_EQ(me.value->name, QStringLiteral("第一研究所"));
    EXPECT_EQ(me.value->department, kDepartment);

    // The progress callback keeps only its last values, which must reach the full size by the end.
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    const auto sent = unitClient.send(file, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(sent.ok()) << sent.error.message.toStdString();
    const net::Submission& receipt = *sent.value;
    const qint64 size = QFileInfo(file).size();
    EXPECT_TRUE(receipt.receipt.startsWith(QStringLiteral("QVR-"))) << receipt.receipt.toStdString();
    EXPECT_EQ(receipt.unit, QStringLiteral("第一研究所"));
    EXPECT_EQ(receipt.fileName, QStringLiteral("第一研究所 上报.mdb"));
    EXPECT_EQ(receipt.size, size);
    // The server reports SHA-256 as hex text; fileFingerprint's bytes are hex-encoded to compare.
    EXPECT_EQ(receipt.sha256.toLatin1(), fileFingerprint(file).toHex());
    EXPECT_EQ(receipt.status, net::kStatusReceived);
    EXPECT_EQ(receipt.counts.value(QStringLiteral("candidates")).toInt(), 2);
    // The counts come from the exchange file's tables: the two candidates the fixture made, and 4
    // rows in the table named by this key.
    EXPECT_EQ(receipt.counts.value(QStringLiteral("候选人主要学历")).toInt(), 4);
    EXPECT_TRUE(receipt.findings.isArray());
    EXPECT_EQ(lastDone, size);
    EXPECT_EQ(lastTotal, size);
    // Exactly one stored file, named by the submission id with .qvr, and no temporaries left
    // beside it.
    EXPECT_EQ(server.storedFiles(), QStringList{QStringLiteral("%1.qvr").arg(receipt.id)});

    net::BlockingClient operatorClient(server.access(operatorCredential));
    const auto fresh = operatorClient.list(net::kStatusReceived);
    ASSERT_TRUE(fresh.ok()) << fresh.error.message.toStdString();
    ASSERT_EQ(fresh.value->size(), 1);
    // The operator sees the unit's submission in the received list by its receipt.
    EXPECT_EQ(fresh.value->first().receipt, receipt.receipt);

    TempFolder downloads;
    const QString fetchedPath = downloads.path(QStringLiteral("收到.mdb"));
    const auto fetched = operatorClient.fetch(receipt.id, fetchedPath);
    ASSERT_TRUE(fetched.ok()) << fetched.error.message.toStdString();
    EXPECT_EQ(fileFingerprint(fetchedPath), fileFingerprint(file));
    // The downloaded copy must be readable by neither group nor others.
    EXPECT_EQ(QFileInfo(fetchedPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // What was fetched imports as the department's import reads any exchange file.
    Installation department;
    department.beDepartment(kDepartmentId);
    Answers answers;
    // Both exported candidates come back through a department installation's import.
    EXPECT_EQ(importAll(department, fetchedPath, answers).imported, 2);

    const auto read = operatorClient.markRead(receipt.id);
    ASSERT_TRUE(read.ok()) << read.error.message.toStdString();
    EXPECT_EQ(read.value->status, net::kStatusRead);
    EXPECT_TRUE(read.value->statusChanged.isValid());
    // After markRead the submission leaves the received list and appears in the read list.
    EXPECT_TRUE(operatorClient.list(net::kStatusReceived).value->isEmpty());
    EXPECT_EQ(operatorClient.list(net::kStatusRead).value->size(), 1);

    const QString why = QStringLiteral("请补充候选人的论文目录后重新上报");
    // A returned submission carries the operator's reason, and the unit sees both status and
    // reason.
    ASSERT_TRUE(operatorClient.markReturned(receipt.id, why).ok());
    const auto seen = unitClient.list();
    ASSERT_TRUE(seen.ok());
    ASSERT_EQ(seen.value->size(), 1);
    EXPECT_EQ(seen.value->first().status, net::kStatusReturned);
    EXPECT_EQ(seen.value->first().message, why);

    // The log names who did what, never how they proved it.
    const QString log = server.errors();
    // The server log on standard error names role, unit, method, path and status.
    EXPECT_TRUE(log.contains(QStringLiteral("unit 第一研究所 POST /api/v1/submissions 201")));
    // Neither credential may appear anywhere in the log.
    EXPECT_FALSE(log.contains(unitCredential));
    EXPECT_FALSE(log.contains(operatorCredential));
}

TEST(SubmissionFlow, PlainHttpServesOnLoopbackOnlyAndTheClientKeepsToThat)
{
    TempFolder folder;
    QProcess outside;
    outside.start(QStringLiteral(QVR_SERVER_PROGRAM),
                  {QStringLiteral("serve"), QStringLiteral("--store"), folder.path(QStringLiteral("store")),
                   QStringLiteral("--department"), kDepartment, QStringLiteral("--listen"),
                   QStringLiteral("0.0.0.0:0")});
    ASSERT_TRUE(outside.waitForFinished(30000));
    EXPECT_EQ(outside.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(outside.readAllStandardError()).contains(QStringLiteral("拒绝在 0.0.0.0 上以明文 HTTP")));
    // The refusal comes before the store is created, so no server.db is left behind.
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("store/server.db"))));

    // The same plain HTTP is served when the address is 127.0.0.1.
    TestServer loopback({}, false);
    const auto local = net::BlockingClient(loopback.access(loopback.addUnit(QStringLiteral("本机单位")))).whoami();
    ASSERT_TRUE(local.ok()) << local.error.message.toStdString();
    EXPECT_EQ(local.value->name, QStringLiteral("本机单位"));

    // The client never sends a credential in the clear to another machine: refused before
    // any connection is tried.
    net::BlockingClient remote(net::ServerAccess{
        QUrl(QStringLiteral("http://192.0.2.7:8080")), QStringLiteral("qvr-") + QString(43, QLatin1Char('A')), {}});
    // The URL is plain http to an address that is not loopback; httpStatus 0 shows no HTTP answer
    // was ever received.
    const auto refused = remote.whoami();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error.httpStatus, 0);
    EXPECT_TRUE(refused.error.message.contains(QStringLiteral("https://"))) << refused.error.message.toStdString();
}

// One answer per call, never during the call: a call while another runs is refused on its
// own, and an aborted one ends with 已取消.
TEST(SubmissionFlow, EachCallGetsOneAnswerAndAnAbortedSendSaysCancelled)
{
    TestServer server;
    UnitInstallation unit(QStringLiteral("甲研究所"));
    const QString file = unit.exportAll();
    // SubmissionClient is asynchronous: results arrive only through its signals, caught here into
    // one list.
    net::SubmissionClient client(server.access(server.addUnit(QStringLiteral("甲研究所"))));
    QStringList answers;
    QObject::connect(&client, &net::SubmissionClient::sent, [&] { answers << QStringLiteral("sent"); });
    QObject::connect(&client, &net::SubmissionClient::identified, [&] { answers << QStringLiteral("identified"); });
    QObject::connect(&client, &net::SubmissionClient::failed, [&](const net::ServerError& e) { answers << e.message; });
    // The send is still running when whoami() is called, so whoami() must be refused.
    client.send(file);
    client.whoami();
    // Neither call may answer before control returns to the event loop.
    EXPECT_TRUE(answers.isEmpty());
    // Aborting the send must produce its own failure, separate from the refusal.
    client.abort();
    QElapsedTimer clock;
    clock.start();
    // Pumps events in 50 ms slices until two answers arrive or 30 seconds pass.
    while (answers.size() < 2 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(answers.size(), 2) << answers.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(answers.contains(QStringLiteral("已取消")));
    // The refused whoami() fails with a message saying the previous operation has not finished.
    EXPECT_TRUE(answers.join(QString()).contains(QStringLiteral("上一个与服务器的操作还没有结束")));
    // After both answers the client must no longer count itself as busy.
    EXPECT_FALSE(client.isBusy());

    // The client is free again for the next call.
    net::BlockingClient again(server.access(server.addOperator(QStringLiteral("操作员"))));
    EXPECT_TRUE(again.list().value->isEmpty());
    // The aborted upload leaves neither a listed submission nor a file in the store, temporaries
    // included.
    EXPECT_TRUE(server.storedFiles().isEmpty());
}

} // namespace
} // namespace qvr::testing
