#include "server_fixture.h"

#include <QEventLoop>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace qvr::testing {
namespace {

TEST(ConcurrentUnits, FiftyUnitsSendingAtOnceAreEachStoredOnceUnderDistinctReceipts)
{
    constexpr int kUnits = 50;
    TestServer server;
    UnitInstallation source(QStringLiteral("单位"));
    QStringList files;
    QStringList credentials;
    QMap<QString, QByteArray> fingerprintByUnit;
    for (int n = 0; n < kUnits; ++n) {
        const QString unit = QStringLiteral("第%1研究所").arg(n + 1);
        source.installation.setSetting(QStringLiteral("提名单位名称"), unit);
        files << source.exportAll(QStringLiteral("%1.mdb").arg(n));
        fingerprintByUnit.insert(unit, fileFingerprint(files.last()));
        credentials << server.addUnit(unit);
    }

    std::vector<std::unique_ptr<net::SubmissionClient>> clients;
    QList<net::Submission> receipts;
    QStringList failures;
    QEventLoop loop;
    auto answered = [&] {
        if (receipts.size() + failures.size() == kUnits)
            loop.quit();
    };
    for (int n = 0; n < kUnits; ++n) {
        clients.push_back(std::make_unique<net::SubmissionClient>(server.access(credentials.at(n))));
        QObject::connect(clients.back().get(), &net::SubmissionClient::sent, [&](const net::Submission& s) {
            receipts << s;
            answered();
        });
        QObject::connect(clients.back().get(), &net::SubmissionClient::failed, [&](const net::ServerError& e) {
            failures << e.message;
            answered();
        });
    }
    for (int n = 0; n < kUnits; ++n)
        clients.at(n)->send(files.at(n));
    QTimer::singleShot(240000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(failures, QStringList());
    ASSERT_EQ(receipts.size(), kUnits);
    QSet<QString> numbers;
    QSet<QString> units;
    for (const net::Submission& s : receipts) {
        numbers.insert(s.receipt);
        units.insert(s.unit);
        EXPECT_EQ(s.sha256.toLatin1(), fingerprintByUnit.value(s.unit).toHex()) << s.unit.toStdString();
    }
    EXPECT_EQ(numbers.size(), kUnits);
    EXPECT_EQ(units.size(), kUnits);
    EXPECT_EQ(server.storedFiles().size(), kUnits);

    const auto all = net::BlockingClient(server.access(server.addOperator(QStringLiteral("操作员")))).list();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value->size(), kUnits);
}

} // namespace
} // namespace qvr::testing
